#include "kit/link/veltoria_usb.h"
#include "kit/platform/linux/sysfs_usb_registry.h"
#include "tests/support/sysfs_tree.h"

#include <benchmark/benchmark.h>

namespace {

using namespace veltoria;

// A desktop's bus as sysfs shows it: root hubs, a hub with keyboard and mouse, a webcam, a
// Bluetooth adapter, a memory stick, another development board with its serial port and the
// instrument with its two serial functions and its MIDI function.
void layOutBus(const test::SysfsTree& tree) {
    const auto hub = [&](const std::string& name, int bus, int number) {
        tree.device(name, bus, number, "1d6b", "0002", "xHCI Host Controller");
        tree.interface(name, 0, {});
    };
    for (int bus = 1; bus <= 4; ++bus) {
        hub("usb" + std::to_string(bus), bus, 1);
    }
    tree.device("1-1", 1, 2, "05e3", "0610", "USB2.1 Hub");
    tree.interface("1-1", 0, {});
    tree.device("1-1.1", 1, 3, "046d", "c31c", "USB Keyboard");
    tree.interface("1-1.1", 0, {});
    tree.interface("1-1.1", 1, {});
    tree.device("1-1.2", 1, 4, "046d", "c077", "USB Optical Mouse");
    tree.interface("1-1.2", 0, {});
    tree.device("1-2", 1, 5, "046d", "0825", "Webcam C270");
    for (int i = 0; i < 4; ++i) {
        tree.interface("1-2", i, {});
    }
    tree.device("1-3", 1, 6, "8087", "0026");
    tree.interface("1-3", 0, {});
    tree.interface("1-3", 1, {});
    tree.device("2-1", 2, 2, "0781", "5581", "Ultra");
    tree.interface("2-1", 0, {});
    tree.device("3-2", 3, 3, "2886", "8045", "XIAO nRF52840");
    tree.writeBytes("3-2/descriptors", test::dump({test::twoSerialFunctions(1)}));
    tree.interface("3-2", 0, {"ttyACM2"});
    tree.interface("3-2", 1, {});
    tree.instrument("3-1", 3, 2, "ttyACM0", "ttyACM1");
}

// The tick's once-a-second look for the instrument while it is plugged in.
void BM_InstrumentUSBScanOfASysfsTree(benchmark::State& state) {
    const test::SysfsTree tree;
    layOutBus(tree);
    const SysfsUsbRegistry registry(tree.root());
    for (auto _ : state) {
        const VeltoriaUSB::Scan scan = VeltoriaUSB::scan(registry);
        if (!scan.info || scan.info->ports.size() != 2) {
            state.SkipWithError("the instrument or its ports were not found");
            return;
        }
        benchmark::DoNotOptimize(scan);
    }
}
BENCHMARK(BM_InstrumentUSBScanOfASysfsTree);

} // namespace
