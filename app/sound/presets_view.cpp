/*
 * Builds the Presets tab: a navigation bar over a stack whose base page holds a status line, a
 * slot for the app instrument's entry card, a grid of built-in preset cards and a grid of saved
 * ones. The mapping editor and the instrument screen are pushed onto that stack on demand, the
 * instrument screen always above the editor, and are removed and deleted when the user goes back.
 * Changes of the device link or of the sound editing model reach `refresh()` through a refresh
 * gate, which rewrites the status, every card's face, the bar and the error alert. Each card's
 * click, Edit button and context menu lead to `chooseBuiltIn`/`chooseSaved`, which hand a config
 * and an edit target to `SoundEditing` and open the editor when editing.
 */
#include "app/sound/presets_view.h"

#include "app/look/alert_box.h"
#include "app/look/capsule_button.h"
#include "app/look/card_grid.h"
#include "app/look/color.h"
#include "app/look/column_page.h"
#include "app/look/icon_label.h"
#include "app/look/icon_library.h"
#include "app/look/navigation_bar.h"
#include "app/look/refresh_gate.h"
#include "app/look/stack_focus.h"
#include "app/look/tab_order.h"
#include "app/look/typography.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/app_instrument.h"
#include "app/model/device_link.h"
#include "app/model/sound_editing.h"
#include "app/platform/file_dialogs.h"
#include "app/sound/mapping_view.h"
#include "app/sound/preset_card.h"
#include "app/sound/sound_dialogs.h"
#include "app/sound/sound_text.h"
#include "kit/sound/mapping_summary.h"
#include "kit/sound/preset_file.h"
#include "kit/sound/sensor_mode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace veltoria {

namespace {

using EditTarget = SoundEditing::EditTarget;

// A saved preset's summary: the inputs of every way it plays, whatever the firmware.
QString inputs(const DeviceConfig& config) {
    QStringList parts;
    // Each routing line contributes its input, so two lines with inputs "A" and "B" give "A · B",
    // and a config with no lines gives an empty summary.
    for (const RoutingLine& line : MappingSummary::lines(config)) {
        parts << qtext(line.input);
    }
    return parts.join(QStringLiteral(" · "));
}

QString modeSymbol(const DeviceConfig& config) {
    const std::optional<SensorMode> mode = SensorModes::fromRaw(config[VeltoParam::mode]);
    // A raw mode value that `SensorModes::fromRaw` does not recognise falls back to the generic
    // slider symbol.
    return mode ? qtext(symbol(*mode)) : QStringLiteral("slider.horizontal.3");
}

QPushButton* headerButton(const QString& title, const QString& symbol) {
    // Made without a parent; it gets one when `buildMyPresets` adds it to the header layout.
    auto* button = new SecondaryButton(title);
    button->setIcon(IconLibrary::templateIcon(symbol, Color::Veltoria::warmWhite()));
    return button;
}

} // namespace

PresetsView::PresetsView(SoundEditing& sound, AppInstrument& instrument, DeviceLink& link,
                         FileDialogs& files, QWidget* parent)
    : QWidget(parent), sound_(sound), appInstrument_(instrument), link_(link), files_(files),
      errors_(new PresetErrorAlert(sound, this)), stack_(new QStackedWidget) {
    setWindowTitle(QStringLiteral("Presets"));
    // The page is built before the bar. That is safe because `buildPage` does not touch `bar_`,
    // while `stack_` already exists from the initializer list.
    page_ = buildPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBar());
    stack_->addWidget(page_);
    layout->addWidget(stack_, 1);
    veltoriaGround(this);
    StackFocus::follow(stack_, this);

    // Both link and sound changes lead to `refresh()` through the gate rather than through direct
    // connections.
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&sound_, &SoundEditing::changed);
    // Only whether to show the instrument screen matters here, not the instrument's every
    // snapshot, so it is followed without the page's refresh.
    connect(&appInstrument_, &AppInstrument::changed, this, &PresetsView::syncInstrument);
    // The first fill of the status, the card faces and the bar, since no change has been announced
    // yet.
    refresh();
}

PresetsView::~PresetsView() = default;

// ---- Navigation ----------------------------------------------------------------------------

QWidget* PresetsView::buildBar() {
    bar_ = new NavigationBar;
    connect(bar_, &NavigationBar::backRequested, this, &PresetsView::goBack);
    return bar_;
}

QString PresetsView::title() const {
    return bar_->title();
}

QToolButton* PresetsView::backButton() const {
    return bar_->backButton();
}

void PresetsView::showEditor() {
    // The editor is made on first use and reused until `goBack` deletes it, so a second Edit only
    // brings it to the front.
    if (editor_ == nullptr) {
        editor_ = new MappingView(sound_, link_, MappingView::PresetErrors::leftToPresetsTab);
        // A renamed editor updates the bar, whose title and back target come from the open pages'
        // window titles.
        connect(editor_, &QWidget::windowTitleChanged, this, &PresetsView::refreshBar);
        stack_->addWidget(editor_);
    }
    stack_->setCurrentWidget(editor_);
    refreshBar();
}

void PresetsView::goBack() {
    // The instrument screen sits above the editor, so Back closes it first. Clearing the flag and
    // syncing removes the screen right away; the model's later announcement then finds nothing
    // left to do.
    if (instrument_ != nullptr) {
        appInstrument_.setShowInstrument(false);
        syncInstrument();
        return;
    }
    // With only the page open, Back does nothing.
    if (editor_ == nullptr) {
        return;
    }
    stack_->setCurrentWidget(page_);
    stack_->removeWidget(editor_);
    // Later, because the request may come from inside the editor itself.
    editor_->deleteLater();
    // Cleared so the next `showEditor` builds a fresh editor.
    editor_ = nullptr;
    refreshBar();
}

void PresetsView::refreshBar() {
    // The bar shows the top page's title and, as the back target, the title of the page beneath
    // it. For example, the instrument over the editor goes back to the editor's title, and the
    // instrument over the page goes back to "Presets". The base page alone has no back target.
    if (instrument_ != nullptr) {
        bar_->setPage(instrument_->windowTitle(),
                      editor_ != nullptr ? editor_->windowTitle() : windowTitle());
    } else if (editor_ != nullptr) {
        bar_->setPage(editor_->windowTitle(), windowTitle());
    } else {
        bar_->setPage(windowTitle(), std::nullopt);
    }
}

void PresetsView::setInstrument(QWidget* entryCard, std::function<QWidget*()> makeScreen) {
    // The entry card lives in the page's slot, beside the cards rather than on the stack.
    entrySlot_->addWidget(entryCard);
    // Where it stands on the page: after the bar, before the cards below it.
    placeInTabOrderAfter(bar_->backButton(), entryCard);
    makeInstrument_ = std::move(makeScreen);
    syncInstrument();
}

void PresetsView::syncInstrument() {
    // Nothing is shown until `setInstrument` has supplied a factory, whatever the model asks for.
    const bool wanted = makeInstrument_ && appInstrument_.showInstrument();
    if (wanted && instrument_ == nullptr) {
        // A new screen is made for each showing, because leaving deletes the old one.
        instrument_ = makeInstrument_();
        stack_->addWidget(instrument_);
        stack_->setCurrentWidget(instrument_);
        refreshBar();
    } else if (!wanted && instrument_ != nullptr) {
        // Gone from the stack first: hiding the screen announces again, which comes back here.
        QWidget* leaving = std::exchange(instrument_, nullptr);
        stack_->setCurrentWidget(editor_ != nullptr ? static_cast<QWidget*>(editor_) : page_);
        stack_->removeWidget(leaving);
        // Later, because the request may come from inside the screen itself.
        leaving->deleteLater();
        refreshBar();
    }
}

// ---- The page ------------------------------------------------------------------------------

QWidget* PresetsView::buildPage() {
    auto* page = new ColumnPage;
    QVBoxLayout* column = page->column();
    // Vertical gap between the status, the headers, the grids and the caption.
    column->setSpacing(18);
    status_ = new IconLabel(QString(), QString(), TextStyle::callout);
    status_->setColor(Color::secondary());
    column->addWidget(status_);
    // The app instrument's entry card, once the window provides it.
    entrySlot_ = new QVBoxLayout;
    entrySlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(entrySlot_);

    column->addWidget(Typography::label(QStringLiteral("Built in"), TextStyle::headline));
    column->addWidget(buildBuiltIns());
    buildMyPresets(column);
    column->addWidget(Typography::label(
        QStringLiteral("Right-click (or touch and hold) a preset for more: duplicate, export, "
                       "delete or restore the original. Edited built-ins can be exported and "
                       "sent in to improve the ones that ship with the app."),
        TextStyle::caption, Color::secondary()));
    column->addStretch(1);
    return page;
}

QWidget* PresetsView::buildBuiltIns() {
    // The column width follows the body font, so a larger desktop font gives wider columns.
    builtIns_ = new CardGrid(PresetCard::minimumWidthFor(Typography::font(TextStyle::body)));
    std::vector<QWidget*> cards;
    for (const BuiltInPreset& builtIn : BuiltInPreset::all()) {
        PresetCard* card = makeCard();
        // The id is copied into each lambda so that it stays valid after the loop has moved on.
        const std::string id = builtIn.id;
        connect(card, &PresetCard::clicked, this, [this, id] { chooseBuiltIn(id, false); });
        connect(card, &PresetCard::editRequested, this, [this, id] { chooseBuiltIn(id, true); });
        connect(card, &QWidget::customContextMenuRequested, this,
                [this, card, id](QPoint at) { builtInMenu(id)->popup(card->mapToGlobal(at)); });
        // Kept as id–card pairs so that `refreshBuiltIns` can find each preset's card.
        builtInCards_.emplace_back(id, card);
        cards.push_back(card);
    }
    builtIns_->setCards(std::move(cards));
    return builtIns_;
}

void PresetsView::buildMyPresets(QVBoxLayout* column) {
    auto* mine = new QHBoxLayout;
    mine->addWidget(Typography::label(QStringLiteral("My presets"), TextStyle::headline), 1);
    new_ = headerButton(QStringLiteral("New preset"), QStringLiteral("plus"));
    import_ = headerButton(QStringLiteral("Import…"), QStringLiteral("square.and.arrow.down"));
    connect(new_, &QPushButton::clicked, this, [this] {
        // The model makes the new preset first, so the editor opens on it.
        sound_.newPreset();
        showEditor();
    });
    connect(import_, &QPushButton::clicked, this, &PresetsView::askImport);
    mine->addWidget(new_, 0, Qt::AlignVCenter);
    mine->addWidget(import_, 0, Qt::AlignVCenter);
    column->addLayout(mine);

    // Shown only while there are no saved presets; `refreshSaved` toggles it.
    empty_ = Typography::label(
        QStringLiteral("Make your own: press New preset to start from the current sound, or Edit "
                       "on any preset above and choose Save as new. Presets are stored on this "
                       "computer, because Veltoria itself forgets changes when unplugged."),
        TextStyle::callout, Color::secondary());
    column->addWidget(empty_);
    saved_ = new CardGrid(PresetCard::minimumWidthFor(Typography::font(TextStyle::body)));
    column->addWidget(saved_);
}

QMenu* PresetsView::cardMenu() {
    auto* menu = new QMenu(this);
    // Each popup's menu deletes itself once closed, so repeated right-clicks do not pile menus up
    // under the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

PresetCard* PresetsView::makeCard() {
    auto* card = new PresetCard;
    // Makes a right-click or a touch-and-hold emit `customContextMenuRequested`, which the view
    // turns into a popup menu.
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    return card;
}

PresetCard* PresetsView::makeSavedCard(const Uuid& id) {
    PresetCard* card = makeCard();
    // Saved cards are bound by Uuid, not by position, so reordering or renaming the list keeps
    // each card on its own preset.
    connect(card, &PresetCard::clicked, this, [this, id] { chooseSaved(id, false); });
    connect(card, &PresetCard::editRequested, this, [this, id] { chooseSaved(id, true); });
    connect(card, &QWidget::customContextMenuRequested, this,
            [this, card, id](QPoint at) { savedMenu(id)->popup(card->mapToGlobal(at)); });
    return card;
}

PresetCard* PresetsView::builtInCard(const std::string& id) const {
    // A linear search over the built-in cards; it returns null for an unknown id.
    for (const auto& [cardID, card] : builtInCards_) {
        if (cardID == id) {
            return card;
        }
    }
    return nullptr;
}

std::vector<PresetCard*> PresetsView::savedCards() const {
    std::vector<PresetCard*> cards;
    for (const auto& entry : savedCards_) {
        cards.push_back(entry.second);
    }
    return cards;
}

QMessageBox* PresetsView::errorAlert() const {
    return errors_->alert();
}

// ---- Refresh -------------------------------------------------------------------------------

void PresetsView::refresh() {
    const bool ready = link_.session().isReady();
    const QString status =
        ready ? QStringLiteral("Choosing a preset sends it to Veltoria right away.")
              : QStringLiteral("Not connected: choosing a preset loads it into the editor. "
                               "Connect on the Home tab to play it.");
    // Comparing first avoids resetting the text and image on every refresh; they only change when
    // the link's readiness flips.
    if (status_->text() != status) {
        status_->setText(status);
        status_->setImage(ready ? QStringLiteral("checkmark.circle")
                                : QStringLiteral("info.circle"));
    }
    refreshBuiltIns();
    refreshSaved();
    refreshBar();
    errors_->sync();
}

void PresetsView::refreshBuiltIns() {
    // Cards are marked active by name, so any built-in or saved preset whose name equals the
    // active name shows as active.
    const std::optional<std::string> active = sound_.activePresetName();
    const std::optional<VeltoReply::Hello>& hello = link_.session().hello();
    for (const BuiltInPreset& builtIn : sound_.builtIns()) {
        PresetCard* card = builtInCard(builtIn.id);
        // The "Edited" badge appears while the model holds edits for this built-in id; the same
        // test adds "Restore original…" to its menu.
        const bool edited = sound_.builtInEdits().count(builtIn.id) > 0;
        // `setFace` redraws only when the face differs, so refreshing unchanged cards costs
        // little.
        card->setFace({
            .name = qtext(builtIn.name),
            .symbol = qtext(builtIn.symbol),
            .summary = qtext(builtIn.summary),
            .note = qtext(updateNote(builtIn, hello)),
            .badge = edited ? std::optional(QStringLiteral("Edited")) : std::nullopt,
            .isActive = active == builtIn.name,
        });
    }
}

void PresetsView::refreshSaved() {
    const std::vector<Preset>& presets = sound_.presets();
    syncShown(empty_, presets.empty());
    // The cards follow the list: kept for presets still there, made for new ones.
    std::vector<std::pair<Uuid, PresetCard*>> previous = std::move(savedCards_);
    savedCards_.clear();
    std::vector<QWidget*> widgets;
    for (const Preset& preset : presets) {
        const auto kept = std::find_if(previous.begin(), previous.end(), [&](const auto& entry) {
            // A reused slot is nulled, so two presets with the same id never receive the same
            // card.
            return entry.first == preset.id && entry.second != nullptr;
        });
        PresetCard* card = kept != previous.end() ? std::exchange(kept->second, nullptr)
                                                  : makeSavedCard(preset.id);
        savedCards_.emplace_back(preset.id, card);
        widgets.push_back(card);
    }
    // What is left of the old cards goes with them.
    if (widgets != saved_->cards()) {
        saved_->setCards(std::move(widgets));
    }

    const std::optional<std::string> active = sound_.activePresetName();
    // `savedCards_[i]` belongs to `presets[i]`, because both were filled in the same order above.
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const Preset& preset = presets[i];
        savedCards_[i].second->setFace({
            .name = qtext(preset.name),
            .symbol = modeSymbol(preset.config),
            .summary = inputs(preset.config),
            .note = std::nullopt,
            .badge = std::nullopt,
            .isActive = active == preset.name,
        });
    }
}

// ---- Actions -------------------------------------------------------------------------------

std::optional<BuiltInPreset> PresetsView::builtIn(const std::string& id) const {
    // Returns a copy, so the result stays usable whatever the model does next.
    for (const BuiltInPreset& builtIn : sound_.builtIns()) {
        if (builtIn.id == id) {
            return builtIn;
        }
    }
    return std::nullopt;
}

// Points into `sound_.presets()`; callers use it at once, before anything changes the list.
const Preset* PresetsView::saved(const Uuid& id) const {
    for (const Preset& preset : sound_.presets()) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

void PresetsView::chooseBuiltIn(const std::string& id, bool edit) {
    // An unknown id does nothing.
    if (const std::optional<BuiltInPreset> sound = builtIn(id)) {
        // Editing names this built-in as the edit target; a plain choice targets the current
        // sound.
        sound_.choose(sound->config, edit ? EditTarget::builtIn(id) : EditTarget::current());
        if (edit) {
            showEditor();
        }
    }
}

void PresetsView::chooseSaved(const Uuid& id, bool edit) {
    if (const Preset* preset = saved(id)) {
        sound_.choose(preset->config, edit ? EditTarget::saved(id) : EditTarget::current());
        if (edit) {
            showEditor();
        }
    }
}

QMenu* PresetsView::builtInMenu(const std::string& id) {
    QMenu* menu = cardMenu();
    menu->addAction(QStringLiteral("Edit…"), this, [this, id] { chooseBuiltIn(id, true); });
    menu->addAction(QStringLiteral("Duplicate as my preset"), this, [this, id] {
        if (const auto sound = builtIn(id)) {
            // The copy is named after the original with " copy" appended.
            sound_.duplicate(sound->config, sound->name + " copy");
        }
    });
    menu->addAction(QStringLiteral("Export…"), this, [this, id] {
        // A copy of its own: the file never carries an id of the application's.
        if (const auto sound = builtIn(id)) {
            askExport({Uuid::random(), sound->name, sound->config});
        }
    });
    // Offered only while the built-in has edits.
    if (sound_.builtInEdits().count(id) > 0) {
        menu->addAction(QStringLiteral("Restore original…"), this, [this, id] { askRestore(id); });
    }
    return menu;
}

QMenu* PresetsView::savedMenu(const Uuid& id) {
    QMenu* menu = cardMenu();
    menu->addAction(QStringLiteral("Edit…"), this, [this, id] { chooseSaved(id, true); });
    menu->addAction(QStringLiteral("Duplicate"), this, [this, id] {
        if (const Preset* preset = saved(id)) {
            sound_.duplicate(preset->config, preset->name + " copy");
        }
    });
    menu->addAction(QStringLiteral("Export…"), this, [this, id] {
        if (const Preset* preset = saved(id)) {
            askExport(*preset);
        }
    });
    // Deletes at once, with no confirmation.
    menu->addAction(QStringLiteral("Delete"), this, [this, id] { sound_.deletePreset(id); });
    return menu;
}

void PresetsView::askRestore(const std::string& id) {
    const std::optional<BuiltInPreset> sound = builtIn(id);
    // An unknown id leaves the name empty in the question.
    const QString name = sound ? qtext(sound->name) : QString();
    // The question stands in the box too: many desktops hide an attached dialog's title.
    const QString question = QStringLiteral("Restore the original %1?").arg(name);
    // The box deletes itself on close; it is opened window-modally rather than run with `exec`.
    confirmRestore_ = AlertBox::make(this, AlertBox::Symbol::question, question, question);
    confirmRestore_->setInformativeText(
        QStringLiteral("Your changes to this built-in preset are discarded."));
    confirmRestore_->setAttribute(Qt::WA_DeleteOnClose);
    confirmRestore_->setDefaultButton(
        AlertBox::addButton(confirmRestore_, QStringLiteral("Cancel"), QMessageBox::RejectRole));
    QPushButton* restore = AlertBox::addButton(confirmRestore_, QStringLiteral("Restore original"),
                                               QMessageBox::DestructiveRole);
    // The restore happens only on this button; Cancel or closing the box leaves the edits in
    // place.
    connect(restore, &QPushButton::clicked, this, [this, id] { sound_.restoreBuiltIn(id); });
    confirmRestore_->open();
}

void PresetsView::askExport(const Preset& preset) {
    FileDialogs::Request request{
        .title = QStringLiteral("Export preset"),
        .nameFilters = {QStringLiteral("Veltoria presets (*.json)")},
        .suggestedName = QString::fromStdString(PresetFile::fileName(preset.name)),
        .directory = {},
    };
    // The preset is captured by value, and the QPointer lets the reply drop quietly if the view is
    // gone before the dialog answers. A cancelled dialog gives no path and exports nothing.
    files_.saveFile(this, request, [view = QPointer(this), preset](std::optional<QString> path) {
        if (view && path) {
            view->sound_.exportPreset(preset, path->toStdString());
        }
    });
}

void PresetsView::askImport() {
    FileDialogs::Request request{
        .title = QStringLiteral("Import preset"),
        .nameFilters = {QStringLiteral("Veltoria presets (*.json)"),
                        QStringLiteral("All files (*)")},
        .suggestedName = {},
        .directory = {},
    };
    files_.openFile(this, request, [view = QPointer(this)](std::optional<QString> path) {
        if (view && path) {
            // Only an import that yields an id leads to showing the new card.
            if (const std::optional<Uuid> id = view->sound_.importPreset(path->toStdString())) {
                view->showImported(*id);
            }
        }
    });
}

void PresetsView::showImported(const Uuid& id) {
    refresh(); // the new card, now rather than on the next turn
    const auto found = std::find_if(savedCards_.begin(), savedCards_.end(),
                                    [&](const auto& entry) { return entry.first == id; });
    // If no card carries the id, nothing is highlighted or scrolled.
    if (found == savedCards_.end()) {
        return;
    }
    PresetCard* card = found->second;
    card->highlight();
    // Once the page has laid the new card out, which happens after this turn's events. The
    // grids inside the page ask for their new sizes with posted requests, which may still wait
    // behind this call: taken first, so that the card is measured where it ends up.
    QTimer::singleShot(0, card, [page = QPointer(qobject_cast<QScrollArea*>(page_)), card] {
        if (page) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            page->widget()->layout()->activate();
            // Scrolls only as far as needed, leaving a margin of two grid spacings above and below
            // the card.
            page->ensureWidgetVisible(card, 0, CardGrid::defaultSpacing * 2);
        }
    });
}

} // namespace veltoria
