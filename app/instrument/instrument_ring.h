#pragma once

#include "kit/instrument/instrument_prefs.h"
#include "kit/instrument/instrument_runner.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace veltoria {

/// What the instrument ring draws on a canvas of one size: the handpan seen from above with its
/// notes on the eight compass sectors and the ding in the centre, the thresholds as circles,
/// and over them what strike detection senses now and struck last. The view only draws what
/// this says. Compass angles are degrees clockwise from north, north being up. Pure; any
/// thread.
struct RingPicture {
    /// A text centred on its point, in the monospaced system font.
    struct Text {
        QString text;
        QPointF at;
        double size = 0; ///< pixels
        QFont::Weight weight = QFont::Normal;
        QColor color;
        bool operator==(const Text&) const = default;
    };
    /// The outline of the last strike's sector: bold while fresh, faint once old.
    struct StrikeWedge {
        int sector = 0;
        bool fresh = false;
        bool operator==(const StrikeWedge&) const = default;
    };
    /// One recent strike, placed by its direction and strength.
    struct Dot {
        QPointF centre;
        double opacity = 0;
        bool operator==(const Dot&) const = default;
    };
    /// The line of the present push from the ding outward, with a dot at its end.
    struct Needle {
        QPointF from;
        QPointF to;
        QColor color;
        bool operator==(const Needle&) const = default;
    };

    // Fractions of the outer radius.
    static constexpr double sectorNameRadius = 0.945;
    static constexpr double firstRingRadius = 0.855;
    static constexpr double secondRingRadius = 0.765;
    static constexpr double innerCircle = 0.72;
    static constexpr double strengthScale = 0.68;
    static constexpr double dingCircle = 0.11;
    /// Seconds, on the frames' clock, for which the last strike's wedge stays bold.
    static constexpr double freshStrike = 1.5;

    QPointF centre;
    double radius = 0;   ///< R, the outer circle
    double fontSize = 0; ///< the first ring's note size; the other texts follow it
    double thresholdRadius = 0;
    double rearmRadius = 0;

    std::optional<int> pushWedge;               ///< the sector a strike now would play, filled
    std::optional<StrikeWedge> strikeWedge;     ///< none for a ding or before any strike
    std::vector<Text> labels;                   ///< sector names and both rings' notes
    std::vector<Text> thresholdLabels;          ///< the threshold in g and "v127"
    std::vector<Dot> recentStrikes;             ///< oldest first, ding strikes left out
    std::optional<std::array<QPointF, 3>> lean; ///< the chevron toward which the board leans
    bool dingFilled = false;                    ///< a push while tilted into the ding
    bool dingStruck = false;                    ///< the last strike hit the ding
    Text dingName;
    std::optional<Needle> needle;
    /// "Strike directions: N A3, NE B♭3, …" for the ring the board is tilted into.
    QString accessibleName;

    /// The picture for a canvas of `size` points.
    static RingPicture make(const InstrumentRunner::Snapshot& snapshot,
                            const InstrumentPrefs& prefs, QSizeF size);
    /// The point at compass angle `degrees` and distance `r` from `centre`.
    static QPointF polar(QPointF centre, double degrees, double r);
    /// The radius at which a push of `strength` is drawn: by area, the threshold (1) on the
    /// threshold circle, full velocity and more on the strength scale.
    double strengthRadius(double strength) const;

private:
    double fullStrength_ = 0;
};

/// The large round picture of the instrument screen: a top view of the handpan as the
/// application plays it, redrawn from the snapshot and the preferences it is given.
class InstrumentRing : public QWidget {
    Q_OBJECT

public:
    /// The ring is square and never wider than this.
    static constexpr int maximumSide = 560;

    explicit InstrumentRing(QWidget* parent = nullptr);

    /// Draws `snapshot` with `prefs`; redraws only when either changed. Main thread only.
    void setValues(const InstrumentRunner::Snapshot& snapshot, const InstrumentPrefs& prefs);

    /// Keeps the ring at most `side` points tall and wide (never more than `maximumSide`), so
    /// that what stands below it can stay in view; asks the layout for the new height when it
    /// changed. Main thread only.
    void setLargestSide(int side);
    int largestSide() const { return largestSide_; }

    /// The square the picture fills: as wide as the view allows, at most `largestSide`,
    /// centred.
    QRectF canvas() const;
    RingPicture picture() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InstrumentRunner::Snapshot snapshot_;
    InstrumentPrefs prefs_;
    int largestSide_ = maximumSide;
};

} // namespace veltoria
