/*
 * Keeps a titled column of caption labels listing what the connected board cannot measure, built
 * from the link's missing sensors and whether a battery status arrived. The constructor adds the
 * title and fills the column once. Each later refresh asks for the texts again, adds labels when
 * more lines are needed, rewrites the ones in use and hides the rest rather than deleting them.
 * lines() reads back only the labels left visible.
 */
#include "app/live/unavailable_notes.h"

#include "app/live/panel_parts.h"
#include "app/look/color.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/live/sensor_panel_texts.h"

#include <QLabel>

namespace veltoria {

namespace {

// The battery is reported when the connected firmware sends its device status and one came.
bool batteryReported(const DeviceLink& link) {
    // Each check guards the next: hello() is dereferenced only once it is non-null, and the status
    // is asked for only when the firmware supports it.
    const ConfigSession& session = link.session();
    return session.isReady() && session.hello() && session.hello()->supportsStatus() &&
           session.status().has_value();
}

} // namespace

UnavailableNotes::UnavailableNotes(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link), column_(panelColumn(this)) {
    column_->addWidget(panelTitle(QStringLiteral("Not available"), Color::secondary()));
    refresh();
}

void UnavailableNotes::refresh() {
    const std::vector<std::string> lines = SensorPanelTexts::unavailableLines(
        link_.hardware().missingSensors(), batteryReported(link_));
    // Labels are only added, never removed: with 3 labels and 1 line, labels 2 and 3 stay in the
    // column, hidden.
    while (lines_.size() < lines.size()) {
        QLabel* line = Typography::label({}, TextStyle::caption, Color::secondary());
        line->setObjectName(QStringLiteral("line"));
        column_->addWidget(line);
        lines_.push_back(line);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i < lines.size()) {
            // Hidden labels keep their last text; only the ones still shown are rewritten.
            syncText(lines_[i], QString::fromStdString(lines[i]));
        }
        syncShown(lines_[i], i < lines.size());
    }
}

QStringList UnavailableNotes::lines() const {
    QStringList shown;
    for (const QLabel* line : lines_) {
        // Hidden labels may hold stale text from an earlier refresh, so they are left out.
        if (!line->isHidden()) {
            shown << line->text();
        }
    }
    return shown;
}

} // namespace veltoria
