/*
 * Builds and keeps current the editor for the sound draft. The constructor builds the header, the
 * summary and the parameter sections, then links a RefreshGate to both the device link and the
 * sound so that any change on either runs refresh(). Each refresh makes one State from the draft,
 * the session and the decoded mode, then rebuilds the title and connection rows and the summary.
 * It then shows or hides every conditional row and refreshes only the controls that are still
 * visible. addRow is the one place that records controls and conditional rows, so widgets added
 * any other way are left out of refresh.
 */
#include "app/sound/mapping_view.h"

#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/elided_label.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/look/zone_strip.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "app/sound/config_json_editor.h"
#include "app/sound/param_controls.h"
#include "app/sound/routing_list.h"
#include "app/sound/sound_dialogs.h"
#include "app/sound/sound_text.h"
#include "kit/sound/mapping_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using Kind = SoundEditing::EditTarget::Kind;

// Calls setForeground only when the colour differs, so refreshes that keep the same colour leave
// the palette alone.
void setTextColor(QLabel* label, const QColor& color) {
    if (label->palette().color(QPalette::WindowText) != color) {
        setForeground(label, color);
    }
}

} // namespace

bool MappingView::State::unsupported(VeltoParam p) const {
    return session.unsupported(p);
}

bool MappingView::State::helloKnown() const {
    return session.hello().has_value();
}

// Stays false until a hello arrives, so rows that depend on it stay hidden until the firmware is
// known; a hello with config pages but no strikes gives true.
bool MappingView::State::lacksStrikes() const {
    return helloKnown() && !(session.supportsConfigPages() && session.supportsStrikes());
}

MappingView::MappingView(SoundEditing& sound, DeviceLink& link, PresetErrors errors,
                         QWidget* parent)
    : GroupedForm(parent), sound_(sound), link_(link) {
    setWindowTitle(QStringLiteral("Sound & mapping"));
    // With leftToPresetsTab, errors_ stays null and refresh() skips the sync.
    if (errors == PresetErrors::shown) {
        errors_ = new PresetErrorAlert(sound_, this);
    }
    buildHeader();
    buildSummary();
    buildPlaySection();
    buildNotesSection();
    buildMotionSection();
    buildTapsSection();
    buildFlickSection();
    buildDataSection();

    // The gate runs refresh() on every change signal of the link or the sound; the direct call
    // below fills the widgets before any signal arrives.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&sound_, &SoundEditing::changed);
    // Must come after every build step, since refresh() dereferences zoneStrip_, rawList_ and
    // playFooter_, which the section builders set.
    refresh();
}

MappingView::~MappingView() = default;

// Every ParamControl goes into controls_ for refresh; a row with an empty Condition never enters
// rows_, so refresh never changes whether it is shown.
QWidget* MappingView::addRow(Card* card, QWidget* widget, Condition shown) {
    card->addWidget(widget);
    if (auto* control = qobject_cast<ParamControl*>(widget)) {
        controls_.push_back(control);
    }
    if (shown) {
        rows_.push_back({widget, std::move(shown)});
    }
    return widget;
}

// ---- Header --------------------------------------------------------------------------------

void MappingView::buildHeader() {
    Card* card = addSection();
    buildTitleRows(card);
    buildConnectionRows(card);
    note_ = Typography::label(QString(), TextStyle::caption);
    card->addWidget(note_);
    addFooter(QStringLiteral(
        "Built-in presets can be refined and saved in place (Restore brings back the original). "
        "Veltoria keeps settings until it is unplugged; presets keep them on this computer."));
}

void MappingView::buildTitleRows(Card* card) {
    // A preset's name may be longer than the window is wide: shortened, it widens nothing.
    headline_ = new ElidedLabel(QString(), TextStyle::headline);
    unsaved_ = Typography::label(QStringLiteral("Unsaved changes"), TextStyle::caption,
                                 Color::Veltoria::amber());
    save_ = new PrimaryButton(QStringLiteral("Save"));
    // The button's own shortcut works only while it is shown and enabled.
    save_->setShortcut(QKeySequence::Save);
    saveAs_ = new SecondaryButton;
    connect(save_, &QPushButton::clicked, this, [this] { sound_.saveEdits(); });
    connect(saveAs_, &QPushButton::clicked, this, &MappingView::openSaveAs);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(headline_);
    titles->addWidget(unsaved_);
    auto* titleRow = new QHBoxLayout;
    titleRow->addLayout(titles, 1);
    titleRow->addWidget(save_, 0, Qt::AlignTop);
    titleRow->addWidget(saveAs_, 0, Qt::AlignTop);
    card->addLayout(titleRow);

    auto* restore = new SecondaryButton;
    restore->setDestructive(true);
    restore_ = restore;
    connect(restore_, &QPushButton::clicked, this,
            [this] { sound_.restoreBuiltIn(sound_.editing().id); });
    card->addWidget(restore_);
}

void MappingView::buildConnectionRows(Card* card) {
    live_ = new ToggleSwitch(QStringLiteral("Play changes on Veltoria as you edit"));
    connect(live_, &ToggleSwitch::clicked, this, [this](bool on) { sound_.setLiveApply(on); });
    card->addWidget(live_);

    applyRow_ = new QWidget;
    auto* actions = new QHBoxLayout(applyRow_);
    actions->setContentsMargins(0, 0, 0, 0);
    apply_ = new SecondaryButton(QStringLiteral("Apply to Veltoria"));
    revert_ = new SecondaryButton(QStringLiteral("Revert"));
    read_ = new SecondaryButton(QStringLiteral("Read from Veltoria"));
    actions->addWidget(apply_);
    actions->addWidget(revert_);
    actions->addStretch(1);
    actions->addWidget(read_);
    connect(apply_, &QPushButton::clicked, this, [this] { sound_.applyDraft(); });
    connect(revert_, &QPushButton::clicked, this, [this] {
        // Copies the firmware's acknowledged config back into the draft; if nothing has been
        // acknowledged yet, the click does nothing.
        if (const auto& confirmed = link_.session().acknowledged()) {
            sound_.setDraft(*confirmed);
        }
    });
    connect(read_, &QPushButton::clicked, this, [this] {
        // The session refresh is stamped with the link's current uptime.
        link_.session().refresh(link_.uptime());
        link_.raiseSessionRevision();
    });
    applyRow_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->addWidget(applyRow_);
}

void MappingView::buildSummary() {
    summary_ = new RoutingList;
    addSection(QStringLiteral("What this sound does"))->addWidget(summary_);
}

void MappingView::openSaveAs() {
    const SoundEditing& sound = sound_;
    const bool isNew = sound.editing().kind == Kind::newPreset;
    const std::optional<std::string> name = sound.editingName();
    // Empty for a new preset or a nameless target; otherwise the name plus " copy", so "Warm Pad"
    // suggests "Warm Pad copy".
    const QString suggested = isNew || !name ? QString() : qtext(*name) + QStringLiteral(" copy");
    saveAsDialog_ = new SaveAsDialog(isNew ? QStringLiteral("Save preset")
                                           : QStringLiteral("Save as new preset"),
                                     suggested, this);
    // Each click makes a new dialog that deletes itself on close, and saveAsDialog_, a QPointer,
    // then reads null.
    saveAsDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(saveAsDialog_, &SaveAsDialog::saved, this, &MappingView::saveAs);
    saveAsDialog_->open();
}

void MappingView::saveAs(const QString& name) {
    sound_.saveAsNew(name.toStdString());
}

void MappingView::openJSONEditor() {
    jsonEditor_ = new ConfigJSONEditor(sound_, this);
    // Like the save-as dialog, a new editor is made on each call and deleted on close, which nulls
    // jsonEditor_.
    jsonEditor_->setAttribute(Qt::WA_DeleteOnClose);
    jsonEditor_->open();
}

// ---- Refresh -------------------------------------------------------------------------------

void MappingView::refresh() {
    const DeviceConfig& draft = sound_.draft();
    // The State holds references to the draft and the session, so it is valid only within this
    // call.
    const State state{draft, link_.session(), SensorModes::ofValue(draft[VeltoParam::mode])};
    refreshTitle();
    refreshConnection(state);
    // The draft as edited, limited to the pages the connected firmware supports.
    summary_->setLines(MappingSummary::lines(
        draft, state.helloKnown() ? std::optional(state.session.supportedPages()) : std::nullopt));

    // Visibility is set first so that the isHidden checks below see this refresh's result, and a
    // row that has just been shown gets its control refreshed in the same pass.
    for (const Row& row : rows_) {
        syncShown(row.widget, row.shown(state));
    }
    for (ParamControl* control : controls_) {
        if (!control->isHidden()) {
            control->refresh();
        }
    }
    if (!zoneStrip_->isHidden()) {
        zoneStrip_->setSound(draft);
    }
    // Level buttons are enabled only on a ready session whose firmware supports config pages.
    const bool levelAllowed = state.session.isReady() && state.session.supportsConfigPages();
    for (QPushButton* button : levelButtons_) {
        syncEnabled(button, levelAllowed);
    }
    const bool theremin = state.mode == SensorMode::theremin;
    // The footer text is rebuilt only in theremin mode; in other modes it is hidden and keeps its
    // old text. With bendRange 2 it reads "±2 semitones".
    if (theremin) {
        syncText(playFooter_, QStringLiteral("Set your synth's pitch-bend range to ±%1 semitones "
                                             "(also sent as RPN 0), or the pitch will be wrong.")
                                  .arg(draft[VeltoParam::bendRange]));
    }
    syncShown(playFooter_, theremin);
    if (!rawList_->isHidden()) {
        refreshRawRows();
    }
    if (errors_ != nullptr) {
        errors_->sync();
    }
}

void MappingView::refreshTitle() {
    const SoundEditing& sound = sound_;
    const Kind kind = sound.editing().kind;
    const std::optional<std::string> name = sound.editingName();
    const QString title = name ? qtext(*name) : QStringLiteral("Sound & mapping");
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
    syncText(headline_,
             name ? QStringLiteral("Editing: ") + qtext(*name) : QStringLiteral("Current sound"));
    // Only saved and built-in presets show Save and the unsaved label; a new preset saves through
    // Save-as.
    const bool preset = kind == Kind::saved || kind == Kind::builtIn;
    const bool unsaved = sound.hasUnsavedPresetEdits();
    syncShown(unsaved_, preset && unsaved);
    syncShown(save_, preset);
    syncEnabled(save_, unsaved);
    const QString saveAsTitle =
        kind == Kind::newPreset ? QStringLiteral("Save preset…") : QStringLiteral("Save as new…");
    if (saveAs_->text() != saveAsTitle) {
        saveAs_->setText(saveAsTitle);
    }
    // Restore appears only for a built-in whose id has an entry in builtInEdits.
    const bool edited = kind == Kind::builtIn && sound.builtInEdits().count(sound.editing().id);
    syncShown(restore_, edited);
    const QString restoreTitle =
        QStringLiteral("Restore the original ") + (name ? qtext(*name) : QStringLiteral("preset"));
    // The text is updated only while the button is shown.
    if (edited && restore_->text() != restoreTitle) {
        restore_->setText(restoreTitle);
    }
}

void MappingView::refreshConnection(const State& state) {
    const bool ready = state.session.isReady();
    const bool live = sound_.liveApply();
    // Any difference between the draft and what the session reports as applied counts as
    // unapplied.
    const bool unapplied = !state.session.unappliedChanges(state.draft).empty();
    syncChecked(live_, live);
    syncEnabled(live_, ready);
    // The Apply, Revert and Read row is hidden only while live apply is on and the session is
    // ready.
    syncShown(applyRow_, !(live && ready));
    syncEnabled(apply_, ready && unapplied);
    syncEnabled(revert_, unapplied);
    syncEnabled(read_, ready);
    // There are three cases: not ready gives the grey note; ready with live off and unapplied
    // edits gives the amber note; any other case hides the note and keeps its last text.
    if (!ready) {
        syncText(note_, QStringLiteral("Not connected: you can edit and save presets; hearing "
                                       "them needs a connection."));
        setTextColor(note_, Color::secondary());
    } else if (!live && unapplied) {
        syncText(note_, QStringLiteral("Orange values show what Veltoria is using now; press "
                                       "Apply to send your edits."));
        setTextColor(note_, Color::Veltoria::amber());
    }
    syncShown(note_, !ready || (!live && unapplied));
}

void MappingView::refreshRawRows() {
    for (ParamControl* row : rawRows_) {
        row->refresh();
    }
}

} // namespace veltoria
