#pragma once

#include "kit/instrument/impulse_settings.h"
#include "kit/instrument/instrument_runner.h"

#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

namespace veltoria {

/// What the strength trace draws on a canvas of one size: the last 3 seconds of push strength
/// with the newest frame at the right edge, the threshold as a dashed line and a mark at each
/// strike. Stronger pushes than full velocity stay at the top. Pure; any thread.
struct StrengthTracePicture {
    static constexpr double window = 3.0; ///< seconds shown
    static constexpr double height = 52;

    double thresholdY = 0;
    std::vector<double> strikeXs; ///< in the order of the strike times; may lie outside
    QPolygonF line;               ///< empty without history

    static StrengthTracePicture make(const InstrumentRunner::Snapshot& snapshot,
                                     const ImpulseSettings& settings, QSizeF size);
};

/// The push strength of the last 3 seconds against the detection threshold, with the number of
/// strikes since the application started. A plain view of the values it is given.
class StrengthTrace : public QWidget {
    Q_OBJECT

public:
    explicit StrengthTrace(QWidget* parent = nullptr);

    /// Shows `snapshot` scaled by `settings`; redraws only on change. Main thread only.
    void setValues(const InstrumentRunner::Snapshot& snapshot, const ImpulseSettings& settings);

    QLabel* count() const { return count_; }
    StrengthTracePicture picture() const;

private:
    class Canvas;

    InstrumentRunner::Snapshot snapshot_;
    ImpulseSettings settings_;
    QLabel* count_;
    Canvas* canvas_;
};

} // namespace veltoria
