// The kernel's mountinfo table, read to find the drives a user could pick: any text, and tables
// written from the input's choices.
//
// Fields written with the kernel's octal escapes (a space, tab, newline and backslash always,
// any other byte when the input says so) decode to exactly what was written, empty fields
// included, among optional fields and lines of other forms, which are skipped. Whatever any text
// decodes to, written back escaped, decodes to itself, with its mount id and device number. The
// volumes listed are entries mounted from a device node at an absolute path without hidden
// folders, named by a non-empty name, each with its entry's identity.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/platform/linux/mountinfo_volumes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria::fuzz {
namespace {

/// `field` as the kernel writes it: space, tab, newline and backslash as octal escapes, and with
/// `escapeAll` every other byte too.
std::string escaped(std::string_view field, bool escapeAll = false) {
    std::string out;
    for (char c : field) {
        if (escapeAll || c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char code[5];
            std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

/// The table line of `e`, with `optional` fields before the separator.
std::string line(const MountinfoEntry& e, bool escapeAll = false,
                 const std::string& optional = {}) {
    return std::to_string(e.identity.id) + " 35 " + std::to_string(e.identity.major) + ":" +
           std::to_string(e.identity.minor) + " " + escaped(e.root, escapeAll) + " " +
           escaped(e.mountPoint, escapeAll) + " rw,noatime " + optional + "- " +
           escaped(e.fsType, escapeAll) + " " + escaped(e.source, escapeAll) +
           " rw,errors=continue\n";
}

void checkVolumes(const std::vector<MountinfoEntry>& entries, std::string_view text) {
    const std::vector<MountedVolume> volumes = mountedVolumes(text);
    FUZZ_CHECK(volumes.size() <= entries.size());
    for (const MountedVolume& volume : volumes) {
        FUZZ_CHECK(!volume.name.empty());
        FUZZ_CHECK(volume.path.string().starts_with('/'));
        FUZZ_CHECK(std::any_of(entries.begin(), entries.end(), [&](const MountinfoEntry& e) {
            return e.mountPoint == volume.path.string() && e.source.starts_with("/dev/") &&
                   volume.mount == e.identity;
        }));
        for (const auto& part : volume.path) {
            const std::string name = part.string();
            FUZZ_CHECK(name.size() <= 1 || name[0] != '.' || name == "..");
        }
    }
}

void checkText(std::string_view text) {
    const std::vector<MountinfoEntry> entries = parseMountinfo(text);
    FUZZ_CHECK(entries.size() <=
               static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::string again;
    for (const MountinfoEntry& e : entries) {
        again += line(e);
    }
    FUZZ_CHECK(parseMountinfo(again) == entries);
    checkVolumes(entries, text);
}

/// A field of up to twelve bytes: a path, or any bytes the input gives, the empty field (a mount
/// without a source, written as two spaces) among them.
std::string field(FuzzInput& in) {
    static constexpr std::string_view paths[] = {
        "/", "/media/user/VELTO BOOT", "/dev/sdb1", "/home/.hidden/x", "vfat", "none", "\\040"};
    if (in.flag()) {
        return std::string(paths[in.range(0, 6)]);
    }
    return in.text(12);
}

void checkWritten(FuzzInput& in) {
    std::string text;
    std::vector<MountinfoEntry> expected;
    for (int n = in.range(0, 6); n > 0; --n) {
        if (in.range(0, 5) == 0) {
            // Another form: too few fields, or no separator.
            text += in.flag() ? "36 35 98:0 / /mnt\n"
                              : "36 35 98:0 / /mnt rw shared:1 ext4 /dev/sda1 rw\n";
            continue;
        }
        MountinfoEntry e{field(in), field(in), field(in), field(in),
                         MountIdentity{static_cast<std::uint64_t>(in.range(0, 5000)),
                                       static_cast<unsigned>(in.range(0, 259)),
                                       static_cast<unsigned>(in.range(0, 64))}};
        const bool escapeAll = in.range(0, 7) == 0;
        std::string optional;
        for (int k = in.range(0, 2); k > 0; --k) {
            optional += in.flag() ? "shared:1 " : "master:2 ";
        }
        text += line(e, escapeAll, optional);
        expected.push_back(std::move(e));
    }
    FUZZ_CHECK(parseMountinfo(text) == expected);
    checkVolumes(expected, text);
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    checkText(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzInput in(data, size);
    checkWritten(in);
    return 0;
}
