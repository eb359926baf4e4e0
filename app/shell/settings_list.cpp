#include "app/shell/settings_list.h"

#include "app/device/battery_indicator.h"
#include "app/device/bluetooth_controls.h"
#include "app/device/bluetooth_midi_button.h"
#include "app/device/hardware_summary_view.h"
#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltoria {

namespace {

constexpr int symbolSide = 20;

} // namespace

SettingsRow::SettingsRow(SettingsPage page, const QString& title,
                         const std::optional<QString>& subtitle, const QString& symbol,
                         QWidget* parent)
    : QAbstractButton(parent), page_(page), title_(Typography::label(title)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving, for the highlight
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(IconLibrary::templatePixmap(symbol, Color::Veltoria::ashLight(), symbolSide,
                                                devicePixelRatioF()));
    icon->setFixedSize(symbolSide, symbolSide);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    if (subtitle) {
        subtitle_ = Typography::label(*subtitle, TextStyle::caption, Color::secondary());
        texts->addWidget(subtitle_);
    }
    layout->addLayout(texts, 1);

    auto* chevron = new QLabel;
    chevron->setPixmap(IconLibrary::templatePixmap(
        QStringLiteral("arrow.right"), Color::Veltoria::ash(), 12, devicePixelRatioF()));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    // The row takes every press, whichever of its parts is under the pointer.
    for (QWidget* part : findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString SettingsRow::title() const {
    return title_->text();
}

QSize SettingsRow::sizeHint() const {
    return layout()->sizeHint();
}

void SettingsRow::paintEvent(QPaintEvent*) {
    if (!underMouse() && !isDown()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Color::Veltoria::graphite().lighter(isDown() ? 150 : 125));
}

SettingsList::SettingsList(AppModel& model, QWidget* parent) : GroupedForm(parent), model_(model) {
    setWindowTitle(QStringLiteral("Settings"));
    buildHardwareSection();

    addSection()->addWidget(
        row(SettingsPage::mapping, QStringLiteral("Sound & mapping"),
            QStringLiteral("What plays the notes, controllers, taps, strikes and gestures"),
            QStringLiteral("slider.horizontal.3")));

    Card* tools = addSection(QStringLiteral("Connection and tools"));
    tools->addWidget(row(SettingsPage::connection, QStringLiteral("Connection"),
                         QStringLiteral("MIDI ports and automatic connection"),
                         QStringLiteral("cable.connector")));
    tools->addWidget(row(SettingsPage::monitor, QStringLiteral("MIDI monitor"),
                         QStringLiteral("See every message Veltoria sends"),
                         QStringLiteral("waveform.path.ecg")));
    tools->addWidget(row(SettingsPage::device, QStringLiteral("Device"),
                         QStringLiteral("Recalibrate, LED test, restore defaults, activity log"),
                         QStringLiteral("cpu")));
    tools->addWidget(row(SettingsPage::firmware, QStringLiteral("Firmware"),
                         QStringLiteral("Check and install firmware updates"),
                         QStringLiteral("arrow.down.circle")));

    addSection()->addWidget(row(SettingsPage::about, QStringLiteral("About Veltoria"), std::nullopt,
                                QStringLiteral("info.circle")));

    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&model_, &AppModel::changed);
    refresh();
}

SettingsRow* SettingsList::row(SettingsPage page, const QString& title,
                               const std::optional<QString>& subtitle, const QString& symbol) {
    auto* link = new SettingsRow(page, title, subtitle, symbol);
    connect(link, &SettingsRow::clicked, this, [this, page] {
        std::vector<SettingsPage> path = model_.settingsPath();
        path.push_back(page);
        model_.setSettingsPath(std::move(path));
    });
    return link;
}

SettingsRow* SettingsList::rowOf(SettingsPage page) const {
    for (SettingsRow* link : findChildren<SettingsRow*>()) {
        if (link->page() == page) {
            return link;
        }
    }
    return nullptr;
}

void SettingsList::buildHardwareSection() {
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(headerLabel(QStringLiteral("Detected hardware")));
    headerRow->addStretch(1);
    // At the trailing edge; it takes no space while the instrument reports no battery.
    headerRow->addWidget(new BatteryIndicator(model_));
    Card* hardware = addSection(header);

    hardware->addWidget(new HardwareSummaryView(model_));

    bluetooth_ = new QWidget;
    bluetooth_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* bluetooth = new QVBoxLayout(bluetooth_);
    bluetooth->setContentsMargins(0, 0, 0, 0);
    bluetooth->setSpacing(Card::spacing);
    bluetooth->addWidget(new BluetoothControls(model_));
    bluetooth->addWidget(new BluetoothMIDIButton);
    hardware->addWidget(bluetooth_);
}

void SettingsList::refresh() {
    syncShown(bluetooth_, model_.hardware().bleMIDI);
}

} // namespace veltoria
