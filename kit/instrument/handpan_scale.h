#pragma once

#include "kit/instrument/spelled_note.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// A handpan scale as published on its chart: a ding and its tone fields, spelled as written,
/// with the eight built-in scales the instrument offers.
class HandpanScale {
public:
    /// The notes offered as ding: MIDI 40 (E2) to 57 (A3), both included.
    struct DingRange {
        int lowerBound;
        int upperBound;
        constexpr bool contains(int midi) const { return midi >= lowerBound && midi <= upperBound; }
    };
    static constexpr DingRange dingRange{40, 57};

    /// A scale from its chart text: the ding, "|", then at least one tone field, separated by
    /// blanks ("D3 | A3 Bb3 C4"). Nothing when the text does not split that way or holds a piece
    /// that is not a note. Pure; any thread.
    static std::optional<HandpanScale> make(std::string id, std::string name, std::string published,
                                            std::string source);

    /// The built-in scales in the picker's order, Kurd first; built once, safe against a
    /// concurrent first use. Any thread.
    static const std::vector<HandpanScale>& all();
    /// The first built-in scale with this id (case-sensitive), or nothing. Any thread.
    static std::optional<HandpanScale> named(std::string_view id);

    /// The stable key the preferences store.
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& published() const { return published_; }
    /// Where the chart comes from; free text.
    const std::string& source() const { return source_; }
    const SpelledNote& ding() const { return ding_; }
    /// The published tone fields in ascending order.
    const std::vector<SpelledNote>& toneFields() const { return toneFields_; }

    /// The tone fields moved to the ding `dingMIDI` (spelled as `SpelledNote::ding`): the same
    /// intervals, with the letters moved together so the spelling stays diatonic.
    std::vector<SpelledNote> toneFields(int dingMIDI) const;
    /// The ding's pitch name, the scale's name and the number of notes with the ding:
    /// "D Kurd 9".
    std::string title(int dingMIDI) const;

    bool operator==(const HandpanScale&) const = default;

private:
    HandpanScale() = default;

    std::string id_;
    std::string name_;
    std::string published_;
    std::string source_;
    SpelledNote ding_;
    std::vector<SpelledNote> toneFields_;
};

} // namespace veltoria
