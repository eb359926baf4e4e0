#include "app/look/column_page.h"

#include "app/look/veltoria_stage.h"

#include <QEvent>
#include <QMargins>
#include <QScrollBar>
#include <QSize>
#include <QVBoxLayout>

#include <algorithm>

namespace veltoria {

ColumnPage::ColumnPage(QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    fitColumn();
    setWidget(content);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No stop of its own in the Tab order, where it would hold the focus without showing it;
    // Tab scrolls each control it reaches into view, and a click on the page lets the keys
    // scroll it.
    setFocusPolicy(Qt::ClickFocus);
    veltoriaGround(this);
}

int ColumnPage::sideMargin(int width) {
    return std::max(padding, (width - maxColumnWidth) / 2);
}

QSize ColumnPage::minimumSizeHint() const {
    const QSize least = QScrollArea::minimumSizeHint();
    reportedContentWidth_ = contentMinimumWidth();
    const int bar = verticalScrollBar()->sizeHint().width();
    return {std::max(least.width(), reportedContentWidth_ + bar + 2 * frameWidth()),
            least.height()};
}

bool ColumnPage::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        fitColumn(); // also when the scroll bar comes or goes
    } else if (event->type() == QEvent::LayoutRequest) {
        // The content laid itself out anew. It is no child of a layout, so the page tells its
        // own layout when that changed the width the page needs; only then, since the content
        // of a live page asks often.
        if (contentMinimumWidth() != reportedContentWidth_) {
            updateGeometry();
        }
    }
    return QScrollArea::viewportEvent(event);
}

int ColumnPage::contentMinimumWidth() const {
    // Taken at the least margins: those of the moment grow with the page's width.
    const QMargins now = column_->contentsMargins();
    return column_->minimumSize().width() - now.left() - now.right() + 2 * padding;
}

void ColumnPage::fitColumn() {
    // Centred in the page's whole width, not the viewport's: a scroll bar coming or going then
    // does not move the column, which stays where the other pages have theirs.
    const int side = sideMargin(width());
    const int scrollBar = width() - viewport()->width();
    const QMargins margins(side, padding, std::max(padding, side - scrollBar), padding);
    if (column_->contentsMargins() != margins) {
        column_->setContentsMargins(margins);
    }
}

} // namespace veltoria
