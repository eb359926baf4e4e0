#include "kit/firmware/uf2_installer.h"

#include "kit/base/data_folder.h"
#include "kit/base/file_io.h"
#include "kit/base/format.h"
#include "kit/base/unicode.h"
#include "kit/base/unique_fd.h"
#include "kit/firmware/bootloader_volume.h"
#include "kit/firmware/drive_files.h"
#include "kit/firmware/sha256.h"
#include "kit/firmware/uf2.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veltoria::UF2Installer {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : " ") + part;
    }
    return text;
}

/// Makes a new folder `base` (or `base-2`, `base-3` … when taken) inside `into`.
Expected<fs::path, Failure> makeBackupFolder(const fs::path& into, const std::string& base) {
    std::error_code error;
    fs::create_directories(into, error);
    if (error) {
        return Failure::fileSystem("Could not create the backup folder " + into.string() + ": " +
                                   error.message() + ".");
    }
    // mkdir itself decides whether a name is free, so two backups never share a folder.
    for (int counter = 1;; ++counter) {
        const fs::path folder = into / (counter == 1 ? base : base + "-" + formatInteger(counter));
        if (::mkdir(folder.c_str(), 0755) == 0) {
            return folder;
        }
        if (errno != EEXIST) {
            return Failure::fileSystem("Could not create the backup folder " + folder.string() +
                                       ": " + systemErrorText(errno) + ".");
        }
    }
}

/// Writes one backup file and reads it back: what the folder holds must hash like `bytes`.
Expected<fs::path, Failure> save(const fs::path& folder, const std::string& name,
                                 std::span<const std::uint8_t> bytes, const FileWriter& writer) {
    auto saved = writeNewFile(folder, name, bytes, writer);
    if (!saved) {
        return Failure::fileSystem(saved.error());
    }
    const auto stored = readRegularFile(*saved, bytes.size());
    const std::string where = "The " + name + " saved in " + folder.string();
    if (!stored) {
        return Failure::fileSystem(where + " can't be read back (" + stored.error() + ").");
    }
    if (SHA256::digest(*stored) != SHA256::digest(bytes)) {
        return Failure::fileSystem(where + " differs from what was meant to be stored.");
    }
    return *saved;
}

/// Fills a new backup folder with the dump, the information file when the drive's can be read
/// and the application rebuilt from the dump when there is one, then synchronises the folder and
/// its parent so that the backup survives a crash.
Expected<Backup, Failure> fill(const fs::path& folder, const fs::path& drive,
                               std::span<const std::uint8_t> current, const FileWriter& writer) {
    Backup result{folder, {}, std::nullopt};
    auto saved = save(folder, BootloaderVolume::currentName, current, writer);
    if (!saved) {
        return saved.failure();
    }
    result.current = *saved;
    const auto infoFile =
        readRegularFile(drive / BootloaderVolume::infoName, BootloaderVolume::maxInfoSize);
    if (infoFile) {
        if (auto savedInfo = save(folder, BootloaderVolume::infoName, *infoFile, writer);
            !savedInfo) {
            return savedInfo.failure();
        }
    }
    if (const auto rebuilt = UF2::applicationOnly(current)) {
        auto savedApp = save(folder, applicationOnlyName, *rebuilt, writer);
        if (!savedApp) {
            return savedApp.failure();
        }
        result.applicationOnly = *savedApp;
    }
    for (const fs::path& synced : {folder, folder.parent_path()}) {
        if (const int error = syncFolder(synced); error != 0) {
            return Failure::fileSystem("Could not save the backup in " + folder.string() + ": " +
                                       systemErrorText(error) + ".");
        }
    }
    return result;
}

/// Takes away a backup folder that failed, so that it never passes for a backup; one that can't
/// be removed is named as failed instead.
void discard(const fs::path& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    if (error && fs::exists(folder, error)) {
        renameNoReplace(folder, folder.string() + "-failed");
    }
}

} // namespace

std::string Failure::errorDescription() const {
    switch (case_) {
    case Case::drive:
        return "This drive can't take Veltoria firmware: " + joined(problems_);
    case Case::image:
        return "The firmware image is not safe to install: " + message_;
    case Case::write:
        return "Writing the firmware failed: " + message_;
    case Case::noCurrent:
        return "The drive has no CURRENT.UF2, so the current firmware can't be backed up.";
    case Case::unreadableCurrent:
        return "CURRENT.UF2 on the drive can't be read (" + message_ +
               "), so the current firmware can't be backed up. Nothing was written to the board.";
    case Case::fileSystem:
        return message_;
    }
    return {};
}

Expected<BootloaderInfo, Failure> check(const fs::path& drive) {
    auto info = BootloaderVolume::inspect(drive);
    if (!info) {
        return Failure::drive({info.error()});
    }
    auto problems = info->problems();
    if (!problems.empty()) {
        return Failure::drive(std::move(problems));
    }
    return std::move(*info);
}

fs::path backupsFolder(const fs::path& base) {
    return dataFolder(base) / "firmware-backups";
}

std::string backupFolderName(std::chrono::system_clock::time_point date,
                             const std::optional<std::string>& boardID) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    std::string name = cformat("%04d%02d%02d-%02d%02d%02d-", local.tm_year + 1900, local.tm_mon + 1,
                               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string label = boardID.value_or("board");
    for (std::size_t i = 0; i < label.size();) {
        const DecodedCodePoint c = decodeUtf8(label, i);
        if (c.valid && (isLetterOrNumber(c.value) || c.value == '-' || c.value == '_')) {
            name.append(label, i, c.length);
        }
        i += c.length;
    }
    return name;
}

Expected<Backup, Failure> backup(const fs::path& drive, const fs::path& into,
                                 std::chrono::system_clock::time_point date,
                                 const FileWriter& writer) {
    auto info = check(drive);
    if (!info) {
        return info.failure();
    }
    const auto current = readRegularFile(drive / BootloaderVolume::currentName, UF2::maxFileSize);
    if (!current) {
        // Only a drive without the file goes on without a backup; one that can't be read stops
        // the install before anything is written.
        if (current.failure().kind() == ReadFailure::Case::missing) {
            return Failure::noCurrent();
        }
        return Failure::unreadableCurrent(current.error());
    }
    auto folder = makeBackupFolder(into, backupFolderName(date, info->boardID()));
    if (!folder) {
        return folder.failure();
    }
    auto filled = fill(*folder, drive, *current, writer);
    if (!filled) {
        discard(*folder);
    }
    return filled;
}

Expected<Outcome, Failure> write(std::span<const std::uint8_t> image, const fs::path& to,
                                 const FileWriter& writer) {
    if (const auto summary = UF2::validate(image); !summary) {
        return Failure::image(summary.error());
    }
    if (auto info = check(to); !info) {
        return info.failure();
    }
    // Never follow a link or wait for a reader: only a regular file on the drive is written.
    UniqueFd file(::open((to / targetName).c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Failure::write("could not create VELTORIA.UF2 on the drive");
    }
    if (const FileWriteResult written = writer(file.release(), image); written.error != 0) {
        return Outcome::driveWentAway(systemErrorText(written.error), written.allWritten);
    }
    return Outcome::written();
}

} // namespace veltoria::UF2Installer
