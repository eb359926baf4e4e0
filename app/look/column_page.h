#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace veltoria {

/// A full page that scrolls vertically on the stage's black ground, its content one column at
/// most `maxColumnWidth` wide and centred in the window. Every page of the window shares the
/// width and the margins, so the content stays in place when the user changes tabs.
class ColumnPage : public QScrollArea {
    Q_OBJECT

public:
    /// The column is at most this wide, centred in the window.
    static constexpr int maxColumnWidth = 720;
    /// The least space around the column.
    static constexpr int padding = 20;

    explicit ColumnPage(QWidget* parent = nullptr);

    /// The column the page's items go into, top to bottom; it has no stretch of its own.
    QVBoxLayout* column() const { return column_; }
    /// The space on each side of the column in a page `width` wide: what centres the column
    /// and keeps it at most the column width. Whatever lines up with the pages uses it too.
    static int sideMargin(int width);

    /// As wide as the column's content needs at the least margins, with room for the scroll
    /// bar: the page never scrolls sideways, so a narrower one would cut its content off.
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitColumn();
    int contentMinimumWidth() const;

    QVBoxLayout* column_;
    /// The content's least width when the page last reported its minimum.
    mutable int reportedContentWidth_ = -1;
};

} // namespace veltoria
