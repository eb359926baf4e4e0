#include "kit/platform/midi_backend.h"

#include "kit/base/format.h"

namespace veltoria {

std::string MidiFailure::description() const {
    return "ALSA " + call + " failed (error " + formatInteger(status) + ")";
}

bool isChannelVoiceWord(std::uint32_t word) {
    const std::uint32_t status = (word >> 16) & 0xFF;
    return (word >> 28) == 0x2 && status >= 0x80 && status <= 0xEF;
}

} // namespace veltoria
