/*
 * Turns the sensor history into the Sensors tab's texts: the nine health rows, the event totals
 * and latest event lines, the touch panel, the strip's circles and the "Not available" lines.
 * Values the history cannot give yet show an en dash. Times are shown as ages measured against the
 * `now` passed in. The touch panel's case is chosen in a fixed order: no frame, strip not running,
 * no contact, one contact, several contacts.
 */
#include "kit/live/sensor_panel_texts.h"

#include "kit/base/format.h"
#include "kit/link/sensor_state.h"

#include <string_view>

namespace veltoria::SensorPanelTexts {
namespace {

// Shown wherever a row has no source yet, such as before the first frame.
constexpr const char* missing = "\u2013"; // en dash

// Appends a suffix when the frame marks its motion data invalid, so the state title and the
// unusable data show together.
std::string imuText(const TelemetryFrame& frame) {
    std::string text(title(frame.imuState()));
    if (!frame.imuValid()) {
        text += " (no valid data)";
    }
    return text;
}

// For example, 12 received and 3 missing read "12 / 3".
std::string pair(std::int64_t a, std::int64_t b) {
    return formatInteger(a) + " / " + formatInteger(b);
}

} // namespace

// The frame-dependent rows fall back to the dash, and "Last frame" falls back to "never". The
// arrival rate is always formatted, even at zero, while an IMU rate of zero or below shows the
// dash. Device time comes from the last stored point, not from `latest()`. With `now` 10.5 and the
// last host time 10.25, the age reads "0.25 s ago".
std::array<Row, 9> healthRows(const TelemetryModel& history, double now) {
    const std::optional<TelemetryFrame> frame = history.latest();
    const std::optional<double> last = history.lastHostTime();
    const auto& points = history.points();
    return {{
        {"IMU", frame ? imuText(*frame) : missing},
        {"Calibration", !frame                ? missing
                        : frame->calibrated() ? "Gyro bias calibrated"
                                              : "Calibrating \u2013 keep still"},
        {"IMU sample rate (device clock)",
         history.imuRate() > 0 ? cformat("%.0f Hz", history.imuRate()) : missing},
        {"Frames arriving (host clock)", cformat("%.1f /s", history.frameRate())},
        {"Last frame", last ? cformat("%.2f s ago", now - *last) : "never"},
        {"Device time", points.empty() ? missing
                                       : cformat("%.3f s (seq %d)", points.back().deviceTime,
                                                 points.back().frame.seq)},
        {"Frames received / missing", pair(history.framesReceived(), history.framesMissing())},
        {"Skipped by device / dropped in app",
         pair(history.deviceSkipped(), history.bufferDropped())},
        {"Safe mode", !frame              ? missing
                      : frame->safeMode() ? "YES \u2013 see Firmware tab"
                                          : "no"},
    }};
}

// These are running totals from the history, not a count of the listed event lines.
std::string eventTotals(const TelemetryModel& history) {
    return "Taps: " + formatInteger(history.tapsTotal()) +
           " \u00B7 Gyro calibrations: " + formatInteger(history.calibrationsTotal()) +
           " (counted by the firmware since this view started)";
}

// Walks backwards from the end of the list, so the newest event must be stored last. Any kind
// other than tap is labelled "Calibration". A tap counted twice at host time 7.5, with `now` 10,
// reads "Tap ×2, 2.5 s ago".
std::vector<std::string> eventLines(const TelemetryModel& history, double now) {
    const auto& events = history.events();
    std::vector<std::string> lines;
    for (std::size_t i = events.size(); i > 0 && lines.size() < eventLineCount; --i) {
        const TelemetryEvent& event = events[i - 1];
        const char* kind = event.kind == TelemetryEvent::Kind::tap ? "Tap" : "Calibration";
        lines.push_back(
            cformat("%s \u00D7%d, %.1f s ago", kind, event.count, now - event.hostTime));
    }
    return lines;
}

// Only the no-data and no-touch cases are quiet. The other cases show in the primary or warning
// colour.
Touch touch(const std::optional<TelemetryFrame>& frame) {
    if (!frame) {
        return {Touch::Kind::noData, "No data yet", true, "Linear sensor, no data yet", {}};
    }
    const SensorState state = frame->veltoState();
    if (state != SensorState::running) {
        return {Touch::Kind::notDetected,
                "Linear sensor not detected (" + std::string(title(state)) + ")",
                false,
                "Linear sensor not detected",
                {}};
    }
    // Several contacts are numbered from 1 and joined by dots, each shown as its position with its
    // size in brackets.
    const TouchList touches = frame->displayTouches();
    if (touches.empty()) {
        return {Touch::Kind::strip, "No touch", true, "Linear sensor, no touch", touches};
    }
    if (touches.size() == 1) {
        const TouchContact& only = touches[0];
        return {
            Touch::Kind::strip,
            cformat("Touch at %.3f, contact size %.3f", only.position, only.size), false,
            cformat("Linear sensor, touch at %.3f, contact size %.3f", only.position, only.size),
            touches};
    }
    std::string text;
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (i > 0) {
            text += "  \u00B7  ";
        }
        text += cformat("%d: %.3f (%.3f)", i + 1, touches[i].position, touches[i].size);
    }
    return {Touch::Kind::strip, text, false,
            "Linear sensor, " + formatInteger(static_cast<long long>(touches.size())) + " touches",
            touches};
}

std::vector<Dot> dots(const TouchList& touches, double width) {
    std::vector<Dot> result;
    for (std::size_t i = 0; i < touches.size(); ++i) {
        result.push_back(
            {touches[i].position * width, touches[i].size * 30 + 10, i == 0 ? 1.0 : 0.7});
    }
    return result;
}

// Keeps the caller's order, adds the battery line only when it isn't reported, and always ends
// with the heading line.
std::vector<std::string> unavailableLines(const std::vector<std::string>& missingSensors,
                                          bool batteryReported) {
    std::vector<std::string> lines = missingSensors;
    if (!batteryReported) {
        lines.emplace_back(
            "Battery: not measured \u2013 this firmware has no battery-voltage reading.");
    }
    lines.emplace_back("Heading (yaw): no magnetometer on the XIAO nRF52840 Sense.");
    return lines;
}

} // namespace veltoria::SensorPanelTexts
