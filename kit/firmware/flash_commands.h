#pragma once

#include <string>
#include <string_view>

namespace veltoria {

/// The command lines a user runs by hand to flash the board with the maker's script: check the
/// drive, back up, validate the image, dry run and write. Every argument is quoted so that a
/// POSIX shell reads it back unchanged; nothing here runs them.
struct FlashCommands {
    /// Builds the five lines from the checkout folder `repo` ("." for the current folder), the
    /// image and drive paths, the board's Board-ID and the backup folder.
    FlashCommands(std::string_view repo, std::string_view image, std::string_view drive,
                  std::string_view boardID, std::string_view backupDir);

    std::string info;
    std::string backup;
    std::string inspect;
    std::string dryRun;
    std::string write;

    /// `text` as one shell word: unchanged when it is not empty and only has letters, numbers
    /// and the characters "/._-+:=@,"; else in single quotes, with each single quote inside
    /// written as '\''. Invalid UTF-8 is quoted too. Pure.
    static std::string quote(std::string_view text);

    bool operator==(const FlashCommands&) const = default;
};

} // namespace veltoria
