// The CDC union descriptor parser over raw descriptor dumps.
//
// A dump laid out from the input's choices must give the data interface of the first union that
// names the control interface in the active configuration, and control + 1 without one; the
// same dump cut short anywhere, or with random bytes spliced in, must still give one of those
// two and never read past its end (the address sanitizer watches every read).

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/platform/linux/sysfs_usb_registry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace veltoria::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A dump of up to three configurations, each with interfaces, unions and other descriptors the
/// input picks; notes the first union for `control` in the first configuration valued `active`.
Bytes layOut(FuzzInput& in, int control, int active, std::optional<int>& data) {
    Bytes dump = {18,   0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 64, 0x09,
                  0x12, 0x03, 0,    0,    1,    1,    2,    3,  1};
    bool activeSeen = false;
    for (int n = in.range(0, 3); n > 0; --n) {
        const auto value = static_cast<std::uint8_t>(in.range(0, 3));
        const bool counts = value == active && !activeSeen;
        activeSeen = activeSeen || value == active;
        Bytes block = {9, 0x02, 0, 0, 2, value, 0, 0x80, 50};
        for (int d = in.range(0, 12); d > 0; --d) {
            switch (in.range(0, 3)) {
            case 0:
                block.insert(block.end(), {9, 0x04, in.byte(), 0, 1, 2, 2, 0, 0});
                break;
            case 1: {
                // A union with a control interface, one or more subordinates.
                const auto led = static_cast<std::uint8_t>(in.flag() ? control : in.byte());
                const auto sub = in.byte();
                const auto extra = static_cast<std::uint8_t>(in.range(0, 2));
                block.insert(block.end(),
                             {static_cast<std::uint8_t>(5 + extra), 0x24, 0x06, led, sub});
                block.insert(block.end(), extra, in.byte());
                if (counts && led == control && !data) {
                    data = sub;
                }
                break;
            }
            case 2:
                // Another class-specific descriptor (header, call management, ...).
                block.insert(block.end(), {5, 0x24, static_cast<std::uint8_t>(in.range(0, 5)),
                                           in.byte(), in.byte()});
                break;
            default:
                block.insert(block.end(), {7, 0x05, 0x81, 0x03, 0x08, 0x00, 0x10}); // endpoint
            }
        }
        block[2] = static_cast<std::uint8_t>(block.size() & 0xFF);
        block[3] = static_cast<std::uint8_t>(block.size() >> 8);
        dump.insert(dump.end(), block.begin(), block.end());
    }
    return dump;
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria;
    using namespace veltoria::fuzz;
    FuzzInput in(data, size);
    const int control = in.byte();
    const int active = in.range(0, 3);
    const std::optional<int> configuration =
        in.range(0, 7) == 0 ? std::nullopt : std::optional<int>(active);

    std::optional<int> expected;
    Bytes dump = layOut(in, control, active, expected);
    const int found = cdcDataInterface(control, dump, configuration);
    FUZZ_CHECK(found == (configuration && expected ? *expected : control + 1));

    // Damaged: cut short, which can only lose the union, or random bytes written over it.
    if (in.flag()) {
        dump.resize(static_cast<std::size_t>(in.range(0, static_cast<int>(dump.size()))));
        const Bytes exact(dump); // allocated to its size, so a read past the end is caught
        const int cut = cdcDataInterface(control, exact, configuration);
        FUZZ_CHECK(cut == found || cut == control + 1);
    } else {
        const Bytes noise = in.sized(32);
        const auto at = static_cast<std::size_t>(in.range(0, static_cast<int>(dump.size())));
        dump.resize(std::max(dump.size(), at + noise.size()));
        std::copy(noise.begin(), noise.end(), dump.begin() + static_cast<std::ptrdiff_t>(at));
        const Bytes exact(dump);
        const int damaged = cdcDataInterface(control, exact, configuration);
        FUZZ_CHECK(damaged >= 0 && damaged <= 256);
    }

    // Raw input as the whole dump.
    const std::span<const std::uint8_t> rest = in.rest();
    const Bytes raw(rest.begin(), rest.end());
    const int any = cdcDataInterface(control, raw, configuration);
    FUZZ_CHECK(any >= 0 && any <= 256);
    return 0;
}
