#pragma once

#include "app/look/typography.h"
#include "kit/live/symbol_text.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace veltoria {

class TickLabel;

/// A symbol image before one line of text, either of which may change as often as the tick:
/// like `TickLabel`, a new symbol or text only repaints, and the row asks its layout for room
/// again only when the text grows wider than ever before. Main thread only.
class SymbolTickLabel : public QWidget {
    Q_OBJECT

public:
    explicit SymbolTickLabel(TextStyle style = TextStyle::callout, FontVariant variant = {},
                             QWidget* parent = nullptr);

    /// Shows the symbol and the text; an unknown symbol leaves its place empty.
    void setSymbolText(const SymbolText& value);
    const QString& symbol() const { return symbol_; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int side() const;

    QString symbol_;
    TickLabel* text_;
    QHash<QString, QPixmap> images_; // by symbol, in the current colour and size
};

} // namespace veltoria
