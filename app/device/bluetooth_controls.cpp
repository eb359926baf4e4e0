/*
 * Mirrors the instrument's Bluetooth state: two switches, a "Reading…" placeholder until a status
 * exists, a link row with a dot and text, an off-reason row and a fixed note. All of it is redrawn
 * by refresh, which a RefreshGate calls on the link's changes and each switch click calls after
 * sending its request. The switches therefore keep showing the last reported status. showStatus
 * remembers what it last drew and returns early when the status has not changed.
 */
#include "app/device/bluetooth_controls.h"

#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/toggle_switch.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace veltoria {

namespace {

using Link = DeviceStatus::Link;
using BluetoothOff = DeviceStatus::BluetoothOff;

/// The filled circle that marks a Bluetooth host link.
class LinkDot : public QWidget {
public:
    // The dot is a fixed 7 by 7 pixels, and its ellipse fills the whole widget rect.
    static constexpr int side = 7;

    LinkDot() {
        setFixedSize(side, side);
        setObjectName(QStringLiteral("linkDot"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::Veltoria::connected());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The same row layout serves the status row and the off-reason row: no margins, 6-pixel spacing,
// installed on `owner`.
QHBoxLayout* row(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

} // namespace

BluetoothControls::BluetoothControls(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link), discoverable_(new ToggleSwitch(QStringLiteral("Discoverable"))),
      bluetoothMIDI_(new ToggleSwitch(QStringLiteral("Bluetooth MIDI"))),
      reading_(Typography::label(QStringLiteral("Reading Bluetooth status\u2026"),
                                 TextStyle::caption, Color::Veltoria::ashLight())) {
    discoverable_->setObjectName(QStringLiteral("discoverable"));
    bluetoothMIDI_->setObjectName(QStringLiteral("bluetoothMIDI"));
    reading_->setObjectName(QStringLiteral("readingStatus"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(discoverable_);
    column->addWidget(bluetoothMIDI_);
    column->addWidget(reading_);
    column->addWidget(buildStatusRow());
    column->addWidget(buildOffReason());
    QLabel* note = Typography::label(
        QStringLiteral(
            "Settings are saved on Veltoria. USB MIDI always works, whatever these are set to."),
        TextStyle::caption2, Color::Veltoria::ashLight());
    note->setObjectName(QStringLiteral("note"));
    column->addWidget(note);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The switches only ask; each snaps back to the reported status at once and moves when a
    // later status report carries the change.
    connect(discoverable_, &ToggleSwitch::clicked, this, [this](bool on) {
        link_.setDiscoverable(on);
        refresh();
    });
    connect(bluetoothMIDI_, &ToggleSwitch::clicked, this, [this](bool on) {
        link_.setBluetoothMIDI(on);
        refresh();
    });
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

// Any reason other than noBattery maps to "wireless".
QString BluetoothControls::offReasonIcon(DeviceStatus::BluetoothOff reason) {
    return reason == BluetoothOff::noBattery ? QStringLiteral("battery")
                                             : QStringLiteral("wireless");
}

QWidget* BluetoothControls::buildStatusRow() {
    statusRow_ = new QWidget;
    statusRow_->setObjectName(QStringLiteral("linkStatus"));
    linkDot_ = new LinkDot;
    linkText_ = Typography::label({}, TextStyle::caption, Color::Veltoria::ashLight());
    linkText_->setFont(Typography::monospaced(TextStyle::caption));
    linkText_->setObjectName(QStringLiteral("linkText"));
    QHBoxLayout* layout = row(statusRow_);
    layout->addWidget(linkDot_, 0, Qt::AlignVCenter);
    layout->addWidget(linkText_, 1, Qt::AlignVCenter);
    return statusRow_;
}

QWidget* BluetoothControls::buildOffReason() {
    offReason_ = new QWidget;
    offReason_->setObjectName(QStringLiteral("offReason"));
    offIcon_ = new VeltoriaIcon({}, VeltoriaIconState::rest, 14);
    offText_ = Typography::label({}, TextStyle::caption);
    offText_->setObjectName(QStringLiteral("offReasonText"));
    // Given more height than it needs, the text stays level with its icon.
    offText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QHBoxLayout* layout = row(offReason_);
    // Top-aligned so that when the explanation wraps over several lines, the icon stays beside the
    // first line.
    layout->addWidget(offIcon_, 0, Qt::AlignTop);
    layout->addWidget(offText_, 1);
    return offReason_;
}

void BluetoothControls::refresh() {
    const ConfigSession& session = link_.session();
    const std::optional<DeviceStatus>& status = session.status();
    // With no status yet, both switches show off.
    syncChecked(discoverable_, status && status->discoverable);
    syncChecked(bluetoothMIDI_, status && status->bluetoothMIDI);
    showStatus(status);
    // Bluetooth runs only from a battery, so without one the switches would do nothing.
    syncEnabled(this, session.isReady() && status && status->bluetoothPowered());
}

void BluetoothControls::showStatus(const std::optional<DeviceStatus>& status) {
    // drawn_ forces the first call to draw. Otherwise an empty starting shownStatus_ would equal
    // an empty status and leave the rows in their construction state.
    if (drawn_ && shownStatus_ == status) {
        return;
    }
    drawn_ = true;
    shownStatus_ = status;
    // Exactly one of the placeholder and the status row is visible at a time.
    syncShown(reading_, !status);
    syncShown(statusRow_, status.has_value());
    const std::optional<std::string> explanation = status ? status->offExplanation() : std::nullopt;
    // The off-reason row depends only on offExplanation, independently of the link row.
    syncShown(offReason_, explanation.has_value());
    if (!status) {
        return;
    }
    // The dot shows only for connected or streaming links; every other link state hides it.
    syncShown(linkDot_, status->link == Link::connected || status->link == Link::streaming);
    syncText(linkText_, QString::fromStdString(status->discoverableText()) +
                            QStringLiteral(" \u00B7 ") +
                            QString::fromStdString(status->bluetoothMIDIText()));
    // The icon, text and colour are set directly rather than through the sync helpers. That is
    // enough because this point is reached only when the status differs from the one last drawn.
    if (explanation) {
        const bool noBattery = status->offReason == BluetoothOff::noBattery;
        offIcon_->setName(offReasonIcon(status->offReason));
        offText_->setText(QString::fromStdString(*explanation));
        setForeground(offText_, noBattery ? Color::Veltoria::amber() : Color::Veltoria::ashLight());
    }
}

} // namespace veltoria
