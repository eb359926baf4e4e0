#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// A note written as letter, accidental and octave, so that a scale keeps the spelling of its
/// chart (E♭ minor with B♭, C♭, D♭) also when it is moved to another key. Two spellings of one
/// pitch are different notes.
struct SpelledNote {
    /// 0 to 6 for C, D, E, F, G, A, B.
    int letter = 0;
    /// Semitones: positive for sharps, negative for flats, 0 natural.
    int accidental = 0;
    /// Scientific pitch notation: octave 4 starts at middle C (MIDI 60); may be negative.
    int octave = 4;

    /// The semitone of each natural letter above C.
    static constexpr std::array<int, 7> naturals = {0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<std::string_view, 7> letters = {"C", "D", "E", "F", "G", "A", "B"};

    /// Parses texts such as "Bb3", " c#4 ", "E♭3", "C##4" or "C-1": a letter (either case), any
    /// run of "#", "♯", "b" and "♭", then a decimal octave with an optional sign. Blanks and
    /// other space separators at both ends are ignored, line breaks are not. Nothing for any
    /// other text, and for an octave so far out that no note could sound there. Pure; any thread.
    static std::optional<SpelledNote> parse(std::string_view text);

    /// The ding spelling of a MIDI note: C, C♯, D, E♭, E, F, F♯, G, A♭, A, B♭, B.
    static SpelledNote ding(int midi);

    /// naturals[letter] + 12 × (octave + 1) + accidental.
    int midi() const;
    /// The letter with its sharps (U+266F) or flats (U+266D): "B♭".
    std::string pitchName() const;
    /// The pitch name followed by the octave: "B♭3", "C-1".
    std::string name() const;
    /// The note moved by `steps` letters, sounding `semitones` higher (both may be negative).
    SpelledNote transposed(int steps, int semitones) const;

    bool operator==(const SpelledNote&) const = default;
};

} // namespace veltoria

template <> struct std::hash<veltoria::SpelledNote> {
    std::size_t operator()(const veltoria::SpelledNote& note) const noexcept;
};
