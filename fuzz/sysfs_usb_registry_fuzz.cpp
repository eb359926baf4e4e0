// The sysfs USB reader over a small fixture tree that the input lays out: devices whose
// attributes are well-formed, missing, garbage or folders, interfaces with serial ports,
// descriptor dumps whole, cut short or random, and stray entries.
//
// Attributes written well-formed must be read exactly; garbage may count as missing but never
// as a value out of range; every port belongs to a listed device; the serial interface number is
// the CDC union's data interface in the active configuration, else the control interface + 1;
// two scans of the same tree agree; and asking for the ports device by device gives the same.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "kit/platform/linux/sysfs_usb_registry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltoria::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path& root() {
    static fs::path path;
    return path;
}

int ttyCount = 0; // serial ports laid out so far in this tree

void write(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

/// How one attribute was written, and the value it holds when it was written well-formed.
enum class Form { missing, good, garbage, folder };

struct Attribute {
    Form form = Form::missing;
    int value = 0;
};

/// Writes attribute `name`: missing, well-formed `good`, garbage from the input, or a folder.
Attribute attribute(FuzzInput& in, const fs::path& folder, const char* name, int value,
                    const std::string& good) {
    Attribute a{static_cast<Form>(in.range(0, 7) <= 4 ? 1 : in.range(0, 3)), value};
    if (a.form == Form::good) {
        write(folder / name, good);
    } else if (a.form == Form::garbage) {
        write(folder / name, in.text(12));
    } else if (a.form == Form::folder) {
        fs::create_directory(folder / name);
    }
    return a;
}

/// A raw descriptor dump: the device descriptor, then configuration 1 with CDC unions the input
/// picks, then configuration 2 with other unions that must not count while 1 is active.
Bytes descriptorDump(FuzzInput& in, std::map<int, int>& unions) {
    Bytes dump = {18,   0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, 0x09,
                  0x12, 0x03, 0,    0,    1,    1,    2,    3,  2};
    for (std::uint8_t value : {1, 2}) {
        Bytes block = {9, 0x02, 0, 0, 4, value, 0, 0x80, 50};
        for (int control = 0; control < 6; ++control) {
            block.insert(block.end(),
                         {9, 0x04, static_cast<std::uint8_t>(control), 0, 1, 2, 0, 0, 0});
            if (in.flag()) {
                const auto data = static_cast<std::uint8_t>(in.range(0, 15));
                block.insert(block.end(),
                             {5, 0x24, 0x06, static_cast<std::uint8_t>(control), data});
                if (value == 1 && !unions.contains(control)) {
                    unions[control] = data;
                }
            }
        }
        block[2] = static_cast<std::uint8_t>(block.size() & 0xFF);
        block[3] = static_cast<std::uint8_t>(block.size() >> 8);
        dump.insert(dump.end(), block.begin(), block.end());
    }
    return dump;
}

struct Interface {
    Attribute number;
    std::vector<std::string> ttys;
};

struct Device {
    std::string name;
    Attribute bus, number, vendor, product, configuration;
    std::optional<std::string> productName;
    Form productForm = Form::missing;
    Form descriptorsForm = Form::missing; // good: whole; garbage: cut short or random
    std::map<int, int> unions;            // control interface → data interface, configuration 1
    std::vector<Interface> interfaces;

    bool listed() const { return bus.form == Form::good && number.form == Form::good; }
    std::uint64_t entryID() const {
        return (std::uint64_t(static_cast<std::uint32_t>(bus.value)) << 32) |
               static_cast<std::uint32_t>(number.value);
    }
};

Device layOutDevice(FuzzInput& in, const std::string& name, int index) {
    Device d;
    d.name = name;
    const fs::path folder = root() / name;
    fs::create_directory(folder);
    const int bus = in.range(1, 8);
    const int vendor = in.flag() ? 0x1209 : in.u16();
    const int product = in.range(0, 4);
    d.bus = attribute(in, folder, "busnum", bus, std::to_string(bus) + "\n");
    d.number = attribute(in, folder, "devnum", index + 1, std::to_string(index + 1) + "\n");
    d.vendor = attribute(in, folder, "idVendor", vendor, hex(vendor, 4) + "\n");
    d.product = attribute(in, folder, "idProduct", product, hex(product, 4) + "\n");
    d.configuration = attribute(in, folder, "bConfigurationValue", 1, "1\n");
    const std::string productName = in.text(16);
    d.productForm = attribute(in, folder, "product", 0, productName + "\n").form;
    if (d.productForm == Form::good) {
        d.productName = productName;
    }
    switch (in.range(0, 3)) {
    case 0:
        break;
    case 1: {
        const Bytes dump = descriptorDump(in, d.unions);
        write(folder / "descriptors", std::string(dump.begin(), dump.end()));
        d.descriptorsForm = Form::good;
        break;
    }
    case 2: {
        std::map<int, int> unions;
        Bytes dump = descriptorDump(in, unions);
        dump.resize(static_cast<std::size_t>(in.range(0, static_cast<int>(dump.size()))));
        write(folder / "descriptors", std::string(dump.begin(), dump.end()));
        d.descriptorsForm = Form::garbage;
        break;
    }
    default: {
        const Bytes raw = in.sized(96);
        write(folder / "descriptors", std::string(raw.begin(), raw.end()));
        d.descriptorsForm = Form::garbage;
    }
    }
    for (int i = in.range(0, 3); i > 0; --i) {
        const int number = in.range(0, 7);
        const fs::path interface = root() / (name + ":1." + std::to_string(number));
        if (fs::exists(interface)) {
            continue;
        }
        fs::create_directory(interface);
        Interface f;
        f.number = attribute(in, interface, "bInterfaceNumber", number, hex(number, 2) + "\n");
        if (in.flag()) {
            fs::create_directory(interface / "tty");
            for (int t = in.range(0, 2); t > 0; --t) {
                f.ttys.push_back("ttyACM" + std::to_string(ttyCount++)); // unique in the tree
                fs::create_directory(interface / "tty" / f.ttys.back());
            }
        }
        d.interfaces.push_back(std::move(f));
    }
    return d;
}

/// A stray entry that is no device: a file, or a folder without attributes, named by the input.
void layOutStray(FuzzInput& in) {
    std::string name;
    for (int n = in.range(1, 6); n > 0; --n) {
        name += "0123456789-.:ab"[in.range(0, 14)];
    }
    if (name == "." || name == ".." || fs::exists(root() / name)) {
        return;
    }
    if (in.flag()) {
        write(root() / name, in.text(8));
    } else {
        fs::create_directory(root() / name);
    }
}

void checkDevices(const std::vector<Device>& laidOut, const std::vector<UsbDevice>& found) {
    const auto listed =
        std::count_if(laidOut.begin(), laidOut.end(), [](const Device& d) { return d.listed(); });
    FUZZ_CHECK(found.size() >= static_cast<std::size_t>(listed) && found.size() <= laidOut.size());
    for (const UsbDevice& u : found) {
        FUZZ_CHECK(!u.vendorID || (*u.vendorID >= 0 && *u.vendorID <= 0xFFFF));
        FUZZ_CHECK(!u.productID || (*u.productID >= 0 && *u.productID <= 0xFFFF));
    }
    for (const Device& d : laidOut) {
        // Garbage numbers of another device may give it the same entry id, so one device with
        // this id must show exactly what was written.
        FUZZ_CHECK(!d.listed() || std::any_of(found.begin(), found.end(), [&](const UsbDevice& u) {
            return u.entryID == d.entryID() && u.location == d.name &&
                   (d.vendor.form != Form::good || u.vendorID == d.vendor.value) &&
                   (d.product.form != Form::good || u.productID == d.product.value) &&
                   (d.vendor.form == Form::good || d.vendor.form == Form::garbage || !u.vendorID) &&
                   (d.productForm != Form::good || u.name == d.productName) &&
                   (d.productForm != Form::missing || !u.name);
        }));
    }
}

/// The data interface a port under control interface `control` of `d` must report, when the
/// layout fixes it.
std::optional<int> expectedInterface(const Device& d, const Interface& f) {
    if (f.number.form != Form::good || d.descriptorsForm == Form::garbage ||
        d.configuration.form == Form::garbage) {
        return std::nullopt;
    }
    const int control = f.number.value;
    const bool active = d.configuration.form == Form::good && d.descriptorsForm == Form::good;
    if (active && d.unions.contains(control)) {
        return d.unions.at(control);
    }
    return control + 1;
}

void checkPorts(const std::vector<Device>& laidOut, const std::vector<UsbDevice>& found,
                const std::vector<UsbSerialPort>& ports) {
    for (const UsbSerialPort& p : ports) {
        FUZZ_CHECK(std::any_of(found.begin(), found.end(),
                               [&](const UsbDevice& u) { return u.entryID == p.deviceEntryID; }));
        FUZZ_CHECK(p.path.starts_with("/dev/ttyACM"));
        FUZZ_CHECK(!p.interfaceNumber || (*p.interfaceNumber >= 0 && *p.interfaceNumber <= 256));
    }
    for (const Device& d : laidOut) {
        if (!d.listed()) {
            continue;
        }
        for (const Interface& f : d.interfaces) {
            for (const std::string& tty : f.ttys) {
                const auto p =
                    std::find_if(ports.begin(), ports.end(),
                                 [&](const UsbSerialPort& x) { return x.path == "/dev/" + tty; });
                FUZZ_CHECK(p != ports.end());
                if (p == ports.end()) {
                    continue;
                }
                FUZZ_CHECK(p->deviceEntryID == d.entryID());
                if (f.number.form == Form::missing || f.number.form == Form::folder) {
                    FUZZ_CHECK(!p->interfaceNumber);
                } else if (const auto expected = expectedInterface(d, f)) {
                    FUZZ_CHECK(p->interfaceNumber == expected);
                }
            }
        }
    }
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    veltoria::fuzz::root() = veltoria::fuzz::makeRunFolder("veltoria-fuzz-sysfs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria;
    using namespace veltoria::fuzz;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(root())) {
        fs::remove_all(entry.path());
    }
    ttyCount = 0;
    FuzzInput in(data, size);
    static const char* names[] = {"1-1", "1-1.2", "1-1.4", "2-3", "usb1", "3-2.1.1"};
    std::vector<Device> laidOut;
    for (int n = in.range(0, 4); n > 0; --n) {
        const std::string name = names[in.range(0, 5)];
        if (!fs::exists(root() / name)) {
            laidOut.push_back(layOutDevice(in, name, static_cast<int>(laidOut.size())));
        }
    }
    for (int n = in.range(0, 3); n > 0; --n) {
        layOutStray(in);
    }
    const SysfsUsbRegistry registry(root());
    const std::vector<UsbDevice> found = registry.devices();
    const std::vector<UsbSerialPort> ports = registry.serialPorts();
    checkDevices(laidOut, found);
    checkPorts(laidOut, found, ports);
    FUZZ_CHECK(registry.devices() == found && registry.serialPorts() == ports);
    // Asked device by device, the ports come out the same and in the same order.
    std::vector<UsbSerialPort> oneByOne;
    for (const UsbDevice& device : found) {
        const std::vector<UsbSerialPort> own = registry.serialPortsOf(std::span(&device, 1));
        oneByOne.insert(oneByOne.end(), own.begin(), own.end());
    }
    FUZZ_CHECK(oneByOne == ports);
    return 0;
}
