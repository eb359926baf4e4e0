/*
 * Tests loading the firmware carried with the app: a firmware.json manifest that names a UF2 image
 * and its SHA-256 digest, read through a FileReader callback. FirmwareFolder serves as that
 * callback and logs each name asked for, so the tests check which files were read, and in what
 * order, as well as the result. Each failure is checked twice: as the fixed in-app text from
 * error() and as the folder text that failure().errorDescription builds for "/opt/fw". Further
 * tests cover choosing among several sources, the reader over a real folder, and how
 * FirmwareStatus compares the installed and bundled versions.
 */
#include "kit/firmware/bundled_firmware.h"
#include "kit/firmware/firmware_status.h"
#include "kit/firmware/sha256.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/uf2_images.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace veltoria {
namespace {

using test::Bytes;

// Turns text into file bytes, used for the manifest contents.
Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

/// A firmware folder in memory that remembers which files were asked for.
struct FirmwareFolder {
    // File name to contents; a name not in the map reads as absent.
    std::map<std::string, Bytes> files;
    // Every name asked for, in call order, including names that were not found.
    std::vector<std::string> reads;

    // The lambda captures this, so the folder must outlive any reader it hands out. Each call logs
    // the name first, then returns a copy of the stored bytes or nullopt.
    BundledFirmware::FileReader reader() {
        return [this](const std::string& name) -> std::optional<Bytes> {
            reads.push_back(name);
            const auto it = files.find(name);
            return it == files.end() ? std::nullopt : std::optional<Bytes>(it->second);
        };
    }
};

// A well-formed application image; the first test expects its summary to count 2 blocks.
const Bytes image = test::applicationImage(test::applicationCode(2));

// extra is spliced in after sha256, just before the closing brace. The default adds a board, and
// passing "" leaves board out, as the "no board" case needs.
std::string manifest(const std::string& version, const std::string& file, const std::string& sha,
                     const std::string& extra = R"(, "board": "XIAO nRF52840 Sense")") {
    return R"({"version": ")" + version + R"(", "file": ")" + file + R"(", "sha256": ")" + sha +
           "\"" + extra + "}";
}

TEST(BundledFirmware, LoadsTheManifestAndTheImageItNames) {
    FirmwareFolder folder;
    // The extra text both sets the board and adds a notes key. The manifest compared below has no
    // notes, so unknown keys are dropped.
    folder.files["firmware.json"] =
        bytesOf(manifest("0.6.2", "veltoria-0.6.2.uf2", SHA256::hex(image), R"(, "board": "XIAO",
                "notes": "extra keys are ignored")"));
    folder.files["veltoria-0.6.2.uf2"] = image;

    const auto firmware = BundledFirmware::load(folder.reader());
    ASSERT_TRUE(firmware.ok()) << firmware.error();
    // The manifest's version text "0.6.2" is parsed into its three numbers.
    EXPECT_EQ(firmware->version(), (FirmwareVersion{0, 6, 2}));
    EXPECT_EQ(firmware->manifest(), (BundledFirmware::Manifest{"0.6.2", "veltoria-0.6.2.uf2",
                                                               SHA256::hex(image), "XIAO"}));
    EXPECT_EQ(firmware->image(), image);
    EXPECT_EQ(firmware->summary().sha256, SHA256::hex(image));
    EXPECT_EQ(firmware->summary().blocks, 2);
}

// Built into the program, each failure keeps its fixed text; read from a folder on disk, it
// used to read the same ("in the app", "carries no firmware") instead of naming the folder and
// what in it is wrong.
TEST(BundledFirmware, RefusesWhatCantBeCarried) {
    const std::string sha = SHA256::hex(image);
    // Starts as a copy of the good image. Its digest, as the manifest's sha256, lets the "digest
    // of another file" case test a mismatch with a well-formed digest.
    Bytes unsafe = image;
    test::setWord(unsafe, 8, 0); // untyped first block
    const std::string unreadable = "The firmware manifest in the app is unreadable.";
    const std::string missing = "This build of Veltoria carries no firmware.";
    const std::string manifestIn = "The firmware.json in /opt/fw ";
    // The prefix for failures found after the image was read, which name the folder rather than
    // the manifest.
    const std::string readFrom = "Veltoria read firmware from /opt/fw, but the firmware in that "
                                 "folder ";
    const std::string mismatch = "does not match its checksum.";
    struct Case {
        const char* name;
        std::optional<std::string> manifestText;
        Bytes imageBytes;
        std::string text;
        std::string folderText;         ///< read from the folder "/opt/fw"
        std::vector<std::string> reads; ///< the files asked for, in order
    };
    // The reads column shows the order of checks. Faults in the manifest itself (not JSON, no
    // object, missing or mistyped key, a file that is no plain name) stop before fw.uf2 is asked
    // for. The version, the image's safety and the checksum are judged only after it is read. The
    // file must be a plain name in the folder, so "..", a subfolder and a leading dot are all
    // refused.
    const Case cases[] = {
        {"no firmware folder",
         std::nullopt,
         image,
         missing,
         manifestIn + "can't be read.",
         {"firmware.json"}},
        {"image missing",
         manifest("1.0.0", "fw.uf2", sha),
         {},
         missing,
         manifestIn + "names the image fw.uf2, which is not in that folder or can't be read.",
         {"firmware.json", "fw.uf2"}},
        {"not JSON",
         "{\"version\":",
         image,
         unreadable,
         manifestIn + "can't be read: it is not valid JSON.",
         {"firmware.json"}},
        {"not an object",
         "[]",
         image,
         unreadable,
         manifestIn + "can't be read: it holds no JSON object.",
         {"firmware.json"}},
        {"no board",
         manifest("1.0.0", "fw.uf2", sha, ""),
         image,
         unreadable,
         manifestIn + "can't be read: it has no \"board\".",
         {"firmware.json"}},
        {"version not text",
         R"({"version": 1, "file": "fw.uf2", "sha256": "", "board": ""})",
         image,
         unreadable,
         manifestIn + "can't be read: its \"version\" is not text.",
         {"firmware.json"}},
        {"parent folder",
         manifest("1.0.0", "../fw.uf2", sha),
         image,
         unreadable,
         manifestIn + "can't be read: its \"file\" (../fw.uf2) is no file name inside that "
                      "folder.",
         {"firmware.json"}},
        {"subfolder",
         manifest("1.0.0", "sub/fw.uf2", sha),
         image,
         unreadable,
         manifestIn + "can't be read: its \"file\" (sub/fw.uf2) is no file name inside that "
                      "folder.",
         {"firmware.json"}},
        {"hidden file",
         manifest("1.0.0", ".fw.uf2", sha),
         image,
         unreadable,
         manifestIn + "can't be read: its \"file\" (.fw.uf2) is no file name inside that "
                      "folder.",
         {"firmware.json"}},
        // The version is judged before the image, which is unsafe here too.
        {"two-number version",
         manifest("1.0", "fw.uf2", sha),
         unsafe,
         "The firmware manifest has an invalid version (1.0).",
         manifestIn + "has an invalid version (1.0).",
         {"firmware.json", "fw.uf2"}},
        {"unsafe image",
         manifest("1.0.0", "fw.uf2", SHA256::hex(unsafe)),
         unsafe,
         "The firmware in the app is not a safe image: Block 0 has no family ID; untyped images "
         "are refused.",
         readFrom + "is not a safe image: Block 0 has no family ID; untyped images are refused.",
         {"firmware.json", "fw.uf2"}},
        {"digest with a trailing space",
         manifest("1.0.0", "fw.uf2", sha + " "),
         image,
         "The firmware in the app " + mismatch,
         readFrom + mismatch,
         {"firmware.json", "fw.uf2"}},
        {"digest of another file",
         manifest("1.0.0", "fw.uf2", SHA256::hex(unsafe)),
         image,
         "The firmware in the app " + mismatch,
         readFrom + mismatch,
         {"firmware.json", "fw.uf2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareFolder folder;
        // Without manifest text there is no firmware.json. An empty imageBytes leaves fw.uf2
        // absent, so "image missing" asks for it and gets nothing.
        if (c.manifestText) {
            folder.files["firmware.json"] = bytesOf(*c.manifestText);
        }
        if (!c.imageBytes.empty()) {
            folder.files["fw.uf2"] = c.imageBytes;
        }
        const auto loaded = BundledFirmware::load(folder.reader());
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error(), c.text);
        // The same failure, described for a folder on disk.
        EXPECT_EQ(loaded.failure().errorDescription("/opt/fw"), c.folderText);
        EXPECT_EQ(folder.reads, c.reads);
    }
}

TEST(BundledFirmware, AcceptsAnUpperCaseDigest) {
    // Every hex letter is upper-cased, and make still accepts the digest, so it is compared
    // without regard to case; a trailing space, in contrast, fails above.
    std::string sha = SHA256::hex(image);
    for (char& c : sha) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // make takes the manifest bytes and the image directly, with no reader involved.
    EXPECT_TRUE(BundledFirmware::make(bytesOf(manifest("0.6.0", "fw.uf2", sha)), image).ok());
}

TEST(BundledFirmware, ManifestReadsBackWhatItWrites) {
    // The quotes in the board value check that encode escapes them and decode restores them.
    const BundledFirmware::Manifest original{"0.6.0", "fw.uf2", "AB12", "Board \"quoted\""};
    EXPECT_EQ(BundledFirmware::Manifest::decode(bytesOf(original.encode())), original);
}

TEST(BundledFirmware, TheFirstSourceWithAManifestDecides) {
    const Bytes other = test::applicationImage(test::applicationCode(3));
    FirmwareFolder empty, broken, first, second;
    // The "00" digest matches no image, so this folder's firmware fails its checksum.
    broken.files["firmware.json"] = bytesOf(manifest("1.0.0", "fw.uf2", "00"));
    broken.files["fw.uf2"] = image;
    const auto carried = [](FirmwareFolder& folder, const Bytes& bytes, const char* version) {
        folder.files["firmware.json"] = bytesOf(manifest(version, "fw.uf2", SHA256::hex(bytes)));
        folder.files["fw.uf2"] = bytes;
    };
    carried(first, image, "0.6.1");
    carried(second, other, "0.6.2");
    struct Case {
        const char* name;
        std::vector<BundledFirmware::FileReader> sources;
        std::optional<std::size_t> source;
        std::string versionOrError;
    };
    // source is the index in the vector of the source that decided. An empty function and a folder
    // without a manifest are both passed over. A manifest that exists but fails ends the search
    // with its error, and no later source is tried.
    const Case cases[] = {
        {"none holds one",
         {empty.reader(), {}},
         std::nullopt,
         "This build of Veltoria carries no firmware."},
        {"a reader that is not there is passed over",
         {{}, first.reader(), second.reader()},
         1,
         "0.6.1"},
        {"an empty folder is passed over", {empty.reader(), second.reader()}, 1, "0.6.2"},
        // A folder whose firmware fails its checks is not silently replaced by another one.
        {"a failing first one stops the search",
         {broken.reader(), first.reader()},
         0,
         "The firmware in the app does not match its checksum."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // first is cleared each time so that, when source 0 decides, an empty log proves first was
        // never asked after broken failed.
        first.reads.clear();
        const auto found = loadFirstFirmware(c.sources);
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.firmware ? found.firmware->version().description() : found.firmware.error(),
                  c.versionOrError);
        if (c.source == 0u) {
            EXPECT_TRUE(first.reads.empty()) << "a later source was read";
        }
    }
}

TEST(BundledFirmware, FolderReaderReadsOnlyRegularFilesOfBoundedSize) {
    const test::TemporaryFolder folder("veltoria-firmware-folder");
    test::writeFirmwareFolder(folder.path(), image, "0.6.2");
    // The reader over a real folder; the whole firmware must load through it first.
    const auto reader = BundledFirmware::folderReader(folder.path());
    const auto loaded = BundledFirmware::load(reader);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->image(), image);

    std::filesystem::create_directory(folder / "a-folder");
    ASSERT_EQ(::mkfifo((folder / "a-fifo").c_str(), 0600), 0);
    // One byte over UF2::maxFileSize, the bound the reader enforces.
    folder.write("too-large", Bytes(UF2::maxFileSize + 1, 0));
    for (const char* name : {"missing", "a-folder", "a-fifo", "too-large"}) {
        SCOPED_TRACE(name);
        // A missing name, a folder, a FIFO and an oversized file all read as nullopt.
        EXPECT_FALSE(reader(name).has_value()); // and never waits on the FIFO
    }
}

TEST(FirmwareStatus, ComparesMajorMinorAndPatch) {
    struct Case {
        FirmwareVersion installed;
        std::optional<FirmwareVersion> bundled;
        FirmwareStatus expected;
    };
    const FirmwareVersion v059{0, 5, 9}, v060{0, 6, 0}, v100{1, 0, 0}, v099{0, 9, 9};
    // Versions compare by major, then minor, then patch: 0.5.9 below 0.6.0 offers an update, and
    // 1.0.0 above 0.9.9 is newer than the app, so major outweighs minor. With nothing bundled, the
    // result is noBundledFirmware whatever is installed.
    const Case cases[] = {
        {v059, v060, FirmwareStatus::updateAvailable(v059, v060)},
        {v100, v099, FirmwareStatus::newerThanApp(v100, v099)},
        {{0, 6, 1},
         FirmwareVersion{0, 6, 2},
         FirmwareStatus::updateAvailable({0, 6, 1}, {0, 6, 2})},
        {v060, v060, FirmwareStatus::current()},
        {v060, std::nullopt, FirmwareStatus::noBundledFirmware()},
        {v100, std::nullopt, FirmwareStatus::noBundledFirmware()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.description());
        EXPECT_EQ(FirmwareStatus::compare(c.installed, c.bundled), c.expected);
    }
}

} // namespace
} // namespace veltoria
