#include "kit/sound/scale_kind.h"

namespace veltoria {

namespace {

constexpr std::array<int, 12> chromaticDegrees = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<int, 5> pentatonicDegrees = {0, 2, 4, 7, 9};
constexpr std::array<int, 7> majorDegrees = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> minorDegrees = {0, 2, 3, 5, 7, 8, 10};

struct ScaleInfo {
    std::string_view name;
    std::span<const int> degrees;
};

// Indexed by raw value.
constexpr std::array<ScaleInfo, 4> scales = {{
    {"Chromatic", chromaticDegrees},
    {"Pentatonic", pentatonicDegrees},
    {"Major", majorDegrees},
    {"Minor", minorDegrees},
}};

const ScaleInfo& infoOf(ScaleKind s) {
    return scales[static_cast<std::size_t>(rawValue(s))];
}

} // namespace

std::string_view name(ScaleKind s) {
    return infoOf(s).name;
}

std::span<const int> degrees(ScaleKind s) {
    return infoOf(s).degrees;
}

long long offset(ScaleKind s, int degree) {
    const std::span<const int> within = degrees(s);
    const auto n = static_cast<long long>(within.size());
    const long long d = degree;
    // Octaves below the base count down too, so the division rounds toward minus infinity.
    long long octave = d / n;
    if (d % n < 0) {
        octave -= 1;
    }
    return 12 * octave + within[static_cast<std::size_t>(d - n * octave)];
}

int steps(ScaleKind s, int semitones) {
    const auto n = static_cast<long long>(degrees(s).size());
    const long long sign = semitones > 0 ? 1 : (semitones < 0 ? -1 : 0);
    // At most 12 steps an octave, so the result is never larger than the interval.
    return static_cast<int>((2 * n * semitones + sign * 12) / 24);
}

} // namespace veltoria
