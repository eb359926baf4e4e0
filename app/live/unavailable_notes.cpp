#include "app/live/unavailable_notes.h"

#include "app/live/panel_parts.h"
#include "app/look/color.h"
#include "app/look/widget_sync.h"
#include "app/model/app_model.h"
#include "kit/live/sensor_panel_texts.h"

#include <QLabel>

namespace veltoria {

namespace {

// The battery is reported when the connected firmware sends its device status and one came.
bool batteryReported(const AppModel& model) {
    const ConfigSession& session = model.session();
    return session.isReady() && session.hello() && session.hello()->supportsStatus() &&
           session.status().has_value();
}

} // namespace

UnavailableNotes::UnavailableNotes(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(panelColumn(this)) {
    column_->addWidget(panelTitle(QStringLiteral("Not available"), Color::secondary()));
    refresh();
}

void UnavailableNotes::refresh() {
    const std::vector<std::string> lines = SensorPanelTexts::unavailableLines(
        model_.hardware().missingSensors(), batteryReported(model_));
    while (lines_.size() < lines.size()) {
        QLabel* line = Typography::label({}, TextStyle::caption, Color::secondary());
        line->setObjectName(QStringLiteral("line"));
        column_->addWidget(line);
        lines_.push_back(line);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i < lines.size()) {
            syncText(lines_[i], QString::fromStdString(lines[i]));
        }
        syncShown(lines_[i], i < lines.size());
    }
}

QStringList UnavailableNotes::lines() const {
    QStringList shown;
    for (const QLabel* line : lines_) {
        if (!line->isHidden()) {
            shown << line->text();
        }
    }
    return shown;
}

} // namespace veltoria
