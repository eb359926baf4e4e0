#include "kit/sound/preset.h"
#include "kit/sound/preset_store.h"
#include "tests/kit/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace veltoria {
namespace {

// Damaged copies of valid preset texts: bytes changed, inserted and dropped, and JSON tokens
// swapped for ones of another type or of extreme size, so that the checks past parsing run too.
class Damage {
public:
    std::string next() {
        std::string text = sources_[pick(sources_.size())];
        for (std::size_t n = 1 + pick(3); n > 0; --n) {
            const std::size_t at = pick(text.size() + 1);
            switch (pick(4)) {
            case 0:
                if (at < text.size()) {
                    text[at] = static_cast<char>(pick(256));
                }
                break;
            case 1:
                text.insert(at, 1, static_cast<char>(pick(256)));
                break;
            case 2:
                text.erase(at, pick(8));
                break;
            default:
                replaceToken(text, at);
            }
        }
        return text;
    }

private:
    std::size_t pick(std::size_t below) {
        return below == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, below - 1)(rng_);
    }

    // Replaces the number or literal at or after `at` with another JSON value.
    void replaceToken(std::string& text, std::size_t at) {
        static const char* const tokens[] = {"true",
                                             "null",
                                             "-1",
                                             "0",
                                             "3.7",
                                             "1e400",
                                             "-9223372036854775808",
                                             "9223372036854775808",
                                             "18446744073709551616",
                                             "\"x\"",
                                             "[]",
                                             "{}",
                                             "2",
                                             "7"};
        const std::size_t start = text.find_first_of("-0123456789tfn", at);
        if (start == std::string::npos) {
            return;
        }
        const std::size_t end = text.find_first_of(",}]\n", start);
        text.replace(start, (end == std::string::npos ? text.size() : end) - start,
                     tokens[pick(std::size(tokens))]);
    }

    std::mt19937 rng_{20240612};
    std::vector<std::string> sources_ = {test::soundFixture("preset_golden.json"),
                                         test::soundFixture("store_golden.json")};
};

// What decodes must hold only values the instrument takes and must write back unchanged.
void checkDecoded(const Preset& preset) {
    for (VeltoParam p : VeltoParams::allCases) {
        EXPECT_TRUE(accepts(p, preset.config[p])) << key(p);
    }
    const Result<std::string> text = preset.jsonData();
    ASSERT_TRUE(text) << text.error();
    const Result<Preset> again = Preset::decode(*text);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, preset);
}

TEST(PresetFuzz, DamagedPresetTextsDecodeSafelyOrFailWithAText) {
    Damage damage;
    int decoded = 0;
    for (int i = 0; i < 3'000; ++i) {
        const std::string text = damage.next();
        const Result<Preset> preset = Preset::decode(text);
        if (preset) {
            checkDecoded(*preset);
            ++decoded;
        } else {
            EXPECT_FALSE(preset.error().empty());
        }
        // The JSON editor reads the same text the same way, only wording failures its own way.
        const Result<Preset> edited = Preset::fromEditedText(text);
        EXPECT_EQ(edited.ok(), preset.ok());
        if (edited && preset) {
            EXPECT_EQ(edited->name, preset->name);
            EXPECT_EQ(edited->config, preset->config);
        }
        if (HasFailure()) {
            FAIL() << "input " << i << ": " << testing::PrintToString(text);
        }
    }
    EXPECT_GT(decoded, 0); // some damage leaves a valid preset, so the checks above ran
}

TEST(PresetFuzz, DeeplyNestedValuesAreRefusedWithoutExhaustingTheStack) {
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    const Result<Preset> preset = Preset::decode(
        R"({"format": "velto-preset", "version": 1, "name": "x", "values": {"mode": )" + deep +
        "}}");
    ASSERT_FALSE(preset);
    EXPECT_EQ(preset.error(), R"(The value of "mode" must be an integer.)");

    test::TempFolder base;
    const auto file = PresetStore::savedPresetsFile(base.path());
    ASSERT_TRUE(test::writeFile(file, deep));
    EXPECT_TRUE(PresetStore(file).presets().empty());
}

} // namespace
} // namespace veltoria
