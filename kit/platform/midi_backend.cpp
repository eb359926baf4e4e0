#include "kit/platform/midi_backend.h"

#include "kit/base/format.h"

namespace veltoria {

std::string MidiFailure::description() const {
    std::string failed = "ALSA " + call + " failed";
    if (!reason.empty()) {
        failed += ": " + reason;
    }
    failed += " (error " + formatInteger(status) + ")";
    if (!sequencerMissing) {
        return failed;
    }
    // What it means and what to do come first; the call and its error are for whoever helps.
    return "the ALSA sequencer is missing on this computer. The snd-seq kernel module provides "
           "it: load it (for example with “sudo modprobe snd-seq”) and start Veltoria again. " +
           failed + ".";
}

bool isChannelVoiceWord(std::uint32_t word) {
    const std::uint32_t status = (word >> 16) & 0xFF;
    return (word >> 28) == 0x2 && status >= 0x80 && status <= 0xEF;
}

} // namespace veltoria
