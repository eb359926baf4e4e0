#include "kit/platform/linux/sysfs_usb_registry.h"

#include "kit/base/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace veltoria {
namespace {

namespace fs = std::filesystem;

// sysfs text attributes never exceed a page; the descriptor dump holds the 18-byte device
// descriptor and at most eight configurations of at most 64 KiB each.
constexpr std::size_t maxAttributeBytes = 4096;
constexpr std::size_t maxDescriptorBytes = 18 + 8 * 65535;

/// The contents of a file, at most `limit` bytes; nothing when it cannot be opened or read (a
/// folder in its place, say). One open and, for an attribute, one read: the scan runs every
/// second, over every device.
std::optional<std::string> readFile(const fs::path& path, std::size_t limit) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        return std::nullopt;
    }
    std::string data;
    char chunk[4096];
    while (data.size() < limit) {
        const std::size_t wanted = std::min(sizeof chunk, limit - data.size());
        const ssize_t got = ::read(fd.get(), chunk, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        data.append(chunk, static_cast<std::size_t>(got));
        // Less than asked is the end: sysfs hands out an attribute whole in one read, and a
        // regular file gives less only where it ends.
        if (static_cast<std::size_t>(got) < wanted) {
            break;
        }
    }
    return data;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/// A whole attribute read as an unsigned number in `base` up to `max`; nothing when it is
/// missing, empty, has anything but digits or is out of range.
std::optional<std::uint32_t> readNumber(const fs::path& path, int base, std::uint32_t max) {
    const auto text = readFile(path, maxAttributeBytes);
    if (!text) {
        return std::nullopt;
    }
    const std::string_view digits = trimmed(*text);
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> readHex16(const fs::path& path) {
    const auto value = readNumber(path, 16, 0xFFFF);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

/// The product string without the line end sysfs adds; nothing when the file is missing.
std::optional<std::string> readText(const fs::path& path) {
    auto text = readFile(path, maxAttributeBytes);
    if (text && !text->empty() && text->back() == '\n') {
        text->pop_back();
    }
    return text;
}

/// The names in a folder in plain text order; nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> listNames(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    if (error) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// The entry id of the device in `folder`: its bus number, then its device number, which the
/// kernel hands out afresh whenever a device enumerates. Nothing when either is unreadable.
std::optional<std::uint64_t> readEntryID(const fs::path& folder) {
    const auto bus = readNumber(folder / "busnum", 10, 0xFFFFFFFF);
    const auto number = readNumber(folder / "devnum", 10, 0xFFFFFFFF);
    if (!bus || !number) {
        return std::nullopt;
    }
    return (std::uint64_t{*bus} << 32) | *number;
}

std::optional<UsbDevice> readDevice(const fs::path& root, const std::string& name) {
    const fs::path folder = root / name;
    const auto entryID = readEntryID(folder);
    if (!entryID) {
        return std::nullopt;
    }
    UsbDevice device;
    device.entryID = *entryID;
    device.vendorID = readHex16(folder / "idVendor");
    device.productID = readHex16(folder / "idProduct");
    device.name = readText(folder / "product");
    device.location = name;
    return device;
}

/// What the serial ports of one device need of its own files, read at most once: the raw
/// descriptors and the active configuration, which map a control interface to its data one.
class DeviceDescriptors {
public:
    explicit DeviceDescriptors(fs::path folder) : folder_(std::move(folder)) {}

    int dataInterface(int controlInterface) {
        if (!dump_) {
            dump_ = readFile(folder_ / "descriptors", maxDescriptorBytes).value_or("");
            configuration_ = readNumber(folder_ / "bConfigurationValue", 10, 0xFF);
        }
        return cdcDataInterface(
            controlInterface,
            std::span(reinterpret_cast<const std::uint8_t*>(dump_->data()), dump_->size()),
            configuration_ ? std::optional<int>(static_cast<int>(*configuration_)) : std::nullopt);
    }

private:
    fs::path folder_;
    std::optional<std::string> dump_;
    std::optional<std::uint32_t> configuration_;
};

/// The serial ports hanging under one interface of `device`.
void appendPorts(DeviceDescriptors& descriptors, const UsbDevice& device,
                 const fs::path& interfaceFolder, std::vector<UsbSerialPort>& ports) {
    const auto ttys = listNames(interfaceFolder / "tty");
    if (!ttys || ttys->empty()) {
        return;
    }
    std::optional<int> interfaceNumber;
    if (const auto control = readNumber(interfaceFolder / "bInterfaceNumber", 16, 0xFF)) {
        interfaceNumber = descriptors.dataInterface(static_cast<int>(*control));
    }
    for (const std::string& tty : *ttys) {
        ports.push_back(
            {"/dev/" + tty, device.entryID, device.vendorID, device.productID, interfaceNumber});
    }
}

// Descriptor types and the CDC union functional descriptor's subtype.
constexpr std::uint8_t configurationDescriptor = 0x02;
constexpr std::uint8_t classSpecificInterface = 0x24;
constexpr std::uint8_t cdcUnion = 0x06;

/// The descriptors of the configuration with value `configuration`, or an empty span.
std::span<const std::uint8_t> configurationBlock(std::span<const std::uint8_t> dump,
                                                 int configuration) {
    // The device descriptor comes first; each configuration then spans its wTotalLength.
    std::size_t at = dump.empty() ? 0 : dump[0];
    while (at >= 2 && at + 9 <= dump.size() && dump[at + 1] == configurationDescriptor) {
        const std::size_t total = dump[at + 2] | (std::size_t{dump[at + 3]} << 8);
        if (total < 9) {
            break;
        }
        const std::size_t length = std::min(total, dump.size() - at);
        if (dump[at + 5] == configuration) {
            return dump.subspan(at, length);
        }
        at += length;
    }
    return {};
}

/// The first subordinate interface of the CDC union led by `control`, if the block has one.
std::optional<int> unionSubordinate(std::span<const std::uint8_t> block, int control) {
    std::size_t at = 0;
    while (at + 2 <= block.size()) {
        const std::size_t length = block[at];
        if (length < 2 || at + length > block.size()) {
            break;
        }
        const auto d = block.subspan(at, length);
        if (d[1] == classSpecificInterface && length >= 5 && d[2] == cdcUnion && d[3] == control) {
            return d[4];
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace

SysfsUsbRegistry::SysfsUsbRegistry(std::filesystem::path root) : root_(std::move(root)) {
}

std::vector<UsbDevice> SysfsUsbRegistry::devices() const {
    std::vector<UsbDevice> devices;
    for (const std::string& name : listNames(root_).value_or(std::vector<std::string>())) {
        if (name.find(':') != std::string::npos) {
            continue; // an interface
        }
        if (auto device = readDevice(root_, name)) {
            devices.push_back(std::move(*device));
        }
    }
    return devices;
}

std::vector<UsbSerialPort>
SysfsUsbRegistry::serialPortsOf(std::span<const UsbDevice> devices) const {
    std::vector<UsbSerialPort> ports;
    if (devices.empty()) {
        return ports;
    }
    const auto names = listNames(root_);
    if (!names) {
        return ports;
    }
    for (const UsbDevice& device : devices) {
        // A location is a plain folder name; the folder must still hold this very device, not
        // one plugged in there since.
        const std::string& location = device.location;
        if (location.empty() || location.find_first_of(":/") != std::string::npos ||
            location == "." || location == ".." ||
            readEntryID(root_ / location) != device.entryID) {
            continue;
        }
        // The device's interfaces are named "<location>:<configuration>.<interface>".
        DeviceDescriptors descriptors(root_ / location);
        const std::string prefix = location + ":";
        for (auto it = std::lower_bound(names->begin(), names->end(), prefix);
             it != names->end() && it->starts_with(prefix); ++it) {
            appendPorts(descriptors, device, root_ / *it, ports);
        }
    }
    return ports;
}

int cdcDataInterface(int controlInterface, std::span<const std::uint8_t> descriptors,
                     std::optional<int> configuration) {
    if (configuration) {
        const auto block = configurationBlock(descriptors, *configuration);
        if (const auto data = unionSubordinate(block, controlInterface)) {
            return *data;
        }
    }
    return controlInterface + 1;
}

} // namespace veltoria
