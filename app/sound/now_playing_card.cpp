#include "app/sound/now_playing_card.h"

#include "app/look/adaptive_row.h"
#include "app/look/capsule_button.h"
#include "app/look/color.h"
#include "app/look/elided_label.h"
#include "app/look/icon_label.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"
#include "app/sound/routing_list.h"
#include "app/sound/sound_text.h"
#include "kit/sound/sensor_mode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltoria {

namespace {

QPushButton* actionButton(const QString& title, const QIcon& icon, const QString& help) {
    auto* button = new SecondaryButton(title);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    return button;
}

// Two buttons side by side, as one item of the card's row of buttons.
QWidget* pairOf(QWidget* first, QWidget* second) {
    auto* pair = new QWidget;
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Card::spacing);
    layout->addWidget(first, 0, Qt::AlignVCenter);
    layout->addWidget(second, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return pair;
}

} // namespace

NowPlayingCard::NowPlayingCard(AppModel& model, QWidget* parent)
    : Card(parent), model_(model), link_(model.link()),
      preset_(new ElidedLabel(QString(), TextStyle::body, Color::secondary())),
      mode_(new IconLabel(QString(), QString(), TextStyle::title3)),
      howItPlays_(Typography::label(QString(), TextStyle::callout, Color::secondary())),
      routing_(new RoutingList) {
    auto* header = new QHBoxLayout;
    // On one line: a long preset name gives up its room first, shortened.
    QLabel* heading = Typography::label(QStringLiteral("Current sound"), TextStyle::headline);
    heading->setWordWrap(false);
    header->addWidget(heading, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(preset_, 0, Qt::AlignBaseline);
    addLayout(header);
    mode_->setTextStyle(TextStyle::title3, {.weight = QFont::Medium});
    addWidget(mode_);
    addWidget(howItPlays_);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Color::Veltoria::unavailable());
    divider->setPalette(line);
    divider->setAutoFillBackground(true);
    addWidget(divider);
    addWidget(routing_);
    buildButtons();
    addWidget(Typography::label(
        QStringLiteral(
            "Changes last until Veltoria is unplugged. Save sounds you like as presets."),
        TextStyle::caption, Color::secondary()));

    // Hidden while the session is not ready, so its parent decides whether it is on screen.
    auto* gate = new RefreshGate(
        this, [this] { refresh(); }, RefreshGate::Judge::parent);
    gate->follow(&link_, &DeviceLink::changed);
    gate->follow(&model_.sound(), &SoundEditing::changed);
    connect(&model_.sound(), &SoundEditing::changed, this, [this] { soundChanged_ = true; });
    hide(); // until the first refresh finds the session ready
    refresh();
}

void NowPlayingCard::buildButtons() {
    change_ = new PrimaryButton(QStringLiteral("Change sound"));
    edit_ = new SecondaryButton(QStringLiteral("Edit…"));
    panic_ = actionButton(
        QStringLiteral("All notes off"),
        IconLibrary::templateIcon(QStringLiteral("speaker.slash"), Color::Veltoria::warmWhite()),
        QStringLiteral("Sends All Notes Off and resets controllers."));
    recalibrate_ = actionButton(QStringLiteral("Recalibrate"),
                                VeltoriaIcon::icon(QStringLiteral("axes-calibrate")),
                                QStringLiteral("Hold Veltoria still for about a second."));
    connect(change_, &QPushButton::clicked, this, [this] { model_.setTab(AppTab::presets); });
    connect(edit_, &QPushButton::clicked, this, [this] {
        model_.setSettingsPath({SettingsPage::mapping});
        model_.setTab(AppTab::settings);
    });
    // A refused action does nothing visible; the link raises the revision only when queued.
    connect(panic_, &QPushButton::clicked, this, [this] { link_.perform(VeltoAction::panic); });
    connect(recalibrate_, &QPushButton::clicked, this,
            [this] { link_.perform(VeltoAction::recalibrateGyro); });

    // One row where it fits the card, the two actions on the instrument at its end; else they
    // go under the sound's buttons, so that a narrow window cuts none of them off.
    auto* row = new AdaptiveRow({spacing, Qt::AlignVCenter}, {spacing, Qt::AlignLeft});
    row->addWidget(pairOf(change_, edit_), -1, 1);
    row->addWidget(pairOf(panic_, recalibrate_));
    addWidget(row, {});
}

void NowPlayingCard::refresh() {
    const ConfigSession& session = link_.session();
    syncShown(this, session.isReady());
    if (!session.isReady()) {
        return;
    }
    const DeviceConfig& config =
        session.acknowledged() ? *session.acknowledged() : model_.sound().draft();
    Shown now{config, session.supportsConfigPages(), session.supportedPages()};
    if (now == shown_ && !soundChanged_) {
        return;
    }
    shown_ = std::move(now);
    soundChanged_ = false;
    // The mode lives on page 1: firmware without config pages always plays the touch strip.
    const SensorMode mode = session.supportsConfigPages()
                                ? SensorModes::ofValue(config[VeltoParam::mode])
                                : SensorMode::touch;
    const std::optional<std::string> active = model_.sound().activePresetName();
    syncText(preset_, active ? qtext(*active) : QStringLiteral("Custom"));
    if (mode_->text() != qtext(name(mode))) {
        mode_->setText(qtext(name(mode)));
        mode_->setImage(qtext(symbol(mode)));
    }
    syncText(howItPlays_, qtext(veltoria::howItPlays(mode)));
    routing_->setLines(MappingSummary::lines(config, session.supportedPages()));
}

} // namespace veltoria
