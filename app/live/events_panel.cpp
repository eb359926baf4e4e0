/*
 * Shows event totals over a fixed set of lines. The constructor creates every line hidden; refresh
 * fills them from the link's telemetry and clock and shows only as many as there are texts.
 */
#include "app/live/events_panel.h"

#include "app/live/panel_parts.h"
#include "app/live/tick_label.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/live/sensor_panel_texts.h"

#include <QLabel>

namespace veltoria {

EventsPanel::EventsPanel(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link), totals_(Typography::label({}, TextStyle::callout)) {
    QVBoxLayout* column = panelColumn(this);
    column->addWidget(panelTitle(QStringLiteral("Events")));
    totals_->setObjectName(QStringLiteral("totals"));
    column->addWidget(totals_);
    // The lines are created once here and only shown, hidden or re-texted afterwards.
    for (TickLabel*& line : lines_) {
        line = new TickLabel;
        Typography::apply(line, TextStyle::caption);
        line->setObjectName(QStringLiteral("event"));
        line->hide();
        column->addWidget(line);
    }
    refresh();
}

void EventsPanel::refresh() {
    const TelemetryModel& history = link_.telemetry();
    syncText(totals_, QString::fromStdString(SensorPanelTexts::eventTotals(history)));
    const std::vector<std::string> lines = SensorPanelTexts::eventLines(history, link_.clock());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i < lines.size()) {
            lines_[i]->setText(QString::fromStdString(lines[i]));
        }
        syncShown(lines_[i], i < lines.size());
    }
}

QString EventsPanel::totals() const {
    return totals_->text();
}

QStringList EventsPanel::lines() const {
    QStringList shown;
    for (const TickLabel* line : lines_) {
        // Hidden lines may still hold old text, so visibility decides what is reported.
        if (!line->isHidden()) {
            shown << line->text();
        }
    }
    return shown;
}

} // namespace veltoria
