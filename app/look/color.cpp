/*
 * Defines the palette as functions returning references to function-local statics, each built on
 * its first call and then shared for the rest of the program. The palette colours go through one
 * helper that fixes alpha at fully opaque. secondary() derives from warm white by lowering its
 * alpha, and red() is given as 8-bit channels instead.
 */
#include "app/look/color.h"

namespace veltoria {

namespace {

QColor rgb(float red, float green, float blue) {
    // Channels are floats from 0 to 1, and alpha is always 1, so every palette colour is opaque.
    return QColor::fromRgbF(red, green, blue, 1.0f);
}

} // namespace

const QColor& Color::Veltoria::black() {
    static const QColor color = rgb(0.047f, 0.047f, 0.051f);
    return color;
}

const QColor& Color::Veltoria::graphite() {
    static const QColor color = rgb(0.137f, 0.137f, 0.149f);
    return color;
}

const QColor& Color::Veltoria::ash() {
    static const QColor color = rgb(0.541f, 0.522f, 0.502f);
    return color;
}

const QColor& Color::Veltoria::ashLight() {
    static const QColor color = rgb(0.702f, 0.678f, 0.643f);
    return color;
}

const QColor& Color::Veltoria::warmWhite() {
    static const QColor color = rgb(0.957f, 0.945f, 0.918f);
    return color;
}

const QColor& Color::Veltoria::signal() {
    static const QColor color = rgb(1.0f, 0.353f, 0.122f);
    return color;
}

const QColor& Color::Veltoria::amber() {
    static const QColor color = rgb(1.0f, 0.69f, 0.125f);
    return color;
}

const QColor& Color::Veltoria::unavailable() {
    static const QColor color = rgb(0.333f, 0.322f, 0.302f);
    return color;
}

const QColor& Color::Veltoria::connected() {
    static const QColor color = rgb(0.435f, 0.682f, 0.604f);
    return color;
}

const QColor& Color::secondary() {
    // Runs once, on the first call; it copies warm white before lowering the alpha, so the
    // palette's own colour stays opaque.
    static const QColor color = [] {
        QColor c = Veltoria::warmWhite();
        c.setAlphaF(0.55f);
        return c;
    }();
    return color;
}

const QColor& Color::red() {
    // Built from 8-bit channels rather than through rgb(), so it stands apart from the palette.
    static const QColor color(0xFF, 0x45, 0x3A);
    return color;
}

} // namespace veltoria
