/*
 * Checks how DeviceChangeDetector decides that a connected instrument changed, either from a USB
 * signature list or from the boot id a hello carries. Each check stores the new value, and the
 * first value seen is only stored, not counted as a change.
 */
#include "kit/link/device_change_detector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veltoria {
namespace {

TEST(DeviceChangeDetector, FirstScanOnlyRecordsThenEveryDifferenceCounts) {
    struct Step {
        std::vector<std::uint64_t> signature;
        bool changed;
    };
    // Order matters, so {1, 2} followed by {2, 1} counts as a change, and an empty list after a
    // non-empty one counts as well.
    const Step steps[] = {
        {{1, 2}, false},   {{1, 2}, false}, {{2, 1}, true}, {{2, 1}, false},
        {{2, 1, 3}, true}, {{}, true},      {{}, false},    {{7}, true},
    };
    DeviceChangeDetector detector;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(detector.usbChanged(step.signature), step.changed);
        EXPECT_EQ(detector.usbSignature, step.signature);
    }
}

TEST(DeviceChangeDetector, AnEmptyFirstScanIsRecordedToo) {
    // An empty list is a signature like any other, not the absence of one.
    DeviceChangeDetector detector;
    EXPECT_FALSE(detector.usbChanged({}));
    EXPECT_TRUE(detector.usbChanged({1}));
}

TEST(DeviceChangeDetector, NewBootIDIsAChangeExceptAfterStartOrForget) {
    DeviceChangeDetector detector;
    EXPECT_FALSE(detector.helloChanged(7));
    EXPECT_FALSE(detector.helloChanged(7));
    EXPECT_TRUE(detector.helloChanged(8));
    EXPECT_EQ(detector.bootID, 8);

    // Forgetting the boot id puts the detector back in its starting state, so the next hello
    // stores 9 without reporting a change.
    detector.forgetBoot();
    EXPECT_EQ(detector.bootID, std::nullopt);
    EXPECT_FALSE(detector.helloChanged(9));
    EXPECT_TRUE(detector.helloChanged(7));
}

} // namespace
} // namespace veltoria
