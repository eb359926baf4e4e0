/*
 * Turns SVG files from the compiled-in icon folder into pixmaps and icons by name. Every path
 * comes from resourcePath, which accepts only names found in that folder. Every image comes from
 * render, which draws the SVG centred at device resolution and tints it when asked. It caches each
 * result in QPixmapCache under a key of name, tint, size and ratio. Template icons wrap render in
 * an icon engine that picks a tint for each mode and state at paint time, so they are drawn for
 * whatever size and density they are painted at.
 */
#include "app/look/icon_library.h"

#include "app/look/color.h"

#include <QDir>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

namespace veltoria {

namespace {

const QString kFolder = QStringLiteral(":/icons/");

const QSet<QString>& knownNames() {
    // The set is read from the compiled-in folder once, so a name is only ever turned into a
    // path when an image of that name exists: no other text reaches the resource system.
    static const QSet<QString> names = [] {
        QSet<QString> result;
        const QStringList files = QDir(kFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (const QString& file : files) {
            // Drops the four-character ".svg" suffix: the file "checkmark.circle.svg" becomes the
            // name "checkmark.circle".
            result.insert(file.chopped(4));
        }
        return result;
    }();
    return names;
}

QRectF fitted(QSizeF content, QSizeF box) {
    // An image with no view-box size fills the whole box, rather than being scaled from an empty
    // size.
    if (content.isEmpty()) {
        return QRectF(QPointF(0, 0), box);
    }
    const QSizeF scaled = content.scaled(box, Qt::KeepAspectRatio);
    // Centres the scaled size within the box: a 24 by 12 view box in a 32 by 32 box scales to 32
    // by 16 and sits at y = 8.
    return QRectF(QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2),
                  scaled);
}

/// Renders the image at device resolution; tints it when `tint` is valid.
QPixmap render(const QString& name, const QColor& tint, QSize size, qreal devicePixelRatio) {
    const QString path = IconLibrary::resourcePath(name);
    // An empty size or a ratio of zero or less would give an empty image, so a null pixmap is
    // returned before the cache is touched.
    if (path.isEmpty() || size.isEmpty() || devicePixelRatio <= 0) {
        return {};
    }
    // The key holds every input that changes the pixels. An untinted render leaves the tint field
    // empty, so it never shares an entry with a tinted one.
    const QString key = QStringLiteral("veltoria-icon:%1:%2:%3x%4@%5")
                            .arg(name, tint.isValid() ? tint.name(QColor::HexArgb) : QString())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        return cached;
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    // The size is in device-independent units: 16 by 16 at ratio 2 renders 32 by 32 pixels, and
    // setDevicePixelRatio below makes the result draw at 16 by 16 again.
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, fitted(renderer.viewBoxF().size(), QSizeF(pixels)));
        if (tint.isValid()) {
            // A template keeps its coverage (alpha) and takes the tint everywhere it covers.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
    }
    // The painter's scope has closed, so all drawing into the image has finished before the image
    // becomes a pixmap.
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

/// Draws a template image at any size in the tint that fits the icon's mode and state.
class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor tint, QColor selectedTint)
        : name_(std::move(name)), tint_(tint), selectedTint_(selectedTint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // A painter without a device falls back to ratio 1. Otherwise the image is rendered at the
        // device's ratio, so a high-density screen gets its own, sharper cache entry.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, render(name_, tintFor(mode, state), rect.size(), ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return render(name_, tintFor(mode, state), size, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return render(name_, tintFor(mode, state), size, scale);
    }

    // Reports any requested size as the actual size, since the SVG is rendered to fit whatever
    // size it is given.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedIconEngine(*this); }
    QString iconName() override { return name_; }

private:
    QColor tintFor(QIcon::Mode mode, QIcon::State state) const {
        // Disabled takes precedence over state, so a disabled checked icon takes the unavailable
        // colour and not the selected tint. An invalid selected tint falls back to the normal
        // tint.
        if (mode == QIcon::Disabled) {
            return Color::Veltoria::unavailable();
        }
        return state == QIcon::On && selectedTint_.isValid() ? selectedTint_ : tint_;
    }

    QString name_;
    QColor tint_;
    QColor selectedTint_;
};

} // namespace

QString IconLibrary::resourcePath(const QString& name) {
    // Only names listed in the folder become paths; any other name gives an empty path, which
    // render and templateIcon treat as unknown.
    return knownNames().contains(name) ? kFolder + name + QStringLiteral(".svg") : QString();
}

QStringList IconLibrary::names() {
    QStringList result(knownNames().begin(), knownNames().end());
    result.sort();
    return result;
}

QPixmap IconLibrary::templatePixmap(const QString& name, const QColor& tint, QSize size,
                                    qreal devicePixelRatio) {
    // A template needs a colour: without a valid one, the result is a null pixmap, unlike
    // pixmap(), which renders the image untinted.
    if (!tint.isValid()) {
        return {};
    }
    return render(name, tint, size, devicePixelRatio);
}

QIcon IconLibrary::templateIcon(const QString& name, const QColor& tint,
                                const QColor& selectedTint) {
    // An unknown name gives a null icon at once, instead of an engine that would paint nothing.
    if (resourcePath(name).isEmpty()) {
        return {};
    }
    return QIcon(new TintedIconEngine(name, tint, selectedTint));
}

QPixmap IconLibrary::pixmap(const QString& name, QSize size, qreal devicePixelRatio) {
    return render(name, QColor(), size, devicePixelRatio);
}

} // namespace veltoria
