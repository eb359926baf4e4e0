#include "kit/platform/linux/alsa_failure.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <system_error>

namespace veltoria {

MidiFailure explainAlsaFailure(MidiFailure failure, const std::filesystem::path& sequencerDevice) {
    if (const char* text = snd_strerror(failure.status); text != nullptr) {
        failure.reason = text;
    }
    // An unknown sequencer name fails the same way, so the device node itself decides.
    std::error_code error;
    failure.sequencerMissing = failure.call == "snd_seq_open" && failure.status == -ENOENT &&
                               !std::filesystem::exists(sequencerDevice, error);
    return failure;
}

} // namespace veltoria
