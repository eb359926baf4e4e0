#pragma once

#include "kit/instrument/handpan_layout.h"
#include "kit/instrument/impulse_engine.h"
#include "kit/instrument/impulse_settings.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace veltoria {

/// What the tilt strip's bar draws at one width: the tilt from 0° to 90° in the zones of the
/// first ring, the second ring and the ding, the zone the board is tilted into lit, the zone
/// boundaries labelled below, and a needle at the present tilt. Pure; any thread.
struct TiltStripPicture {
    /// One zone of the bar, from its start to a point before the next.
    struct Zone {
        HandpanRing ring = HandpanRing::first;
        double x = 0;
        double width = 0; ///< leaves a 1-point gap before the next zone
        bool lit = false;
        bool operator==(const Zone&) const = default;
    };
    /// A degree label under the bar, centred on `x`.
    struct Label {
        QString text;
        double x = 0;
        bool operator==(const Label&) const = default;
    };

    static constexpr double height = 36;
    static constexpr double barHeight = height - 14;

    std::vector<Zone> zones;       ///< only the zones that are not empty, left to right
    std::vector<Label> labels;     ///< 0°, the second ring, the ding, 90°
    std::optional<double> needleX; ///< none without a gravity estimate

    static TiltStripPicture make(const ImpulseReadout& readout, const ImpulseSettings& settings,
                                 double width);
};

/// Under the instrument ring: how far the board is tilted, against the tilts from which strikes
/// play the second ring and the ding. A plain view of the values it is given.
class TiltStrip : public QWidget {
    Q_OBJECT

public:
    explicit TiltStrip(QWidget* parent = nullptr);

    /// Shows `readout` against `settings`; redraws only on change. Main thread only.
    void setValues(const ImpulseReadout& readout, const ImpulseSettings& settings);

    /// The heading's value: "23° from up" (or "from down" upside down), "—" without a gravity
    /// estimate.
    static QString valueText(const ImpulseReadout& readout);
    /// "Tilt 23 degrees, Ring 1", also without a gravity estimate.
    static QString accessibleText(const ImpulseReadout& readout);

    QLabel* value() const { return value_; }
    TiltStripPicture picture() const;

private:
    class Bar;

    ImpulseReadout readout_;
    ImpulseSettings settings_;
    QLabel* value_;
    Bar* bar_;
};

} // namespace veltoria
