#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltoria {

/// The names of MIDI note numbers: pitch class and octave, with middle C (60) as "C4".
namespace NoteName {

/// The pitch classes from C upwards; the sharp is U+266F MUSIC SHARP SIGN in UTF-8, never "#".
inline constexpr std::array<std::string_view, 12> pitchClasses = {
    "C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"};

/// The name of a note number: its pitch class followed by the octave note / 12 - 1, so 0 is
/// "C-1", 60 "C4" and 127 "G9". Pure; any thread.
std::string name(std::uint8_t note);

} // namespace NoteName
} // namespace veltoria
