#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace veltoria {

/// Finds the application's images (the symbols the views name, such as "house" or
/// "battery.75", the "icon-" images, the mark and the lockup) among the compiled-in resources
/// and draws them as templates: only their shape counts, filled with one tint.
class IconLibrary {
public:
    /// The resource path of the image called `name`, or an empty text when there is none.
    static QString resourcePath(const QString& name);
    /// Every image name there is, sorted.
    static QStringList names();

    /// The image scaled to fit `size` (aspect kept, centred) and filled with `tint`, drawn for
    /// a screen of `devicePixelRatio`. A null pixmap when the name is unknown or `size` empty.
    /// Main thread only, like all pixmap work.
    static QPixmap templatePixmap(const QString& name, const QColor& tint, QSize size,
                                  qreal devicePixelRatio = 1.0);
    static QPixmap templatePixmap(const QString& name, const QColor& tint, int side,
                                  qreal devicePixelRatio = 1.0) {
        return templatePixmap(name, tint, QSize(side, side), devicePixelRatio);
    }

    /// An icon for tabs, buttons and lists that draws the image in `tint` at whatever size is
    /// asked; in `selectedTint` (when valid) for the on state, such as the current tab; and in
    /// the unavailable colour when disabled. A null icon when the name is unknown.
    static QIcon templateIcon(const QString& name, const QColor& tint,
                              const QColor& selectedTint = QColor());

    /// The image in its own colours, scaled to fit `size` and centred (the lockup).
    static QPixmap pixmap(const QString& name, QSize size, qreal devicePixelRatio = 1.0);
};

} // namespace veltoria
