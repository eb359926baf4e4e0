/*
 * Checks how presets are written to JSON and read back: round trips through jsonData and decode,
 * byte-exact golden text, which inputs decode and to what, and the exact wording of every failure
 * a user can read. Most cases are table-driven, with each row under SCOPED_TRACE so a failure
 * names its row. Damaged inputs are fixture files under decode_errors, and the same files are run
 * through both decode and fromEditedText so the two wordings can be compared. The two helpers
 * below only build expected error texts and wrap a values object in a valid preset.
 */
#include "kit/sound/preset.h"
#include "tests/kit/sound/sound_fixtures.h"

#include <gtest/gtest.h>

namespace veltoria {
namespace {

using PresetError = Preset::PresetError;

// Lets an expected text come from a PresetError factory instead of a literal, as the not_an_object
// row below does.
std::string errorText(const PresetError& error) {
    return error.description();
}

// Wraps `values` in a complete version-1 preset named "Lead", so a case varies only the values
// object; "{}" gives a preset with an empty DeviceConfig.
Result<Preset> decodeValues(const std::string& values) {
    return Preset::decode(R"({"format": "velto-preset", "version": 1, "name": "Lead", "values": )" +
                          values + "}");
}

TEST(Preset, WrittenPresetReadsBackEqual) {
    DeviceConfig config;
    config.set(VeltoParam::mode, 3);
    config.set(VeltoParam::strikeNoteBack, 0);
    config.set(VeltoParam::noteLengthMs, 2000);
    // The name holds quotes, a non-ASCII character and a slash, so the round trip also covers
    // escaping of the name.
    const Preset written{Uuid::random(), "Lead \"bright\" ♯ / 2", config};

    const Result<std::string> text = written.jsonData();
    ASSERT_TRUE(text) << text.error();
    const Result<Preset> read = Preset::decode(*text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, written);
}

TEST(Preset, WrittenPresetMatchesTheGoldenText) {
    DeviceConfig config;
    config.set(VeltoParam::mode, 3);
    config.set(VeltoParam::scale, 1);
    const Preset preset{*Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"), "Tilt lead", config};

    const Result<std::string> text = preset.jsonData();
    ASSERT_TRUE(text) << text.error();
    // The fixture fixes the exact bytes, so a change in key order, spacing or escaping fails here
    // even where the round trip above still passes.
    EXPECT_EQ(*text, test::soundFixture("preset_golden.json"));
}

TEST(Preset, ValuesMayHoldAnySubsetOfTheParameters) {
    const struct {
        const char* values;
        DeviceConfig expected;
    } cases[] = {
        {R"({})", DeviceConfig()},
        {R"({"mode": 3})",
         [] {
             DeviceConfig c;
             c.set(VeltoParam::mode, 3);
             return c;
         }()},
        // An odd direction count is stored the way the instrument takes it, rounded up.
        {R"({"strike_directions": 3, "channel": 15})",
         [] {
             DeviceConfig c;
             c.set(VeltoParam::strikeDirections, 4);
             c.set(VeltoParam::channel, 15);
             return c;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        const Result<Preset> preset = decodeValues(c.values);
        ASSERT_TRUE(preset) << preset.error();
        EXPECT_EQ(preset->config, c.expected);
        EXPECT_EQ(preset->name, "Lead");
    }
}

// Files whose writer keeps every number as a real, as many do, were refused for "3.0".
TEST(Preset, WholeNumbersWrittenAsRealsAreIntegers) {
    // The cutoff between the last two rows: 1e16 fits a 64-bit integer and so reaches the range
    // check, while 1e19 is above the int64 maximum of about 9.22e18 and is refused as not an
    // integer. -0.0 counts as the integer 0.
    const struct {
        const char* text;
        std::string expected; // the failure, or empty when it decodes with mode 3
    } cases[] = {
        {R"("version": 1.0, "values": {"mode": 3.0})", ""},
        {R"("version": 1, "values": {"mode": 3e0, "channel": -0.0})", ""},
        {R"("version": 2.0, "values": {"mode": 3})", "Unsupported preset version 2."},
        {R"("version": 1, "values": {"mode": 3.0, "channel": 16.0})",
         "Value 16 for channel is out of range."},
        {R"("version": 1.5, "values": {"mode": 3})", R"("version" must be an integer.)"},
        {R"("version": 1, "values": {"mode": 2.5})", R"(The value of "mode" must be an integer.)"},
        {R"("version": 1, "values": {"mode": 1e16})",
         "Value 10000000000000000 for mode is out of range."},
        {R"("version": 1, "values": {"mode": 1e19})", R"(The value of "mode" must be an integer.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The prefix carries no version, so each row's text supplies both the version and the
        // values.
        const Result<Preset> preset = Preset::decode(
            std::string(R"({"format": "velto-preset", "name": "Lead", )") + c.text + "}");
        if (!c.expected.empty()) {
            ASSERT_FALSE(preset);
            EXPECT_EQ(preset.error(), c.expected);
            continue;
        }
        ASSERT_TRUE(preset) << preset.error();
        EXPECT_EQ(preset->config[VeltoParam::mode], 3);
        // Holds both where channel is absent and where it is written as -0.0.
        EXPECT_EQ(preset->config[VeltoParam::channel], 0);
    }
}

TEST(Preset, MembersBeyondTheFormAreIgnored) {
    const Result<Preset> preset = Preset::decode(
        R"({"format": "velto-preset", "version": 1, "protocol_version": 99, "colour": "red",
            "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "", "values": {"mode": 2}})");
    ASSERT_TRUE(preset) << preset.error();
    // A well-formed id is kept as given rather than replaced.
    EXPECT_EQ(preset->id.text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(preset->name, "");
    EXPECT_EQ(preset->config[VeltoParam::mode], 2);
}

TEST(Preset, MissingOrMalformedIDGivesAFreshOneEachTime) {
    // Each entry is an unusable id: wrong text, null, a number, absent, one character too many, or
    // a hyphen moved.
    for (const char* id : {R"("id": "not-a-uuid",)", R"("id": null,)", R"("id": 42,)", "",
                           R"("id": "0F8FAD5B-D9CB-469F-A165-70867728950EX",)",
                           R"("id": "0F8FAD5BD9CB-469F-A165-70867728950E-",)"}) {
        SCOPED_TRACE(id);
        // Each id fragment carries its own trailing comma, so the empty one still leaves valid
        // JSON.
        const std::string text = std::string(R"({"format": "velto-preset", "version": 1, )") + id +
                                 R"( "name": "Lead", "values": {}})";
        const Result<Preset> first = Preset::decode(text);
        const Result<Preset> second = Preset::decode(text);
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(second) << second.error();
        // Two decodes of the same text giving different ids shows a fresh random id is drawn on
        // each call, not a fixed fallback.
        EXPECT_NE(first->id, second->id);
    }
}

// One damaged file per way decoding can fail; the texts are what the user reads.
TEST(Preset, EachDamagedFileFailsWithItsText) {
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"broken_json", "This is not valid JSON (line 4, column 1)."},
        {"not_an_object", errorText(PresetError::notAPreset())},
        // The format is checked before the version, which is 2 in this file.
        {"format_missing", "Not a Veltoria preset file."},
        {"format_other", "Not a Veltoria preset file."},
        {"format_not_text", "Not a Veltoria preset file."},
        {"version_missing", R"("version" is missing.)"},
        {"version_text", R"("version" must be an integer.)"},
        {"version_true", R"("version" must be an integer.)"},
        {"version_real", R"("version" must be an integer.)"},
        {"version_null", R"("version" must be an integer.)"},
        {"version_2", "Unsupported preset version 2."},
        {"version_negative", "Unsupported preset version -1."},
        {"version_beyond_int64", R"("version" is too large.)"},
        {"version_beyond_uint64", R"("version" must be an integer.)"},
        {"name_missing", R"("name" is missing.)"},
        {"name_not_text", R"("name" must be a string of text.)"},
        {"values_missing", R"("values" is missing.)"},
        {"values_not_object", R"("values" must be an object of parameter values.)"},
        {"value_real", R"(The value of "mode" must be an integer.)"},
        {"value_true", R"(The value of "motion_enabled" must be an integer.)"},
        {"value_text", R"(The value of "mode" must be an integer.)"},
        {"value_beyond_int64", R"(The value of "base_note" is too large.)"},
        // Every value is read before any key is looked up.
        {"value_type_before_key", R"(The value of "mode" must be an integer.)"},
        {"unknown_parameter", "Unknown parameter Channel."},
        {"out_of_range_odd", "Value 7 for strike_directions is out of range."},
        {"out_of_range_int64_max", "Value 9223372036854775807 for base_note is out of range."},
        {"out_of_range_int64_min",
         "Value -9223372036854775808 for range_semitones is out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes =
            test::soundFixture(std::string("decode_errors/") + c.file + ".json");
        // An empty fixture would also fail to decode, as broken JSON, and could pass a row for the
        // wrong reason, so a missing or empty file is caught first.
        ASSERT_FALSE(bytes.empty());
        const Result<Preset> preset = Preset::decode(bytes);
        ASSERT_FALSE(preset);
        EXPECT_EQ(preset.error(), c.expected);
    }
}

TEST(Preset, ErrorTextsWriteNumbersInPlainDecimal) {
    EXPECT_EQ(errorText(PresetError::unsupportedVersion(-12)), "Unsupported preset version -12.");
    EXPECT_EQ(errorText(PresetError::outOfRange("tilt_span_deg", 1000000)),
              "Value 1000000 for tilt_span_deg is out of range.");
    EXPECT_EQ(errorText(PresetError::unknownParameter("Channel")), "Unknown parameter Channel.");
    // Errors compare by what they report: the same parameter and value are equal, and a different
    // value is not.
    EXPECT_EQ(PresetError::outOfRange("mode", 4), PresetError::outOfRange("mode", 4));
    EXPECT_NE(PresetError::outOfRange("mode", 4), PresetError::outOfRange("mode", 5));
}

TEST(Preset, NameThatIsNotUTF8FailsToEncode) {
    // The name ends in two bytes that are not valid UTF-8, so encoding fails instead of writing
    // them.
    const Preset preset{Uuid::random(), std::string("Lead \xC3\x28"), DeviceConfig()};
    const Result<std::string> text = preset.jsonData();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "A preset name is not valid UTF-8 text.");
}

TEST(Preset, EmptyOrBlankBytesAreNotValidJSON) {
    // Empty and whitespace-only input count as broken JSON, not as a missing preset.
    for (const char* bytes : {"", "   \n"}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const Result<Preset> preset = Preset::decode(bytes);
        ASSERT_FALSE(preset);
        EXPECT_TRUE(preset.error().starts_with("This is not valid JSON")) << preset.error();
    }
}

// The configuration editor words a refused preset as the decoder does, and anything else as
// text that is not valid JSON.
TEST(Preset, EditedTextFailsWithTheEditorsWords) {
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {
        {"format_other", "Not a Veltoria preset file."},
        {"not_an_object", "Not a Veltoria preset file."},
        {"version_2", "Unsupported preset version 2."},
        {"unknown_parameter", "Unknown parameter Channel."},
        {"out_of_range_odd", "Value 7 for strike_directions is out of range."},
        {"version_text", R"(Not valid JSON: "version" must be an integer.)"},
        {"name_missing", R"(Not valid JSON: "name" is missing.)"},
        {"value_real", R"(Not valid JSON: The value of "mode" must be an integer.)"},
        {"broken_json", "Not valid JSON: the text breaks off or is malformed at line 4, column 1."},
    };
    // Rows refused for being the wrong preset keep the decoder's words unchanged, while shape
    // errors gain the prefix "Not valid JSON: ", and broken JSON is reworded around the same line
    // and column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result<Preset> preset = Preset::fromEditedText(
            test::soundFixture(std::string("decode_errors/") + c.file + ".json"));
        ASSERT_FALSE(preset);
        EXPECT_EQ(preset.error(), c.expected);
    }
    // Only the prefix is checked for empty text, since the position wording after it is not fixed
    // here.
    const Result<Preset> empty = Preset::fromEditedText("");
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("Not valid JSON: ")) << empty.error();
}

TEST(Preset, EditedTextReadsThePresetForm) {
    // Besides its error wording, fromEditedText accepts the same form that decode reads.
    const Result<Preset> preset = Preset::fromEditedText(
        R"({"format": "velto-preset", "version": 1, "name": "x", "values": {"mode": 2}})");
    ASSERT_TRUE(preset) << preset.error();
    DeviceConfig expected;
    expected.set(VeltoParam::mode, 2);
    EXPECT_EQ(preset->config, expected);
}

} // namespace
} // namespace veltoria
