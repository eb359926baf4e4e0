/*
 * Draws a sound's routing lines as grid rows of symbol, input, arrow and output, with a "Nothing
 * is mapped." label below that shows only when there are no lines. setLines compares the new lines
 * with the stored ones and, when they differ, deletes every row and rebuilds them through addRow,
 * using each line's position as its row index.
 */
#include "app/sound/routing_list.h"

#include "app/look/color.h"
#include "app/look/icon_library.h"
#include "app/look/typography.h"
#include "app/sound/sound_text.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltoria {

namespace {

// The picture's side is the line height of the style's font, so the symbol matches the height of
// the text beside it.
QLabel* symbolLabel(const QString& name, const QColor& tint, TextStyle style) {
    auto* picture = new QLabel;
    const int side = QFontMetrics(Typography::font(style)).height();
    picture->setPixmap(IconLibrary::templatePixmap(name, tint, side));
    return picture;
}

} // namespace

RoutingList::RoutingList(QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout),
      empty_(Typography::label(QStringLiteral("Nothing is mapped."), TextStyle::body,
                               Color::secondary())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(6);
    // The symbols in a column 20 points wide, the inputs at least 120; the outputs take the rest.
    grid_->setColumnMinimumWidth(0, 20);
    grid_->setColumnMinimumWidth(1, 120);
    // Only the output column stretches, so any extra width goes to it while the other columns keep
    // their minimum or natural width.
    grid_->setColumnStretch(3, 1);
    column->addLayout(grid_);
    column->addWidget(empty_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RoutingList::setLines(std::vector<RoutingLine> lines) {
    if (lines == lines_) {
        return;
    }
    lines_ = std::move(lines);
    // Calling takeAt(0) until it returns null empties the grid. Taking an item out of the layout
    // leaves its widget alive, so the widget and the layout item are each deleted.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Equal lines are possible (both controllers alike); each still gets its own row.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        addRow(static_cast<int>(i), lines_[i]);
    }
    empty_->setVisible(lines_.empty());
}

void RoutingList::addRow(int row, const RoutingLine& line) {
    grid_->addWidget(
        symbolLabel(qtext(line.symbol), Color::Veltoria::ashLight(), TextStyle::callout), row, 0,
        Qt::AlignCenter);
    QLabel* input = Typography::label(qtext(line.input), TextStyle::callout);
    input->setWordWrap(false);
    grid_->addWidget(input, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid_->addWidget(
        symbolLabel(QStringLiteral("arrow.right"), Color::secondary(), TextStyle::caption), row, 2,
        Qt::AlignCenter);
    grid_->addWidget(Typography::label(qtext(line.output), TextStyle::callout, Color::secondary()),
                     row, 3);
}

} // namespace veltoria
