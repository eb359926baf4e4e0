#pragma once

#include "kit/base/result.h"
#include "kit/platform/midi_backend.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltoria {

/// The sequencer clients of the application's virtual sources that exist now, shared between
/// the backend, which leaves them out of its endpoint lists, and the sources. Any thread.
class AlsaClientSet {
public:
    void add(int client);
    void remove(int client);
    std::vector<int> list() const;

private:
    mutable std::mutex mutex_;
    std::vector<int> clients_;
};

/// The sequencer event of a MIDI 1.0 channel voice packet word (message type 2, status 0x80 to
/// 0xEF); nothing for any other word. Only type, channel and data are set. Pure; any thread.
std::optional<snd_seq_event_t> alsaChannelEvent(std::uint32_t word);

/// Opens a sequencer client "<name> Client" on `sequencer` with one port `name` that others can
/// read and subscribe to but not write to, and records the client in `own` while it lives. On
/// failure nothing stays open and the text names the failed call. Main thread.
Result<std::unique_ptr<MidiVirtualSource>>
createAlsaVirtualSource(const std::string& sequencer, const std::string& name,
                        std::shared_ptr<AlsaClientSet> own);

} // namespace veltoria
