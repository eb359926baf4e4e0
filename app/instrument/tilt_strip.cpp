/*
 * Turns an impulse readout and its tilt settings into a bar of tilt zones and shows it under a
 * text heading. `TiltStripPicture::make` is a pure function of the readout, the settings and a
 * width. `Bar` holds no state of its own and asks its owning `TiltStrip` for a fresh picture on
 * every paint, so a resize needs no extra work. `TiltStrip` keeps the last readout and settings,
 * refreshes the heading text and accessible name from them, and repaints the bar only when either
 * of them changed.
 */
#include "app/instrument/tilt_strip.h"

#include "app/instrument/canvas_text.h"
#include "app/look/color.h"
#include "app/look/typography.h"
#include "app/look/widget_sync.h"
#include "kit/base/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veltoria {

namespace {

using V = Color::Veltoria;

// The right edge of the bar and the upper bound of every clamp below.
constexpr double fullTilt = 90;

QString ringTitle(HandpanRing ring) {
    return QString::fromStdString(std::string(title(ring)));
}

// Degrees rounded to a whole number, halves away from zero.
long long rounded(double degrees) {
    return std::llround(degrees);
}

} // namespace

// ---- TiltStripPicture --------------------------------------------------------------------

TiltStripPicture TiltStripPicture::make(const ImpulseReadout& readout,
                                        const ImpulseSettings& settings, double width) {
    TiltStripPicture p;
    // The ding boundary is kept between the second-ring boundary and 90°. For example, ring2Tilt
    // 30 and dingTilt 20 give second = ding = 30, and dingTilt 120 gives ding = 90; the zone that
    // becomes empty is dropped below.
    const double second = std::clamp(settings.ring2Tilt, 0.0, fullTilt);
    const double ding = std::max(second, std::min(settings.dingTilt, fullTilt));
    // Linear scale from degrees to points. At width 180 each degree is 2 points, so 45° lands at
    // 90.
    const auto x = [width](double degrees) { return degrees / fullTilt * width; };

    const struct {
        HandpanRing ring;
        double from;
        double to;
    } zones[] = {{HandpanRing::first, 0, second},
                 {HandpanRing::second, second, ding},
                 {HandpanRing::ding, ding, fullTilt}};
    for (const auto& zone : zones) {
        // Skips zones of zero or negative extent, so `zones` can hold fewer than three entries.
        if (zone.to > zone.from) {
            // One point is taken off to leave a gap before the next zone, never going below 0. A
            // zone is lit only with a gravity estimate and when its ring is the readout's ring.
            p.zones.push_back({zone.ring, x(zone.from),
                               std::max(0.0, x(zone.to) - x(zone.from) - 1),
                               readout.gravityValid && readout.ring == zone.ring});
        }
    }
    // All four boundaries are labelled even when zones are empty, so two labels can share a place.
    // The cast truncates, so 22.7 reads "22°". Each x is kept within [8, width − 10]: at width
    // 180, 0° sits at 8 and 90° at 170.
    for (const double degrees : {0.0, second, ding, fullTilt}) {
        p.labels.push_back(
            {QString::fromStdString(cformat("%lld°", static_cast<long long>(degrees))),
             std::clamp(x(degrees), 8.0, std::max(8.0, width - 10))});
    }
    if (readout.gravityValid) {
        // A tilt past 90° pins the needle at the right edge.
        p.needleX = x(std::min(readout.tilt, fullTilt));
    }
    return p;
}

// ---- The bar -----------------------------------------------------------------------------

class TiltStrip::Bar : public QWidget {
public:
    explicit Bar(TiltStrip* strip) : strip_(strip) {
        setFixedHeight(static_cast<int>(TiltStripPicture::height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Recomputed from the strip's current values and this bar's width on every paint.
        const TiltStripPicture p = strip_->picture();
        const double barHeight = TiltStripPicture::barHeight;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const TiltStripPicture::Zone& zone : p.zones) {
            QColor fill = zone.lit ? V::warmWhite() : V::graphite();
            // A lit zone is warm white at 16% opacity; an unlit zone is opaque graphite.
            fill.setAlphaF(zone.lit ? 0.16f : 1.0f);
            painter.fillRect(QRectF(zone.x, 0, zone.width, barHeight), fill);
            const QString name = ringTitle(zone.ring);
            const double textWidth = QFontMetricsF(canvasFont(10)).horizontalAdvance(name);
            // The point is half the text's width past the zone's start plus 6, so text centred on
            // it begins 6 points into the zone.
            drawCanvasText(painter, {name,
                                     {zone.x + 6 + textWidth / 2, barHeight / 2},
                                     10,
                                     QFont::Normal,
                                     zone.lit ? V::warmWhite() : V::ash()});
        }
        for (const TiltStripPicture::Label& label : p.labels) {
            // Labels sit in the 14 points below the 22-point bar, centred 6 points above the
            // bottom.
            drawCanvasText(painter,
                           {label.text, {label.x, height() - 6.0}, 9, QFont::Normal, V::ash()});
        }
        if (p.needleX) {
            painter.setPen(QPen(V::warmWhite(), 2, Qt::SolidLine, Qt::FlatCap));
            // Runs from just above the top down to 23, one point past the bar, stopping above the
            // labels.
            painter.drawLine(QPointF(*p.needleX, -1), QPointF(*p.needleX, height() - 13.0));
        }
    }

private:
    TiltStrip* strip_;
};

// ---- TiltStrip ---------------------------------------------------------------------------

TiltStrip::TiltStrip(QWidget* parent)
    : QWidget(parent), value_(Typography::label(QString(), TextStyle::caption)),
      bar_(new Bar(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    QLabel* title = Typography::label(QStringLiteral("Tilt"), TextStyle::caption, V::ashLight());
    title->setFont(Typography::semibold(TextStyle::caption));
    heading->addWidget(title);
    heading->addStretch(1);
    value_->setFont(Typography::monospaced(TextStyle::caption));
    value_->setWordWrap(false);
    heading->addWidget(value_);
    column->addLayout(heading);
    column->addWidget(bar_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts from a default readout, so the heading is filled before the first `setValues`.
    syncText(value_, valueText(readout_));
    setAccessibleName(accessibleText(readout_));
}

void TiltStrip::setValues(const ImpulseReadout& readout, const ImpulseSettings& settings) {
    // Unchanged input returns early, so nothing is relabelled or repainted.
    if (readout == readout_ && settings == settings_) {
        return;
    }
    readout_ = readout;
    settings_ = settings;
    syncText(value_, valueText(readout_));
    const QString name = accessibleText(readout_);
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    // Only the bar repaints; the heading label was already synced above.
    bar_->update();
}

TiltStripPicture TiltStrip::picture() const {
    // Uses the bar's width, not the strip's, since the picture is drawn in the bar.
    return TiltStripPicture::make(readout_, settings_, bar_->width());
}

QString TiltStrip::valueText(const ImpulseReadout& readout) {
    if (!readout.gravityValid) {
        return QStringLiteral("—");
    }
    // For example, tilt 22.5 upright reads "23° from up".
    return QString::fromStdString(
        cformat("%lld° from %s", rounded(readout.tilt), readout.upsideDown ? "down" : "up"));
}

QString TiltStrip::accessibleText(const ImpulseReadout& readout) {
    // Built whether or not there is a gravity estimate.
    return QString::fromStdString(cformat("Tilt %lld degrees, ", rounded(readout.tilt))) +
           ringTitle(readout.ring);
}

} // namespace veltoria
