#include "kit/platform/midi_backend.h"

#include "kit/base/format.h"

namespace veltoria {

std::string MidiFailure::description() const {
    return "ALSA " + call + " failed (error " + formatInteger(status) + ")";
}

} // namespace veltoria
