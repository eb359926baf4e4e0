#pragma once

#include <cstdint>
#include <string>

namespace veltoria {

/// How the sound editor's steppers show a parameter value.
enum class ParamFormat : std::uint8_t {
    plain,         ///< 1
    degrees,       ///< 45°
    gate,          ///< 20° (stops 3° lower)
    percent,       ///< 10%
    percentOfStep, ///< 25% of a step
    percentOfZone, ///< 25% of a zone
    semitones,     ///< 24 semitones
    bend,          ///< ±2 semitones
    note,          ///< C4 (60)
    rate,          ///< 300 °/s
    milliseconds,  ///< 150 ms
    smoothing,     ///< off, or 40 ms
    strength,      ///< 1.50 g (lower = more sensitive), from centi-g
    repeat,        ///< 125 ms (sixteenths up to 120 BPM)
    flickNotes,    ///< 60 / 61 / 62
};

/// The text `format` gives `value`, with numbers written without the process locale. Pure; any
/// thread.
std::string formatParamValue(ParamFormat format, int value);

} // namespace veltoria
