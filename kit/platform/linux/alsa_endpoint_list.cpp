/*
 * Turns a flat list of sequencer ports into MIDI endpoint records, and packs a sequencer address
 * into an integer id and back. alsaEndpointRecords keeps each port whose capability bits suit the
 * requested kind. It drops the System client and the caller's own clients or process, numbers the
 * remaining ports per client, and asks the process-name lookup at most once per pid.
 * readProcessName is a lookup that reads the name from /proc.
 */
#include "kit/platform/linux/alsa_endpoint_list.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace veltoria {
namespace {

// An empty string becomes "none", so records never carry an empty name.
std::optional<std::string> text(const std::string& value) {
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

bool qualifies(const AlsaPortRecord& port, MidiEndpointKind kind) {
    const unsigned wanted = kind == MidiEndpointKind::source
                                ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    // Both bits must be set: for a source, a port with only SND_SEQ_PORT_CAP_READ and no SUBS_READ
    // fails.
    return (port.capability & wanted) == wanted;
}

// The pid test catches our clients whose id is not in the list; the pid > 0 guard keeps the -1
// default from matching ports whose pid is unknown.
bool isOwnOrSystem(const AlsaPortRecord& port, const AlsaOwnClients& own) {
    return port.client == SND_SEQ_CLIENT_SYSTEM ||
           std::find(own.clients.begin(), own.clients.end(), port.client) != own.clients.end() ||
           (own.pid > 0 && port.pid == own.pid);
}

} // namespace

std::int32_t alsaUniqueID(AlsaAddress address) {
    // Each part is masked to 8 bits, so client 20, port 1 gives (20 << 8) | 1 = 5121.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(address.client) & 0xFF) << 8 |
                                     (static_cast<std::uint32_t>(address.port) & 0xFF));
}

std::optional<AlsaAddress> alsaAddress(std::int32_t uniqueID) {
    // This is the inverse of alsaUniqueID: 5121 >> 8 = 20 and 5121 & 0xFF = 1.
    if (uniqueID < 0 || uniqueID > 0xFFFF) {
        return std::nullopt;
    }
    return AlsaAddress{uniqueID >> 8, uniqueID & 0xFF};
}

std::optional<std::string> readProcessName(int pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm", std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // The kernel limits the name to 15 characters; read a little more and no further.
    std::string name(64, '\0');
    file.read(name.data(), static_cast<std::streamsize>(name.size()));
    // gcount is what was actually read, so the buffer shrinks to the real text.
    name.resize(static_cast<std::size_t>(file.gcount()));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) {
        name.pop_back();
    }
    return text(name);
}

std::vector<MidiEndpointRecord> alsaEndpointRecords(std::span<const AlsaPortRecord> ports,
                                                    MidiEndpointKind kind,
                                                    const AlsaOwnClients& own,
                                                    const ProcessNameLookup& processName) {
    std::vector<MidiEndpointRecord> records;
    // A client's counter starts at 0 on first use and the post-increment yields 0, 1, 2… over its
    // qualifying ports only, so the index is not the ALSA port number.
    std::map<int, int> countPerClient;
    // Failed lookups are cached as none too, so each pid is looked up once per call.
    std::map<int, std::optional<std::string>> ownerPerPid;
    for (const AlsaPortRecord& port : ports) {
        if (!qualifies(port, kind) || isOwnOrSystem(port, own)) {
            continue;
        }
        MidiEndpointRecord record;
        record.uniqueID = alsaUniqueID({port.client, port.port});
        record.name = text(port.portName);
        record.deviceName = text(port.clientName);
        record.portIndex = countPerClient[port.client]++;
        if (port.userClient && port.pid > 0 && processName) {
            const auto known = ownerPerPid.find(port.pid);
            // On a miss, the assignment stores the lookup's result and also yields it.
            record.driverOwner = known != ownerPerPid.end()
                                     ? known->second
                                     : (ownerPerPid[port.pid] = processName(port.pid));
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace veltoria
