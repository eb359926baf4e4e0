#include "kit/base/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>
#include <system_error>

namespace veltoria {
namespace {

struct FormatCase {
    const char* pattern;
    FormatArg arg;
    const char* expected;
};

TEST(CFormat, MatchesPrintfForTheDirectivesTheTextsUse) {
    const FormatCase cases[] = {
        {"%.2f V", 3.904, "3.90 V"},
        {"%.2f", 0.125, "0.12"}, // exact binary value 0.125 ties to even, as printf does
        {"%.1f", -0.04, "-0.0"},
        {"%+.0f°", 12.4, "+12°"},
        {"%+.0f°", -7.6, "-8°"},
        {"%lld", 1234567890123LL, "1234567890123"},
        {"%d", -42, "-42"},
        {"%5d|", 42, "   42|"},
        {"%-5d|", 42, "42   |"},
        {"%05.1f", 3.14159, "003.1"},
        {"%02X", 10, "0A"},
        {"%x", 255, "ff"},
        {"%s!", "hi", "hi!"},
        {"%.3s", "abcdef", "abc"},
        {"%g", 0.5, "0.5"},
        {"%.0f", 1e6, "1000000"},
        {"%d", 3.9, "3"},
        {"%.1f", 7, "7.0"},
        {"%f", std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(cformat(c.pattern, c.arg), c.expected);
    }
}

TEST(CFormat, MalformedOrUnfedDirectivesAreWrittenAsTheyStand) {
    EXPECT_EQ(cformat("100%"), "100%");
    EXPECT_EQ(cformat("%d and %d", 1), "1 and %d");
    EXPECT_EQ(cformat("%q", 1), "%q");
    EXPECT_EQ(cformat("50%% done"), "50% done");
}

// A German locale generated for the test into a private folder with localedef, so that the
// real case runs on every machine that has the locale sources (scripts/setup installs them)
// rather than only where someone happened to install the locale. glibc looks in LOCPATH first.
class GeneratedGermanLocale {
public:
    GeneratedGermanLocale() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltoria-locale-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder_ = pattern;
        const std::string command =
            "localedef -c -i de_DE -f UTF-8 '" + (folder_ / name).string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str()); // warnings are fine
        ::setenv("LOCPATH", folder_.c_str(), 1);
    }
    ~GeneratedGermanLocale() {
        ::unsetenv("LOCPATH");
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    GeneratedGermanLocale(const GeneratedGermanLocale&) = delete;
    GeneratedGermanLocale& operator=(const GeneratedGermanLocale&) = delete;

    static constexpr const char* name = "de_DE.UTF-8";

private:
    std::filesystem::path folder_;
};

TEST(CFormat, IgnoresACommaLocale) {
    const GeneratedGermanLocale german;
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, GeneratedGermanLocale::name), nullptr)
        << "localedef could not make a German locale (the locales package holds its sources)";
    // The process locale really writes a decimal comma now, as Qt sets it from the environment.
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 1000.5);
    EXPECT_STREQ(printed, "1000,50");

    EXPECT_EQ(cformat("%.2f V", 1000.5), "1000.50 V");
    EXPECT_EQ(cformat("%+.1f°", -2.25), "-2.2°");
    EXPECT_EQ(formatFixed(-2.25, 1), "-2.2");
    EXPECT_EQ(formatInteger(1000000), "1000000");
    std::setlocale(LC_ALL, saved.c_str());
}

// A locale with a decimal comma and digit grouping, built in-process so that it exists on every
// machine; it catches formatting that goes through the C++ global locale.
struct CommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(CFormat, IgnoresACommaGlobalLocale) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    EXPECT_EQ(cformat("%.2f V", 1000.5), "1000.50 V");
    EXPECT_EQ(cformat("%lld", 1234567LL), "1234567");
    EXPECT_EQ(formatFixed(3.25, 2), "3.25");
    std::locale::global(previous);
}

} // namespace
} // namespace veltoria
