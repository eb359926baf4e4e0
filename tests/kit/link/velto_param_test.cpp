/*
 * Checks the parameter table behind VeltoParam. Numbers, keys, pages, ranges, defaults and the
 * extra acceptance and strike rules must agree with each other and with a CSV golden file that was
 * typed separately. Lookups by number or key must match exactly, and pages must list their
 * parameters in number order. Two tables of cases pin the edges of accepts and requiresStrikes.
 */
#include "kit/link/velto_param.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace veltoria {
namespace {

// Runs every parameter through both lookups and the basic rules. 16383 is the largest value two
// 7-bit bytes can hold (127·128 + 127), and the three page counts add up to the 41 parameters.
TEST(VeltoParam, TableIsConsistentAcrossNumbersKeysAndPages) {
    std::set<std::string_view> keys;
    int perPage[VeltoParams::pageCount] = {};
    for (VeltoParam p : VeltoParams::allCases) {
        SCOPED_TRACE(std::string(key(p)));
        EXPECT_EQ(VeltoParams::fromRaw(rawValue(p)), p);
        EXPECT_EQ(VeltoParams::fromKey(key(p)), p);
        EXPECT_TRUE(keys.insert(key(p)).second) << "duplicate key";
        EXPECT_TRUE(accepts(p, defaultValue(p))) << "default outside what the firmware takes";
        EXPECT_LE(range(p).high, 16383) << "must travel as two 7-bit bytes";
        ASSERT_GE(page(p), 0);
        ASSERT_LT(page(p), VeltoParams::pageCount);
        perPage[page(p)] += 1;
    }
    EXPECT_EQ(perPage[0], 13);
    EXPECT_EQ(perPage[1], 17);
    EXPECT_EQ(perPage[2], 11);
}

// One row of the parameter table as typed into the golden file, independently of the code.
struct TypedRow {
    int number = 0;
    std::string key;
    ParamRange range;
    int defaultValue = 0;
    int page = 0;
    std::string rule; // "", "even only", or "strikes from N"
};

// Reads the golden table from the directory named by VELTORIA_LINK_TEST_DATA and skips the header
// line. A missing file gives no rows, which the size assert in the next test reports. A
// non-numeric number field makes std::stoi throw.
std::vector<TypedRow> typedTable() {
    std::ifstream in(std::string(VELTORIA_LINK_TEST_DATA) + "/velto_params.csv");
    std::vector<TypedRow> rows;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        // std::getline yields no empty last field, so a row that ends in a comma gives six cells.
        for (std::string cell; std::getline(cells, cell, ',');) {
            fields.push_back(cell);
        }
        // Padding to seven fields gives rows without a rule an empty rule string.
        fields.resize(7);
        rows.push_back({std::stoi(fields[0]),
                        fields[1],
                        {std::stoi(fields[2]), std::stoi(fields[3])},
                        std::stoi(fields[4]),
                        std::stoi(fields[5]),
                        fields[6]});
    }
    return rows;
}

TEST(VeltoParam, EveryRowMatchesTheTypedTable) {
    const std::vector<TypedRow> rows = typedTable();
    ASSERT_EQ(rows.size(), VeltoParams::allCases.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TypedRow& row = rows[i];
        SCOPED_TRACE(row.key);
        const std::optional<VeltoParam> param = VeltoParams::fromRaw(row.number);
        ASSERT_TRUE(param.has_value());
        EXPECT_EQ(*param, VeltoParams::allCases[i]) << "table order is number order";
        EXPECT_EQ(key(*param), row.key);
        EXPECT_EQ(range(*param), row.range);
        EXPECT_EQ(defaultValue(*param), row.defaultValue);
        EXPECT_EQ(page(*param), row.page);

        // The extra rules, over every value in range and one on each side.
        const int strikesFrom =
            row.rule.starts_with("strikes from ") ? std::stoi(row.rule.substr(13)) : 1 << 20;
        // "strikes from " has 13 characters, so substr(13) above is N. Without that rule, the 1 <<
        // 20 threshold lies above any 14-bit value, so no value may require strikes. A row reading
        // "strikes from 2" expects 2 and above to require strikes and 1 not to. The sweep also
        // covers one value past each end of the range.
        for (int value = row.range.low - 1; value <= row.range.high + 1; ++value) {
            const bool inRange = value >= row.range.low && value <= row.range.high;
            // A value out of range is refused whatever the rule; "even only" also refuses odd
            // values inside the range.
            const bool accepted = inRange && (row.rule != "even only" || value % 2 == 0);
            ASSERT_EQ(accepts(*param, value), accepted) << "value " << value;
            ASSERT_EQ(requiresStrikes(*param, value), value >= strikesFrom) << "value " << value;
        }
    }
}

// Keys match exactly: there is no case folding, no camel-case form, no trimming and no other
// separator.
TEST(VeltoParam, LookupByKeyOrNumberFindsOnlyExactMatches) {
    EXPECT_EQ(VeltoParams::fromKey("strike_directions"), VeltoParam::strikeDirections);
    for (const char* miss : {"Strike_directions", "STRIKE_DIRECTIONS", "strikeDirections", "",
                             "strike_directions ", "strike-directions"}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(VeltoParams::fromKey(miss), std::nullopt);
    }
    EXPECT_EQ(VeltoParams::fromRaw(1), VeltoParam::channel);
    EXPECT_EQ(VeltoParams::fromRaw(41), VeltoParam::strikeVoicing);
    // Valid numbers are only 1 to 41, and 257 also checks that the lookup uses the whole int.
    for (int miss : {0, 42, -1, 255, 257 /* 1 if cut to a byte */}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(VeltoParams::fromRaw(miss), std::nullopt);
    }
}

// Page 1 holds 17 parameters, from mode to gestureBaseNote. Walking pages 0 to 2 in turn must give
// the numbers 1 to 41 with no gap, so each page is a contiguous run. A page outside 0 to 2 gives
// an empty list.
TEST(VeltoParam, PagesListTheirParametersInNumberOrder) {
    const auto page1 = VeltoParams::params(1);
    ASSERT_EQ(page1.size(), 17u);
    EXPECT_EQ(page1.front(), VeltoParam::mode);
    EXPECT_EQ(page1.back(), VeltoParam::gestureBaseNote);
    int previous = 0;
    for (int p = 0; p < VeltoParams::pageCount; ++p) {
        for (VeltoParam param : VeltoParams::params(p)) {
            EXPECT_EQ(page(param), p);
            EXPECT_EQ(rawValue(param), previous + 1) << "pages together list 1 to 41 in order";
            previous = rawValue(param);
        }
    }
    EXPECT_EQ(previous, 41);
    EXPECT_TRUE(VeltoParams::params(3).empty());
    EXPECT_TRUE(VeltoParams::params(-1).empty());
}

// Pins each edge. strikeDirections takes only even values: 3 is refused, 0, 4 and 6 pass, and 8
// and -2 fall outside. rangeSemitones takes 1 to 96, channel refuses -1 and 16, noteLengthMs
// refuses 19, and ccASource takes both 3 and 7.
TEST(VeltoParam, AcceptsValuesInRangeAndOnlyEvenStrikeDirections) {
    struct Case {
        VeltoParam param;
        int value;
        bool accepted;
    };
    const Case cases[] = {
        {VeltoParam::strikeDirections, 3, false}, {VeltoParam::strikeDirections, 4, true},
        {VeltoParam::strikeDirections, 6, true},  {VeltoParam::strikeDirections, 0, true},
        {VeltoParam::strikeDirections, 8, false}, {VeltoParam::strikeDirections, -2, false},
        {VeltoParam::rangeSemitones, 0, false},   {VeltoParam::rangeSemitones, 1, true},
        {VeltoParam::rangeSemitones, 96, true},   {VeltoParam::rangeSemitones, 97, false},
        {VeltoParam::channel, -1, false},         {VeltoParam::channel, 16, false},
        {VeltoParam::noteLengthMs, 19, false},    {VeltoParam::noteLengthMs, 2000, true},
        {VeltoParam::ccASource, 7, true},         {VeltoParam::ccASource, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key(c.param)) + " " + std::to_string(c.value));
        EXPECT_EQ(accepts(c.param, c.value), c.accepted);
    }
}

// Here only scale from 2 and mode from 3 require strikes. Large values of the other parameters,
// even out of range, do not.
TEST(VeltoParam, OnlyMajorMinorScalesAndTheStrikeModeRequireStrikes) {
    struct Case {
        VeltoParam param;
        int value;
        bool required;
    };
    const Case cases[] = {
        {VeltoParam::scale, 1, false},       {VeltoParam::scale, 2, true},
        {VeltoParam::scale, 3, true},        {VeltoParam::mode, 2, false},
        {VeltoParam::mode, 3, true},         {VeltoParam::strikeDirections, 100, false},
        {VeltoParam::channel, 100, false},   {VeltoParam::strikeNoteDown, 100, false},
        {VeltoParam::gestureAxis, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(key(c.param)) + " " + std::to_string(c.value));
        EXPECT_EQ(requiresStrikes(c.param, c.value), c.required);
    }
}

} // namespace
} // namespace veltoria
