#include "kit/link/hardware_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

using Port = HardwareSummary::Port;
using Role = Port::Role;

TEST(HardwareSummaryPort, RoleFollowsTheInterfaceNumber) {
    struct Case {
        int interface;
        Role role;
        const char* raw;
    };
    const Case cases[] = {
        {1, Role::diagnostics, "diagnostics"},
        {5, Role::microphonePCM, "microphonePCM"},
        {0, Role::other, "other"},
        {3, Role::other, "other"},
        {-1, Role::other, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interface);
        EXPECT_EQ(Port::role(c.interface), c.role);
        EXPECT_EQ((Port{"/dev/ttyACM0", c.interface}.role()), c.role);
        EXPECT_EQ(rawValue(c.role), c.raw);
    }
}

TEST(HardwareSummaryUSBInfo, IdStringIsFourLowerCaseHexDigitsEach) {
    EXPECT_EQ((HardwareSummary::USBInfo{0x1209, 3, "Veltoria", {}}.idString()), "1209:0003");
    EXPECT_EQ((HardwareSummary::USBInfo{0xABCD, 0x0F, "", {}}.idString()), "abcd:000f");
}

TEST(HardwareSummaryUSBInfo, PcmPortIsTheFirstMicrophonePort) {
    HardwareSummary::USBInfo info{
        0x1209, 3, "Veltoria", {{"/dev/ttyACM0", 1}, {"/dev/ttyACM1", 3}}};
    EXPECT_EQ(info.pcmPort(), std::nullopt);
    info.ports.push_back({"/dev/ttyACM2", 5});
    info.ports.push_back({"/dev/ttyACM3", 5});
    EXPECT_EQ(info.pcmPort(), (Port{"/dev/ttyACM2", 5}));
}

} // namespace
} // namespace veltoria
