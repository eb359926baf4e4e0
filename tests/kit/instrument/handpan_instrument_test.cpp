/*
 * Checks how HandpanInstrument places a scale's notes on the ding, first and second rings for both
 * layouts. It also checks how sector indices wrap and how the second ring is filled when a scale
 * is short or the MIDI range runs out.
 */
#include "kit/instrument/handpan_instrument.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltoria {
namespace {

template <class Notes> std::string names(const Notes& notes) {
    std::string text;
    for (const SpelledNote& note : notes) {
        text += (text.empty() ? "" : " ") + note.name();
    }
    return text;
}

const HandpanScale& scale(const char* id) {
    for (const HandpanScale& s : HandpanScale::all()) {
        if (s.id() == id) {
            return s;
        }
    }
    // An unknown id throws, so a mistyped id ends the test with an error instead of quietly
    // testing some other scale.
    throw std::invalid_argument(id);
}

TEST(HandpanInstrument, RingsOfBuiltInScalesOnTheirOwnDings) {
    const struct {
        const char* scale;
        HandpanLayout layout;
        const char* first;
        const char* second;
    } cases[] = {
        {"kurd", HandpanLayout::clockwise, "A3 B\u266D3 C4 D4 E4 F4 G4 A4",
         "B\u266D4 C5 D5 E5 F5 G5 A5 B\u266D5"},
        {"kurd", HandpanLayout::alternating, "A4 F4 D4 B\u266D3 A3 C4 E4 G4",
         "B\u266D5 G5 E5 C5 B\u266D4 D5 F5 A5"},
        {"equinox", HandpanLayout::clockwise, "A\u266D3 C4 D\u266D4 E\u266D4 F4 G4 A\u266D4 C5",
         "E\u266D5 F5 G5 A\u266D5 C6 D\u266D6 E\u266D6 F6"},
        {"celtic-minor", HandpanLayout::clockwise, "A3 C4 D4 E4 F4 G4 A4 C5",
         "D5 E5 F5 G5 A5 C6 D6 E6"},
        {"la-sirena", HandpanLayout::clockwise, "G3 B3 C\u266F4 D4 E4 F\u266F4 G4 B4",
         "C\u266F5 D5 E5 F\u266F5 G5 B5 C\u266F6 D6"},
        {"hijaz", HandpanLayout::clockwise, "E3 G3 A3 B\u266D3 C\u266F4 D4 E4 G4",
         "A4 B\u266D4 C\u266F5 D5 E5 G5 A5 B\u266D5"},
    };
    // Clockwise puts the first ring's notes in sectors 0 to 7 in rising order. Alternating puts
    // the lowest note in sector 4 and each higher one alternately below and above it, so Kurd's
    // A3, B♭3, C4, D4 land in sectors 4, 3, 5, 2. The second ring continues with the next eight
    // scale notes in the same pattern.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + std::string(rawValue(c.layout)));
        const HandpanInstrument instrument(scale(c.scale), std::nullopt, c.layout);
        EXPECT_EQ(names(instrument.ring(HandpanRing::first)), c.first);
        EXPECT_EQ(names(instrument.ring(HandpanRing::second)), c.second);
        for (const SpelledNote& note : instrument.ring(HandpanRing::ding)) {
            EXPECT_EQ(note, instrument.ding());
        }
    }
    EXPECT_EQ(HandpanInstrument(scale("kurd"), std::nullopt, HandpanLayout::clockwise).dingMIDI(),
              50);
}

TEST(HandpanInstrument, SectorsWrapOnEveryRing) {
    const HandpanInstrument instrument(scale("pygmy"), 47, HandpanLayout::alternating);
    for (const HandpanRing ring : HandpanRings::allCases) {
        SCOPED_TRACE(std::string(title(ring)));
        // Sector indices wrap modulo 8 both ways: 9 reads sector 1 and −1 reads sector 7.
        EXPECT_EQ(instrument.note(9, ring), instrument.note(1, ring));
        EXPECT_EQ(instrument.note(-1, ring), instrument.note(7, ring));
    }
}

TEST(HandpanInstrument, SecondRingHasEightDistinctPitchesForEveryScaleAndDing) {
    for (const HandpanScale& s : HandpanScale::all()) {
        for (int ding = 40; ding <= 57; ++ding) {
            SCOPED_TRACE(s.title(ding));
            const HandpanInstrument instrument(s, ding, HandpanLayout::clockwise);
            const std::vector<SpelledNote> upper = instrument.upperRing();
            ASSERT_EQ(upper.size(), 8u);
            std::set<int> pitches;
            int highest = 0;
            for (const SpelledNote& field : instrument.toneFields()) {
                highest = std::max(highest, field.midi());
            }
            for (const SpelledNote& note : upper) {
                pitches.insert(note.midi());
                // The above-the-top check applies only to scales of at most eight tone fields;
                // larger ones need only eight distinct pitches.
                if (instrument.toneFields().size() <= 8) {
                    EXPECT_GT(note.midi(), highest);
                }
            }
            EXPECT_EQ(pitches.size(), 8u);
        }
    }
}

TEST(HandpanInstrument, SecondRingIsPaddedOnlyWhenTheTopOfTheRangeRunsOut) {
    // On ding 120 hardly any octave of the scale still fits below MIDI 128.
    const HandpanInstrument high(scale("kurd"), 120, HandpanLayout::clockwise);
    const std::vector<SpelledNote> upper = high.upperRing();
    ASSERT_EQ(upper.size(), 8u);
    // When no higher scale note fits below MIDI 128, the last note is repeated to fill the eight
    // places.
    EXPECT_EQ(upper.back(), upper[upper.size() - 2]);
    for (const SpelledNote& note : upper) {
        EXPECT_LT(note.midi(), 128);
    }
}

TEST(HandpanInstrument, ScalesWithFewerThanEightFieldsRepeatThemAnOctaveUp) {
    const auto five = HandpanScale::make("five", "Five", "D3 | A3 C4 D4 E4 F4", "");
    ASSERT_TRUE(five.has_value());
    const HandpanInstrument instrument(*five, std::nullopt, HandpanLayout::clockwise);
    // Five fields fill eight sectors by repeating the first three an octave up.
    EXPECT_EQ(names(instrument.ring(HandpanRing::first)), "A3 C4 D4 E4 F4 A4 C5 D5");
}

} // namespace
} // namespace veltoria
