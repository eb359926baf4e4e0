#include "kit/platform/linux/mountinfo_volumes.h"

#include <algorithm>
#include <charconv>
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

/// A whole field of decimal digits as a number; nothing for anything else.
template <class T> std::optional<T> number(std::string_view field) {
    T value{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty()) {
        return std::nullopt;
    }
    return value;
}

/// The mount id field and the "major:minor" field as an identity.
std::optional<MountIdentity> identityOf(std::string_view id, std::string_view device) {
    const std::size_t colon = device.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto mountId = number<std::uint64_t>(id);
    const auto major = number<unsigned>(device.substr(0, colon));
    const auto minor = number<unsigned>(device.substr(colon + 1));
    if (!mountId || !major || !minor) {
        return std::nullopt;
    }
    return MountIdentity{*mountId, *major, *minor};
}

/// One line: id, parent, major:minor, root, mount point, options, optional fields, "-",
/// file system type, source, super options.
std::optional<MountinfoEntry> parseLine(std::string_view line) {
    const auto fields = fieldsOf(line);
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const auto identity = identityOf(fields[0], fields[2]);
    if (!identity) {
        return std::nullopt;
    }
    for (std::size_t i = 6; i < fields.size(); ++i) {
        if (fields[i] == "-") {
            if (i + 2 >= fields.size()) {
                return std::nullopt;
            }
            return MountinfoEntry{unescaped(fields[3]), unescaped(fields[4]),
                                  unescaped(fields[i + 1]), unescaped(fields[i + 2]), *identity};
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
        volumes.push_back({path, name.empty() ? path.string() : name, entry.identity});
    }
    return volumes;
}

bool stillMounted(std::string_view mountinfo, const MountIdentity& mount,
                  const std::filesystem::path& sysfs) {
    const auto entries = parseMountinfo(mountinfo);
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&](const MountinfoEntry& e) { return e.identity == mount; });
    if (!listed || mount.major == 0) {
        return listed;
    }
    // A mount stays listed after its device is gone until it is unmounted, and serves what
    // the cache still holds of it; the device's own entry goes with the device.
    const std::string device = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    std::error_code error;
    return std::filesystem::exists(sysfs / "dev" / "block" / device, error);
}

MountinfoVolumes::MountinfoVolumes(std::filesystem::path table, std::filesystem::path sysfs)
    : table_(std::move(table)), sysfs_(std::move(sysfs)) {
}

std::string MountinfoVolumes::readTable() const {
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
    return text;
}

std::vector<MountedVolume> MountinfoVolumes::volumes() const {
    return mountedVolumes(readTable());
}

bool MountinfoVolumes::stillMounted(const MountIdentity& mount) const {
    return veltoria::stillMounted(readTable(), mount, sysfs_);
}

} // namespace veltoria
