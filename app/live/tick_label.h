#pragma once

#include <QString>
#include <QWidget>

class QFontMetricsF;

namespace veltoria {

/// The width `text` takes on one line in `metrics`' font, or a little more: plain Latin text
/// (numbers, signs, units, note names) is measured from its characters' advances, which the font
/// keeps, rather than by shaping it, which text that changes at every tick cannot afford;
/// kerning only makes the text a little narrower than that sum. Other text is shaped.
qreal lineAdvance(const QFontMetricsF& metrics, const QString& text);

/// One line of plain text that changes as often as the tick, such as a counter or an age:
/// unlike a label, a new text only repaints it, and it asks its layout for room again only when
/// the text grows wider than ever before, so a value that changes every tick costs no relayout
/// of the page. With word wrap it takes the width it is given and asks for room again only when
/// the new text needs another number of lines. Main thread only.
class TickLabel : public QWidget {
    Q_OBJECT

public:
    explicit TickLabel(QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    /// Shows `text`; nothing happens when it is the one shown.
    void setText(const QString& text);
    /// Where the text stands in the widget: leading (the default) or trailing.
    void setAlignment(Qt::Alignment alignment);
    /// Breaks the text into lines at word boundaries to fit the widget's width.
    void setWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int flags() const;
    /// The width `text` takes on one line, or a little more (`lineAdvance`).
    int lineWidth(const QString& text) const;

    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool wrap_ = false;
    int width_ = 0; // the widest text so far, unbroken
};

} // namespace veltoria
