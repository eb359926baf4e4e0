/*
 * Maps a strike to a note. The layout's sector table gives a tone-field position; ring one reads
 * the tone fields moved to the ding, ring two reads a derived upper ring, and the ding ring gives
 * the ding. ring builds the fields and the upper ring once and reuses them for all eight sectors
 * through the private note overload.
 */
#include "kit/instrument/handpan_instrument.h"

#include <algorithm>
#include <set>

namespace veltoria {
namespace {

// The position of a tone field on `sector` under `layout`; every sector has one.
std::size_t positionOf(int sector, HandpanLayout layout) {
    const std::array<int, 8>& order = sectors(layout);
    // sector & 7 keeps the low three bits, so -1 becomes 7; both sector tables are permutations of
    // 0 to 7, so find always hits.
    const auto found = std::find(order.begin(), order.end(), sector & 7);
    return static_cast<std::size_t>(found - order.begin());
}

SpelledNote octavesUp(const SpelledNote& note, int octaves) {
    // Seven letter steps and twelve semitones per octave raise the pitch by whole octaves while
    // moving the letter along with it.
    return note.transposed(7 * octaves, 12 * octaves);
}

} // namespace

HandpanInstrument::HandpanInstrument(HandpanScale scale, std::optional<int> dingMIDI,
                                     HandpanLayout layout)
    : scale_(std::move(scale)), dingMIDI_(dingMIDI.value_or(scale_.ding().midi())),
      layout_(layout) {
}

SpelledNote HandpanInstrument::ding() const {
    return SpelledNote::ding(dingMIDI_);
}

std::vector<SpelledNote> HandpanInstrument::toneFields() const {
    return scale_.toneFields(dingMIDI_);
}

std::vector<SpelledNote> HandpanInstrument::upperRing() const {
    const std::vector<SpelledNote> fields = toneFields();
    std::vector<SpelledNote> extra;
    // Tone fields past the eighth go to the upper ring first.
    if (fields.size() > 8) {
        extra.assign(fields.begin() + 8, fields.end());
    }
    if (extra.size() < 8) {
        // Starting at the ding lets a scale without fields still continue above the ding.
        int highest = ding().midi();
        if (!fields.empty()) {
            highest =
                std::max_element(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
                    return a.midi() < b.midi();
                })->midi();
        }
        std::set<int> used;
        for (const SpelledNote& note : extra) {
            used.insert(note.midi());
        }
        std::vector<SpelledNote> sources{ding()};
        sources.insert(sources.end(), fields.begin(), fields.end());
        std::vector<SpelledNote> candidates;
        // Candidates are the ding and every field raised one to three octaves, above the highest
        // field and below 128. For D Kurd the fields top out at A4 (69), so D3 (50) two octaves
        // up, 74, qualifies but one octave up, 62, does not.
        for (int k = 1; k <= 3; ++k) {
            for (const SpelledNote& note : sources) {
                const SpelledNote up = octavesUp(note, k);
                // The first spelling of a pitch in this order is the one kept.
                if (up.midi() > highest && up.midi() < 128 && used.insert(up.midi()).second) {
                    candidates.push_back(up);
                }
            }
        }
        // Pitches are unique through the used set, so sorting by pitch alone gives a strictly
        // ascending ring.
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a.midi() < b.midi(); });
        extra.insert(extra.end(), candidates.begin(), candidates.end());
        // Reached only when fewer than eight new pitches fit below 128; the last note is repeated.
        while (extra.size() < 8) {
            extra.push_back(extra.empty() ? ding() : extra.back());
        }
    }
    // Cuts to eight when the extra fields and candidates together give more.
    extra.resize(8);
    return extra;
}

SpelledNote HandpanInstrument::note(int sector, HandpanRing ring) const {
    if (ring == HandpanRing::ding) {
        return ding();
    }
    return note(sector, ring, toneFields(),
                ring == HandpanRing::second ? upperRing() : std::vector<SpelledNote>());
}

SpelledNote HandpanInstrument::note(int sector, HandpanRing ring,
                                    const std::vector<SpelledNote>& fields,
                                    const std::vector<SpelledNote>& upper) const {
    const std::size_t position = positionOf(sector, layout_);
    switch (ring) {
    case HandpanRing::ding:
        return ding();
    case HandpanRing::second:
        // upper holds eight notes whenever the ring is second, and position is below eight.
        return upper[position];
    case HandpanRing::first:
        break;
    }
    // With seven fields, position 7 wraps to field 0 one octave up.
    if (position < fields.size()) {
        return fields[position];
    }
    // A scale with fewer than eight tone fields repeats them an octave up.
    return octavesUp(fields[position % fields.size()], 1);
}

std::array<SpelledNote, 8> HandpanInstrument::ring(HandpanRing ring) const {
    const std::vector<SpelledNote> fields = toneFields();
    const std::vector<SpelledNote> upper =
        ring == HandpanRing::second ? upperRing() : std::vector<SpelledNote>();
    std::array<SpelledNote, 8> notes;
    for (int sector = 0; sector < 8; ++sector) {
        notes[static_cast<std::size_t>(sector)] = note(sector, ring, fields, upper);
    }
    return notes;
}

} // namespace veltoria
