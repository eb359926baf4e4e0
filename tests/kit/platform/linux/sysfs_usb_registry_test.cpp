/*
 * Checks SysfsUsbRegistry, which reads a USB device tree laid out like sysfs, and
 * cdcDataInterface, which finds a CDC serial function's data interface in a raw descriptor dump.
 * Devices come from folders named by bus location, listed in name order with interface folders
 * skipped. Each device's entry ID is built from its bus and device number, so a replug that
 * changes the number yields a new ID. Serial ports are found only under listed devices, follow
 * device order and carry a data interface number. That number comes from the active
 * configuration's union descriptor or else is the control interface number plus one.
 */
#include "kit/platform/linux/sysfs_usb_registry.h"
#include "tests/support/sysfs_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veltoria {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::configuration;
using test::dump;
using test::interfaceDescriptor;
using test::SysfsTree;
using test::twoSerialFunctions;

// Bus in the high 32 bits and device number in the low 32: entry(3, 17) is 0x0000000300000011.
constexpr std::uint64_t entry(std::uint64_t bus, std::uint64_t number) {
    return (bus << 32) | number;
}

// ---- Devices ------------------------------------------------------------------------------------

TEST(SysfsUsbRegistry, ReadsIdsNameAndAnEntryIdFromBusAndDeviceNumber) {
    SysfsTree tree;
    tree.device("3-2", 3, 17, "1209", "0003", "Veltoria Zero");
    const auto devices = SysfsUsbRegistry(tree.root()).devices();
    ASSERT_EQ(devices.size(), 1u);
    // The IDs are read as hexadecimal ("1209" gives 0x1209, "0003" gives 3) and the folder name is
    // kept as the location.
    EXPECT_EQ(devices[0], (UsbDevice{entry(3, 17), 0x1209, 3, "Veltoria Zero", "3-2"}));
}

TEST(SysfsUsbRegistry, ListsDevicesByNameAndSkipsInterfaces) {
    SysfsTree tree;
    tree.device("usb1", 1, 1, "1d6b", "0002");
    tree.device("2-1", 2, 4, "2886", "802f");
    tree.device("1-1.2", 1, 9, "239a", "8029");
    tree.device("1-1", 1, 3, "05e3", "0610");
    tree.interface("1-1", 0, {});
    std::vector<std::uint64_t> ids;
    for (const UsbDevice& device : SysfsUsbRegistry(tree.root()).devices()) {
        ids.push_back(device.entryID);
    }
    // Name order puts "1-1" before "1-1.2", which it prefixes, and digits before letters put "2-1"
    // before "usb1"; the interface folder adds no entry.
    EXPECT_EQ(ids,
              (std::vector<std::uint64_t>{entry(1, 3), entry(1, 9), entry(2, 4), entry(1, 1)}));
}

TEST(SysfsUsbRegistry, ReplugGivesTheSameBoardANewEntryId) {
    SysfsTree tree;
    tree.device("1-1", 1, 5, "1209", "0002");
    const SysfsUsbRegistry registry(tree.root());
    const auto before = registry.devices();
    // A new device number with everything else unchanged, as after re-enumeration.
    tree.write("1-1/devnum", "6\n");
    const auto after = registry.devices();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(before[0].entryID, after[0].entryID);
    EXPECT_EQ(before[0].productID, after[0].productID);
}

TEST(SysfsUsbRegistry, AttributeThatDoesNotParseCountsAsMissing) {
    struct Case {
        const char* contents; // nullptr: the file is absent; "<dir>": a folder in its place
        std::optional<int> vendor;
    };
    // Only plain hexadecimal within 0..0xFFFF parses, with surrounding spaces trimmed; "10000" is
    // past that range, and a sign, a "0x" prefix, non-hex or empty text, a missing file or a
    // folder all give no vendor.
    const Case cases[] = {
        {"1209\n", 0x1209},        {"  2fe3  \n", 0x2fe3},     {"zzzz\n", std::nullopt},
        {"12g9\n", std::nullopt},  {"\n", std::nullopt},       {"-1\n", std::nullopt},
        {"10000\n", std::nullopt}, {"0x1209\n", std::nullopt}, {nullptr, std::nullopt},
        {"<dir>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents ? c.contents : "(absent)");
        SysfsTree tree;
        tree.device("1-1", 1, 2, "0000", "0003");
        fs::remove(tree.root() / "1-1/idVendor");
        if (c.contents && std::string(c.contents) == "<dir>") {
            fs::create_directories(tree.root() / "1-1/idVendor");
        } else if (c.contents) {
            tree.write("1-1/idVendor", c.contents);
        }
        const auto devices = SysfsUsbRegistry(tree.root()).devices();
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].vendorID, c.vendor);
        // A bad vendor leaves the device listed, with its other attributes still read.
        EXPECT_EQ(devices[0].productID, 3);
    }
}

TEST(SysfsUsbRegistry, MissingProductFileGivesNoNameAndEmptyFileAnEmptyOne) {
    SysfsTree tree;
    tree.device("1-1", 1, 2, "1209", "0002");
    tree.device("1-2", 1, 3, "1209", "0002");
    tree.write("1-2/product", "\n");
    const auto devices = SysfsUsbRegistry(tree.root()).devices();
    ASSERT_EQ(devices.size(), 2u);
    // The first device keeps its absent product file and gets no name, while a lone newline reads
    // as an empty name.
    EXPECT_EQ(devices[0].name, std::nullopt);
    EXPECT_EQ(devices[1].name, "");
}

TEST(SysfsUsbRegistry, DeviceWithoutReadableBusOrDeviceNumberIsLeftOutWithItsPorts) {
    SysfsTree tree;
    tree.instrument("1-1", 1, 2, "ttyACM0", "ttyACM1");
    tree.instrument("1-2", 1, 3, "ttyACM2", "ttyACM3");
    // Without a numeric devnum there is no entry ID, so 1-2 and both of its ports drop out, and
    // every remaining port belongs to 1-1.
    tree.write("1-2/devnum", "three\n");
    const SysfsUsbRegistry registry(tree.root());
    ASSERT_EQ(registry.devices().size(), 1u);
    for (const UsbSerialPort& port : registry.serialPorts()) {
        EXPECT_EQ(port.deviceEntryID, entry(1, 2)) << port.path;
    }
}

TEST(SysfsUsbRegistry, UnreadableRootGivesEmptyLists) {
    SysfsTree tree;
    tree.write("file", "not a folder\n");
    // Both a missing root and a root that is a file give nothing rather than an error.
    for (const fs::path& root : {tree.root() / "missing", tree.root() / "file"}) {
        SCOPED_TRACE(root.string());
        const SysfsUsbRegistry registry(root);
        EXPECT_TRUE(registry.devices().empty());
        EXPECT_TRUE(registry.serialPorts().empty());
    }
}

// ---- Serial ports -------------------------------------------------------------------------------

TEST(SysfsUsbRegistry, SerialPortsCarryTheirDeviceAndDataInterfaceNumber) {
    SysfsTree tree;
    tree.instrument("1-1", 1, 7, "ttyACM0", "ttyACM1");
    const auto ports = SysfsUsbRegistry(tree.root()).serialPorts();
    // Each port carries its /dev node, its device's entry ID and USB IDs, and its data interface
    // number.
    EXPECT_EQ(ports, (std::vector<UsbSerialPort>{
                         {"/dev/ttyACM0", entry(1, 7), 0x1209, 3, 1},
                         {"/dev/ttyACM1", entry(1, 7), 0x1209, 3, 5},
                     }));
}

// Plain name order puts "1-1.2:1.0" before "1-1:1.0"; ports must follow the device order.
TEST(SysfsUsbRegistry, SerialPortsFollowTheDeviceOrder) {
    SysfsTree tree;
    tree.instrument("1-1.2", 1, 9, "ttyACM2", "ttyACM3");
    tree.instrument("1-1", 1, 4, "ttyACM0", "ttyACM1");
    std::vector<std::string> paths;
    for (const UsbSerialPort& port : SysfsUsbRegistry(tree.root()).serialPorts()) {
        paths.push_back(port.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyACM2",
                                               "/dev/ttyACM3"}));
}

TEST(SysfsUsbRegistry, SerialPortsAreLookedForOnlyUnderTheDevicesAskedAbout) {
    SysfsTree tree;
    tree.instrument("1-1", 1, 4, "ttyACM0", "ttyACM1");
    tree.instrument("1-2", 1, 9, "ttyACM2", "ttyACM3");
    const SysfsUsbRegistry registry(tree.root());
    const std::vector<UsbDevice> devices = registry.devices();
    ASSERT_EQ(devices.size(), 2u);
    // serialPortsOf searches only under the locations of the devices it is given.
    const auto paths = [&](std::vector<UsbDevice> asked) {
        std::vector<std::string> found;
        for (const UsbSerialPort& port : registry.serialPortsOf(asked)) {
            found.push_back(port.path);
        }
        return found;
    };
    EXPECT_EQ(paths({devices[1]}), (std::vector<std::string>{"/dev/ttyACM2", "/dev/ttyACM3"}));
    EXPECT_TRUE(paths({}).empty());

    UsbDevice elsewhere = devices[0];
    // An empty, unknown, parent-reaching, interface-folder or relative location finds no ports.
    for (const char* location : {"", "1-3", "..", "1-1:1.0", "../1-1"}) {
        SCOPED_TRACE(location);
        elsewhere.location = location;
        EXPECT_TRUE(paths({elsewhere}).empty());
    }
    // Another board enumerated where the listed one was: its ports are not the listed one's.
    tree.write("1-1/devnum", "5\n");
    // The listed device's entry ID no longer matches what the tree now holds at 1-1, so it is
    // treated as gone.
    EXPECT_TRUE(paths({devices[0]}).empty());
}

TEST(SysfsUsbRegistry, PortWhoseInterfaceNumberIsUnreadableHasNone) {
    SysfsTree tree;
    tree.device("1-1", 1, 2, "1209", "0003");
    tree.interface("1-1", 0, {"ttyACM0"}, false);
    tree.interface("1-1", 2, {"ttyACM1"});
    // Both ports end with no number rather than a guessed one.
    tree.write("1-1:1.2/bInterfaceNumber", "two\n");
    const auto ports = SysfsUsbRegistry(tree.root()).serialPorts();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].interfaceNumber, std::nullopt);
    EXPECT_EQ(ports[1].interfaceNumber, std::nullopt);
}

TEST(SysfsUsbRegistry, DataInterfaceComesFromTheUnionOrElseFollowsTheControlInterface) {
    struct Case {
        const char* name;
        std::optional<Bytes> descriptors;
        const char* configurationValue;
        int expected;
    };
    const Case cases[] = {
        {"union names data 7", dump({twoSerialFunctions(1, 7)}), "1\n", 7},
        {"no descriptors file", std::nullopt, "1\n", 5},
        {"unconfigured device", dump({twoSerialFunctions(1, 7)}), "\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysfsTree tree;
        tree.device("1-1", 1, 2, "1209", "0003");
        tree.write("1-1/bConfigurationValue", c.configurationValue);
        if (c.descriptors) {
            tree.writeBytes("1-1/descriptors", *c.descriptors);
        }
        tree.interface("1-1", 4, {"ttyACM1"});
        const auto ports = SysfsUsbRegistry(tree.root()).serialPorts();
        ASSERT_EQ(ports.size(), 1u);
        // With the union the answer is 7; with no descriptors or no active configuration it falls
        // back to control 4 + 1 = 5.
        EXPECT_EQ(ports[0].interfaceNumber, c.expected);
    }
}

// ---- CDC control to data interface --------------------------------------------------------------

TEST(CdcDataInterface, FollowsTheUnionOfTheActiveConfiguration) {
    struct Case {
        const char* name;
        int control;
        Bytes descriptors;
        std::optional<int> configuration;
        int expected;
    };
    const Bytes noUnion =
        configuration(1, {interfaceDescriptor(0, 0x02), interfaceDescriptor(1, 0x0A)});
    const Case cases[] = {
        {"first function", 0, dump({twoSerialFunctions(1, 7)}), 1, 1},
        {"union names a data interface out of line", 4, dump({twoSerialFunctions(1, 7)}), 1, 7},
        {"no union: the next interface", 0, dump({noUnion}), 1, 1},
        {"union of another control interface", 2, dump({twoSerialFunctions(1)}), 1, 3},
        {"union only in an inactive configuration", 4, dump({noUnion, twoSerialFunctions(2, 7)}), 1,
         5},
        {"union in the second, active configuration", 4, dump({noUnion, twoSerialFunctions(2, 7)}),
         2, 7},
        {"active configuration unknown", 4, dump({twoSerialFunctions(1, 7)}), std::nullopt, 5},
        {"empty dump", 4, {}, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A configuration's union counts only when that configuration is active; an unknown
        // configuration, an empty dump or a union naming another control interface all fall back
        // to control + 1.
        EXPECT_EQ(cdcDataInterface(c.control, c.descriptors, c.configuration), c.expected);
    }
}

TEST(CdcDataInterface, MalformedDumpFallsBackWithoutReadingPastIt) {
    const Bytes whole = dump({twoSerialFunctions(1, 7)});
    // The union of control 4 is whole once the dump reaches past it (the data interface's
    // 9-byte descriptor follows it); any shorter cut must fall back to the next interface.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(cdcDataInterface(4, cut, 1), size >= whole.size() - 9 ? 7 : 5);
    }
    // Any byte spoiled, lengths included: the walk stays in bounds (the sanitizers watch) and
    // ends with some interface number.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const std::uint8_t value : {0, 1, 255}) {
            Bytes broken = whole;
            broken[at] = value;
            const int data = cdcDataInterface(4, broken, 1);
            // Whatever the damage, the result stays a valid interface number, 0 to 255.
            EXPECT_TRUE(data >= 0 && data <= 255) << "at " << at << " value " << int{value};
        }
    }
    Bytes shortTotal = whole;
    // The configuration descriptor starts after the 18-byte device descriptor, and its bytes 2 and
    // 3 are its little-endian total length, here 3. That is shorter than its own 9-byte header, so
    // the walk stops and control 4 falls back to 5.
    shortTotal[18 + 2] = 3; // a configuration claiming fewer bytes than its own header
    shortTotal[18 + 3] = 0;
    EXPECT_EQ(cdcDataInterface(4, shortTotal, 1), 5);
}

} // namespace
} // namespace veltoria
