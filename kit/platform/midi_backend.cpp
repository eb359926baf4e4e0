#include "kit/platform/midi_backend.h"

#include "kit/base/format.h"

namespace veltoria {

std::string MidiFailure::description() const {
    std::string text = "ALSA " + call + " failed";
    if (!reason.empty()) {
        text += ": " + reason;
    }
    text += " (error " + formatInteger(status) + ")";
    if (sequencerMissing) {
        text += ". The ALSA sequencer is missing on this computer. The snd-seq kernel module "
                "provides it: load it (for example with “sudo modprobe snd-seq”) and start "
                "Veltoria again.";
    }
    return text;
}

bool isChannelVoiceWord(std::uint32_t word) {
    const std::uint32_t status = (word >> 16) & 0xFF;
    return (word >> 28) == 0x2 && status >= 0x80 && status <= 0xEF;
}

} // namespace veltoria
