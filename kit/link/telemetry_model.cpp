/*
 * Folds drained sensor frames into a rolling history. `apply` adds each frame, then trims the
 * window and recomputes the rates. `add` uses `checkSequence` to drop duplicates, count gaps or
 * detect a stream restart. It then continues the wrapping 21-bit device clock, turns tap and
 * calibration counter steps into events and appends a point. The last-seen sequence, clock, tap
 * and calibration values carry over between calls, so frames must come oldest first.
 */
#include "kit/link/telemetry_model.h"

#include <algorithm>

namespace veltoria {
namespace {

constexpr std::int64_t sequenceModulus = 16384;     // 14-bit sequence and tap counters
constexpr std::int64_t calibrationModulus = 128;    // 7-bit calibration counter
// A backward clock step larger than 1,048,576 ms is taken as a wrap.
constexpr std::int64_t clockHalfRangeMs = 0x100000; // half the 21-bit device clock
// 2^21 ms = 2,097,152 ms.
constexpr double clockWrapSeconds = 2097.152;       // the full 21-bit clock, 2^21 ms

// (later − earlier) modulo `modulus`, as 0 to modulus − 1, whatever the signs.
std::int64_t forwardDistance(std::int64_t later, std::int64_t earlier, std::int64_t modulus) {
    // In C++ `%` keeps the dividend's sign, so the correction turns, for example, 2 − 16,380 =
    // −16,378 into 6.
    const std::int64_t d = (later - earlier) % modulus;
    return d < 0 ? d + modulus : d;
}

} // namespace

std::string_view rawValue(TelemetryEvent::Kind kind) {
    // Any kind other than tap reads as calibration.
    return kind == TelemetryEvent::Kind::tap ? "tap" : "calibration";
}

TelemetryModel::TelemetryModel(double window, int maxPoints)
    : window_(window), maxPoints_(maxPoints) {
}

void TelemetryModel::apply(std::span<const TimedFrame> frames, std::int64_t dropped) {
    // Buffer drops are added even when the batch is empty.
    bufferDropped_ += dropped;
    for (const TimedFrame& item : frames) {
        add(item);
    }
    trim();
    updateRates();
}

bool TelemetryModel::checkSequence(int seq, bool& gap) {
    // The first frame is accepted with no gap.
    if (!lastSeq_) {
        return true;
    }
    const std::int64_t d = forwardDistance(seq, *lastSeq_, sequenceModulus);
    if (d == 0) {
        return false;
    }
    // A step of 1 is normal. For example, last 100 and seq 103 give d = 3, which counts two
    // missing frames, and last 16,383 and seq 1 give d = 2 across the wrap. A step above 8,192,
    // such as 500 followed by 400 (d = 16,284), counts as running backwards.
    if (d >= 2 && d <= sequenceModulus / 2) {
        framesMissing_ += d - 1;
        gap = true;
    } else if (d > sequenceModulus / 2) {
        // The sequence ran backwards: the device restarted its stream, so the window and the
        // clock reconstruction start again while the health counters carry on.
        points_.clear();
        // The totals and counters survive; `lastSeq_` is set by `add` right after.
        events_.clear();
        timeBase_ = 0;
        firstTimeMs_.reset();
        lastTimeMs_.reset();
        lastTaps_.reset();
        lastCalibrations_.reset();
        gap = true;
    }
    return true;
}

void TelemetryModel::countEvents(const TelemetryFrame& frame, double hostTime) {
    // Only forward steps of 1 to 8,191 count as taps, so 16,380 followed by 2 counts 6, and a
    // larger step is ignored.
    if (lastTaps_) {
        const std::int64_t d = forwardDistance(frame.taps, *lastTaps_, sequenceModulus);
        if (d >= 1 && d <= sequenceModulus / 2 - 1) {
            tapsTotal_ += d;
            events_.pushBack({TelemetryEvent::Kind::tap, hostTime, d});
        }
    }
    // Always updated, even when the step was ignored, so the next step is measured from here.
    lastTaps_ = frame.taps;
    if (lastCalibrations_) {
        const std::int64_t d =
            forwardDistance(frame.calibrations, *lastCalibrations_, calibrationModulus);
        // Same rule for the 7-bit counter: steps of 1 to 63.
        if (d >= 1 && d <= calibrationModulus / 2 - 1) {
            calibrationsTotal_ += d;
            events_.pushBack({TelemetryEvent::Kind::calibration, hostTime, d});
        }
    }
    lastCalibrations_ = frame.calibrations;
}

void TelemetryModel::add(const TimedFrame& item) {
    const TelemetryFrame& frame = item.frame;
    bool gap = false;
    if (!checkSequence(frame.seq, gap)) {
        return; // a duplicate is not counted and leaves no other trace
    }
    ++framesReceived_;
    lastSeq_ = frame.seq;

    // For example, 2,097,000 followed by 100 differs by 2,096,900, which is more than half the
    // range, so one clock wrap is added.
    if (lastTimeMs_ && std::int64_t{*lastTimeMs_} - frame.timeMs > clockHalfRangeMs) {
        timeBase_ += clockWrapSeconds;
    }
    if (!firstTimeMs_) {
        firstTimeMs_ = frame.timeMs;
    }
    lastTimeMs_ = frame.timeMs;
    // For example, with the first frame at 2,096,000 ms and a wrapped frame at 848 ms: (848 −
    // 2,096,000) / 1000 + 2097.152 = 2.0 s.
    const double deviceTime =
        static_cast<double>(std::int64_t{frame.timeMs} - *firstTimeMs_) / 1000.0 + timeBase_;

    countEvents(frame, item.hostTime);
    // The device's own counter as last reported, not a sum.
    deviceSkipped_ = frame.skipped;
    points_.pushBack({deviceTime, item.hostTime, gap, frame});
    lastHostTime_ = item.hostTime;
}

void TelemetryModel::trim() {
    if (!points_.empty()) {
        // The window is measured back from the newest point's host time, not from the current
        // time.
        const double cutoff = points_.back().hostTime - window_;
        std::size_t expired = 0;
        // Counts the leading points before the cutoff, which assumes host times do not decrease.
        while (expired < points_.size() && points_[expired].hostTime < cutoff) {
            ++expired;
        }
        points_.popFront(expired);
        // Events expire by the same cutoff but are not limited by `maxPoints`.
        events_.removeIf([cutoff](const TelemetryEvent& e) { return e.hostTime < cutoff; });
    }
    // A negative `maxPoints` acts as 0 and empties the points.
    const auto limit = static_cast<std::size_t>(std::max(maxPoints_, 0));
    if (points_.size() > limit) {
        points_.popFront(points_.size() - limit);
    }
}

void TelemetryModel::updateRates() {
    frameRate_ = 0;
    imuRate_ = 0;
    const std::size_t n = points_.size();
    if (n < 2) {
        return;
    }
    const TelemetryPoint& first = points_.front();
    const TelemetryPoint& last = points_.back();
    const double hostSpan = last.hostTime - first.hostTime;
    const double deviceSpan = last.deviceTime - first.deviceTime;
    if (hostSpan > 0) {
        // There are n − 1 intervals, so 51 points spanning 1.0 s give 50 Hz.
        frameRate_ = static_cast<double>(n - 1) / hostSpan;
    }
    // `forwardDistance` sees the sample counter only modulo 16,384, so a long span could
    // under-count; very short device spans are skipped.
    if (hostSpan < 30 && deviceSpan > 0.2) {
        const std::int64_t samples =
            forwardDistance(last.frame.imuSamples, first.frame.imuSamples, sequenceModulus);
        imuRate_ = static_cast<double>(samples) / deviceSpan;
    }
}

// Returns a copy of the newest frame.
std::optional<TelemetryFrame> TelemetryModel::latest() const {
    if (points_.empty()) {
        return std::nullopt;
    }
    return points_.back().frame;
}

std::optional<double> TelemetryModel::age(double now) const {
    if (!lastHostTime_) {
        return std::nullopt;
    }
    return now - *lastHostTime_;
}

bool TelemetryModel::isStale(double now, double rateHz) const {
    if (!lastHostTime_) {
        return true;
    }
    // NaN fails the comparison and becomes 1 Hz. At 50 Hz, 3 / 50 = 0.06 s, so the 0.5 s floor
    // applies; at 1 Hz the limit is 3 s.
    const double rate = rateHz >= 2 ? rateHz : 1.0; // also catches NaN
    return now - *lastHostTime_ > std::max(3.0 / rate, 0.5);
}

// Rebuilding through the constructor clears every counter and field except `window` and
// `maxPoints`.
void TelemetryModel::reset() {
    *this = TelemetryModel(window_, maxPoints_);
}

} // namespace veltoria
