#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace veltoria {

/// The named text styles the views use, from the largest to the smallest.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

/// How a style is varied: another weight, or the fixed-pitch family at the same size.
struct FontVariant {
    std::optional<QFont::Weight> weight = std::nullopt;
    bool monospaced = false;
};

/// Maps the text styles to fonts, sized relative to the application's default font (which
/// stands for the body style) so that the user's font settings scale every style alike. The
/// small styles stop at a legible floor: under the desktop's usual 9-point body font they
/// would otherwise come out near 7 points.
class Typography {
public:
    /// No style is smaller than this, unless the body font itself is.
    static constexpr double minimumPointSize = 8.0;
    /// The same floor for a body font sized in pixels: 8 points at 96 dots per inch.
    static constexpr int minimumPixelSize = 11;

    /// The style's font derived from the application font. Main thread only.
    static QFont font(TextStyle style, FontVariant variant = {});
    /// The style's font derived from `body`, the font that stands for the body style. The
    /// monospaced variant asks for the desktop's fixed-pitch family at the same size.
    static QFont font(TextStyle style, const QFont& body, FontVariant variant = {});
    static QFont semibold(TextStyle style) { return font(style, {.weight = QFont::DemiBold}); }
    static QFont monospaced(TextStyle style) { return font(style, {.monospaced = true}); }

    /// The style's size as a multiple of the body size.
    static double scale(TextStyle style);
    /// The weight a style has when no other is asked for (headline is bold, the rest normal).
    static QFont::Weight defaultWeight(TextStyle style);

    /// Sets the style's font on a widget.
    static void apply(QWidget* widget, TextStyle style, FontVariant variant = {});

    /// A label for text the application or the outside world supplies: plain text (never read
    /// as markup), wrapping long lines, in the style and, when given, the colour.
    static QLabel* label(const QString& text, TextStyle style = TextStyle::body,
                         const QColor& color = QColor(), QWidget* parent = nullptr);
};

} // namespace veltoria
