#pragma once

#include "kit/link/telemetry_model.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The texts and the strip geometry of the Sensors tab's four small panels (stream health,
/// events, the touch strip and what the board cannot measure), worked out from the sensor
/// history and the views' clock. Pure; any thread.
namespace SensorPanelTexts {

/// One label and value of the health panel.
struct Row {
    std::string label;
    std::string value;

    bool operator==(const Row&) const = default;
};

/// The nine health rows, from the history and `now`, the views' clock.
std::array<Row, 9> healthRows(const TelemetryModel& history, double now);

/// How many of the latest events the events panel lists.
inline constexpr std::size_t eventLineCount = 6;

/// "Taps: 3 · Gyro calibrations: 1 (counted by the firmware since this view started)".
std::string eventTotals(const TelemetryModel& history);
/// The latest events, newest first, at most `eventLineCount`, such as "Tap ×1, 2.3 s ago".
std::vector<std::string> eventLines(const TelemetryModel& history, double now);

/// What the touch panel shows for a frame.
struct Touch {
    enum class Kind {
        noData,      ///< no frame yet: `text` in the secondary colour
        strip,       ///< the strip runs: the drawing, then `text`
        notDetected, ///< the strip does not run: `text` as an amber warning with `notDetectedNote`
    };

    Kind kind = Kind::noData;
    std::string text;
    bool quiet = false; ///< `text` is in the secondary colour
    std::string accessibilityLabel;
    TouchList touches; ///< the contacts drawn on the strip

    bool operator==(const Touch&) const = default;
};

inline constexpr const char* notDetectedNote =
    "This is different from \u201Cno touch\u201D: the firmware cannot talk to the sensor over "
    "I\u00B2C.";

/// The touch panel's content for the newest frame, none before the first.
Touch touch(const std::optional<TelemetryFrame>& frame);

/// One contact as the strip draws it: a filled circle centred at `x` and half the height.
struct Dot {
    double x = 0;
    double diameter = 0;
    double opacity = 1; ///< the first contact in full, every further one at 70 %

    bool operator==(const Dot&) const = default;
};

/// The circles for `touches` on a strip `width` wide.
std::vector<Dot> dots(const TouchList& touches, double width);

/// The "Not available" lines: one per missing sensor, the battery line unless the connected
/// firmware reports its device status (`batteryReported`), and the heading line.
std::vector<std::string> unavailableLines(const std::vector<std::string>& missingSensors,
                                          bool batteryReported);

} // namespace SensorPanelTexts

} // namespace veltoria
