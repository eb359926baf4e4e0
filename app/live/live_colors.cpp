/*
 * Maps the chart-line and banner enumerations onto the stage palette, and derives faded variants
 * by scaling a colour's existing alpha.
 */
#include "app/live/live_colors.h"

#include "app/look/color.h"

namespace veltoria {

QColor chartColor(ChartColor color) {
    using V = Color::Veltoria;
    switch (color) {
    case ChartColor::warmWhite:
    case ChartColor::primary: // the primary text colour of the dark stage
        return V::warmWhite();
    case ChartColor::amber:
        return V::amber();
    case ChartColor::ashLight:
        return V::ashLight();
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer, because
    // every listed case returns.
    return V::warmWhite();
}

QColor bannerColor(BannerTone tone) {
    using V = Color::Veltoria;
    switch (tone) {
    case BannerTone::secondary:
        return Color::secondary();
    case BannerTone::amber:
        return V::amber();
    case BannerTone::red:
        return Color::red();
    case BannerTone::ashLight:
        return V::ashLight();
    case BannerTone::connected:
        return V::connected();
    }
    return Color::secondary();
}

QColor faded(QColor color, double opacity) {
    // Multiplies the alpha rather than replacing it: a colour already at 0.5 alpha, faded by 0.18,
    // ends at 0.09.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor quaternaryColor() {
    return faded(Color::Veltoria::warmWhite(), 0.18);
}

} // namespace veltoria
