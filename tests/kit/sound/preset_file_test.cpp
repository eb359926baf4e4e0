#include "kit/sound/preset_file.h"
#include "kit/sound/store_file.h"
#include "tests/kit/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace veltoria {
namespace {

namespace fs = std::filesystem;

const std::string lead =
    R"({"format": "velto-preset", "version": 1, "name": "Lead", "values": {"mode": 3}})";

// `text` padded with trailing blanks to exactly `size` bytes.
std::string padded(const std::string& text, std::size_t size) {
    return text + std::string(size - text.size(), ' ');
}

class PresetFileTest : public testing::Test {
protected:
    test::TempFolder folder;
};

TEST_F(PresetFileTest, ReadsAPresetOfUpTo65535Bytes) {
    for (const std::size_t size : {lead.size(), PresetFile::maxBytes}) {
        SCOPED_TRACE(size);
        const fs::path file = folder.path() / "lead.velto.json";
        ASSERT_TRUE(test::writeFile(file, padded(lead, size)));
        const Result<Preset> preset = PresetFile::read(file);
        ASSERT_TRUE(preset) << preset.error();
        EXPECT_EQ(preset->name, "Lead");
        EXPECT_EQ(preset->config[VeltoParam::mode], 3);
    }
}

TEST_F(PresetFileTest, RefusesWhatIsNotAPresetFileWithoutReadingItAndNamesTheFile) {
    const fs::path big = folder.path() / "big.json";
    ASSERT_TRUE(test::writeFile(big, padded(lead, PresetFile::maxBytes + 1)));
    const fs::path other = folder.path() / "other.json";
    ASSERT_TRUE(test::writeFile(other, R"({"format": "something else"})"));
    ASSERT_TRUE(test::writeFile(folder.path() / "empty.json", ""));
    ASSERT_TRUE(test::writeFile(folder.path() / "version.json",
                                R"({"format": "velto-preset", "version": 2})"));
    const fs::path pipe = folder.path() / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder.path() / "folder.json");

    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"big.json", "Nothing was imported from “big.json”. The file is larger than 64 KB, too "
                     "large for a preset."},
        {"empty.json", "Nothing was imported from “empty.json”. The file is empty."},
        {"other.json", "Nothing was imported from “other.json”. Not a Veltoria preset file."},
        {"version.json", "Nothing was imported from “version.json”. Unsupported preset version 2."},
        // A pipe would block a plain read until someone writes to it.
        {"pipe.json", "Nothing was imported from “pipe.json”. It is not a regular file."},
        {"folder.json", "Nothing was imported from “folder.json”. It is not a regular file."},
        {"gone.json", "Nothing was imported from “gone.json”. It does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<Preset> preset = PresetFile::read(folder.path() / c.name);
        ASSERT_FALSE(preset);
        EXPECT_EQ(preset.error(), c.expected);
    }
}

TEST_F(PresetFileTest, WrittenFileReadsBackAndReplacesTheOldOne) {
    const fs::path file = folder.path() / "lead.velto.json";
    ASSERT_TRUE(test::writeFile(file, "old content"));
    DeviceConfig config;
    config.set(VeltoParam::baseNote, 60);
    const Preset preset{Uuid::random(), "Lead", config};

    ASSERT_TRUE(PresetFile::write(preset, file));
    const Result<Preset> read = PresetFile::read(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, preset);
    EXPECT_EQ(test::readFile(file), *preset.jsonData());
}

// The file name offered for a long preset name was as long as names may be, and the export
// failed: the temporary file it writes first needed a longer one.
TEST_F(PresetFileTest, AFileWithTheLongestNameAllowedIsWritten) {
    const std::string name = PresetFile::fileName(std::string(300, 'W'));
    ASSERT_EQ(name.size(), StoreFile::maxNameBytes);
    const Preset preset{Uuid::random(), std::string(300, 'W'), DeviceConfig()};
    const Result<void> written = PresetFile::write(preset, folder.path() / name);
    ASSERT_TRUE(written) << written.error();
    const Result<Preset> read = PresetFile::read(folder.path() / name);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, preset);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(PresetFileTest, WriteIntoAPlaceThatCannotHoldFilesFails) {
    // A regular file where the folder should be: what a read-only place is to root.
    const fs::path blocker = folder.path() / "blocker";
    ASSERT_TRUE(test::writeFile(blocker, "x"));
    const Result<void> written =
        PresetFile::write({Uuid::random(), "Lead", DeviceConfig()}, blocker / "lead.velto.json");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().rfind("Nothing was exported to “lead.velto.json”. ", 0), 0)
        << written.error();
    EXPECT_NE(written.error().find("blocker"), std::string::npos) << written.error();
    EXPECT_EQ(test::readFile(blocker), "x");
}

// Sets the process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Exports used to be readable by their owner alone (0600), unlike every other file the user
// saves, so a shared folder or another account could not open them.
TEST_F(PresetFileTest, ExportedFileIsReadableAsTheUsersOtherFiles) {
    const Preset preset{Uuid::random(), "Lead", DeviceConfig()};
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.umask);
        const fs::path file = folder.path() / ("umask" + std::to_string(c.umask) + ".velto.json");
        const Umask mask(c.umask);
        ASSERT_TRUE(PresetFile::write(preset, file));
        EXPECT_EQ(permissionsOf(file), c.expected);
    }
}

TEST_F(PresetFileTest, ReplacedExportKeepsItsPermissions) {
    const fs::path file = folder.path() / "lead.velto.json";
    ASSERT_TRUE(test::writeFile(file, "old content"));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const Umask mask(022);
    ASSERT_TRUE(PresetFile::write({Uuid::random(), "Lead", DeviceConfig()}, file));
    EXPECT_EQ(permissionsOf(file), 0640u);
}

// A name with double quotes was offered as it was, and the file dialog saved `My "best" sound`
// as a file named `best`, without the extension.
TEST(PresetFileName, CanBeNeitherAPathNorAHiddenFileNorSeveralNames) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Tilt lead", "Tilt lead.velto.json"},
        {"../../.config/autostart", "configautostart.velto.json"},
        {".hidden", "hidden.velto.json"},
        {"a/b\\c", "abc.velto.json"},
        {"v1.2", "v1.2.velto.json"},
        {"My \"best\" sound", "My 'best' sound.velto.json"},
        {"\"A/B\" \"C\"", "'AB' 'C'.velto.json"},
        {"\"", "'.velto.json"},
        {"...", "preset.velto.json"},
        {"/", "preset.velto.json"},
        {"", "preset.velto.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresetFile::fileName(c.name), c.expected);
    }
}

// A preset's name has no length limit, and the file name offered for a 306-letter name was
// refused when the export wrote it.
TEST(PresetFileName, FitsAFileNameCutBetweenCharacters) {
    const std::string extension(PresetFile::extension);
    const std::string letters(306, 'W');
    EXPECT_EQ(PresetFile::fileName(letters), std::string(255 - extension.size(), 'W') + extension);
    // Two-byte letters after one of one byte: the last that fits whole ends a byte short.
    std::string accents = "x";
    for (int i = 0; i < 200; ++i) {
        accents += "\u00e9";
    }
    EXPECT_EQ(PresetFile::fileName(accents), accents.substr(0, 243) + extension);
    // A name that just fits stays whole.
    const std::string fits(255 - extension.size(), 'a');
    EXPECT_EQ(PresetFile::fileName(fits), fits + extension);
}

} // namespace
} // namespace veltoria
