#pragma once

#include "kit/platform/clock.h"
#include "kit/platform/linux/alsa_endpoint_list.h"
#include "kit/platform/linux/alsa_virtual_source.h"
#include "kit/platform/midi_backend.h"

#include <memory>
#include <string>

namespace veltoria {

/// How an ALSA MIDI backend reaches the system.
struct AlsaMidiOptions {
    /// The ALSA sequencer device to open.
    std::string sequencer = "default";
    /// How the driver owner of a user-space client is named.
    ProcessNameLookup processName = readProcessName;
};

/// The MIDI backend on the ALSA sequencer: one sequencer client with the three ports, a reader
/// thread that turns received events into Universal MIDI Packets, System:Announce for setup
/// changes, and virtual sources as read-only ports on clients of their own.
class AlsaMidiBackend final : public MidiBackend {
public:
    /// `clock` stamps received events when they are read; it must outlive the backend.
    explicit AlsaMidiBackend(const Clock& clock, AlsaMidiOptions options = AlsaMidiOptions());
    /// Closes the client: the reader thread is stopped and joined before this returns.
    ~AlsaMidiBackend() override;
    AlsaMidiBackend(const AlsaMidiBackend&) = delete;
    AlsaMidiBackend& operator=(const AlsaMidiBackend&) = delete;

    /// Opening again first closes the client that is open.
    std::optional<MidiFailure> open(const std::string& name, Handlers handlers) override;
    void close() override;
    std::vector<MidiEndpointRecord> sources() override;
    std::vector<MidiEndpointRecord> destinations() override;
    bool connect(MidiInputPort port, std::optional<std::int32_t> source) override;
    bool sendSysEx(std::int32_t destination, std::span<const std::uint8_t> bytes) override;
    Result<std::unique_ptr<MidiVirtualSource>>
    createVirtualSource(const std::string& name) override;

private:
    class Client;

    std::vector<MidiEndpointRecord> endpoints(MidiEndpointKind kind);

    const Clock& clock_;
    AlsaMidiOptions options_;
    std::unique_ptr<Client> client_;
    std::shared_ptr<AlsaClientSet> virtualSources_ = std::make_shared<AlsaClientSet>();
};

} // namespace veltoria
