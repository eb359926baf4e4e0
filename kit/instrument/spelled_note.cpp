/*
 * Parses, spells, names and transposes SpelledNote values. parse trims space separators from both
 * ends, then reads a letter, a run of accidentals and a signed decimal octave. midi, name and
 * transposed work from the letter, accidental and octave fields. transposed moves along letters
 * first and then sets the accidental to reach the requested pitch. ding gives each pitch class one
 * fixed spelling.
 */
#include "kit/instrument/spelled_note.h"

#include "kit/base/format.h"

#include <charconv>

namespace veltoria {
namespace {

constexpr std::string_view sharpSign = "\u266F";
constexpr std::string_view flatSign = "\u266D";

// Far beyond any pitch; keeps every note computation well inside `int`.
constexpr int octaveLimit = 1'000'000;

// The length of the space separator at the start of `text` in UTF-8, 0 when there is none:
// blank, tab, no-break space and the other Unicode space separators, never a line break.
std::size_t spaceAt(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (text[0] == ' ' || text[0] == '\t') {
        return 1;
    }
    // The separators are compared as UTF-8 byte prefixes; each takes at most three bytes, which is
    // why spaceBefore tries suffixes of only 1 to 3 bytes.
    static constexpr std::array<std::string_view, 16> separators = {
        "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
        "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (const std::string_view separator : separators) {
        if (text.starts_with(separator)) {
            return separator.size();
        }
    }
    return 0;
}

// The length of a space separator that ends `text`, 0 when there is none.
std::size_t spaceBefore(std::string_view text) {
    for (std::size_t size = 1; size <= 3 && size <= text.size(); ++size) {
        // spaceAt must consume exactly the whole suffix, so a multi-byte separator is found only
        // at its full length, not at a partial tail.
        if (spaceAt(text.substr(text.size() - size)) == size) {
            return size;
        }
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    while (const std::size_t n = spaceAt(text)) {
        text.remove_prefix(n);
    }
    while (const std::size_t n = spaceBefore(text)) {
        text.remove_suffix(n);
    }
    return text;
}

// Folds ASCII lowercase to uppercase before the lookup: 'b' becomes 'B', index 6; anything else
// gives nothing.
std::optional<int> letterOf(char c) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (std::size_t i = 0; i < SpelledNote::letters.size(); ++i) {
        if (SpelledNote::letters[i][0] == upper) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Consumes one accidental at the start of `rest`; the change it makes, or 0 when there is none.
int takeAccidental(std::string_view& rest) {
    if (rest.starts_with('#')) {
        rest.remove_prefix(1);
        return 1;
    }
    if (rest.starts_with(sharpSign)) {
        rest.remove_prefix(sharpSign.size());
        return 1;
    }
    // A lowercase 'b' counts as a flat here only because the letter has already been taken; an
    // uppercase 'B' is not an accidental.
    if (rest.starts_with('b')) {
        rest.remove_prefix(1);
        return -1;
    }
    if (rest.starts_with(flatSign)) {
        rest.remove_prefix(flatSign.size());
        return -1;
    }
    return 0;
}

// Accepts an optional '+' or '-' followed only by digits: "+3" gives 3 and "-1" gives −1, while
// "3a" fails the end check. The range check keeps midi()'s 12 × (octave + 1) well inside int.
std::optional<int> octaveOf(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // from_chars accepts a leading '-' only; a second sign after '+' is not a number.
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value < -octaveLimit || value > octaveLimit) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Rounds toward negative infinity, unlike /: floorDiv(−1, 7) is −1, not 0, so letter positions
// below C0 land in octave −1.
int floorDiv(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// " c#4 " trims to "c#4", giving letter 0, accidental +1 and octave 4. "C" fails because nothing
// follows the letter, and "C#" fails because no octave follows the accidentals.
std::optional<SpelledNote> SpelledNote::parse(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    const std::optional<int> letter = letterOf(text[0]);
    std::string_view rest = text.substr(1);
    if (!letter || rest.empty()) {
        return std::nullopt;
    }
    int accidental = 0;
    // Accidentals add up, so "C#b4" is a natural C.
    while (const int change = takeAccidental(rest)) {
        accidental += change;
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    const std::optional<int> octave = octaveOf(rest);
    if (!octave) {
        return std::nullopt;
    }
    return SpelledNote{*letter, accidental, *octave};
}

SpelledNote SpelledNote::ding(int midi) {
    static constexpr std::array<std::array<int, 2>, 12> spelling = {{
        {0, 0},
        {0, 1},
        {1, 0},
        {2, -1},
        {2, 0},
        {3, 0},
        {3, 1},
        {4, 0},
        {5, -1},
        {5, 0},
        {6, -1},
        {6, 0},
    }};
    // The double modulo keeps the index in 0…11 even for negative input. For 70 the pitch class is
    // 10, spelled B♭, and the octave is 70 / 12 − 1 = 4, giving B♭4.
    const int pitchClass = ((midi % 12) + 12) % 12;
    const auto& [letter, accidental] = spelling[static_cast<std::size_t>(pitchClass)];
    return SpelledNote{letter, accidental, midi / 12 - 1};
}

int SpelledNote::midi() const {
    // B♭3 gives 11 + 12 × 4 − 1 = 58.
    return naturals[static_cast<std::size_t>(letter)] + 12 * (octave + 1) + accidental;
}

std::string SpelledNote::pitchName() const {
    std::string name(letters[static_cast<std::size_t>(letter)]);
    // One sign per semitone: accidental 2 gives two sharps and −1 gives one flat; at most one of
    // the two loops runs.
    for (int i = 0; i < accidental; ++i) {
        name += sharpSign;
    }
    for (int i = 0; i > accidental; --i) {
        name += flatSign;
    }
    return name;
}

std::string SpelledNote::name() const {
    return pitchName() + formatInteger(octave);
}

// Counts letters from C0 as letter + 7 × octave, moves by steps and splits the result back with
// floorDiv. The accidental is whatever makes the result sound semitones above the old midi. B♭3
// with steps 1 and semitones 2 gives position 28, so C4, and accidental (58 + 2) − 60 = 0.
SpelledNote SpelledNote::transposed(int steps, int semitones) const {
    const int position = letter + 7 * octave + steps;
    const int newOctave = floorDiv(position, 7);
    const int newLetter = position - 7 * newOctave;
    const int newAccidental =
        (midi() + semitones) -
        (naturals[static_cast<std::size_t>(newLetter)] + 12 * (newOctave + 1));
    return SpelledNote{newLetter, newAccidental, newOctave};
}

} // namespace veltoria

std::size_t
std::hash<veltoria::SpelledNote>::operator()(const veltoria::SpelledNote& note) const noexcept {
    // Combines letter, accidental and octave in turn, so equal notes hash equally.
    const auto mix = [](std::size_t seed, int v) {
        return seed ^ (std::hash<int>()(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    };
    return mix(mix(std::hash<int>()(note.letter), note.accidental), note.octave);
}
