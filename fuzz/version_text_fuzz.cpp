// Version and key texts: firmware version texts and parameter keys.
//
// A version text that parses must print as a text that parses to the same version; a version
// written with the allowed extras (runs of dots, leading zeros, a plus sign) must parse to the
// numbers written. A key that names a parameter must be exactly that parameter's key.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/link/firmware_version.h"
#include "kit/link/velto_param.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veltoria::fuzz {
namespace {

void checkText(std::string_view text) {
    if (const std::optional<FirmwareVersion> v = FirmwareVersion::parse(text)) {
        FUZZ_CHECK(v->major >= 0 && v->minor >= 0 && v->patch >= 0);
        FUZZ_CHECK(FirmwareVersion::parse(v->description()) == v);
    }
    if (const std::optional<VeltoParam> p = VeltoParams::fromKey(text)) {
        FUZZ_CHECK(key(*p) == text);
    }
}

/// A version written out with the extras the parser allows, and the numbers it must give.
void checkWritten(FuzzInput& in) {
    const auto dots = [&] { return std::string(static_cast<std::size_t>(in.range(0, 2)), '.'); };
    long long numbers[3];
    std::string text = dots();
    for (long long& n : numbers) {
        n = static_cast<long long>(in.bits(8) & 0x7FFFFFFFFFFFFFFF) >> in.range(0, 63);
        text += std::string(in.flag() ? "+" : "") +
                std::string(static_cast<std::size_t>(in.range(0, 3)), '0') + std::to_string(n) +
                dots() + (&n == &numbers[2] ? "" : ".");
    }
    FUZZ_CHECK(FirmwareVersion::parse(text) == FirmwareVersion{numbers[0], numbers[1], numbers[2]});
    const VeltoParam p = VeltoParams::allCases[static_cast<std::size_t>(in.range(0, 40))];
    FUZZ_CHECK(VeltoParams::fromKey(key(p)) == p);
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    checkText(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzInput in(data, size);
    checkWritten(in);
    return 0;
}
