#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace veltoria {

/// One of the instrument's 41 numbered sound parameters; the number is what travels on the wire.
enum class VeltoParam : std::uint8_t {
    channel = 1,
    baseNote = 2,
    rangeSemitones = 3,
    scale = 4,
    pitchMode = 5,
    bendRange = 6,
    velocityMin = 7,
    motionEnabled = 8,
    rotationFullDps = 9,
    tiltFullDeg = 10,
    percussionEnabled = 11,
    percussionChannel = 12,
    percussionNote = 13,
    mode = 14,
    ccASource = 15,
    ccANumber = 16,
    ccBSource = 17,
    ccBNumber = 18,
    ccDeadzone = 19,
    ccSmoothingMs = 20,
    tiltSpanDeg = 21,
    gateDeg = 22,
    stepHysteresis = 23,
    expressionCC = 24,
    tapThresholdCg = 25,
    tapCooldownMs = 26,
    gestureAxis = 27,
    gestureThresholdDps = 28,
    gestureCooldownMs = 29,
    gestureBaseNote = 30,
    strikeDirections = 31,
    strikeNoteDown = 32,
    strikeNoteUp = 33,
    strikeNoteLeft = 34,
    strikeNoteRight = 35,
    strikeNoteForward = 36,
    strikeNoteBack = 37,
    noteLengthMs = 38,
    registerTilt = 39,
    zoneCurve = 40,
    strikeVoicing = 41,
};

/// One parameter paired with a value: an entry of a change list or of a write request.
using ParamValue = std::pair<VeltoParam, int>;

/// The inclusive range of values a parameter allows.
struct ParamRange {
    int low = 0;
    int high = 0;

    constexpr bool contains(int value) const { return value >= low && value <= high; }
    constexpr int clamp(int value) const {
        return value < low ? low : (value > high ? high : value);
    }
    bool operator==(const ParamRange&) const = default;
};

namespace detail {

struct VeltoParamInfo {
    VeltoParam param;
    std::string_view key; // snake_case, as preset files, logs and the JSON editor spell it
    ParamRange range;
    int defaultValue; // the firmware's own default
};

// Indexed by parameter number - 1.
inline constexpr std::array<VeltoParamInfo, 41> veltoParamTable = {{
    {VeltoParam::channel, "channel", {0, 15}, 0},
    {VeltoParam::baseNote, "base_note", {0, 127}, 48},
    {VeltoParam::rangeSemitones, "range_semitones", {1, 96}, 24},
    {VeltoParam::scale, "scale", {0, 3}, 0},
    {VeltoParam::pitchMode, "pitch_mode", {0, 1}, 0},
    {VeltoParam::bendRange, "bend_range_semitones", {1, 24}, 24},
    {VeltoParam::velocityMin, "velocity_min", {1, 127}, 30},
    {VeltoParam::motionEnabled, "motion_enabled", {0, 1}, 1},
    {VeltoParam::rotationFullDps, "rotation_full_dps", {30, 2000}, 360},
    {VeltoParam::tiltFullDeg, "tilt_full_deg", {5, 90}, 60},
    {VeltoParam::percussionEnabled, "percussion_enabled", {0, 1}, 0},
    {VeltoParam::percussionChannel, "percussion_channel", {0, 15}, 9},
    {VeltoParam::percussionNote, "percussion_note", {0, 127}, 39},
    {VeltoParam::mode, "mode", {0, 3}, 0},
    {VeltoParam::ccASource, "cc_a_source", {0, 7}, 1},
    {VeltoParam::ccANumber, "cc_a_number", {1, 119}, 74},
    {VeltoParam::ccBSource, "cc_b_source", {0, 7}, 2},
    {VeltoParam::ccBNumber, "cc_b_number", {1, 119}, 1},
    {VeltoParam::ccDeadzone, "cc_deadzone_percent", {0, 50}, 0},
    {VeltoParam::ccSmoothingMs, "cc_smoothing_ms", {0, 500}, 0},
    {VeltoParam::tiltSpanDeg, "tilt_span_deg", {10, 90}, 45},
    {VeltoParam::gateDeg, "gate_deg", {5, 60}, 15},
    {VeltoParam::stepHysteresis, "step_hysteresis_percent", {0, 49}, 20},
    {VeltoParam::expressionCC, "expression_cc", {0, 119}, 0},
    {VeltoParam::tapThresholdCg, "tap_threshold_cg", {30, 400}, 80},
    {VeltoParam::tapCooldownMs, "tap_cooldown_ms", {50, 1000}, 120},
    {VeltoParam::gestureAxis, "gesture_axis", {0, 3}, 0},
    {VeltoParam::gestureThresholdDps, "gesture_threshold_dps", {100, 2000}, 400},
    {VeltoParam::gestureCooldownMs, "gesture_cooldown_ms", {100, 2000}, 300},
    {VeltoParam::gestureBaseNote, "gesture_base_note", {0, 125}, 60},
    {VeltoParam::strikeDirections, "strike_directions", {0, 6}, 0},
    {VeltoParam::strikeNoteDown, "strike_note_down", {0, 127}, 38},
    {VeltoParam::strikeNoteUp, "strike_note_up", {0, 127}, 49},
    {VeltoParam::strikeNoteLeft, "strike_note_left", {0, 127}, 36},
    {VeltoParam::strikeNoteRight, "strike_note_right", {0, 127}, 42},
    {VeltoParam::strikeNoteForward, "strike_note_forward", {0, 127}, 45},
    {VeltoParam::strikeNoteBack, "strike_note_back", {0, 127}, 51},
    {VeltoParam::noteLengthMs, "note_length_ms", {20, 2000}, 300},
    {VeltoParam::registerTilt, "register_tilt", {0, 1}, 1},
    {VeltoParam::zoneCurve, "zone_curve", {0, 1}, 1},
    {VeltoParam::strikeVoicing, "strike_voicing", {0, 1}, 1},
}};

constexpr bool tableFollowsNumbers() {
    for (std::size_t i = 0; i < veltoParamTable.size(); ++i) {
        if (static_cast<std::size_t>(veltoParamTable[i].param) != i + 1) {
            return false;
        }
    }
    return true;
}
static_assert(tableFollowsNumbers(), "the parameter table must list parameters 1 to 41 in order");

// Only values of the enumeration (or from VeltoParams::fromRaw) may be passed in.
constexpr const VeltoParamInfo& info(VeltoParam p) {
    return veltoParamTable[static_cast<std::size_t>(p) - 1];
}

} // namespace detail

/// The parameter number, 1 to 41.
constexpr std::uint8_t rawValue(VeltoParam p) {
    return static_cast<std::uint8_t>(p);
}

/// The snake_case key, such as "bend_range_semitones".
constexpr std::string_view key(VeltoParam p) {
    return detail::info(p).key;
}

constexpr ParamRange range(VeltoParam p) {
    return detail::info(p).range;
}

/// The value the firmware starts with.
constexpr int defaultValue(VeltoParam p) {
    return detail::info(p).defaultValue;
}

/// The settings page: parameters 1 to 13 are page 0, 14 to 30 page 1, 31 to 41 page 2.
constexpr int page(VeltoParam p) {
    const int n = rawValue(p);
    return n <= 13 ? 0 : (n <= 30 ? 1 : 2);
}

/// Whether the instrument takes this value: inside the range, and even for strike_directions.
constexpr bool accepts(VeltoParam p, int value) {
    if (!range(p).contains(value)) {
        return false;
    }
    return p != VeltoParam::strikeDirections || value % 2 == 0;
}

/// Whether only firmware with strikes understands this value: the major and minor scales
/// (scale above 1) and the tilt-plus-strike mode (mode above 2).
constexpr bool requiresStrikes(VeltoParam p, int value) {
    return (p == VeltoParam::scale && value > 1) || (p == VeltoParam::mode && value > 2);
}

/// Listings over the whole parameter table.
namespace VeltoParams {

inline constexpr int pageCount = 3;

/// All 41 parameters in number order; every listing of parameters follows this order.
inline constexpr std::array<VeltoParam, 41> allCases = [] {
    std::array<VeltoParam, 41> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = detail::veltoParamTable[i].param;
    }
    return all;
}();

/// The six strike-note parameters: down, up, left, right, forward, back.
inline constexpr std::array<VeltoParam, 6> strikeNotes = {
    VeltoParam::strikeNoteDown,  VeltoParam::strikeNoteUp,      VeltoParam::strikeNoteLeft,
    VeltoParam::strikeNoteRight, VeltoParam::strikeNoteForward, VeltoParam::strikeNoteBack,
};

/// The parameter with this number, or nothing outside 1 to 41.
constexpr std::optional<VeltoParam> fromRaw(int raw) {
    if (raw < 1 || raw > static_cast<int>(allCases.size())) {
        return std::nullopt;
    }
    return static_cast<VeltoParam>(raw);
}

/// The parameter whose key is exactly this text (case and underscores count), or nothing.
constexpr std::optional<VeltoParam> fromKey(std::string_view text) {
    for (const detail::VeltoParamInfo& entry : detail::veltoParamTable) {
        if (entry.key == text) {
            return entry.param;
        }
    }
    return std::nullopt;
}

/// The parameters of one page in number order; empty for any page other than 0, 1 and 2.
/// Each page is a contiguous run of numbers, so this is a view into `allCases`.
constexpr std::span<const VeltoParam> params(int pageNumber) {
    switch (pageNumber) {
    case 0:
        return std::span<const VeltoParam>(allCases).subspan(0, 13);
    case 1:
        return std::span<const VeltoParam>(allCases).subspan(13, 17);
    case 2:
        return std::span<const VeltoParam>(allCases).subspan(30, 11);
    default:
        return {};
    }
}

} // namespace VeltoParams
} // namespace veltoria
