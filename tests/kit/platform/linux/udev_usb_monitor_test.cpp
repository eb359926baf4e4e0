#include "kit/platform/linux/udev_usb_monitor.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace veltoria {
namespace {

// Without the daemon nothing is ever announced: the caller must know, to look by itself.
TEST(UdevUsbMonitor, WithoutTheDaemonThereIsNoMonitor) {
    EXPECT_EQ(UdevUsbMonitor::open("/nonexistent/udev/control"), nullptr);
}

TEST(UdevUsbMonitor, AnOpenMonitorNeverBlocks) {
    test::TemporaryFolder folder("veltoria-udev");
    const std::filesystem::path control = folder / "control";
    folder.write("control", "");
    const auto monitor = UdevUsbMonitor::open(control);
    if (!monitor) {
        GTEST_SKIP() << "this machine does not allow a netlink socket";
    }
    ASSERT_GE(monitor->descriptor(), 0);
    EXPECT_TRUE(::fcntl(monitor->descriptor(), F_GETFL) & O_NONBLOCK);
    monitor->drain(); // returns at once, whatever waits
}

} // namespace
} // namespace veltoria
