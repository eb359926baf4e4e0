#include "kit/sound/preset_store.h"
#include "tests/kit/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace veltoria {
namespace {

namespace fs = std::filesystem;

const Uuid leadID = *Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E");
const Uuid drumsID = *Uuid::parse("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

Preset lead(int noteLength = 500) {
    DeviceConfig config;
    config.set(VeltoParam::mode, 3);
    config.set(VeltoParam::noteLengthMs, noteLength);
    return {leadID, "Tilt lead", config};
}

Preset drums() {
    DeviceConfig config;
    config.set(VeltoParam::percussionEnabled, 1);
    config.set(VeltoParam::strikeDirections, 4);
    return {drumsID, "Drums “live”", config};
}

std::string storeText(const std::vector<Preset>& presets) {
    nlohmann::json list = nlohmann::json::array();
    for (const Preset& p : presets) {
        list.push_back(p.toJson());
    }
    return list.dump();
}

// The names in `folder`, to see that no temporary file is left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PresetStoreTest : public testing::Test {
protected:
    test::TempFolder base;
    fs::path file = PresetStore::savedPresetsFile(base.path());
};

TEST_F(PresetStoreTest, StoresLiveInTheVeltoFolderUnderTheBase) {
    EXPECT_EQ(PresetStore::savedPresetsFile("/data"), fs::path("/data/Velto/presets.json"));
    EXPECT_EQ(PresetStore::builtInEditsFile("/data"), fs::path("/data/Velto/builtin-edits.json"));
}

TEST_F(PresetStoreTest, WrittenStoreMatchesTheGoldenFile) {
    PresetStore store(file); // no folder yet: the first save creates it
    ASSERT_TRUE(store.save(lead(300)));
    ASSERT_TRUE(store.save(drums()));
    ASSERT_TRUE(store.save(lead(500))); // replaces in place: the lead stays first

    EXPECT_EQ(test::readFile(file), test::soundFixture("store_golden.json"));
    EXPECT_EQ(store.presets(), (std::vector<Preset>{lead(500), drums()}));
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"presets.json"});
    EXPECT_EQ(PresetStore(file).presets(), store.presets());
    EXPECT_EQ(store.takeNotice(), std::nullopt);
}

TEST_F(PresetStoreTest, EmptyListIsWrittenAsAnEmptyArray) {
    ASSERT_TRUE(test::writeFile(file, storeText({drums()})));
    PresetStore store(file);
    ASSERT_TRUE(store.remove(drumsID));
    EXPECT_TRUE(store.presets().empty());
    EXPECT_EQ(test::readFile(file), "[]\n");
}

TEST_F(PresetStoreTest, SavingAnIDStoredTwiceReplacesOnlyTheFirst) {
    Preset second = lead(900);
    second.name = "Second copy";
    ASSERT_TRUE(test::writeFile(file, storeText({lead(300), drums(), second})));
    PresetStore store(file);
    ASSERT_EQ(store.presets().size(), 3u);

    ASSERT_TRUE(store.save(lead(500)));
    EXPECT_EQ(store.presets(), (std::vector<Preset>{lead(500), drums(), second}));

    ASSERT_TRUE(store.remove(leadID)); // removes both
    EXPECT_EQ(store.presets(), std::vector<Preset>{drums()});
    EXPECT_EQ(PresetStore(file).presets(), store.presets());
}

TEST_F(PresetStoreTest, DeletingAnIDNotStoredStillRewritesTheFile) {
    const std::string compact = storeText({lead()});
    ASSERT_TRUE(test::writeFile(file, compact));
    PresetStore store(file);
    ASSERT_TRUE(store.remove(drumsID));
    EXPECT_EQ(store.presets(), std::vector<Preset>{lead()});
    EXPECT_NE(test::readFile(file), compact); // now pretty-printed
    EXPECT_EQ(PresetStore(file).presets(), store.presets());
}

TEST_F(PresetStoreTest, MissingFileStartsEmptyAndIsCreatedWithoutNotice) {
    PresetStore store(file);
    EXPECT_TRUE(store.presets().empty());
    ASSERT_TRUE(store.save(drums()));
    EXPECT_EQ(store.takeNotice(), std::nullopt);
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"presets.json"});
}

// A store that could not be read used to be written over by the next save, losing the user's
// presets. It still starts empty, but its file is kept under a new name and the user is told.
TEST_F(PresetStoreTest, UnreadableFileIsKeptAsideBeforeTheFirstWriteAndReportedOnce) {
    const struct {
        const char* what;
        std::string content;
        std::string reason;
    } cases[] = {
        {"broken JSON", "[{\"format\": ", "This is not valid JSON (line 1, column 13)."},
        {"no list", R"({"format": "velto-preset"})", "It does not hold a list of presets."},
        {"one bad preset of two",
         "[" + lead().toJson().dump() + R"(, {"format": "velto-preset", "version": 2}])",
         "Preset 2 of 2: Unsupported preset version 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path path = PresetStore::builtInEditsFile(folder.path());
        ASSERT_TRUE(test::writeFile(path, c.content));

        PresetStore store(path);
        EXPECT_TRUE(store.presets().empty());
        EXPECT_EQ(test::readFile(path), c.content); // loading alone changes nothing
        EXPECT_EQ(store.takeNotice(), std::nullopt);

        ASSERT_TRUE(store.save(drums()));
        const fs::path aside = path.parent_path() / "builtin-edits.unreadable.json";
        EXPECT_EQ(test::readFile(aside), c.content);
        EXPECT_EQ(PresetStore(path).presets(), std::vector<Preset>{drums()});
        EXPECT_EQ(store.takeNotice(), "\"" + path.string() +
                                          "\" could not be read, so it was kept as "
                                          "\"builtin-edits.unreadable.json\" and a new file was "
                                          "started. " +
                                          c.reason);
        EXPECT_EQ(store.takeNotice(), std::nullopt);

        ASSERT_TRUE(store.save(lead())); // later writes leave the kept file alone
        EXPECT_EQ(test::readFile(aside), c.content);
        EXPECT_EQ(store.takeNotice(), std::nullopt);
    }
}

TEST_F(PresetStoreTest, KeptFileNeverReplacesAnEarlierOne) {
    const fs::path folder = file.parent_path();
    ASSERT_TRUE(test::writeFile(folder / "presets.unreadable.json", "first"));
    ASSERT_TRUE(test::writeFile(folder / "presets.unreadable-2.json", "second"));
    ASSERT_TRUE(test::writeFile(file, "third"));

    PresetStore store(file);
    ASSERT_TRUE(store.save(drums()));
    EXPECT_EQ(test::readFile(folder / "presets.unreadable.json"), "first");
    EXPECT_EQ(test::readFile(folder / "presets.unreadable-2.json"), "second");
    EXPECT_EQ(test::readFile(folder / "presets.unreadable-3.json"), "third");
    const std::optional<std::string> notice = store.takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("\"presets.unreadable-3.json\""), std::string::npos) << *notice;
}

TEST_F(PresetStoreTest, SomethingElseInTheFilesPlaceIsKeptAsideToo) {
    ASSERT_TRUE(test::writeFile(file / "notes.txt", "mine")); // a folder named presets.json
    PresetStore store(file);
    ASSERT_TRUE(store.save(drums()));
    EXPECT_EQ(test::readFile(file.parent_path() / "presets.unreadable.json" / "notes.txt"), "mine");
    const std::optional<std::string> notice = store.takeNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->ends_with("It is not a regular file.")) << *notice;
}

TEST_F(PresetStoreTest, FolderThatCannotBeCreatedFailsAndTheListKeepsTheChange) {
    // Tests run as root, so the folder is made impossible by a regular file in its place.
    ASSERT_TRUE(test::writeFile(base.path() / "Velto", "not a folder"));
    PresetStore store(file);
    const Result<void> saved = store.save(drums());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Could not create the folder \"" + (base.path() / "Velto").string() +
                                 "\": Not a directory.");
    EXPECT_EQ(store.presets(), std::vector<Preset>{drums()});
}

// Makes every write past `bytes` fail, as a full disk would, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(PresetStoreTest, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    PresetStore store(file);
    ASSERT_TRUE(store.save(lead()));
    const std::string before = test::readFile(file);

    Result<void> saved;
    {
        const FileSizeLimit limit(before.size() + 100); // the old file fits, two presets do not
        saved = store.save(drums());
    }
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Could not write \"" + file.string() + "\": File too large.");
    EXPECT_EQ(store.presets(), (std::vector<Preset>{lead(), drums()}));
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"presets.json"});
}

TEST_F(PresetStoreTest, NameThatCannotBeEncodedFailsWithoutTouchingTheFile) {
    PresetStore store(file);
    ASSERT_TRUE(store.save(lead()));
    const std::string before = test::readFile(file);
    const Result<void> saved = store.save({drumsID, "bad \xFF name", DeviceConfig()});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "A preset name is not valid UTF-8 text.");
    EXPECT_EQ(test::readFile(file), before);
}

} // namespace
} // namespace veltoria
