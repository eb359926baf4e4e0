/*
 * RingPicture::make turns a runner snapshot, the instrument preferences and a canvas size into
 * plain drawing data: positions, texts, colours and optional overlays. InstrumentRing keeps the
 * last snapshot and preferences it was given. It rebuilds the picture on every paint and whenever
 * it checks its accessible name, so nothing drawn is cached between frames. The helpers in the
 * anonymous namespace either fill in parts of a RingPicture or paint them with a QPainter that has
 * already been translated to the canvas corner.
 */
#include "app/instrument/instrument_ring.h"

#include "app/instrument/canvas_text.h"
#include "app/look/color.h"
#include "kit/base/format.h"
#include "kit/instrument/compass_sector.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltoria {

namespace {

using V = Color::Veltoria;

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// `color` arrives by value, so only the returned copy gets the new alpha.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The notes the accessibility label reads: the second ring's while tilted into it, otherwise
// the first ring's (also while tilted into the ding).
QString directions(const HandpanInstrument& instrument, HandpanRing ring) {
    // The ding has no notes of its own around the ring, so tilting into the ding falls back to
    // reading the first ring.
    const auto notes =
        instrument.ring(ring == HandpanRing::second ? HandpanRing::second : HandpanRing::first);
    QStringList entries;
    for (int k = 0; k < CompassSector::count; ++k) {
        entries << text(std::string(CompassSector::names[static_cast<std::size_t>(k)])) +
                       QStringLiteral(" ") + text(notes[static_cast<std::size_t>(k)].name());
    }
    return QStringLiteral("Strike directions: ") + entries.join(QStringLiteral(", "));
}

void addSectorLabels(RingPicture& p, const HandpanInstrument& instrument, HandpanRing ring) {
    const auto first = instrument.ring(HandpanRing::first);
    const auto second = instrument.ring(HandpanRing::second);
    // Half the note size, but never under 8 px: a fontSize of 11 gives 8, and 20 gives 10.
    const double small = std::max(0.5 * p.fontSize, 8.0);
    for (int k = 0; k < CompassSector::count; ++k) {
        // Sector k sits at 45k degrees clockwise from north, so k = 2 lies at 90°, straight right.
        const double angle = 45.0 * k;
        const auto at = [&](double fraction) {
            return RingPicture::polar(p.centre, angle, fraction * p.radius);
        };
        const auto index = static_cast<std::size_t>(k);
        const bool onFirst = ring == HandpanRing::first;
        const bool onSecond = ring == HandpanRing::second;
        // Each sector gets three labels from the rim inward: its name, the first ring's note and
        // the second ring's smaller note. Only the ring tilted into is bold and warm white; while
        // on the ding, neither ring is.
        p.labels.push_back({text(std::string(CompassSector::names[index])),
                            at(RingPicture::sectorNameRadius), small, QFont::Medium, V::ash()});
        p.labels.push_back({text(first[index].name()), at(RingPicture::firstRingRadius), p.fontSize,
                            onFirst ? QFont::DemiBold : QFont::Normal,
                            onFirst ? V::warmWhite() : V::ash()});
        p.labels.push_back({text(second[index].name()), at(RingPicture::secondRingRadius),
                            0.62 * p.fontSize, onSecond ? QFont::DemiBold : QFont::Normal,
                            onSecond ? V::warmWhite() : V::ash()});
    }
}

// The threshold in g just outside its circle and "v127" just inside the strength scale, both
// on the line a little right of straight down.
void addThresholdLabels(RingPicture& p, double accelThreshold) {
    const double small = std::max(0.5 * p.fontSize, 8.0);
    // With screen y pointing down, adding (r·sin, r·cos) to the centre places a point below it and
    // 22.5° to the right.
    const double s = std::sin(radians(22.5));
    const double c = std::cos(radians(22.5));
    const double outside = p.thresholdRadius + 8;
    const double inside = RingPicture::strengthScale * p.radius - 8;
    p.thresholdLabels.push_back({text(cformat("%.2f g", accelThreshold)),
                                 p.centre + QPointF(outside * s, outside * c), small, QFont::Normal,
                                 V::ashLight()});
    p.thresholdLabels.push_back({QStringLiteral("v127"), p.centre + QPointF(inside * s, inside * c),
                                 small, QFont::Normal, V::ash()});
}

// Ding strikes carry no sector and are dropped before counting, so opacities are spread over
// sector strikes only. With no strikes left, the loop never runs and n is never divided by.
void addRecentStrikes(RingPicture& p, const std::vector<InstrumentStrike>& strikes) {
    std::vector<const InstrumentStrike*> kept;
    for (const InstrumentStrike& strike : strikes) {
        if (strike.sector) {
            kept.push_back(&strike);
        }
    }
    const auto n = static_cast<double>(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Opacity rises with position, 0.25 + 0.6·(i+1)/n: for three kept strikes the values are
        // 0.45, 0.65 and 0.85, the last one brightest.
        p.recentStrikes.push_back(
            {RingPicture::polar(p.centre, kept[i]->angle, p.strengthRadius(kept[i]->strength)),
             0.25 + 0.6 * static_cast<double>(i + 1) / n});
    }
}

// What strike detection senses now: the sector or ding a strike would play, the lean and the
// push needle. Nothing of it without a gravity estimate.
void addLive(RingPicture& p, const ImpulseReadout& readout) {
    if (!readout.gravityValid) {
        return;
    }
    // atan2(east, north) yields the compass angle in degrees: a pure east push (east 1, north 0)
    // gives 90.
    const double pushAngle =
        std::atan2(readout.push.east, readout.push.north) * 180 / std::numbers::pi;
    // Strength 1 is the threshold, the same value drawn on the threshold circle.
    const bool pushing = readout.strength >= 1;
    if (pushing && readout.ring != HandpanRing::ding) {
        p.pushWedge = CompassSector::index(pushAngle);
    }
    p.dingFilled = pushing && readout.ring == HandpanRing::ding;
    // The chevron sits just inside the inner circle at the tilt heading: two arms at ±4° and r−2,
    // meeting at r−10, closer to the centre.
    if (readout.tilt > 3) {
        const double r = RingPicture::innerCircle * p.radius;
        const double heading = readout.tiltHeading;
        p.lean = {RingPicture::polar(p.centre, heading - 4, r - 2),
                  RingPicture::polar(p.centre, heading, r - 10),
                  RingPicture::polar(p.centre, heading + 4, r - 2)};
    }
    // The needle already appears for pushes below the threshold, in amber, and switches to the
    // signal colour once a strike would play.
    if (readout.strength > 0.05) {
        p.needle = RingPicture::Needle{
            RingPicture::polar(p.centre, pushAngle, RingPicture::dingCircle * p.radius),
            RingPicture::polar(p.centre, pushAngle, p.strengthRadius(readout.strength)),
            pushing ? V::signal() : V::amber()};
    }
}

// The region of sector k between the inner and the outer circle.
QPainterPath wedge(const RingPicture& p, int sector) {
    // Sector k spans 45k ± 22.5°, so sector 0 runs from −22.5° to 22.5°.
    const double from = 45.0 * sector - 22.5;
    const double inner = RingPicture::innerCircle * p.radius;
    const auto box = [&](double r) {
        return QRectF(p.centre.x() - r, p.centre.y() - r, 2 * r, 2 * r);
    };
    // Qt's arcs turn counter-clockwise from three o'clock.
    QPainterPath path(RingPicture::polar(p.centre, from, p.radius));
    // Compass angle a is Qt angle 90 − a. The −45 sweep therefore runs clockwise on screen along
    // the outer edge, and the +45 sweep returns along the inner edge.
    path.arcTo(box(p.radius), 90 - from, -45);
    path.lineTo(RingPicture::polar(p.centre, from + 45, inner));
    path.arcTo(box(inner), 90 - from - 45, 45);
    path.closeSubpath();
    return path;
}

QPen pen(const QColor& color, double width = 1) {
    // Flat caps and miter joins with limit 10 give the wedge outline pointed corners instead of
    // rounded ones.
    QPen line(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    line.setMiterLimit(10);
    return line;
}

QPen dashed(const QColor& color, double on, double off) {
    QPen line = pen(color);
    line.setDashPattern({on, off});
    return line;
}

void drawCircle(QPainter& painter, const RingPicture& p, double r, const QPen& line) {
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(p.centre, r, r);
}

void drawStatic(QPainter& painter, const RingPicture& p) {
    const double inner = RingPicture::innerCircle * p.radius;
    drawCircle(painter, p, p.radius, pen(V::unavailable()));
    drawCircle(painter, p, inner, pen(V::unavailable()));
    painter.setPen(pen(V::unavailable()));
    for (int k = 0; k < CompassSector::count; ++k) {
        // The spokes at 22.5 + 45k are the borders between neighbouring sectors, running from the
        // inner circle to the rim.
        const double angle = 22.5 + 45.0 * k;
        painter.drawLine(RingPicture::polar(p.centre, angle, inner),
                         RingPicture::polar(p.centre, angle, p.radius));
    }
}

void drawWedges(QPainter& painter, const RingPicture& p) {
    if (p.pushWedge) {
        painter.fillPath(wedge(p, *p.pushWedge), faded(V::signal(), 0.35));
    }
    if (p.strikeWedge) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(p.strikeWedge->fresh ? pen(V::amber(), 2) : pen(faded(V::amber(), 0.45)));
        painter.drawPath(wedge(p, p.strikeWedge->sector));
    }
}

void drawDing(QPainter& painter, const RingPicture& p) {
    const double r = RingPicture::dingCircle * p.radius;
    if (p.dingFilled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(V::signal(), 0.35));
        painter.drawEllipse(p.centre, r, r);
    }
    drawCircle(painter, p, r, p.dingStruck ? pen(V::amber(), 2) : pen(V::unavailable()));
}

void drawText(QPainter& painter, const RingPicture::Text& text) {
    drawCanvasText(painter, {text.text, text.at, text.size, text.weight, text.color});
}

void drawNeedle(QPainter& painter, const RingPicture::Needle& needle) {
    painter.setPen(QPen(needle.color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(needle.from, needle.to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(needle.color);
    painter.drawEllipse(needle.to, 3.5, 3.5);
}

} // namespace

// ---- RingPicture -------------------------------------------------------------------------

QPointF RingPicture::polar(QPointF centre, double degrees, double r) {
    // Screen y grows downward, hence the minus: 0° maps to (0, −r) above the centre and 90° to
    // (+r, 0).
    return {centre.x() + r * std::sin(radians(degrees)),
            centre.y() - r * std::cos(radians(degrees))};
}

double RingPicture::strengthRadius(double strength) const {
    // Strength is clamped to [0, fullStrength_], and the radius grows with its square root so that
    // area tracks strength. Example: with fullStrength_ 4 and R 200, strength 1 gives
    // √0.25·0.68·200 = 68, and strength 4 or more gives 136.
    const double held = std::max(0.0, std::min(fullStrength_, strength));
    return std::sqrt(held / fullStrength_) * strengthScale * radius;
}

RingPicture RingPicture::make(const InstrumentRunner::Snapshot& snapshot,
                              const InstrumentPrefs& prefs, QSizeF size) {
    RingPicture p;
    // Canvas coordinates: paintEvent translates the painter to the canvas corner before drawing.
    p.centre = {size.width() / 2, size.height() / 2};
    // A 2 px margin keeps the outer circle's stroke inside the square; a 560 px canvas gives R =
    // 278.
    p.radius = std::min(size.width(), size.height()) / 2 - 2;
    // Font size is 8.5% of R, held to 11–20 px: R 278 gives 23.6, which becomes 20; R 100 gives
    // 8.5, which becomes 11.
    p.fontSize = std::clamp(0.085 * p.radius, 11.0, 20.0);
    // Holding full strength above 1 puts full velocity strictly outside the threshold circle and
    // keeps strengthRadius from dividing by zero.
    p.fullStrength_ = std::max(1.01, prefs.settings.fullVelocityRatio);
    p.thresholdRadius = p.strengthRadius(1);
    p.rearmRadius = p.strengthRadius(prefs.settings.rearmRatio);

    const ImpulseReadout& readout = snapshot.readout;
    const HandpanInstrument instrument = prefs.instrument();
    addLive(p, readout);
    // A last strike with a sector outlines that wedge; one without a sector marks the ding
    // instead.
    if (const auto& strike = snapshot.lastStrike) {
        if (strike->sector) {
            // Measured on the frames' clock, so the wedge fades only while frames arrive.
            const double now = snapshot.historyTimes.empty() ? 0 : snapshot.historyTimes.back();
            p.strikeWedge =
                StrikeWedge{*strike->sector & 7, now - snapshot.lastStrikeHostTime < freshStrike};
        } else {
            p.dingStruck = true;
        }
    }
    addSectorLabels(p, instrument, readout.ring);
    addThresholdLabels(p, prefs.settings.accelThreshold);
    addRecentStrikes(p, snapshot.recentStrikes);
    const bool onDing = readout.ring == HandpanRing::ding;
    p.dingName = {text(instrument.ding().name()), p.centre, 0.8 * p.fontSize,
                  onDing ? QFont::DemiBold : QFont::Normal, onDing ? V::warmWhite() : V::ash()};
    p.accessibleName = directions(instrument, readout.ring);
    return p;
}

// ---- InstrumentRing ----------------------------------------------------------------------

InstrumentRing::InstrumentRing(QWidget* parent) : QWidget(parent) {
    // Width may grow; height follows the width through heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Uses the default snapshot and preferences until setValues first runs.
    setAccessibleName(picture().accessibleName);
}

void InstrumentRing::setValues(const InstrumentRunner::Snapshot& snapshot,
                               const InstrumentPrefs& prefs) {
    // Equal inputs skip both the picture rebuild and the repaint.
    if (snapshot == snapshot_ && prefs == prefs_) {
        return;
    }
    snapshot_ = snapshot;
    prefs_ = prefs;
    // A whole picture is built just to read its name, and the name is set only when it differs.
    const QString name = picture().accessibleName;
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    update();
}

void InstrumentRing::setLargestSide(int side) {
    side = std::min(side, maximumSide);
    if (side == largestSide_) {
        return;
    }
    largestSide_ = side;
    // updateGeometry makes the layout ask heightForWidth and sizeHint again.
    updateGeometry();
    update();
}

QRectF InstrumentRing::canvas() const {
    // Example: an 800×600 widget with largestSide 560 gets a 560 square at (120, 20).
    const double side = std::min({width(), height(), largestSide_});
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

RingPicture InstrumentRing::picture() const {
    return RingPicture::make(snapshot_, prefs_, canvas().size());
}

int InstrumentRing::heightForWidth(int width) const {
    return std::min(width, largestSide_);
}

QSize InstrumentRing::sizeHint() const {
    return {largestSide_, largestSide_};
}

QSize InstrumentRing::minimumSizeHint() const {
    return {200, 200};
}

void InstrumentRing::paintEvent(QPaintEvent*) {
    // Rebuilt on every paint, so it always matches the current canvas size.
    const RingPicture p = picture();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(canvas().topLeft());

    // Paint order: the wedge fills first so the spokes and circles lie over them, then labels,
    // threshold circles, strike dots and lean, with the ding and the needle last on top.
    drawWedges(painter, p);
    drawStatic(painter, p);
    for (const RingPicture::Text& label : p.labels) {
        drawText(painter, label);
    }
    drawCircle(painter, p, RingPicture::strengthScale * p.radius, pen(V::unavailable()));
    drawCircle(painter, p, p.rearmRadius, dashed(V::unavailable(), 1, 3));
    drawCircle(painter, p, p.thresholdRadius, dashed(V::ashLight(), 4, 3));
    for (const RingPicture::Text& label : p.thresholdLabels) {
        drawText(painter, label);
    }
    painter.setPen(Qt::NoPen);
    for (const RingPicture::Dot& dot : p.recentStrikes) {
        painter.setBrush(faded(V::ashLight(), dot.opacity));
        painter.drawEllipse(dot.centre, 2.5, 2.5);
    }
    if (p.lean) {
        painter.setPen(QPen(V::warmWhite(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(p.lean->data(), 3);
    }
    drawDing(painter, p);
    drawText(painter, p.dingName);
    if (p.needle) {
        drawNeedle(painter, *p.needle);
    }
}

} // namespace veltoria
