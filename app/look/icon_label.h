#pragma once

#include "app/look/typography.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace veltoria {

/// A label made of an image and a text side by side, the image sized to the text and drawn as
/// a template in the text's colour (or its own colour when one is set). The text is plain and
/// wraps; the image sits at the first line.
class IconLabel : public QWidget {
    Q_OBJECT

public:
    /// `image` is any name the icon library knows: a symbol ("checkmark.circle") or an
    /// application image ("icon-wireless"). An unknown name shows the text alone.
    IconLabel(const QString& image, const QString& text, TextStyle style = TextStyle::body,
              QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    const QString& image() const { return image_; }
    void setImage(const QString& image);
    /// The colour of text and image; an invalid colour returns to the inherited foreground.
    void setColor(const QColor& color);
    /// A colour for the image alone, independent of the text's; invalid: follow the text.
    void setImageColor(const QColor& color);
    void setTextStyle(TextStyle style, FontVariant variant = {});
    QLabel* textLabel() const { return text_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshImage();

    QString image_;
    QColor imageColor_;
    QLabel* picture_;
    QLabel* text_;
};

} // namespace veltoria
