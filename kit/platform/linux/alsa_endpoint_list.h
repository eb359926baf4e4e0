#pragma once

#include "kit/platform/midi_backend.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltoria {

/// One sequencer port as read from ALSA, with what is known of the client that owns it.
struct AlsaPortRecord {
    int client = 0;
    std::string clientName;
    bool userClient = false; // a user-space program rather than a kernel driver
    int pid = -1;            // the user-space client's process; -1 when unknown
    int port = 0;
    std::string portName;
    unsigned capability = 0; // SND_SEQ_PORT_CAP_* bits
};

/// A sequencer address: client and port number.
struct AlsaAddress {
    int client = 0;
    int port = 0;
    bool operator==(const AlsaAddress&) const = default;
};

enum class MidiEndpointKind { source, destination };

/// Finds the name of a running process (e.g. "bluetoothd"); none when it cannot be read.
using ProcessNameLookup = std::function<std::optional<std::string>(int pid)>;

/// The endpoint's unique id: (client << 8) | port, which always fits a positive 32-bit value.
std::int32_t alsaUniqueID(AlsaAddress address);

/// The address a unique id names; none for ids no sequencer address packs into.
std::optional<AlsaAddress> alsaAddress(std::int32_t uniqueID);

/// The process name in /proc/<pid>/comm without its line end; none when the process is gone,
/// the pid is not positive or the text is empty. Any thread.
std::optional<std::string> readProcessName(int pid);

/// Which of our own things the endpoint lists leave out.
struct AlsaOwnClients {
    int pid = -1; // every client of this process
    // Our own clients (the MIDI client's and the virtual sources'), also when the kernel does
    // not report their pid.
    std::vector<int> clients;
};

/// The sources (ports that can be read and subscribed to) or destinations (written and
/// subscribed to) among `ports`, in their order, as endpoint records. Our own clients and the
/// System client 0 are left out. The device is the client; the port index counts the client's
/// qualifying ports in order; the driver owner of a user-space client is its process name.
std::vector<MidiEndpointRecord> alsaEndpointRecords(std::span<const AlsaPortRecord> ports,
                                                    MidiEndpointKind kind,
                                                    const AlsaOwnClients& own,
                                                    const ProcessNameLookup& processName);

} // namespace veltoria
