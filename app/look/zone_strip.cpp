/*
 * Draws a sound's zones as bars, with the marked zone and a needle over them. Each octave has a
 * cached `Resting` picture of the unmarked bars and the captions, kept in `resting_`. `paintEvent`
 * copies that picture, paints the marked bar over its own slot, then the needle, and records what
 * it drew in `drawn_`. `setSound` chooses between a full `update` and `updateMarks`, which uses
 * `drawn_` to repaint only the old and new needle and zone areas. The cache is cleared when the
 * config, the width, the font or the palette changes.
 */
#include "app/look/zone_strip.h"

#include "app/look/color.h"
#include "app/look/typography.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

constexpr qreal barRadius = 4;

// The note names: 10 points at the 13-point body text the strip is drawn for, following a
// larger desktop text in proportion.
QFont labelFont(bool bold) {
    constexpr double points = 10;
    constexpr double designedBodyPoints = 13;
    QFont font = Typography::font(TextStyle::caption2);
    const QFont bodyFont = Typography::font(TextStyle::body);
    // `pointSizeF` is -1 for a font sized in pixels, so `QFontInfo` resolves its actual point
    // size.
    const double body =
        bodyFont.pointSizeF() > 0 ? bodyFont.pointSizeF() : QFontInfo(bodyFont).pointSizeF();
    // A 15-point body gives 10 × 15 / 13 ≈ 11.5 points; a 12-point body gives 9.2, which is raised
    // to the 10-point floor.
    font.setPointSizeF(std::max(points, points * body / designedBodyPoints));
    font.setBold(bold);
    return font;
}

// The label in `font`, shrunk to no less than half its size when it does not fit `width`.
QFont fitted(const QString& text, QFont font, qreal width) {
    const qreal full = font.pointSizeF();
    // Steps down by 0.5 point; a 10-point label that never fits stops at exactly 5 points, because
    // `max` clamps the last step.
    while (font.pointSizeF() > full / 2 && QFontMetricsF(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(std::max(full / 2, font.pointSizeF() - 0.5));
    }
    return font;
}

} // namespace

ZoneStrip::ZoneStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleName();
}

void ZoneStrip::setSound(const DeviceConfig& config, std::optional<double> roll, int octave) {
    if (config == config_ && roll == roll_ && octave == octave_) {
        return;
    }
    // The bars depend on the config and the octave, not on the roll.
    const bool sameBars = config == config_ && octave == octave_;
    // A new octave alone keeps the cache, since it is keyed by octave; a new config invalidates
    // every octave's picture.
    if (config != config_) {
        resting_.clear();
    }
    config_ = config;
    roll_ = roll;
    octave_ = octave;
    // Takes the partial path only when a roll is given and marks were painted. Losing the roll
    // needs a full update to remove the needle.
    if (sameBars && roll && drawn_) {
        updateMarks(*roll);
        return;
    }
    updateAccessibleName();
    update();
}

void ZoneStrip::updateMarks(double roll) {
    const ZoneStripLayout::Mark mark = ZoneStripLayout::mark(config_, roll, width());
    const bool sameZone = mark.zone == drawn_->zone;
    if (sameZone && std::abs(mark.needleX - drawn_->needleX) < 1) {
        return; // drawn again it would look the same
    }
    const auto needle = [](double x) {
        // Aligning to whole pixels and widening by 1 pixel each side covers the antialiased edges
        // of the needle.
        return QRectF(x, 0, ZoneStripLayout::needleWidth, ZoneStripLayout::needleHeight)
            .toAlignedRect()
            .adjusted(-1, 0, 1, 0);
    };
    QRegion changed = QRegion(needle(drawn_->needleX)).united(needle(mark.needleX));
    if (!sameZone) {
        // Labels are clipped to their bars, so a bar's own area holds all of it.
        const ZoneStripLayout zones = layout();
        for (const int zone : {drawn_->zone, mark.zone}) {
            const ZoneStripLayout::Bar& bar = zones.bars[static_cast<std::size_t>(zone)];
            changed += QRectF(bar.x, overhang, bar.width, ZoneStripLayout::stripHeight)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1);
        }
        updateAccessibleName();
    }
    update(changed);
}

ZoneStripLayout ZoneStrip::layout() const {
    return ZoneStripLayout::make(config_, roll_, octave_, width());
}

QSize ZoneStrip::sizeHint() const {
    // The height is the overhang above and below the bars, the strip, the gap, and one caption
    // line.
    const int caption = QFontMetrics(Typography::font(TextStyle::caption2)).height();
    return {250,
            overhang * 2 + static_cast<int>(ZoneStripLayout::stripHeight) + captionGap + caption};
}

QSize ZoneStrip::minimumSizeHint() const {
    return {100, sizeHint().height()};
}

void ZoneStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bars stand at fixed heights: only a new width redraws them.
    if (event->oldSize().width() != width()) {
        resting_.clear();
    }
    updateAccessibleName();
}

void ZoneStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Fonts and palette colours are baked into the cached pictures.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        resting_.clear();
    }
}

void ZoneStrip::updateAccessibleName() {
    setAccessibleName(QString::fromStdString(ZoneStripLayout::describe(config_, roll_, octave_)));
}

void ZoneStrip::paintEvent(QPaintEvent*) {
    const ZoneStripLayout zones = layout();
    const Resting& rest = resting(zones);
    QPainter painter(this);
    std::optional<std::size_t> marked;
    if (zones.selected) {
        marked = static_cast<std::size_t>(*zones.selected);
        // The marked bar replaces its resting self rather than covering it.
        const ZoneStripLayout::Bar& bar = zones.bars[*marked];
        const QRect area =
            QRectF(bar.x, overhang, bar.width, ZoneStripLayout::stripHeight).toAlignedRect();
        // The marked fill is translucent at 0.75 alpha, so clipping keeps the resting bar from
        // showing through it.
        painter.setClipRegion(QRegion(rect()).subtracted(area));
    }
    painter.drawPixmap(0, 0, rest.picture);
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    if (marked) {
        paintBar(painter, zones.bars[*marked], rest.markedFonts[*marked]);
    }
    // Records marks only when both a zone and a needle were painted; `updateMarks` reads the zone
    // as a bar index.
    drawn_.reset();
    if (zones.selected && zones.needleX) {
        drawn_ = ZoneStripLayout::Mark{*zones.selected, *zones.needleX};
    }
    if (zones.needleX) {
        painter.fillRect(
            QRectF(*zones.needleX, 0, ZoneStripLayout::needleWidth, ZoneStripLayout::needleHeight),
            Color::Veltoria::warmWhite());
    }
}

const ZoneStrip::Resting& ZoneStrip::resting(const ZoneStripLayout& zones) {
    const qreal ratio = devicePixelRatioF();
    // `operator[]` creates an empty entry the first time an octave is seen, and the null-picture
    // check below then draws it.
    Resting& rest = resting_[octave_];
    // A new device pixel ratio, such as after a move to another screen, redraws the picture at the
    // new resolution.
    if (!rest.picture.isNull() && rest.picture.devicePixelRatio() == ratio) {
        return rest;
    }
    // Uses the hinted height rather than the widget's own, so a taller widget leaves space below
    // the captions.
    rest.picture = QPixmap(QSize(width(), sizeHint().height()) * ratio);
    rest.picture.setDevicePixelRatio(ratio);
    rest.picture.fill(Qt::transparent);
    rest.markedFonts.clear();
    QPainter painter(&rest.picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each bar is taken by copy, so clearing `selected` leaves the layout unchanged. `markedFonts`
    // then follows the order of the bars.
    for (ZoneStripLayout::Bar bar : zones.bars) {
        const QString label = QString::fromStdString(bar.label);
        rest.markedFonts.push_back(fitted(label, labelFont(true), bar.width));
        bar.selected = false;
        paintBar(painter, bar, fitted(label, labelFont(false), bar.width));
    }

    painter.setFont(Typography::font(TextStyle::caption2));
    painter.setPen(Color::secondary());
    // The captions start below the bars' lower overhang plus `captionGap`.
    const qreal top = overhang + ZoneStripLayout::stripHeight + overhang + captionGap;
    const QRectF captions(0, top, width(), QFontMetrics(painter.font()).height());
    painter.drawText(captions, Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(zones.leftCaption));
    painter.drawText(captions, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("level"));
    painter.drawText(captions, Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(zones.rightCaption));
    return rest;
}

void ZoneStrip::paintBar(QPainter& painter, const ZoneStripLayout::Bar& bar,
                         const QFont& font) const {
    const QRectF rect(bar.x, overhang, bar.width, ZoneStripLayout::stripHeight);
    QColor fill = bar.selected ? Color::Veltoria::signal() : Color::Veltoria::warmWhite();
    // The marked bar is signal at 0.75 alpha; the others alternate, for example zone 3 at 0.1 and
    // zone 2 at 0.18.
    fill.setAlphaF(bar.selected ? 0.75f : (bar.zone % 2 == 1 ? 0.1f : 0.18f));
    QPainterPath shape;
    shape.addRoundedRect(rect, barRadius, barRadius);
    painter.fillPath(shape, fill);

    painter.setFont(font);
    painter.setPen(Color::Veltoria::warmWhite());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(bar.label));
}

} // namespace veltoria
