/*
 * SettingsRow is a clickable row button: a symbol, a title, an optional subtitle and a chevron,
 * with a rounded highlight while hovered or pressed. SettingsList builds the Settings root from
 * these rows, under a hardware section. Clicking a row appends that row's page to the model's
 * settings path. A RefreshGate follows the device link's changes, so the Bluetooth controls are
 * shown or hidden to match the hardware's bleMIDI flag.
 */
#include "app/shell/settings_list.h"

#include "app/device/battery_indicator.h"
#include "app/device/bluetooth_controls.h"
#include "app/device/bluetooth_midi_button.h"
#include "app/device/hardware_summary_view.h"
#include "app/look/color.h"
#include "app/look/focus_ring.h"
#include "app/look/icon_library.h"
#include "app/look/refresh_gate.h"
#include "app/look/return_key.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

namespace {

// The smallest side of a row's symbol; it grows with the text's line height.
constexpr int symbolSide = 20;
// The smallest side of the chevron.
constexpr int chevronSide = 12;
// The corner radius shared by the hover highlight and the focus ring.
constexpr qreal rowRadius = 8;
// A row's top and bottom margin, which rowCard takes back out of the card's padding.
constexpr int rowMarginY = 4;

} // namespace

SettingsRow::SettingsRow(SettingsPage page, const QString& title,
                         const std::optional<QString>& subtitle, const QString& symbol,
                         QWidget* parent)
    : QAbstractButton(parent), page_(page), title_(Typography::label(title)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving, for the highlight
    // The row fills the width and keeps its hinted height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, rowMarginY, 6, rowMarginY);
    layout->setSpacing(12);
    // The symbols follow the text's size, from their size at the usual one up.
    const int lineHeight = QFontMetrics(title_->font()).height();
    // For example, a line height of 17 keeps the symbol at 20, while a line height of 26 makes it
    // 26.
    const int side = std::max(symbolSide, lineHeight);
    auto* icon = new QLabel;
    icon->setPixmap(IconLibrary::templatePixmap(symbol, Color::Veltoria::ashLight(), side,
                                                devicePixelRatioF()));
    icon->setFixedSize(side, side);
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
        QStringLiteral("arrow.right"), Color::Veltoria::ash(),
        std::max(chevronSide, lineHeight * 3 / 5), devicePixelRatioF()));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    // The row takes every press, whichever of its parts is under the pointer.
    for (QWidget* part : findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Inside the row, since the rows stand against each other.
    FocusRing::install(this, [this] {
        constexpr double in = FocusRing::reach;
        // The radius is reduced by the same inset, so the ring's corners follow the highlight's
        // curve.
        return FocusRing::Outline{QRectF(rect()).adjusted(in, in, -in, -in), rowRadius - in};
    });
    ReturnKey::install(this);
}

QString SettingsRow::title() const {
    return title_->text();
}

QSize SettingsRow::sizeHint() const {
    // The hint comes from the layout of symbol, texts and chevron, since QAbstractButton sizes
    // nothing from its children.
    return layout()->sizeHint();
}

void SettingsRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing is painted at rest. Pressing gives a lighter fill (150) than hovering (125).
    if (underMouse() || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), rowRadius, rowRadius);
        painter.fillPath(shape, Color::Veltoria::graphite().lighter(isDown() ? 150 : 125));
    }
}

SettingsList::SettingsList(AppModel& model, QWidget* parent)
    : GroupedForm(parent), model_(model), link_(model.link()) {
    setWindowTitle(QStringLiteral("Settings"));
    // Tighter than a form, so that the whole list fits the window's default size with an
    // instrument connected.
    column()->setSpacing(4);
    buildHardwareSection();

    // The first section has no title and holds only the mapping row.
    rowCard(addSection())
        ->addWidget(
            row(SettingsPage::mapping, QStringLiteral("Sound & mapping"),
                QStringLiteral("What plays the notes, controllers, taps, strikes and gestures"),
                QStringLiteral("slider.horizontal.3")));

    Card* tools = rowCard(addSection(QStringLiteral("Connection and tools")));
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

    rowCard(addSection())
        ->addWidget(row(SettingsPage::about, QStringLiteral("About Veltoria"), std::nullopt,
                        QStringLiteral("info.circle")));

    auto* gate = new RefreshGate(this, [this] { refresh(); });
    // The gate refreshes on every change of the link. The direct call sets the initial state
    // before any change arrives.
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

Card* SettingsList::rowCard(Card* card) {
    // The rows stand against each other, as a list's do, and their own margins make up the
    // card's padding above and below, so that their texts sit as far in as any card's.
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(0);
    // For example, with a padding of P, the card's top margin is P-4. Adding the row's own 4 puts
    // the row's text P below the card's edge, the same as in any other card.
    rows->setContentsMargins(Card::padding, Card::padding - rowMarginY, Card::padding,
                             Card::padding - rowMarginY);
    return card;
}

SettingsRow* SettingsList::row(SettingsPage page, const QString& title,
                               const std::optional<QString>& subtitle, const QString& symbol) {
    auto* link = new SettingsRow(page, title, subtitle, symbol);
    // The page is captured by value. The click adds one level below the current path rather than
    // replacing it.
    connect(link, &SettingsRow::clicked, this, [this, page] {
        std::vector<SettingsPage> path = model_.settingsPath();
        path.push_back(page);
        model_.setSettingsPath(std::move(path));
    });
    return link;
}

SettingsRow* SettingsList::rowOf(SettingsPage page) const {
    // Searches every SettingsRow among the list's descendants and returns the first one for
    // `page`. It returns null when no row has that page.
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
    headerRow->addWidget(new BatteryIndicator(link_));
    Card* hardware = addSection(header);

    hardware->addWidget(new HardwareSummaryView(link_));

    // One wrapper holds both Bluetooth controls, so a single visibility switch covers them both.
    bluetooth_ = new QWidget;
    bluetooth_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* bluetooth = new QVBoxLayout(bluetooth_);
    bluetooth->setContentsMargins(0, 0, 0, 0);
    bluetooth->setSpacing(Card::spacing);
    bluetooth->addWidget(new BluetoothControls(link_));
    bluetooth->addWidget(new BluetoothMIDIButton);
    hardware->addWidget(bluetooth_);
}

void SettingsList::refresh() {
    // The Bluetooth controls follow the hardware's bleMIDI flag each time the link changes.
    syncShown(bluetooth_, link_.hardware().bleMIDI);
}

} // namespace veltoria
