#include "kit/platform/linux/mountinfo_volumes.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace veltoria {
namespace {

// A mount table of many thousand entries stays far below this.
constexpr std::size_t maxTableBytes = 16 * 1024 * 1024;

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

/// A field with the kernel's octal escapes ("\ooo") decoded; other backslashes stay.
std::string unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

/// The fields of a line, split at every single space. The kernel escapes spaces inside a field,
/// so two spaces in a row enclose an empty field (a mount without a source), which is kept.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t stop = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, stop - start));
        if (stop == line.size()) {
            return fields;
        }
        start = stop + 1;
    }
}

/// One line: id, parent, major:minor, root, mount point, options, optional fields, "-",
/// file system type, source, super options.
std::optional<MountinfoEntry> parseLine(std::string_view line) {
    const auto fields = fieldsOf(line);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    for (std::size_t i = 6; i < fields.size(); ++i) {
        if (fields[i] == "-") {
            if (i + 2 >= fields.size()) {
                return std::nullopt;
            }
            return MountinfoEntry{unescaped(fields[3]), unescaped(fields[4]),
                                  unescaped(fields[i + 1]), unescaped(fields[i + 2])};
        }
    }
    return std::nullopt;
}

bool hasHiddenFolder(const std::filesystem::path& path) {
    for (const auto& part : path) {
        const std::string name = part.string();
        if (name.size() > 1 && name[0] == '.' && name != "..") {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<MountinfoEntry> parseMountinfo(std::string_view text) {
    std::vector<MountinfoEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = std::min(text.find('\n', start), text.size());
        if (auto entry = parseLine(text.substr(start, stop - start))) {
            entries.push_back(std::move(*entry));
        }
        start = stop + 1;
    }
    return entries;
}

std::vector<MountedVolume> mountedVolumes(std::string_view mountinfo) {
    std::vector<MountedVolume> volumes;
    for (const MountinfoEntry& entry : parseMountinfo(mountinfo)) {
        const std::filesystem::path path = entry.mountPoint;
        if (!entry.source.starts_with("/dev/") || !entry.mountPoint.starts_with('/') ||
            hasHiddenFolder(path)) {
            continue;
        }
        const std::string name = path.filename().string();
        volumes.push_back({path, name.empty() ? path.string() : name});
    }
    return volumes;
}

MountinfoVolumes::MountinfoVolumes(std::filesystem::path table) : table_(std::move(table)) {
}

std::vector<MountedVolume> MountinfoVolumes::volumes() const {
    // The kernel gives the table a size of 0, so it is read until its end, within a bound.
    std::ifstream in(table_, std::ios::binary);
    std::string text;
    char chunk[8192];
    while (in && text.size() < maxTableBytes) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() >= maxTableBytes) {
        text.erase(text.rfind('\n') + 1); // a cut line would name the wrong folder
    }
    return mountedVolumes(text);
}

} // namespace veltoria
