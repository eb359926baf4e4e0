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
struct snd_midi_event;

namespace veltoria::test {

/// Why a test that needs the real ALSA sequencer cannot run here, or none when /dev/snd/seq
/// exists.
std::optional<std::string> sequencerMissing();

/// Whether the sequencer must be there (VELTORIA_SEQUENCER_REQUIRED is set, as in the VM): its
/// absence is then a fault of the set-up, not a reason to skip.
bool sequencerRequired();

/// The message of a test skipped for `reason`: it says where the test runs for real.
std::string skipMessage(const std::string& reason);

/// A client of its own on the real ALSA sequencer, standing in for another program or a device:
/// it makes ports appear and vanish, subscribes to others, sends System Exclusive and reads what
/// reaches its ports. Calls may come from any thread; they are serialised.
class AlsaPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    /// An event that reached one of the peer's ports.
    struct Event {
        int port = 0;
        AlsaAddress source;
        int type = 0; // SND_SEQ_EVENT_*
        /// The MIDI message's bytes; for System Exclusive the one event's data, which is the
        /// whole message or one piece of it; empty for an event that carries no MIDI message
        /// (announcements).
        Bytes bytes;
    };

    /// Opens the client `name`; `opened()` says whether that worked.
    explicit AlsaPeer(const std::string& name);
    ~AlsaPeer();
    AlsaPeer(const AlsaPeer&) = delete;
    AlsaPeer& operator=(const AlsaPeer&) = delete;

    bool opened() const { return seq_ != nullptr; }

    /// A port with the SND_SEQ_PORT_CAP_* bits `capability`: its number, or a negative error.
    int createPort(const std::string& name, unsigned capability);
    /// Removes a port; false when the sequencer refuses.
    bool deletePort(int port);

    /// Sends a whole System Exclusive message from `port` to the port's subscribers at once;
    /// false when the sequencer refuses it.
    bool sendSysEx(int port, std::span<const std::uint8_t> bytes);

    /// Connects `source` to the peer's `port`, which then receives what the source sends; false
    /// when the sequencer refuses.
    bool subscribe(int port, AlsaAddress source);

    /// Waits up to `timeout` for the next event on any port. None when nothing came in time or
    /// the sequencer failed.
    std::optional<Event> next(std::chrono::milliseconds timeout);

private:
    std::optional<Event> take(); // the next waiting event, without waiting

    std::mutex mutex_; // guards the handle's buffers: reading and sending may overlap
    _snd_seq* seq_ = nullptr;
    snd_midi_event* decoder_ = nullptr;
};

} // namespace veltoria::test
