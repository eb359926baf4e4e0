#include "app/device/hardware_summary_view.h"

#include "app/look/color.h"
#include "app/look/refresh_gate.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "app/model/device_link.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>

namespace veltoria {

HardwareSummaryView::HardwareSummaryView(DeviceLink& link, QWidget* parent)
    : QWidget(parent), link_(link), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(3);
    // The value column takes the width the labels leave, so long values wrap instead of
    // widening the grid.
    grid_->setColumnStretch(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* gate = new RefreshGate(this, [this] { refresh(); });
    gate->follow(&link_, &DeviceLink::changed);
    refresh();
}

std::pair<QLabel*, QLabel*> HardwareSummaryView::cells(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        return {nullptr, nullptr};
    }
    return cells_[static_cast<std::size_t>(index)];
}

void HardwareSummaryView::refresh() {
    // Most announcements leave the summary as it was; its rows are only worked out anew when
    // it changed.
    const HardwareSummary& summary = link_.hardware();
    if (shown_ && *shown_ == summary) {
        return;
    }
    shown_ = summary;
    const std::vector<HardwareSummary::Row> rows = summary.rows();
    if (rows != rows_) {
        showRows(rows);
    }
}

void HardwareSummaryView::showRows(const std::vector<HardwareSummary::Row>& rows) {
    rows_ = rows;
    while (cells_.size() < rows_.size()) {
        const int index = static_cast<int>(cells_.size());
        QLabel* label = Typography::label({}, TextStyle::caption, Color::secondary());
        label->setWordWrap(false);
        QLabel* value = Typography::label({}, TextStyle::caption);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Never wider than the column: the text wraps onto further lines instead.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid_->addWidget(label, index, 0, Qt::AlignLeft | Qt::AlignTop);
        grid_->addWidget(value, index, 1, Qt::AlignTop);
        cells_.emplace_back(label, value);
    }
    QStringList spoken;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        auto [label, value] = cells_[i];
        const bool used = i < rows_.size();
        if (used) {
            syncText(label, QString::fromStdString(rows_[i].label));
            syncText(value, QString::fromStdString(rows_[i].value));
            spoken << label->text() + QStringLiteral(": ") + value->text();
        }
        syncShown(label, used);
        syncShown(value, used);
    }
    // Assistive technology reads the grid as one element.
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

} // namespace veltoria
