#pragma once

#include "kit/platform/linux/alsa_endpoint_list.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _snd_seq;

namespace veltoria::test {

/// Why a test that needs the real ALSA sequencer cannot run here, or none when /dev/snd/seq
/// exists.
std::optional<std::string> sequencerMissing();

/// Whether the sequencer must be there (VELTORIA_SEQUENCER_REQUIRED is set, as in the VM): its
/// absence is then a fault of the set-up, not a reason to skip.
bool sequencerRequired();

/// A client of its own on the real ALSA sequencer, standing in for another program or a device:
/// it makes ports appear and vanish, sends System Exclusive from them and reads what reaches
/// them. Calls may come from any thread; they are serialised.
class AlsaPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    /// System Exclusive data that reached one of the peer's ports.
    struct SysEx {
        int port = 0;
        AlsaAddress source;
        Bytes bytes; // one event's data: a whole message or one piece of it
    };

    /// Opens the client `name`; `opened()` says whether that worked.
    explicit AlsaPeer(const std::string& name);
    ~AlsaPeer();
    AlsaPeer(const AlsaPeer&) = delete;
    AlsaPeer& operator=(const AlsaPeer&) = delete;

    bool opened() const { return seq_ != nullptr; }
    int client() const { return client_; }

    /// A port with the SND_SEQ_PORT_CAP_* bits `capability`: its number, or a negative error.
    int createPort(const std::string& name, unsigned capability);
    /// Removes a port; false when the sequencer refuses.
    bool deletePort(int port);
    /// The unique id the MIDI backend lists port `port` of this client under.
    std::int32_t uniqueID(int port) const { return alsaUniqueID({client_, port}); }

    /// Sends a whole System Exclusive message from `port` to the port's subscribers at once;
    /// false when the sequencer refuses it.
    bool sendSysEx(int port, std::span<const std::uint8_t> bytes);

    /// Waits up to `timeout` for System Exclusive data on any port and returns it; other events
    /// are passed over. None when nothing came in time or the sequencer failed.
    std::optional<SysEx> nextSysEx(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_; // guards the handle's buffers: reading and sending may overlap
    _snd_seq* seq_ = nullptr;
    int client_ = -1;
};

} // namespace veltoria::test
