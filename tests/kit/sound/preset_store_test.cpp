#include "kit/sound/preset_store.h"
#include "kit/sound/store_file.h"
#include "tests/kit/sound/sound_fixtures.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltoria {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

// What a store leaves in its folder: the file, the lock file its writers take turns with and
// the file they queue on while they wait.
const std::vector<std::string> filesOfAStore = {".presets.json.lock", ".presets.json.queue",
                                                "presets.json"};

fs::path queueFileOf(const fs::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".queue");
}

// The lock of the file at `path`, as another program's open of it holds it, until dropped.
class FileLockElsewhere {
public:
    explicit FileLockElsewhere(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    FileLockElsewhere(const FileLockElsewhere&) = delete;
    FileLockElsewhere& operator=(const FileLockElsewhere&) = delete;
    ~FileLockElsewhere() { ::close(fd_); }
    // Takes the lock if it is free; false when another holds it.
    bool take() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd_;
};

// Whether another open of the file at `path` holds its lock; takes it for a moment when free.
bool lockedElsewhere(const fs::path& path) {
    return !FileLockElsewhere(path).take();
}

// Waits up to a bound that only a broken lock reaches for `condition`; gives its last value.
bool eventually(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    return condition();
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
    EXPECT_EQ(namesIn(file.parent_path()), filesOfAStore);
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
    EXPECT_EQ(namesIn(file.parent_path()), filesOfAStore);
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

TEST_F(PresetStoreTest, FolderThatCannotBeCreatedFailsAndTheListStaysAsItWas) {
    // Tests run as root, so the folder is made impossible by a regular file in its place.
    ASSERT_TRUE(test::writeFile(base.path() / "Velto", "not a folder"));
    PresetStore store(file);
    const Result<void> saved = store.save(drums());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Could not create the folder \"" + (base.path() / "Velto").string() +
                                 "\": Not a directory.");
    EXPECT_TRUE(store.presets().empty());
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
    EXPECT_EQ(store.presets(), std::vector<Preset>{lead()});
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), filesOfAStore);
}

// A change whose write failed stayed in the list and reached the file with the next change: an
// import that failed and was tried again was stored twice, a failed delete happened after all.
TEST_F(PresetStoreTest, ChangeThatFailsToBeWrittenIsUndoneAndNeverWrittenLater) {
    // Each keeps the writes of the store file failing while the object it gives lives.
    using Failing = std::function<std::shared_ptr<void>(const fs::path& file)>;
    const struct {
        const char* what;
        Failing fail;
    } causes[] = {
        {"another writer holds the lock",
         [](const fs::path& path) -> std::shared_ptr<void> {
             auto held =
                 std::make_shared<Result<StoreFile::Lock>>(StoreFile::Lock::take(path, 0ms));
             EXPECT_TRUE(*held && (*held)->held());
             return held;
         }},
        {"the disk is full", [](const fs::path&) { return std::make_shared<FileSizeLimit>(10); }},
        {"a regular file in the folder's place",
         [](const fs::path& path) {
             return std::make_shared<test::FileInPlaceOfFolder>(path.parent_path());
         }},
    };
    const Preset bell{Uuid::random(), "Bell", DeviceConfig()};
    const struct {
        const char* what;
        std::function<Result<void>(PresetStore&)> make;
    } changes[] = {
        {"import", [&](PresetStore& store) { return store.save(bell); }},
        {"delete", [](PresetStore& store) { return store.remove(drumsID); }},
        {"edit", [](PresetStore& store) { return store.save(lead(900)); }},
    };
    for (const auto& cause : causes) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(cause.what) + ", " + change.what);
            test::TempFolder folder;
            const fs::path path = PresetStore::savedPresetsFile(folder.path());
            PresetStore store(path, 0ms);
            ASSERT_TRUE(store.save(lead()));
            ASSERT_TRUE(store.save(drums()));
            const std::string before = test::readFile(path);
            {
                const std::shared_ptr<void> failing = cause.fail(path);
                EXPECT_FALSE(change.make(store));
                EXPECT_EQ(store.presets(), (std::vector<Preset>{lead(), drums()}));
            }
            EXPECT_EQ(test::readFile(path), before);

            // The import tried again; after the others, any next save.
            const Preset retried{Uuid::random(), "Bell", DeviceConfig()};
            ASSERT_TRUE(store.save(retried));
            const std::vector<Preset> expected{lead(), drums(), retried};
            EXPECT_EQ(store.presets(), expected);
            EXPECT_EQ(PresetStore(path).presets(), expected);
        }
    }
}

// Two windows each rewrote the file from the list they had loaded, so the last one to save
// dropped what the other had saved meanwhile.
TEST_F(PresetStoreTest, TwoStoresOfOneFileKeepEachOthersChanges) {
    PresetStore first(file);
    PresetStore second(file);
    ASSERT_TRUE(first.save(lead(300)));
    ASSERT_TRUE(second.save(drums()));
    EXPECT_EQ(second.presets(), (std::vector<Preset>{lead(300), drums()}));

    ASSERT_TRUE(first.save(lead(500))); // replaces in place in the newer list
    EXPECT_EQ(first.presets(), (std::vector<Preset>{lead(500), drums()}));
    ASSERT_TRUE(second.remove(leadID));
    EXPECT_EQ(second.presets(), std::vector<Preset>{drums()});
    EXPECT_EQ(PresetStore(file).presets(), std::vector<Preset>{drums()});
}

// A store's failed change was made again with its next one, on top of the newer file, so it
// undid another store's later edit of the same preset.
TEST_F(PresetStoreTest, FailedChangeNeverUndoesAnotherStoresLaterOne) {
    PresetStore first(file);
    PresetStore second(file);
    ASSERT_TRUE(first.save(lead()));
    ASSERT_TRUE(second.save(drums()));
    {
        const FileSizeLimit limit(10);
        ASSERT_FALSE(first.save(lead(300)));
    }
    // What the file held when the change failed, the other store's drums included.
    EXPECT_EQ(first.presets(), (std::vector<Preset>{lead(), drums()}));

    ASSERT_TRUE(second.save(lead(900)));
    const Preset bell{Uuid::random(), "Bell", DeviceConfig()};
    ASSERT_TRUE(first.save(bell));
    const std::vector<Preset> all{lead(900), drums(), bell};
    EXPECT_EQ(first.presets(), all);
    EXPECT_EQ(PresetStore(file).presets(), all);
}

TEST_F(PresetStoreTest, FileThatAnotherWriterLeftUnreadableIsKeptAsideAndTheListStays) {
    PresetStore store(file);
    ASSERT_TRUE(store.save(lead()));
    ASSERT_TRUE(test::writeFile(file, "[{\"broken"));

    ASSERT_TRUE(store.save(drums()));
    EXPECT_EQ(store.presets(), (std::vector<Preset>{lead(), drums()}));
    EXPECT_EQ(PresetStore(file).presets(), store.presets());
    EXPECT_EQ(test::readFile(file.parent_path() / "presets.unreadable.json"), "[{\"broken");
    EXPECT_TRUE(store.takeNotice());
}

// A preset no other test uses, told apart by `number`.
Preset numbered(int number) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[14] = static_cast<std::uint8_t>(number / 256);
    bytes[15] = static_cast<std::uint8_t>(number % 256);
    return {Uuid(bytes), "Preset " + std::to_string(number), DeviceConfig()};
}

TEST_F(PresetStoreTest, TwoProcessesSavingAtOnceKeepEverySave) {
    constexpr int each = 40;
    // Only a lock that is never let go of reaches it: on a busy machine one save alone may take
    // longer than the user's patience, and what counts here is that no save is lost.
    constexpr auto patience = 60s;
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    char byte = 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both stores load the empty folder before either saves.
        PresetStore store(file, patience);
        bool saved = ::write(ready[1], "r", 1) == 1 && ::read(go[0], &byte, 1) == 1;
        for (int i = 0; i < each; ++i) {
            saved = store.save(numbered(i)).ok() && saved;
        }
        ::_exit(saved ? 0 : 1);
    }
    PresetStore store(file, patience);
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    for (int i = each; i < 2 * each; ++i) {
        EXPECT_TRUE(store.save(numbered(i)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) {
        ::close(fd);
    }

    const std::vector<Preset> stored = PresetStore(file).presets();
    EXPECT_EQ(stored.size(), std::size_t(2 * each));
    std::vector<int> missing;
    for (int i = 0; i < 2 * each; ++i) {
        if (std::find(stored.begin(), stored.end(), numbered(i)) == stored.end()) {
            missing.push_back(i);
        }
    }
    EXPECT_EQ(missing, std::vector<int>{});
}

TEST_F(PresetStoreTest, LockHeldOrWaitedForElsewhereFailsOnceThePatienceRunsOut) {
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>()> hold;
    } cases[] = {
        {"another writer holds it",
         [this]() -> std::shared_ptr<void> {
             auto held =
                 std::make_shared<Result<StoreFile::Lock>>(StoreFile::Lock::take(file, 0ms));
             EXPECT_TRUE(*held && (*held)->held());
             return held;
         }},
        {"another writer waits for it",
         [this]() -> std::shared_ptr<void> {
             auto queued = std::make_shared<FileLockElsewhere>(queueFileOf(file));
             EXPECT_TRUE(queued->take());
             return queued;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::shared_ptr<void> other = c.hold();
            EXPECT_TRUE(fs::exists(StoreFile::lockFileOf(file)));
            const Result<StoreFile::Lock> waiting = StoreFile::Lock::take(file, 20ms);
            ASSERT_FALSE(waiting);
            EXPECT_EQ(waiting.error(), "Could not write \"" + file.string() +
                                           "\": another window or program is still writing it.");
        }
        const Result<StoreFile::Lock> again = StoreFile::Lock::take(file, 0ms);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->held());
    }
}

// A writer that let go of the lock took it straight back while another waited, so on a busy
// machine the waiting writer's patience ran out.
TEST_F(PresetStoreTest, WriterWaitingForTheLockGetsItBeforeTheOneThatLetGoTakesItAgain) {
    constexpr auto patience = 60s; // only a broken lock reaches it
    std::optional<Result<StoreFile::Lock>> held(StoreFile::Lock::take(file, 0ms));
    ASSERT_TRUE(*held && (*held)->held());
    std::atomic<bool> waiterHeldIt{false};
    std::thread waiter([&] {
        const Result<StoreFile::Lock> lock = StoreFile::Lock::take(file, patience);
        waiterHeldIt = lock && lock->held(); // before it lets go again
    });
    const bool queued = eventually([&] { return lockedElsewhere(queueFileOf(file)); });
    held.reset();
    bool waiterWentFirst = false;
    {
        const Result<StoreFile::Lock> again = StoreFile::Lock::take(file, patience);
        EXPECT_TRUE(again && again->held());
        waiterWentFirst = waiterHeldIt;
    }
    waiter.join();
    EXPECT_TRUE(queued);
    EXPECT_TRUE(waiterWentFirst);
}

// Writers only queue where they can: a queue file that cannot be opened holds back no write.
TEST_F(PresetStoreTest, QueueFileThatCannotBeOpenedLeavesTheLockAndWritesWorking) {
    fs::create_directories(queueFileOf(file)); // a folder in its place
    {
        const Result<StoreFile::Lock> lock = StoreFile::Lock::take(file, 0ms);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->held());
        EXPECT_EQ(lock->unguarded(), std::nullopt);
        EXPECT_FALSE(StoreFile::Lock::take(file, 0ms)); // still keeps writers apart
    }
    PresetStore store(file);
    ASSERT_TRUE(store.save(lead()));
    EXPECT_EQ(store.takeNotice(), std::nullopt);
    EXPECT_EQ(PresetStore(file).presets(), std::vector<Preset>{lead()});
}

// The preset that could not be encoded stayed in the list, so every later save failed too.
TEST_F(PresetStoreTest, NameThatCannotBeEncodedFailsWithoutTouchingTheFileOrLaterSaves) {
    PresetStore store(file);
    ASSERT_TRUE(store.save(lead()));
    const std::string before = test::readFile(file);
    const Result<void> saved = store.save({drumsID, "bad \xFF name", DeviceConfig()});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "A preset name is not valid UTF-8 text.");
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(store.presets(), std::vector<Preset>{lead()});

    ASSERT_TRUE(store.save(drums()));
    EXPECT_EQ(PresetStore(file).presets(), (std::vector<Preset>{lead(), drums()}));
}

// Where the lock file could not be opened, the store wrote without it and said nothing.
TEST_F(PresetStoreTest, LockFileThatCannotBeOpenedIsReportedOnceAndWritesGoOn) {
    const struct {
        const char* what;
        std::function<void(const fs::path& lockFile)> block;
        std::string reason;
    } cases[] = {
        {"a folder in its place",
         [](const fs::path& lockFile) { fs::create_directories(lockFile); }, "Is a directory"},
        {"a link to itself",
         [](const fs::path& lockFile) {
             fs::create_directories(lockFile.parent_path());
             fs::create_symlink(lockFile.filename(), lockFile);
         },
         "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path path = PresetStore::savedPresetsFile(folder.path());
        const fs::path lockFile = StoreFile::lockFileOf(path);
        c.block(lockFile);

        const Result<StoreFile::Lock> lock = StoreFile::Lock::take(path, 0ms);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(lock->held());
        EXPECT_EQ(lock->unguarded(), c.reason);

        PresetStore store(path);
        ASSERT_TRUE(store.save(lead()));
        // The notice used to begin with the lock file, a word of the program's, not the user's.
        EXPECT_EQ(store.takeNotice(),
                  "Your changes are saved in \"presets.json\", but two Veltoria windows saving "
                  "at the same time could overwrite each other's changes. To prevent that, "
                  "Veltoria needs the lock file \"" +
                      lockFile.string() + "\", which could not be opened: " + c.reason + ".");
        ASSERT_TRUE(store.save(drums()));
        ASSERT_TRUE(store.remove(leadID));
        EXPECT_EQ(store.takeNotice(), std::nullopt);
        EXPECT_EQ(PresetStore(path).presets(), std::vector<Preset>{drums()});
    }
}

} // namespace
} // namespace veltoria
