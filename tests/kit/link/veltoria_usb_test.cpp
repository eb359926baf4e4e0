/*
 * Drives VeltoriaUSB and USBBoardInfo against a FakeUsbRegistry. The tests set its device and port
 * lists, and its counters record how often the bus is listed and which entry ids are asked for
 * ports. VeltoriaUSB::scan finds the instruments among the devices and returns their entry ids in
 * ascending order as a signature. It builds info from the first instrument listed, with the ports
 * of all instruments. USBBoardInfo::scan summarises boards from a set of known vendors, removing
 * duplicates and sorting them.
 */
#include "kit/link/veltoria_usb.h"
#include "tests/support/fake_usb_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace veltoria {
namespace {

using test::FakeUsbRegistry;

// Arguments follow the field order: entry id, vendor, product and an optional product name.
UsbDevice device(std::uint64_t entryID, std::optional<int> vendor, std::optional<int> product,
                 std::optional<std::string> name = std::nullopt) {
    return {entryID, vendor, product, std::move(name)};
}

// Takes product before interface and defaults vendor to 0x1209, while UsbSerialPort itself orders
// its fields path, entry id, vendor, product, interface. Ports written in braces, as at the end of
// the serial-port test, use the struct order.
UsbSerialPort port(const char* path, std::uint64_t entryID, int product,
                   std::optional<int> interface, int vendor = 0x1209) {
    return {path, entryID, vendor, product, interface};
}

// Renders each port as path@interface, so one check compares a whole ordered list.
std::vector<std::string> paths(const std::vector<HardwareSummary::Port>& ports) {
    std::vector<std::string> result;
    for (const auto& p : ports) {
        result.push_back(p.path + "@" + std::to_string(p.interface));
    }
    return result;
}

// In these tests only vendor 0x1209 with product 2 or 3 counts as an instrument. Product 4, a
// missing vendor, another vendor's product 3 and the port on entry 2 are all ignored. Repeated
// scans are equal, and equal to a scan of an empty registry.
TEST(VeltoriaUSB, NoInstrumentGivesNoInfoAndAnEmptySignature) {
    FakeUsbRegistry registry;
    registry.deviceList = {device(1, 0x1d6b, 2), device(2, 0x1209, 4, "Other pid.codes"),
                           device(3, std::nullopt, 3), device(4, 0x239a, 3)};
    registry.portList = {port("/dev/ttyACM0", 2, 4, 1)};
    const auto first = VeltoriaUSB::scan(registry);
    EXPECT_FALSE(first.info);
    EXPECT_TRUE(first.signature.empty());
    EXPECT_EQ(first, VeltoriaUSB::scan(registry));
    EXPECT_EQ(VeltoriaUSB::scan(FakeUsbRegistry()), first);
}

// The signature sorts entry ids 9 and 4 ascending, but info comes from entry 9, the first
// instrument in listing order. Ports of both instruments are merged and sorted by interface
// number, then by path, so ACM2@1 follows ACM0@1 and ACM1@5 comes last.
TEST(VeltoriaUSB, TwoInstrumentsGiveBothIdsAscendingAndTheFirstOnesInfoWithAllPorts) {
    FakeUsbRegistry registry;
    registry.deviceList = {device(9, 0x1209, 3, "Veltoria"), device(5, 0x2886, 0x802f),
                           device(4, 0x1209, 2, "Veltoria Zero")};
    registry.portList = {port("/dev/ttyACM0", 9, 3, 1), port("/dev/ttyACM1", 9, 3, 5),
                         port("/dev/ttyACM2", 4, 2, 1), port("/dev/ttyACM3", 4, 2, 3)};
    const auto scan = VeltoriaUSB::scan(registry);
    EXPECT_EQ(scan.signature, (std::vector<std::uint64_t>{4, 9}));
    ASSERT_TRUE(scan.info);
    EXPECT_EQ(scan.info->vendorID, 0x1209);
    EXPECT_EQ(scan.info->productID, 3);
    EXPECT_EQ(scan.info->name, "Veltoria");
    EXPECT_EQ(paths(scan.info->ports),
              (std::vector<std::string>{"/dev/ttyACM0@1", "/dev/ttyACM2@1", "/dev/ttyACM3@3",
                                        "/dev/ttyACM1@5"}));
}

// A missing product name becomes an empty string, and an instrument with no ports still yields
// info.
TEST(VeltoriaUSB, InstrumentWithoutProductNameHasAnEmptyName) {
    FakeUsbRegistry registry;
    registry.deviceList = {device(7, 0x1209, 2)};
    const auto scan = VeltoriaUSB::scan(registry);
    ASSERT_TRUE(scan.info);
    EXPECT_EQ(scan.info->name, "");
    EXPECT_TRUE(scan.info->ports.empty());
}

// Entry id 7 becomes 8 with the same vendor, product, name and port path. Info therefore compares
// equal, while the signature, and so the whole scan, differs.
TEST(VeltoriaUSB, ReplugChangesTheScanThoughTheInfoStaysTheSame) {
    FakeUsbRegistry registry;
    registry.deviceList = {device(7, 0x1209, 3, "Veltoria")};
    registry.portList = {port("/dev/ttyACM0", 7, 3, 1)};
    const auto before = VeltoriaUSB::scan(registry);
    registry.deviceList = {device(8, 0x1209, 3, "Veltoria")};
    registry.portList = {port("/dev/ttyACM0", 8, 3, 1)};
    const auto after = VeltoriaUSB::scan(registry);
    EXPECT_EQ(before.info, after.info);
    EXPECT_NE(before.signature, after.signature);
    EXPECT_NE(before, after);
}

// listings counts calls to devices(), and portQueries records the entry ids passed to each port
// query. Here a single query asks for both instruments, in listing order.
TEST(VeltoriaUSB, AScanListsTheBusOnceAndAsksOnlyTheInstrumentsForPorts) {
    // The scan used to walk every device again for serial ports, once a second.
    FakeUsbRegistry registry;
    registry.deviceList = {device(1, 0x1d6b, 2), device(9, 0x1209, 3, "Veltoria"),
                           device(5, 0x2886, 0x802f), device(4, 0x1209, 2, "Veltoria Zero")};
    VeltoriaUSB::scan(registry);
    EXPECT_EQ(registry.listings, 1);
    EXPECT_EQ(registry.portQueries, (std::vector<std::vector<std::uint64_t>>{{9, 4}}));

    // From a listing the caller took, the bus is not listed again.
    const std::vector<UsbDevice> listing = registry.devices();
    registry.portQueries.clear();
    EXPECT_EQ(VeltoriaUSB::scan(registry, listing), VeltoriaUSB::scan(registry));
    // Calling devices() directly counted as the second listing. The scan given that listing added
    // none, and the plain scan added the third.
    EXPECT_EQ(registry.listings, 3);
    registry.deviceList = {device(1, 0x1d6b, 2)};
    VeltoriaUSB::scan(registry);
    // The two queries come from the two instrument scans above; the scan with no instrument adds
    // none.
    EXPECT_EQ(registry.portQueries.size(), 2u) << "no instrument, no port query";
}

// Keeps a port only when its vendor is 0x1209, its product is 2 or 3 and its interface number is
// known, then sorts by interface and path. ACM6@1 and ACM5@3 share entry 4 but are ordered by
// interface.
TEST(VeltoriaUSB, SerialPortsKeepOnlyInstrumentPortsWithAnInterfaceNumber) {
    FakeUsbRegistry registry;
    registry.deviceList = {device(1, 0x1209, 3), device(2, 0x1209, 4), device(3, 0x239a, 3),
                           device(4, 0x1209, 2), device(5, std::nullopt, 3)};
    registry.portList = {
        port("/dev/ttyACM0", 1, 3, 5),
        port("/dev/ttyACM1", 1, 3, std::nullopt), // interface number unknown
        port("/dev/ttyACM2", 2, 4, 1),            // another pid.codes product
        port("/dev/ttyACM3", 3, 3, 1, 0x239a),    // another vendor, same product id
        port("/dev/ttyACM4", 1, 3, 1),
        port("/dev/ttyACM5", 4, 2, 3),
        port("/dev/ttyACM6", 4, 2, 1),
        {"/dev/ttyACM7", 5, std::nullopt, 3, 1}, // vendor unknown
    };
    EXPECT_EQ(paths(VeltoriaUSB::serialPorts(registry)),
              (std::vector<std::string>{"/dev/ttyACM4@1", "/dev/ttyACM6@1", "/dev/ttyACM5@3",
                                        "/dev/ttyACM0@5"}));
}

// Vendor 0x1209 and the device with no vendor are left out, and the identical entries 1 and 4
// become one. An id is vendor:product in four hex digits, then the name, with a missing product
// shown as 0000 and a missing name left empty. Boards sort by name, then product, so the nameless
// board comes first and 0029 precedes 8029.
TEST(USBBoardInfo, ScanListsKnownVendorsOnceSortedByName) {
    FakeUsbRegistry registry;
    registry.deviceList = {
        device(1, 0x239a, 0x8029, "Feather nRF52840"),
        device(2, 0x1209, 3, "Veltoria"),
        device(3, 0x2886, 0x8045, "XIAO nRF52840"),
        device(4, 0x239a, 0x8029, "Feather nRF52840"), // the same board twice
        device(5, 0x2fe3, std::nullopt, std::nullopt),
        device(6, std::nullopt, 0x8029, "Feather nRF52840"),
        device(7, 0x239a, 0x0029, "Feather nRF52840"), // other product id, same name
    };
    std::vector<std::string> ids;
    for (const USBBoardInfo& board : USBBoardInfo::scan(registry)) {
        ids.push_back(board.id());
    }
    EXPECT_EQ(ids,
              (std::vector<std::string>{"2fe3:0000 ", "239a:0029 Feather nRF52840",
                                        "239a:8029 Feather nRF52840", "2886:8045 XIAO nRF52840"}));
    EXPECT_TRUE(USBBoardInfo::scan(FakeUsbRegistry()).empty());
}

// Equality and hashing both take vendor, product and name, so only the board with a different name
// adds a second element.
TEST(USBBoardInfo, IdenticalBoardsAreEqualAndHashAlike) {
    const USBBoardInfo board{0x239a, 0x8029, "Feather"};
    const std::unordered_set<USBBoardInfo> set{board, USBBoardInfo{0x239a, 0x8029, "Feather"},
                                               USBBoardInfo{0x239a, 0x8029, "Feather M0"}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.contains(board));
}

// The summary is the name, or "USB device" when the name is empty, then a vendor label in
// parentheses. A vendor without a label shows its id as four lower-case hex digits.
TEST(USBBoardInfo, SummaryNamesTheBoardAndItsVendor) {
    struct Case {
        int vendor;
        const char* name;
        const char* summary;
    };
    const Case cases[] = {
        {0x239a, "", "USB device (Adafruit firmware)"},
        {0x2886, "XIAO nRF52840", "XIAO nRF52840 (Seeed Studio firmware)"},
        {0x2fe3, "Board", "Board (Zephyr firmware)"},
        {0x0a5c, "", "USB device (vendor 0a5c firmware)"}, // a vendor not listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ((USBBoardInfo{c.vendor, 0x8029, c.name}.summary()), c.summary);
    }
}

} // namespace
} // namespace veltoria
