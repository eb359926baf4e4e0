#pragma once

#include "kit/link/chunked_window.h"
#include "kit/link/telemetry_frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltoria {

/// One frame placed on the reconstructed device clock and the host clock.
struct TelemetryPoint {
    double deviceTime = 0;  // seconds on the device clock, continued across wraps
    double hostTime = 0;    // seconds of host time
    bool gapBefore = false; // frames were missing, or the stream restarted, just before it
    TelemetryFrame frame;

    bool operator==(const TelemetryPoint&) const = default;
};

/// Taps or gyro calibrations the device counted between two frames.
struct TelemetryEvent {
    enum class Kind { tap, calibration };

    Kind kind = Kind::tap;
    double hostTime = 0;
    std::int64_t count = 0;

    bool operator==(const TelemetryEvent&) const = default;
};

/// "tap" or "calibration".
std::string_view rawValue(TelemetryEvent::Kind kind);

/// The sensor stream's recent history as a time window of points, with stream health counters,
/// device-clock reconstruction, tap and calibration events, rates and the history as CSV. A
/// plain value owned by the main thread; copies share the window's storage, so copying a full
/// window costs little.
class TelemetryModel {
public:
    using Points = ChunkedWindow<TelemetryPoint>;
    using Events = ChunkedWindow<TelemetryEvent>;

    static constexpr std::string_view csvHeader =
        "device_time_s,host_time_s,seq,gap_before,imu_valid,calibrated,ax_g,ay_g,az_g,gx_dps,"
        "gy_dps,gz_dps,pitch_deg,roll_deg,touch,touch_pos,touch_size,imu_state,velto_state,"
        "imu_samples,taps,calibrations,device_skipped,touch_count,t0_pos,t0_size,t1_pos,t1_size,"
        "t2_pos,t2_size,t3_pos,t3_size,t4_pos,t4_size";

    /// An empty model keeping `window` seconds and at most `maxPoints` points (both as given).
    TelemetryModel(double window, int maxPoints);

    /// Takes one drained batch (oldest first) and the buffer's drop count: adds each frame,
    /// cuts the window to `window` seconds before the newest point and to `maxPoints` points,
    /// and updates the rates. Malformed values never fail; they only skew the figures.
    void apply(std::span<const TimedFrame> frames, std::int64_t dropped);

    /// The newest point's frame, or nothing without points.
    std::optional<TelemetryFrame> latest() const;
    /// Seconds since the latest frame arrived, or nothing before the first one.
    std::optional<double> age(double now) const;
    /// Whether no frame came for three frame periods at `rateHz` (below 2 counts as 1 Hz), and
    /// at least half a second; true before the first frame.
    bool isStale(double now, double rateHz) const;
    /// Back to the initial state, keeping `window` and `maxPoints`.
    void reset();
    /// The points as CSV: the header line, then one line per point, oldest first, each ending
    /// in "\n". Numbers never depend on the process locale.
    std::string csv() const;

    double window() const { return window_; }
    int maxPoints() const { return maxPoints_; }
    const Points& points() const { return points_; }
    const Events& events() const { return events_; }
    std::int64_t framesReceived() const { return framesReceived_; }
    std::int64_t framesMissing() const { return framesMissing_; }
    std::int64_t bufferDropped() const { return bufferDropped_; }
    int deviceSkipped() const { return deviceSkipped_; }
    std::optional<double> lastHostTime() const { return lastHostTime_; }
    double frameRate() const { return frameRate_; }
    double imuRate() const { return imuRate_; }
    std::int64_t tapsTotal() const { return tapsTotal_; }
    std::int64_t calibrationsTotal() const { return calibrationsTotal_; }
    std::optional<int> lastSeq() const { return lastSeq_; }
    std::optional<int> lastTimeMs() const { return lastTimeMs_; }
    double timeBase() const { return timeBase_; }
    std::optional<int> firstTimeMs() const { return firstTimeMs_; }
    std::optional<int> lastTaps() const { return lastTaps_; }
    std::optional<int> lastCalibrations() const { return lastCalibrations_; }

private:
    void add(const TimedFrame& item);
    // Returns false for a duplicate, which must leave no trace.
    bool checkSequence(int seq, bool& gap);
    void countEvents(const TelemetryFrame& frame, double hostTime);
    void trim();
    void updateRates();

    double window_;
    int maxPoints_;
    Points points_;
    Events events_;
    std::int64_t framesReceived_ = 0;
    std::int64_t framesMissing_ = 0;
    std::int64_t bufferDropped_ = 0;
    int deviceSkipped_ = 0;
    std::optional<double> lastHostTime_;
    double frameRate_ = 0;
    double imuRate_ = 0;
    std::int64_t tapsTotal_ = 0;
    std::int64_t calibrationsTotal_ = 0;
    std::optional<int> lastSeq_;
    std::optional<int> lastTimeMs_;
    double timeBase_ = 0;
    std::optional<int> firstTimeMs_;
    std::optional<int> lastTaps_;
    std::optional<int> lastCalibrations_;
};

} // namespace veltoria
