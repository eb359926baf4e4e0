/*
 * Checks SpelledNote parsing, naming, MIDI numbers and transposition, and the HandpanScale table
 * built from charts of the form "ding | tone fields". Notes keep their spelling, so enharmonic
 * notes differ while sharing a MIDI number.
 */
#include "kit/instrument/handpan_scale.h"
#include "kit/instrument/spelled_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltoria {
namespace {

std::string names(const std::vector<SpelledNote>& notes) {
    std::string text;
    for (const SpelledNote& note : notes) {
        text += (text.empty() ? "" : " ") + note.name();
    }
    return text;
}

TEST(SpelledNote, ParsesLettersAccidentalsAndOctaves) {
    // Letters count from C as 0 to B as 6. The MIDI number is 12 × (octave + 1) plus the letter's
    // semitone plus the accidental, so B♭3 gives 48 + 11 − 1 = 58.
    const struct {
        const char* text;
        SpelledNote note;
        int midi;
        const char* name;
    } cases[] = {
        {"Bb3", {6, -1, 3}, 58, "B\u266D3"},
        {" c#4\t", {0, 1, 4}, 61, "C\u266F4"},
        {"E\u266D3", {2, -1, 3}, 51, "E\u266D3"},
        {"Eb3", {2, -1, 3}, 51, "E\u266D3"},
        {"C##4", {0, 2, 4}, 62, "C\u266F\u266F4"},
        {"Cb4", {0, -1, 4}, 59, "C\u266D4"},
        {"C-1", {0, 0, -1}, 0, "C-1"},
        {"C+4", {0, 0, 4}, 60, "C4"},
        {"C#b4", {0, 0, 4}, 60, "C4"},
        {"bb3", {6, -1, 3}, 58, "B\u266D3"},
        {"\u00A0G\u266F2\u3000", {4, 1, 2}, 44, "G\u266F2"},
    };
    // A sharp and a flat cancel, and a + before the octave is allowed. A lowercase b after the
    // letter is a flat, and spaces, tabs, no-break and ideographic spaces around the note are
    // dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SpelledNote> note = SpelledNote::parse(c.text);
        ASSERT_TRUE(note.has_value());
        EXPECT_EQ(*note, c.note);
        EXPECT_EQ(note->midi(), c.midi);
        EXPECT_EQ(note->name(), c.name);
    }
    // One pitch, two spellings: different notes.
    EXPECT_NE(*SpelledNote::parse("Cb4"), *SpelledNote::parse("B3"));
    EXPECT_EQ(SpelledNote::parse("Cb4")->midi(), SpelledNote::parse("B3")->midi());
}

TEST(SpelledNote, RejectsTextsThatAreNotNotes) {
    // A newline at either end is refused although other outer white space is trimmed. Also
    // refused: an uppercase B as an accidental, two signs or a sign without digits, and an
    // eleven-digit octave.
    for (const char* text : {"", "   ", "C", "Bb", "H3", "C 4", "BB3", "C4\n", "\nC4", "C4x",
                             "C+-4", "C--4", "C+", "#4", "C99999999999", "C4 5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SpelledNote::parse(text), std::nullopt);
    }
}

TEST(SpelledNote, DingsAreSpelledWithTheCommonAccidentals) {
    const struct {
        int midi;
        const char* name;
    } cases[] = {{51, "E\u266D3"}, {49, "C\u266F3"}, {40, "E2"},       {57, "A3"},
                 {54, "F\u266F3"}, {56, "A\u266D3"}, {46, "B\u266D2"}, {0, "C-1"}};
    // Flats are used for E♭, A♭ and B♭ and sharps for C♯ and F♯.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.midi);
        EXPECT_EQ(SpelledNote::ding(c.midi).name(), c.name);
    }
    for (int midi = 0; midi <= 127; ++midi) {
        EXPECT_EQ(SpelledNote::ding(midi).midi(), midi);
    }
}

TEST(SpelledNote, TranspositionMovesLettersAndKeepsThePitchDistance) {
    const SpelledNote bFlat{6, -1, 3};
    // transposed takes letter steps, then semitones, and the accidental is whatever keeps the
    // pitch: B♭3 moved by one letter and two semitones is C at MIDI 60, a natural. C0 moved down
    // one of each is B−1, MIDI 11.
    EXPECT_EQ(bFlat.transposed(7, 12), (SpelledNote{6, -1, 4}));
    EXPECT_EQ(bFlat.transposed(1, 2), (SpelledNote{0, 0, 4}));    // C4
    EXPECT_EQ(bFlat.transposed(-6, -10), (SpelledNote{0, 0, 3})); // C3
    EXPECT_EQ((SpelledNote{0, 0, 0}).transposed(-1, -1), (SpelledNote{6, 0, -1}));
}

TEST(HandpanScale, BuiltInTableParsesWithDingsInRange) {
    const std::vector<HandpanScale>& all = HandpanScale::all();
    // The ids follow the order of all(), which the later tests index by position.
    const char* ids[] = {"kurd",  "celtic-minor", "integral", "hijaz",
                         "pygmy", "amara",        "equinox",  "la-sirena"};
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(all[i].id(), ids[i]);
        EXPECT_TRUE(HandpanScale::dingRange.contains(all[i].ding().midi()));
        EXPECT_FALSE(all[i].source().empty());
        // Moving to its own ding changes nothing.
        EXPECT_EQ(all[i].toneFields(all[i].ding().midi()), all[i].toneFields());
    }
    EXPECT_EQ(all[6].toneFields().size(), 9u);
    EXPECT_EQ(names(all[0].toneFields()), "A3 B\u266D3 C4 D4 E4 F4 G4 A4");
}

TEST(HandpanScale, NamedFindsExactIdsOnly) {
    EXPECT_EQ(HandpanScale::named("pygmy"), HandpanScale::all()[4]);
    EXPECT_EQ(HandpanScale::named("Pygmy"), std::nullopt);
    EXPECT_EQ(HandpanScale::named(""), std::nullopt);
}

TEST(HandpanScale, MovingToAnotherDingKeepsADiatonicSpelling) {
    const HandpanScale kurd = HandpanScale::all()[0];
    const struct {
        const HandpanScale& scale;
        int ding;
        const char* fields;
        const char* title;
    } cases[] = {
        {kurd, 51, "B\u266D3 C\u266D4 D\u266D4 E\u266D4 F4 G\u266D4 A\u266D4 B\u266D4",
         "E\u266D Kurd 9"},
        {kurd, 49, "G\u266F3 A3 B3 C\u266F4 D\u266F4 E4 F\u266F4 G\u266F4", "C\u266F Kurd 9"},
        {kurd, 45, "E3 F3 G3 A3 B3 C4 D4 E4", "A Kurd 9"},
        {kurd, 50, "A3 B\u266D3 C4 D4 E4 F4 G4 A4", "D Kurd 9"},
        {HandpanScale::all()[3], 50, "A3 C4 D4 E\u266D4 F\u266F4 G4 A4 C5", "D Hijaz 9"},
        {HandpanScale::all()[6], 53, "A\u266D3 C4 D\u266D4 E\u266D4 F4 G4 A\u266D4 C5 E\u266D5",
         "F Equinox 10"},
    };
    // One note per letter is kept, so on an E♭ ding Kurd spells C♭4, not B3. The title's number
    // counts the tone fields plus the ding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(names(c.scale.toneFields(c.ding)), c.fields);
        EXPECT_EQ(c.scale.title(c.ding), c.title);
    }
}

// A chart needs one bar, a valid ding before it and valid notes after it. Runs of spaces around
// the bar are allowed.
TEST(HandpanScale, MalformedChartsGiveNoScale) {
    for (const char* published :
         {"D3 A3 B3", "D3 | A3 | B3", "X3 | A3", "D3 | A3 Q", "D3 | ", "| A3", ""}) {
        SCOPED_TRACE(published);
        EXPECT_EQ(HandpanScale::make("x", "X", published, ""), std::nullopt);
    }
    const auto spaced = HandpanScale::make("x", "X", "  D3|A3  B3 ", "");
    ASSERT_TRUE(spaced.has_value());
    EXPECT_EQ(names(spaced->toneFields()), "A3 B3");
}

} // namespace
} // namespace veltoria
