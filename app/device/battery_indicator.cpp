/*
 * Shows the connected instrument's battery as an icon and a monospaced charge text, and hides
 * itself when the status has no fitted battery. A RefreshGate, judged by the parent, calls refresh
 * on each change of the link. refresh syncs visibility, text, accessible name and colour. The
 * static text and isLow helpers depend only on the status passed in.
 */
#include "app/device/battery_indicator.h"

#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/veltoria_icon.h"
#include "app/look/veltoria_stage.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/base/format.h"

#include <QHBoxLayout>
#include <QLabel>

namespace veltoria {

BatteryIndicator::BatteryIndicator(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link),
      icon_(new VeltoriaIcon(QStringLiteral("battery"), VeltoriaIconState::rest, 14)),
      text_(Typography::label({}, TextStyle::caption)) {
    text_->setFont(Typography::monospaced(TextStyle::caption));
    text_->setWordWrap(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    // Starts hidden; the refresh at the end of the constructor shows it only when a battery is
    // fitted.
    hide();
    // It hides itself without a battery, so whether it is on screen is its place's call.
    auto* gate = new RefreshGate(
        this, [this] { refresh(); }, RefreshGate::Judge::parent);
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

QString BatteryIndicator::text(const DeviceStatus& status) {
    // For example, 85 percent while charging gives "85 % · charging", and an unknown charge while
    // not charging gives "battery".
    QString text =
        status.batteryPercent
            ? QString::fromStdString(formatInteger(*status.batteryPercent)) + QStringLiteral(" %")
            : QStringLiteral("battery");
    if (status.charging) {
        text += QStringLiteral(" \u00B7 charging");
    }
    return text;
}

bool BatteryIndicator::isLow(const DeviceStatus& status) {
    // With lowPercent 16, a charge of 15 while not charging is low, and 16 is not. Any charge
    // while charging is not low, and neither is an unknown one.
    return status.batteryPercent && *status.batteryPercent < lowPercent && !status.charging;
}

void BatteryIndicator::refresh() {
    const std::optional<DeviceStatus>& status = link_.hardware().status;
    const bool fitted = status && status->battery == DeviceStatus::Battery::present;
    syncShown(this, fitted);
    if (!fitted) {
        return;
    }
    syncText(text_, text(*status));
    const QString name = QStringLiteral("Battery ") + QString::fromStdString(status->batteryText());
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    // shownLow_ starts empty, so the first refresh with a battery always sets the colour, and
    // later ones set it only when the low state flips.
    if (const bool low = isLow(*status); shownLow_ != low) {
        shownLow_ = low;
        setForeground(text_, low ? Color::Veltoria::amber() : Color::Veltoria::ashLight());
    }
}

} // namespace veltoria
