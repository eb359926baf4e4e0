/*
 * Checks formatParamValue, which writes a raw parameter value as the text its ParamFormat calls
 * for. Also checks the option lists that ParamOptions offers for choice parameters, including
 * their order and labels.
 */
#include "kit/sound/param_format.h"
#include "kit/sound/param_options.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

using F = ParamFormat;

// Worked values: strength 150 shows as 1.50 g, so the raw value is in hundredths of g. Repeat 125
// ms gives 15000 / 125 = 120 BPM of sixteenths, and 0 gives 15000, the figure 1 ms would give.
// flickNotes names the value and the two notes above it.
TEST(ParamFormat, EachFormatWritesTheValueItsWay) {
    const struct {
        ParamFormat format;
        int value;
        const char* text;
    } cases[] = {
        {F::plain, 1, "1"},
        {F::degrees, 45, "45°"},
        {F::gate, 20, "20° (stops 3° lower)"},
        {F::percent, 10, "10%"},
        {F::percentOfStep, 25, "25% of a step"},
        {F::percentOfZone, 25, "25% of a zone"},
        {F::semitones, 24, "24 semitones"},
        {F::bend, 2, "±2 semitones"},
        {F::note, 60, "C4 (60)"},
        {F::note, 0, "C-1 (0)"},
        {F::rate, 300, "300 °/s"},
        {F::milliseconds, 150, "150 ms"},
        {F::smoothing, 0, "off"},
        {F::smoothing, 10, "10 ms"},
        {F::strength, 150, "1.50 g (lower = more sensitive)"},
        {F::strength, 30, "0.30 g (lower = more sensitive)"},
        {F::repeat, 125, "125 ms (sixteenths up to 120 BPM)"},
        {F::repeat, 50, "50 ms (sixteenths up to 300 BPM)"},
        {F::repeat, 1000, "1000 ms (sixteenths up to 15 BPM)"},
        {F::repeat, 0, "0 ms (sixteenths up to 15000 BPM)"}, // never divides by zero
        {F::flickNotes, 60, "60 / 61 / 62"},
        {F::flickNotes, 125, "125 / 126 / 127"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatParamValue(c.format, c.value), c.text);
    }
}

TEST(ParamOptions, ListsHoldEveryChoiceInOrder) {
    const auto& channels = ParamOptions::channels();
    // Channels are stored as 0 to 15 and labelled 1 to 16.
    ASSERT_EQ(channels.size(), 16u);
    EXPECT_EQ(channels.front(), (ParamOption{0, "1"}));
    EXPECT_EQ(channels.back(), (ParamOption{15, "16"}));

    const auto& numbers = ParamOptions::ccNumbers();
    // Controller numbers run 1 to 119 in order, so the entry for a number sits at index number −
    // 1, which the named checks below rely on.
    ASSERT_EQ(numbers.size(), 119u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i].value, static_cast<int>(i) + 1);
    }
    const std::pair<int, const char*> named[] = {
        {1, "CC1 mod wheel"},   {2, "CC2 breath"},       {3, "CC3"},
        {7, "CC7 volume"},      {10, "CC10 pan"},        {11, "CC11 expression"},
        {71, "CC71 resonance"}, {74, "CC74 brightness"}, {119, "CC119"},
    };
    for (const auto& [value, text] : named) {
        EXPECT_EQ(numbers[static_cast<std::size_t>(value - 1)].text, text);
    }

    const auto& expression = ParamOptions::expression();
    ASSERT_EQ(expression.size(), 120u);
    EXPECT_EQ(expression.front(), (ParamOption{0, "Off"}));
    // The expression list is "Off" at 0, followed by the whole controller list.
    EXPECT_EQ(std::vector<ParamOption>(expression.begin() + 1, expression.end()), numbers);

    const auto& sources = ParamOptions::sources();
    ASSERT_EQ(sources.size(), 8u);
    EXPECT_EQ(sources[0], (ParamOption{0, "Off"}));
    EXPECT_EQ(sources[6], (ParamOption{6, "Pitch, centred (64 = level)"}));

    EXPECT_EQ(ParamOptions::scales(),
              (std::vector<ParamOption>{
                  {0, "Chromatic"}, {1, "Pentatonic"}, {2, "Major"}, {3, "Minor"}}));
    // Both direction lists offer the counts 0, 2, 4 and 6.
    for (const auto* list : {&ParamOptions::chordDirections(), &ParamOptions::tapDirections()}) {
        ASSERT_EQ(list->size(), 4u);
        for (std::size_t i = 0; i < list->size(); ++i) {
            EXPECT_EQ((*list)[i].value, static_cast<int>(2 * i)); // only the even counts exist
        }
    }
}

} // namespace
} // namespace veltoria
