#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// Fixture trees laid out like the kernel's sysfs folder of USB devices, with the raw descriptor
// dumps their devices carry, for the USB registry's tests and benchmarks.

namespace veltoria::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes deviceDescriptor() {
    return {18,   0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, 0x09,
            0x12, 0x03, 0x00, 0x00, 0x01, 1,    2,    3,  1};
}

inline Bytes interfaceDescriptor(std::uint8_t number, std::uint8_t interfaceClass) {
    return {9, 0x04, number, 0, 1, interfaceClass, 0, 0, 0};
}

inline Bytes unionDescriptor(std::uint8_t control, std::uint8_t subordinate) {
    return {5, 0x24, 0x06, control, subordinate};
}

/// A configuration descriptor with the given value followed by `parts`, its total length set.
inline Bytes configuration(std::uint8_t value, std::initializer_list<Bytes> parts) {
    Bytes block = {9, 0x02, 0, 0, 2, value, 0, 0x80, 50};
    for (const Bytes& part : parts) {
        block.insert(block.end(), part.begin(), part.end());
    }
    block[2] = static_cast<std::uint8_t>(block.size() & 0xFF);
    block[3] = static_cast<std::uint8_t>(block.size() >> 8);
    return block;
}

inline Bytes dump(std::initializer_list<Bytes> configurations) {
    Bytes all = deviceDescriptor();
    for (const Bytes& block : configurations) {
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

/// Two CDC serial functions around a MIDI function: 0/1, MIDI 2/3, then control 4 whose union
/// names `secondData` as its data interface.
inline Bytes twoSerialFunctions(std::uint8_t value, std::uint8_t secondData = 5) {
    return configuration(value,
                         {interfaceDescriptor(0, 0x02), unionDescriptor(0, 1),
                          interfaceDescriptor(1, 0x0A), interfaceDescriptor(2, 0x01),
                          interfaceDescriptor(3, 0x01), interfaceDescriptor(4, 0x02),
                          unionDescriptor(4, secondData), interfaceDescriptor(secondData, 0x0A)});
}

/// A throw-away folder laid out like /sys/bus/usb/devices.
class SysfsTree {
public:
    SysfsTree() {
        std::string pattern = (fs::temp_directory_path() / "veltoria-sysfs-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        root_ = made;
    }
    ~SysfsTree() {
        std::error_code error;
        fs::remove_all(root_, error);
    }
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    const fs::path& root() const { return root_; }

    void write(const fs::path& relative, const std::string& contents) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << contents;
    }

    void writeBytes(const fs::path& relative, const Bytes& bytes) const {
        write(relative, std::string(bytes.begin(), bytes.end()));
    }

    /// A device folder as the kernel writes it; an empty `product` leaves the file out.
    void device(const std::string& name, int bus, int number, const std::string& vendor,
                const std::string& productID, const std::string& product = "") const {
        write(name + "/busnum", std::to_string(bus) + "\n");
        write(name + "/devnum", std::to_string(number) + "\n");
        write(name + "/idVendor", vendor + "\n");
        write(name + "/idProduct", productID + "\n");
        write(name + "/bConfigurationValue", "1\n");
        if (!product.empty()) {
            write(name + "/product", product + "\n");
        }
    }

    /// An interface folder of `device`, with a tty folder for each name in `ttys`.
    void interface(const std::string& device, int number, std::initializer_list<const char*> ttys,
                   bool withNumber = true) const {
        const std::string name = device + ":1." + std::to_string(number);
        fs::create_directories(root_ / name);
        if (withNumber) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", number);
            write(name + "/bInterfaceNumber", std::string(hex) + "\n");
        }
        for (const char* tty : ttys) {
            fs::create_directories(root_ / name / "tty" / tty);
        }
    }

    /// The instrument as it enumerates: two CDC serial functions and a MIDI function.
    void instrument(const std::string& name, int bus, int number, const char* firstTTY,
                    const char* secondTTY) const {
        device(name, bus, number, "1209", "0003", "Veltoria");
        writeBytes(name + "/descriptors", dump({twoSerialFunctions(1)}));
        interface(name, 0, {firstTTY});
        interface(name, 1, {});
        interface(name, 2, {});
        interface(name, 3, {});
        interface(name, 4, {secondTTY});
        interface(name, 5, {});
    }

private:
    fs::path root_;
};

} // namespace veltoria::test
