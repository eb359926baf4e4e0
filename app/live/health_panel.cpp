/*
 * Builds the Stream health grid once, taking its labels from SensorPanelTexts::healthRows. refresh
 * calls the same function again and rewrites only the value column, keeping the row order of
 * construction.
 */
#include "app/live/health_panel.h"

#include "app/live/panel_parts.h"
#include "app/live/tick_label.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"
#include "kit/live/sensor_panel_texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

HealthPanel::HealthPanel(DeviceLink& link, QWidget* parent) : QWidget(parent), link_(link) {
    QVBoxLayout* column = panelColumn(this);
    column->addWidget(panelTitle(QStringLiteral("Stream health")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    // The rows are indexed into values_ without a check, so they must number no more than its nine
    // slots.
    const auto rows = SensorPanelTexts::healthRows(link_.telemetry(), link_.clock());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QLabel* label = Typography::label(QString::fromStdString(rows[i].label), TextStyle::callout,
                                          Color::secondary());
        // Labels stay on one line so the label column is as wide as its longest label.
        label->setWordWrap(false);
        values_[i] = new TickLabel;
        Typography::apply(values_[i], TextStyle::callout);
        values_[i]->setObjectName(QStringLiteral("value"));
        const int row = static_cast<int>(i);
        // Column 0 holds the secondary-coloured label and column 1 the value. Stretching column 1
        // keeps the labels at their natural width.
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(values_[i], row, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    refresh();
}

void HealthPanel::refresh() {
    const auto rows = SensorPanelTexts::healthRows(link_.telemetry(), link_.clock());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only values change after construction; the labels set in the constructor are never
        // rewritten.
        values_[i]->setText(QString::fromStdString(rows[i].value));
    }
}

QString HealthPanel::value(std::size_t index) const {
    // An index past the array gives an empty string instead of reading beyond it.
    return index < values_.size() ? values_[index]->text() : QString();
}

} // namespace veltoria
