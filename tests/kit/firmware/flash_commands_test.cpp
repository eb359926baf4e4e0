/*
 * Checks how FlashCommands assembles the five command lines that run tools/xiao_uf2.py against a
 * drive and an image, and how its quote function wraps arguments for the shell. Expected strings
 * pin the exact output. The last test hands each quoted text to /bin/sh through popen to show that
 * the shell reads back the original characters.
 */
#include "kit/firmware/flash_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace veltoria {
namespace {

TEST(FlashCommands, BuildsTheFiveLines) {
    // A root of "." gives the script path without a leading "./", and none of these arguments
    // needs quoting.
    const FlashCommands commands(".", "/tmp/veltoria-0.6.2.uf2", "/media/me/XIAO-SENSE",
                                 "nRF52840-SeeedXiaoSense-v1", "backups/");
    const std::string run = "python3 tools/xiao_uf2.py";
    EXPECT_EQ(commands.info, run + " info /media/me/XIAO-SENSE");
    EXPECT_EQ(commands.backup, run + " backup /media/me/XIAO-SENSE -o backups/");
    EXPECT_EQ(commands.inspect, run + " inspect /tmp/veltoria-0.6.2.uf2");
    EXPECT_EQ(commands.dryRun, run + " flash /tmp/veltoria-0.6.2.uf2 --drive /media/me/XIAO-SENSE "
                                     "--board-id nRF52840-SeeedXiaoSense-v1");
    // The write command is the dry run plus one flag, so what the dry run shows is what gets
    // written.
    EXPECT_EQ(commands.write, commands.dryRun + " --write");
}

TEST(FlashCommands, QuotesEveryArgumentThatNeedsIt) {
    const FlashCommands commands("/home/me/my velto", "/tmp/it's.uf2", "/media/me/XIAO SENSE",
                                 "Board (v1)", "backups/");
    EXPECT_EQ(commands.info,
              "python3 '/home/me/my velto/tools/xiao_uf2.py' info '/media/me/XIAO SENSE'");
    EXPECT_EQ(commands.inspect, "python3 '/home/me/my velto/tools/xiao_uf2.py' inspect "
                                "'/tmp/it'\\''s.uf2'");
    EXPECT_EQ(commands.dryRun, "python3 '/home/me/my velto/tools/xiao_uf2.py' flash "
                               "'/tmp/it'\\''s.uf2' --drive '/media/me/XIAO SENSE' --board-id "
                               "'Board (v1)'");
    // Hyphens, dots, underscores, digits and slashes leave a path bare.
    EXPECT_EQ(FlashCommands("/home/me/src/velto-1.0_x", "i", "d", "b", "backups/").info,
              "python3 /home/me/src/velto-1.0_x/tools/xiao_uf2.py info d");
}

TEST(FlashCommands, QuoteLeavesOnlyPlainWordsBare) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    // The empty text still needs '' so the shell sees one empty argument. A lone quote becomes an
    // empty quoted run, an escaped quote, and another empty run.
    const Case cases[] = {
        {"", "''"},
        {"backups/", "backups/"},
        {"a+b:c=d@e,f", "a+b:c=d@e,f"},
        {"M\xC3\xBCsik", "M\xC3\xBCsik"}, // letters in any script
        {"\xD9\xA3", "\xD9\xA3"},         // an Arabic-Indic digit
        {"a\xC2\xA0"
         "b",
         "'a\xC2\xA0"
         "b'"},                   // a no-break space is no letter
        {"bad\xFF", "'bad\xFF'"}, // invalid UTF-8
        {"$HOME", "'$HOME'"},
        {"a;b", "'a;b'"},
        {"'", "''\\'''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FlashCommands::quote(c.text), c.quoted);
    }
}

/// What /bin/sh makes of `word` as one argument of printf.
std::string shellReadsBack(const std::string& word) {
    // printf '%s' writes the argument with no newline added, so the output is exactly the word the
    // shell parsed.
    const std::string command = "printf '%s' " + word;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> chunk{};
    // Reads in 256-byte chunks until fread returns 0; if popen failed, the result stays empty.
    for (std::size_t n;
         pipe != nullptr && (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
        out.append(chunk.data(), n);
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return out;
}

TEST(FlashCommands, AShellReadsEveryQuotedTextBackUnchanged) {
    // Each text mixes characters the shell would expand, split or treat as syntax. Any of them
    // left unquoted would change the output or run a command.
    const char* texts[] = {"",
                           "plain/path.uf2",
                           "/media/me/XIAO SENSE",
                           "it's 'quoted' \"twice\"",
                           "$(touch /tmp/veltoria-quote-test) `id` ${HOME} *.uf2 ~ a\\b",
                           "semi;colon|pipe&amp>out<in #comment",
                           "tab\there\nnew line",
                           "'''"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(shellReadsBack(FlashCommands::quote(text)), text);
    }
}

} // namespace
} // namespace veltoria
