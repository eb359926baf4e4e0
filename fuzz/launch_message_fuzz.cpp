// Handed-over launches: the bytes a later launch sends to the running application.
//
// Any bytes decode without reading past them; a complete message encodes back to the same bytes.
// A launch made from the input (a command line and its launcher's tokens) encodes when it may,
// and decodes to itself, byte by byte as it arrives: incomplete until the last byte.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/platform/launch_message.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria::fuzz {
namespace {

using LaunchMessage::Decoded;

void checkBytes(std::string_view bytes) {
    const Decoded decoded = LaunchMessage::decode(bytes);
    if (decoded.state == Decoded::State::complete) {
        FUZZ_CHECK(LaunchMessage::encode(decoded.launch) == std::string(bytes));
    }
}

std::string text(FuzzInput& in) {
    std::string bytes;
    for (auto n = in.range(0, 12); n > 0; --n) {
        bytes += static_cast<char>(in.byte());
    }
    return bytes;
}

bool hasZero(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

void checkRoundTrip(FuzzInput& in) {
    Launch launch;
    launch.arguments.resize(static_cast<std::size_t>(in.range(0, 4)));
    bool refused = false;
    for (std::string& argument : launch.arguments) {
        argument = text(in);
        refused = refused || hasZero(argument) || argument.starts_with('\xFF');
    }
    launch.tokens = {text(in), text(in)};
    refused = refused || hasZero(launch.tokens.startupId) || hasZero(launch.tokens.activationToken);
    const auto message = LaunchMessage::encode(launch);
    FUZZ_CHECK(message.has_value() == !refused);
    if (!message) {
        return;
    }
    for (std::size_t size = 0; size < message->size(); ++size) {
        FUZZ_CHECK(LaunchMessage::decode(std::string_view(*message).substr(0, size)).state ==
                   Decoded::State::incomplete);
    }
    FUZZ_CHECK(LaunchMessage::decode(*message) == (Decoded{Decoded::State::complete, launch}));
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria::fuzz;
    checkBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzInput in(data, size);
    checkRoundTrip(in);
    return 0;
}
