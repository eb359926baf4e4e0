/*
 * Parses chart text into scales and serves the fixed built-in list. make splits the text on "|"
 * and blanks into a ding and tone fields, all builds every table entry once, and named searches
 * that list. toneFields and title move a published scale to another ding.
 */
#include "kit/instrument/handpan_scale.h"

#include "kit/base/format.h"

#include <array>
#include <cstdlib>

namespace veltoria {
namespace {

// The non-empty pieces of `text` between separators.
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    // Leading, trailing or repeated separators give empty pieces, which are dropped: "a||b" yields
    // "a" and "b".
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view piece = text.substr(0, end);
        if (!piece.empty()) {
            result.push_back(piece);
        }
        // npos + 1 wraps to 0, so without this break removing the prefix would leave the text
        // unchanged and loop forever.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return result;
}

struct BuiltIn {
    const char* id;
    const char* name;
    const char* published;
    const char* source;
};

constexpr std::array<BuiltIn, 8> builtIns = {{
    {"kurd", "Kurd", "D3 | A3 Bb3 C4 D4 E4 F4 G4 A4", "The common D Kurd 9 chart"},
    {"celtic-minor", "Celtic Minor", "D3 | A3 C4 D4 E4 F4 G4 A4 C5",
     "The common D Celtic Minor 9 chart"},
    {"integral", "Integral", "D3 | A3 Bb3 C4 D4 E4 F4 A4 C5", "The common D Integral 9 chart"},
    {"hijaz", "Hijaz", "A2 | E3 G3 A3 Bb3 C#4 D4 E4 G4", "The common A Hijaz 9 chart"},
    {"pygmy", "Pygmy", "F3 | G3 Ab3 C4 Eb4 F4 G4 Ab4 C5", "The common F Pygmy 9 chart"},
    {"amara", "Amara", "E3 | B3 D4 E4 F#4 G4 A4 B4 D5", "The common E Amara 9 chart"},
    {"equinox", "Equinox", "F3 | Ab3 C4 Db4 Eb4 F4 G4 Ab4 C5 Eb5", "The common F Equinox 10 chart"},
    {"la-sirena", "La Sirena", "E3 | G3 B3 C#4 D4 E4 F#4 G4 B4 C#5",
     "The common E La Sirena 10 chart"},
}};

std::vector<HandpanScale> buildAll() {
    std::vector<HandpanScale> scales;
    for (const BuiltIn& entry : builtIns) {
        auto scale = HandpanScale::make(entry.id, entry.name, entry.published, entry.source);
        if (!scale) {
            std::abort(); // the table above is fixed and tested; it always parses
        }
        scales.push_back(std::move(*scale));
    }
    return scales;
}

} // namespace

std::optional<HandpanScale> HandpanScale::make(std::string id, std::string name,
                                               std::string published, std::string source) {
    const std::vector<std::string_view> halves = pieces(published, '|');
    // A text without "|" or with two of them, such as "D3 | A3 | C4", is refused.
    if (halves.size() != 2) {
        return std::nullopt;
    }
    HandpanScale scale;
    const std::optional<SpelledNote> ding = SpelledNote::parse(halves[0]);
    if (!ding) {
        return std::nullopt;
    }
    scale.ding_ = *ding;
    for (const std::string_view field : pieces(halves[1], ' ')) {
        const std::optional<SpelledNote> note = SpelledNote::parse(field);
        if (!note) {
            return std::nullopt;
        }
        scale.toneFields_.push_back(*note);
    }
    // A ding alone is refused, so a made scale always has at least one tone field.
    if (scale.toneFields_.empty()) {
        return std::nullopt;
    }
    scale.id_ = std::move(id);
    scale.name_ = std::move(name);
    scale.published_ = std::move(published);
    scale.source_ = std::move(source);
    return scale;
}

const std::vector<HandpanScale>& HandpanScale::all() {
    // A function-local static is initialised once, even when the first calls run concurrently.
    static const std::vector<HandpanScale> scales = buildAll();
    return scales;
}

std::optional<HandpanScale> HandpanScale::named(std::string_view id) {
    for (const HandpanScale& scale : all()) {
        if (scale.id_ == id) {
            return scale;
        }
    }
    return std::nullopt;
}

std::vector<SpelledNote> HandpanScale::toneFields(int dingMIDI) const {
    const SpelledNote newDing = SpelledNote::ding(dingMIDI);
    // steps counts letter positions, seven per octave, so the letters move with the ding. Kurd's
    // D3 moved to E3 gives 1 step and 2 semitones, turning A3 into B3 and Bb3 into C4.
    const int steps = (newDing.letter + 7 * newDing.octave) - (ding_.letter + 7 * ding_.octave);
    const int semitones = newDing.midi() - ding_.midi();
    std::vector<SpelledNote> moved;
    moved.reserve(toneFields_.size());
    for (const SpelledNote& field : toneFields_) {
        moved.push_back(field.transposed(steps, semitones));
    }
    return moved;
}

std::string HandpanScale::title(int dingMIDI) const {
    // The count adds one for the ding, so eight tone fields give 9.
    return SpelledNote::ding(dingMIDI).pitchName() + " " + name_ + " " +
           formatInteger(static_cast<long long>(toneFields_.size()) + 1);
}

} // namespace veltoria
