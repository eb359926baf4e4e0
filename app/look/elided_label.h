#pragma once

#include "app/look/typography.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace veltoria {

/// A one-line label of plain text, such as a name the user typed, that shortens its text with
/// an ellipsis to the width it is given, as desktop titles do, and then shows the whole text
/// as its tip. Its least width is an ellipsis', whatever its text, so that a long text never
/// widens its window; its size hint is the whole text's. `text()` and the accessible name stay
/// the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = {}, TextStyle style = TextStyle::body,
                         const QColor& color = QColor(), QWidget* parent = nullptr);

    /// The text as drawn at the label's width: whole, or shortened with an ellipsis.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }
    /// The tip shown over the label: the whole text while it is shortened, else the label's
    /// own tool tip (none unless one was set).
    QString tip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the text is drawn, inside the frame and the margin.
    QRect textRect() const;
    // The width of the frame, the contents margins and the margin on both sides.
    int frameWidthAround() const;
};

} // namespace veltoria
