/*
 * Checks how VeltoriaUSB picks the instrument and its ports, and how USBBoardInfo lists and names
 * other boards, against a FakeUsbRegistry whose device and port lists each test fills by hand.
 * Each test calls the static scan or serialPorts and compares the result with literal
 * expectations. Those expected vectors pin down the filters and sort orders the functions must
 * keep.
 */
#include "app/core/veltoria_usb.h"
#include "tests/support/fake_usb_registry.h"

#include <QTest>

#include <string>
#include <unordered_set>
#include <vector>

namespace veltoria {

using test::FakeUsbRegistry;

namespace {

UsbDevice device(std::uint64_t entryID, std::optional<int> vendor, std::optional<int> product,
                 std::optional<std::string> name = std::nullopt) {
    // Fields in UsbDevice's order: registry entry id, vendor, product and name, the last three
    // possibly unknown.
    return {entryID, vendor, product, std::move(name)};
}

// Unlike UsbSerialPort's own field order (path, entry, vendor, product, interface), the vendor
// comes last here and defaults to 0x1209, the vendor of every instrument in these tests.
UsbSerialPort port(const char* path, std::uint64_t entryID, int product,
                   std::optional<int> interface, int vendor = 0x1209) {
    return {path, entryID, vendor, product, interface};
}

std::vector<std::string> paths(const std::vector<HardwareSummary::Port>& ports) {
    std::vector<std::string> result;
    for (const auto& p : ports) {
        // Joins each port as "path@interface", so one comparison checks both which ports are kept
        // and their order.
        result.push_back(p.path + "@" + std::to_string(p.interface));
    }
    return result;
}

} // namespace

class VeltoriaUSBTest : public QObject {
    Q_OBJECT

private slots:
    void noInstrumentGivesNoInfoAndAnEmptySignature() {
        FakeUsbRegistry registry;
        registry.deviceList = {device(1, 0x1d6b, 2), device(2, 0x1209, 4, "Other pid.codes"),
                               device(3, std::nullopt, 3), device(4, 0x239a, 3)};
        registry.portList = {port("/dev/ttyACM0", 2, 4, 1)};
        // None of these is an instrument: neither 0x1209 with product 4 nor a device of unknown
        // vendor. The scan must also repeat exactly and equal an empty registry's, so the stray
        // port changes nothing.
        const auto first = VeltoriaUSB::scan(registry);
        QVERIFY(!first.info);
        QVERIFY(first.signature.empty());
        QVERIFY(first == VeltoriaUSB::scan(registry));
        QVERIFY(VeltoriaUSB::scan(FakeUsbRegistry()) == first);
    }

    void twoInstrumentsGiveBothIdsAscendingAndTheFirstOnesInfoWithAllPorts() {
        FakeUsbRegistry registry;
        registry.deviceList = {device(9, 0x1209, 3, "Veltoria"), device(5, 0x2886, 0x802f),
                               device(4, 0x1209, 2, "Veltoria Zero")};
        registry.portList = {port("/dev/ttyACM0", 9, 3, 1), port("/dev/ttyACM1", 9, 3, 5),
                             port("/dev/ttyACM2", 4, 2, 1), port("/dev/ttyACM3", 4, 2, 3)};
        const auto scan = VeltoriaUSB::scan(registry);
        // The signature lists every instrument's entry id ascending. The info comes from entry 9,
        // listed first, and its ports gather both instruments' ports, ordered by interface number
        // and then path.
        QCOMPARE(scan.signature, (std::vector<std::uint64_t>{4, 9}));
        QVERIFY(scan.info);
        QCOMPARE(scan.info->vendorID, 0x1209);
        QCOMPARE(scan.info->productID, 3);
        QCOMPARE(scan.info->name, std::string("Veltoria"));
        QCOMPARE(paths(scan.info->ports),
                 (std::vector<std::string>{"/dev/ttyACM0@1", "/dev/ttyACM2@1", "/dev/ttyACM3@3",
                                           "/dev/ttyACM1@5"}));
    }

    void instrumentWithoutProductNameHasAnEmptyName() {
        FakeUsbRegistry registry;
        registry.deviceList = {device(7, 0x1209, 2)};
        const auto scan = VeltoriaUSB::scan(registry);
        QVERIFY(scan.info);
        QCOMPARE(scan.info->name, std::string());
        QVERIFY(scan.info->ports.empty());
    }

    void replugChangesTheScanThoughTheInfoStaysTheSame() {
        FakeUsbRegistry registry;
        registry.deviceList = {device(7, 0x1209, 3, "Veltoria")};
        registry.portList = {port("/dev/ttyACM0", 7, 3, 1)};
        const auto before = VeltoriaUSB::scan(registry);
        registry.deviceList = {device(8, 0x1209, 3, "Veltoria")};
        registry.portList = {port("/dev/ttyACM0", 8, 3, 1)};
        const auto after = VeltoriaUSB::scan(registry);
        // Only the entry ids differ, so the info stays equal while the signature, and with it the
        // scan, changes.
        QVERIFY(before.info == after.info);
        QVERIFY(before.signature != after.signature);
        QVERIFY(!(before == after));
    }

    void serialPortsKeepOnlyInstrumentPortsWithAnInterfaceNumber() {
        FakeUsbRegistry registry;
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
        // Kept are ports with vendor 0x1209, product 2 or 3 and a known interface. ACM1 is dropped
        // for its missing interface, ACM2 for product 4, and ACM3 and ACM7 for their vendor.
        QCOMPARE(paths(VeltoriaUSB::serialPorts(registry)),
                 (std::vector<std::string>{"/dev/ttyACM4@1", "/dev/ttyACM6@1", "/dev/ttyACM5@3",
                                           "/dev/ttyACM0@5"}));
    }

    void boardScanListsKnownVendorsOnceSortedByName() {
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
        // Each id is vendor and product as four lower-case hex digits, then the name. An unknown
        // product shows as 0000 and an unknown name as nothing. The duplicate collapses, while
        // unknown-vendor and 0x1209 devices are left out. The empty name sorts first, and equal
        // names keep 0029 before 8029.
        QCOMPARE(ids, (std::vector<std::string>{"2fe3:0000 ", "239a:0029 Feather nRF52840",
                                                "239a:8029 Feather nRF52840",
                                                "2886:8045 XIAO nRF52840"}));
        QVERIFY(USBBoardInfo::scan(FakeUsbRegistry()).empty());
    }

    void identicalBoardsAreEqualAndHashAlike() {
        const USBBoardInfo board{0x239a, 0x8029, "Feather"};
        const std::unordered_set<USBBoardInfo> set{board, USBBoardInfo{0x239a, 0x8029, "Feather"},
                                                   USBBoardInfo{0x239a, 0x8029, "Feather M0"}};
        // Equal boards collapse into one element, and a different name alone keeps the third
        // apart.
        QCOMPARE(set.size(), std::size_t{2});
        QVERIFY(set.contains(board));
    }

    void summaryNamesTheBoardAndItsVendor_data() {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summary");
        // An empty name reads "USB device", and an unlisted vendor shows as its four lower-case
        // hex digits.
        QTest::newRow("Adafruit without name") << 0x239a << ""
                                               << "USB device (Adafruit firmware)";
        QTest::newRow("Seeed") << 0x2886 << "XIAO nRF52840"
                               << "XIAO nRF52840 (Seeed Studio firmware)";
        QTest::newRow("Zephyr") << 0x2fe3 << "Board"
                                << "Board (Zephyr firmware)";
        QTest::newRow("vendor not listed") << 0x0a5c << ""
                                           << "USB device (vendor 0a5c firmware)";
    }
    void summaryNamesTheBoardAndItsVendor() {
        QFETCH(int, vendor);
        QFETCH(QString, name);
        QFETCH(QString, summary);
        const USBBoardInfo board{vendor, 0x8029, name.toStdString()};
        QCOMPARE(QString::fromStdString(board.summary()), summary);
    }
};

} // namespace veltoria

QTEST_APPLESS_MAIN(veltoria::VeltoriaUSBTest)
#include "veltoria_usb_test.moc"
