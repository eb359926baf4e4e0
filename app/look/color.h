#pragma once

#include <QColor>

namespace veltoria {

/// The application's colours: the shared palette and the two platform colours the views name
/// besides it.
struct Color {
    /// The nine palette colours, sRGB and fully opaque; each is made once, on first use.
    struct Veltoria {
        static const QColor& black();       ///< the stage behind every screen
        static const QColor& graphite();    ///< card fill, secondary button fill
        static const QColor& ash();         ///< disabled button text, quiet text
        static const QColor& ashLight();    ///< icons at rest
        static const QColor& warmWhite();   ///< default foreground, hovered icons
        static const QColor& signal();      ///< accent, primary button fill, the mark
        static const QColor& amber();       ///< warnings, second colour of the splash gradient
        static const QColor& unavailable(); ///< disabled primary fill, outlines, unavailable icons
        static const QColor& connected();   ///< the found and connected states
    };

    /// The dimmed foreground of secondary texts on the dark stage (warm white at 55 %).
    static const QColor& secondary();
    /// The red of errors on the dark stage.
    static const QColor& red();
};

} // namespace veltoria
