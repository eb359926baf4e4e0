#pragma once

#include "kit/instrument/handpan_layout.h"
#include "kit/instrument/handpan_scale.h"
#include "kit/instrument/spelled_note.h"

#include <array>
#include <optional>
#include <vector>

namespace veltoria {

/// A playable handpan: a scale moved to a ding and laid out on the eight compass sectors, with a
/// second, higher ring derived from the scale. Turns a strike's sector and ring into a note.
class HandpanInstrument {
public:
    /// No ding note means the scale's own ding. The ding is not checked here.
    HandpanInstrument(HandpanScale scale, std::optional<int> dingMIDI, HandpanLayout layout);

    const HandpanScale& scale() const { return scale_; }
    int dingMIDI() const { return dingMIDI_; }
    HandpanLayout layout() const { return layout_; }

    /// The ding, spelled by `SpelledNote::ding`.
    SpelledNote ding() const;
    /// The scale's tone fields moved to this ding.
    std::vector<SpelledNote> toneFields() const;
    /// Eight notes continuing the scale upward from its highest tone field, with the same pitch
    /// classes (the ding's included) and no pitch twice; padded with the last note only when
    /// fewer than eight fit below MIDI 128.
    std::vector<SpelledNote> upperRing() const;

    /// The note of a strike: `sector` keeps its three low bits (−1 is 7, 9 is 1).
    SpelledNote note(int sector, HandpanRing ring) const;
    /// The notes of sectors 0 to 7 (N to NW) on one ring; eight times the ding for the ding.
    std::array<SpelledNote, 8> ring(HandpanRing ring) const;

    bool operator==(const HandpanInstrument&) const = default;

private:
    SpelledNote note(int sector, HandpanRing ring, const std::vector<SpelledNote>& fields,
                     const std::vector<SpelledNote>& upper) const;

    HandpanScale scale_;
    int dingMIDI_;
    HandpanLayout layout_;
};

} // namespace veltoria
