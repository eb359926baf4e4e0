/*
 * Exercises UF2Installer's backup, check and write steps, and writeNewFile, against a temporary
 * folder laid out as a bootloader drive. The fixture fills the drive with standard information
 * text and a flash dump holding 12 pages of application code. It also pins the time zone, so
 * backup folder names made from backupDate are the same on every machine. Failing devices are
 * imitated by FileWriter functions from failingAfter, which pass the first files through, then
 * store altered bytes and report a chosen result. The tests check what each step returns, what it
 * leaves on disk, and that a failed backup or a refused drive leaves no backup folder.
 */
#include "kit/base/file_io.h"
#include "kit/firmware/drive_files.h"
#include "kit/firmware/uf2.h"
#include "kit/firmware/uf2_installer.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/uf2_images.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace veltoria {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

/// Runs the test in UTC so that backup folder names do not depend on the machine's zone.
class UTCZone {
public:
    // Saves any TZ so the destructor can put it back; tzset makes the C library pick up the new
    // value at once.
    UTCZone() {
        if (const char* zone = std::getenv("TZ")) {
            saved_ = zone;
        }
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // Restores the saved zone, or removes TZ if none was set, so later tests see the machine's own
    // zone.
    ~UTCZone() {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

// 2026-03-04 05:06:07 UTC.
const auto backupDate = std::chrono::system_clock::from_time_t(1772600767);

/// What a failing device stores of the bytes it is given.
using Stored = std::function<Bytes(std::span<const std::uint8_t>)>;

// everything stores what it is given. half keeps the first half rounded down (5 bytes keep 2).
// lastByteFlipped changes the final byte, so it needs a non-empty span.
const Stored everything = [](std::span<const std::uint8_t> b) { return Bytes(b.begin(), b.end()); };
const Stored half = [](std::span<const std::uint8_t> b) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2));
};
const Stored lastByteFlipped = [](std::span<const std::uint8_t> b) {
    Bytes stored(b.begin(), b.end());
    stored.back() ^= 0xFF;
    return stored;
};

/// A file writer that works like the system's for the first `good` files, then stores what
/// `stored` makes of each file's bytes and ends with `result`, as a failing device would.
FileWriter failingAfter(int good, Stored stored, FileWriteResult result) {
    // The file count lives behind a shared_ptr because the lambda is not mutable and copies of the
    // FileWriter must share one count. The post-increment compares the count before this file, so
    // with good = 1 the first file goes through the real writer and the second is the first to
    // fail.
    return [files = std::make_shared<int>(0), good, stored,
            result](int fd, std::span<const std::uint8_t> bytes) {
        if ((*files)++ < good) {
            return writeSyncAndClose(fd, bytes);
        }
        // Closes the descriptor itself. Reports EIO if even the altered bytes could not be
        // written, and the chosen result otherwise.
        const Bytes kept = stored(bytes);
        const bool wrote = writeAll(fd, kept);
        ::close(fd);
        return wrote ? result : FileWriteResult{EIO, false};
    };
}

/// A bootloader drive of the Sense board with `pages` pages of application code, and a folder
/// for backups next to it.
class InstallerTest : public ::testing::Test {
protected:
    // Each test starts with a well-formed drive; makeDrive lets a test replace the information or
    // the dump afterwards.
    void SetUp() override { makeDrive(test::xiaoInfoText(), dump); }

    void makeDrive(const std::string& info, const Bytes& current) {
        test::makeBootloaderDrive(drive, info, current);
    }

    // Sorted so comparisons do not depend on directory order; a missing backup root gives an empty
    // list.
    std::vector<std::string> backupFolders() const {
        std::vector<std::string> names;
        if (fs::exists(into)) {
            for (const auto& entry : fs::directory_iterator(into)) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first, so TZ is set before the other members are made and restored only after they
    // are gone.
    UTCZone zone;
    test::TemporaryFolder root;
    fs::path drive = root / "XIAO-SENSE";
    fs::path into = root / "data/Velto/firmware-backups";
    // code is declared before dump because dump is built from it, and members are initialised in
    // declaration order.
    Bytes code = test::applicationCode(12);
    Bytes dump = test::flashDump(code);
};

TEST_F(InstallerTest, BacksUpTheDumpTheInformationAndTheApplication) {
    const auto backup = UF2Installer::backup(drive, into, backupDate);
    ASSERT_TRUE(backup.ok()) << backup.error();

    // The folder name is the UTC time stamp followed by the board ID from the information text.
    const fs::path folder = into / "20260304-050607-nRF52840-SeeedXiaoSense-v1";
    EXPECT_EQ(*backup,
              (UF2Installer::Backup{folder, folder / "CURRENT.UF2", folder / "app-only.uf2"}));
    EXPECT_EQ(test::readBytes(folder / "CURRENT.UF2"), dump);
    const std::string info = test::xiaoInfoText();
    EXPECT_EQ(test::readBytes(folder / "INFO_UF2.TXT"), Bytes(info.begin(), info.end()));
    // The application-only image is the application's pages, block by block.
    EXPECT_EQ(test::readBytes(folder / "app-only.uf2"), test::applicationImage(code));
    // Exactly three entries, so nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(InstallerTest, NeverReusesABackupFolder) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(UF2Installer::backup(drive, into, backupDate).ok());
    }
    const std::string base = "20260304-050607-nRF52840-SeeedXiaoSense-v1";
    // Three backups in the same second get the bare name, then -2, then -3.
    EXPECT_EQ(backupFolders(), (std::vector<std::string>{base, base + "-2", base + "-3"}));
}

TEST_F(InstallerTest, BacksUpADumpWithoutAnApplication) {
    // An all-erased dump has no application. The backup still keeps the dump and the information,
    // and skips app-only.uf2 without failing.
    makeDrive(test::xiaoInfoText(), test::flashDump({}));
    const auto backup = UF2Installer::backup(drive, into, backupDate);
    ASSERT_TRUE(backup.ok()) << backup.error();
    EXPECT_EQ(backup->applicationOnly, std::nullopt);
    EXPECT_TRUE(fs::exists(backup->directory / "CURRENT.UF2"));
    EXPECT_TRUE(fs::exists(backup->directory / "INFO_UF2.TXT"));
    EXPECT_FALSE(fs::exists(backup->directory / "app-only.uf2"));
}

TEST_F(InstallerTest, CreatesNothingWithoutADump) {
    fs::remove(drive / "CURRENT.UF2");
    auto backup = UF2Installer::backup(drive, into, backupDate);
    EXPECT_EQ(backup.error(),
              "The drive has no CURRENT.UF2, so the current firmware can't be backed up.");
    EXPECT_EQ(backup.failure(), UF2Installer::Failure::noCurrent());
    EXPECT_FALSE(fs::exists(into));
}

// A dump that was there but could not be read used to pass for a drive without one, and the
// install went on to write without the backup it promised.
TEST_F(InstallerTest, ADumpThatCantBeReadStopsTheBackupWithTheReason) {
    const fs::path current = drive / "CURRENT.UF2";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    // Each case puts something at CURRENT.UF2 that exists but is not a readable regular file.
    // remove_all first clears what the previous case left, which may be a folder. The looping link
    // reports the system's own message.
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(current.c_str(), 0644), 0); },
         "it is a named pipe, not a file"},
        {"folder", [&] { fs::create_directory(current); }, "it is a folder, not a file"},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", current); },
         "it is a device, not a file"},
        {"larger than any flash",
         [&] { root.write(current, std::string(UF2::maxFileSize + 1, '\0')); },
         "it holds more than 2097152 bytes"},
        {"link that loops", [&] { fs::create_symlink(current, current); },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(current);
        c.make();
        const auto backup = UF2Installer::backup(drive, into, backupDate);
        ASSERT_FALSE(backup.ok());
        EXPECT_EQ(backup.failure(), UF2Installer::Failure::unreadableCurrent(c.reason));
        EXPECT_EQ(backup.error(), "CURRENT.UF2 on the drive can't be read (" + c.reason +
                                      "), so the current firmware can't be backed up. Nothing "
                                      "was written to the board.");
        // No case creates the backup root.
        EXPECT_FALSE(fs::exists(into));
    }
}

// A backup was saved without being read back, so a device that stored something else, or
// failed half-way, left a folder that looked like a good backup.
TEST_F(InstallerTest, ABackupThatFailsLeavesNoFolderBehind) {
    const std::string folder = (into / "20260304-050607-nRF52840-SeeedXiaoSense-v1").string();
    struct Case {
        const char* name;
        FileWriter writer;
        std::string text;
    };
    // The writer's count follows the order the backup saves its files: failing after 0 hits
    // CURRENT.UF2, after 1 hits INFO_UF2.TXT, and after 2 hits app-only.uf2. Reading back catches
    // a flipped byte reported as success, and an INFO_UF2.TXT that grew is reported as holding
    // more than the expected size.
    const Case cases[] = {
        {"stores other bytes", failingAfter(0, lastByteFlipped, {0, true}),
         "The CURRENT.UF2 saved in " + folder + " differs from what was meant to be stored."},
        {"stores more bytes",
         failingAfter(1, [](auto b) { return Bytes(b.size() + 1, 0); }, {0, true}),
         "The INFO_UF2.TXT saved in " + folder + " can't be read back (it holds more than " +
             std::to_string(test::xiaoInfoText().size()) + " bytes)."},
        {"fills up", failingAfter(0, half, {ENOSPC, false}),
         "Could not save CURRENT.UF2 in " + folder + ": No space left on device."},
        {"fails to synchronise the application", failingAfter(2, everything, {EIO, true}),
         "Could not save app-only.uf2 in " + folder + ": Input/output error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's writer is made fresh in the table, so its file count starts at zero on this
        // call.
        const auto backup = UF2Installer::backup(drive, into, backupDate, c.writer);
        ASSERT_FALSE(backup.ok());
        EXPECT_EQ(backup.failure().kind(), UF2Installer::Failure::Case::fileSystem);
        EXPECT_EQ(backup.error(), c.text);
        // Every failure, whatever file it hits, removes the whole folder.
        EXPECT_TRUE(backupFolders().empty());
    }
    // The same drive backs up well on a device that works.
    ASSERT_TRUE(UF2Installer::backup(drive, into, backupDate).ok());
    EXPECT_EQ(backupFolders().size(), 1u);
}

TEST_F(InstallerTest, PassesOnAFolderThatCantBeMade) {
    root.write("data/file", "a regular file where a folder should be");
    // A regular file sits where a folder of the backup path should be, so the folder cannot be
    // made; only the start of the message is fixed.
    const auto backup = UF2Installer::backup(drive, root / "data/file/backups", backupDate);
    EXPECT_EQ(backup.failure().kind(), UF2Installer::Failure::Case::fileSystem);
    EXPECT_TRUE(backup.error().starts_with("Could not create the backup folder "))
        << backup.error();
}

TEST(UF2InstallerNames, ReduceTheBoardIDToLettersNumbersHyphensAndUnderscores) {
    UTCZone zone;
    struct Case {
        std::optional<std::string> boardID;
        const char* name;
    };
    // Dots, slashes and spaces are dropped, so the board ID cannot add path parts. Letters and
    // digits of any script stay, while other symbols and invalid bytes go. An empty ID leaves just
    // the trailing hyphen, and a missing one becomes board.
    const Case cases[] = {
        {"nRF52840-Seeed_Xiao v1.0/../x", "20260304-050607-nRF52840-Seeed_Xiaov10x"},
        {"", "20260304-050607-"},
        {std::nullopt, "20260304-050607-board"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x98\x83 \xD9\xA3",
         "20260304-050607-Gr\xC3\xBC\xC3\x9F"
         "e\xD9\xA3"},
        {"bad\xFFutf8", "20260304-050607-badutf8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UF2Installer::backupFolderName(backupDate, c.boardID), c.name);
    }
}

TEST_F(InstallerTest, ChecksTheDriveAndNamesEveryProblem) {
    // This information names another chip and has no Board-ID, and check reports both problems in
    // one message.
    makeDrive("Model: nRF52833\nSoftDevice: S140 7.3.0\n", dump);
    EXPECT_EQ(UF2Installer::check(drive).error(),
              "This drive can't take Veltoria firmware: Board-ID/Model do not identify an "
              "nRF52840 board. INFO_UF2.TXT has no Board-ID.");
    EXPECT_EQ(UF2Installer::check(root / "nowhere").error(),
              "This drive can't take Veltoria firmware: The selected item is not a folder or "
              "mounted drive.");
    // backup runs the same drive check and stops before making the backup root.
    EXPECT_EQ(UF2Installer::backup(drive, into, backupDate).failure().kind(),
              UF2Installer::Failure::Case::drive);
    EXPECT_FALSE(fs::exists(into));
}

TEST_F(InstallerTest, WritesTheImageToTheDrive) {
    const Bytes image = test::applicationImage(code);
    const auto outcome = UF2Installer::write(image, drive);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(*outcome, UF2Installer::Outcome::written());
    EXPECT_EQ(test::readBytes(drive / "VELTORIA.UF2"), image);

    // A second write replaces the first file.
    const Bytes smaller = test::applicationImage(test::applicationCode(1));
    ASSERT_TRUE(UF2Installer::write(smaller, drive).ok());
    // No bytes of the larger image remain after the smaller one is written.
    EXPECT_EQ(test::readBytes(drive / "VELTORIA.UF2"), smaller);
}

TEST_F(InstallerTest, JudgesTheImageBeforeTheDrive) {
    makeDrive("Model: nothing we know\n", dump);
    // The dump is refused as an image because its blocks carry another family, and the drive's
    // unknown model is never mentioned, which shows the image is judged first.
    EXPECT_EQ(UF2Installer::write(dump, drive).error(),
              "The firmware image is not safe to install: Block 0 has family 0x28860045, not "
              "nRF52840 (0xADA52840).");
    EXPECT_FALSE(fs::exists(drive / "VELTORIA.UF2"));
}

TEST_F(InstallerTest, RefusesATargetThatIsNotARegularFile) {
    const Bytes image = test::applicationImage(code);
    const std::string failed =
        "Writing the firmware failed: could not create VELTORIA.UF2 on the drive";
    // A folder of that name, a link that would write elsewhere, a FIFO that would block.
    fs::create_directory(drive / "VELTORIA.UF2");
    EXPECT_EQ(UF2Installer::write(image, drive).error(), failed);
    fs::remove(drive / "VELTORIA.UF2");

    root.write("elsewhere", "keep me");
    fs::create_symlink(root / "elsewhere", drive / "VELTORIA.UF2");
    // The link is refused, and the file it points to keeps its content.
    EXPECT_EQ(UF2Installer::write(image, drive).error(), failed);
    EXPECT_EQ(test::readBytes(root / "elsewhere"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    fs::remove(drive / "VELTORIA.UF2");

    ASSERT_EQ(::mkfifo((drive / "VELTORIA.UF2").c_str(), 0644), 0);
    EXPECT_EQ(UF2Installer::write(image, drive).error(), failed);
}

TEST_F(InstallerTest, TakesAWriteThatLosesTheDriveAsFinished) {
    // The file size limit makes the write fail part-way, as a board that restarts would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ keeps the process alive, so the write sees an error instead. With a
    // 1024-byte limit, the 12-block, 6144-byte image fails part-way.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto outcome = UF2Installer::write(test::applicationImage(code), drive);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    // A write cut short still counts as ok. The outcome says the drive went away, with the
    // system's error text, and false because not every byte reached the system.
    EXPECT_EQ(*outcome, UF2Installer::Outcome::driveWentAway("File too large", false));
}

TEST_F(InstallerTest, AWriteThatFailsSaysWhetherTheWholeImageReachedTheSystem) {
    const Bytes image = test::applicationImage(code);
    struct Case {
        const char* name;
        FileWriter writer;
        UF2Installer::Outcome outcome;
    };
    // The flag in the writer's result becomes the outcome's second argument. The full drive stored
    // only half, while the failed synchronisation came after every byte was handed over.
    const Case cases[] = {
        {"full drive", failingAfter(0, half, {ENOSPC, false}),
         UF2Installer::Outcome::driveWentAway("No space left on device", false)},
        {"failed synchronisation", failingAfter(0, everything, {EIO, true}),
         UF2Installer::Outcome::driveWentAway("Input/output error", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = UF2Installer::write(image, drive, c.writer);
        ASSERT_TRUE(outcome.ok()) << outcome.error();
        EXPECT_EQ(*outcome, c.outcome);
    }
}

TEST(DriveFiles, WriteNewFileNeverReplacesAndLeavesNoTemporaryFile) {
    test::TemporaryFolder folder;
    const Bytes first = {1, 2, 3};
    // writeNewFile returns the path of the file it made.
    const auto written = writeNewFile(folder.path(), "CURRENT.UF2", first);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(*written, folder / "CURRENT.UF2");

    const auto again = writeNewFile(folder.path(), "CURRENT.UF2", Bytes{9, 9});
    EXPECT_EQ(again.error(),
              "Could not save CURRENT.UF2 in " + folder.path().string() + ": File exists.");
    EXPECT_EQ(test::readBytes(folder / "CURRENT.UF2"), first);
    // A single entry shows the refused second write left no temporary file beside the first.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace veltoria
