#pragma once

#include "kit/platform/midi_backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace veltoria::test {

/// A MIDI backend that keeps the client's handlers, so that a benchmark or a fuzz target can play
/// the receive thread itself, and records what is sent. Connections and sends succeed while
/// `accept` is true; there are no endpoints and no virtual sources. One thread.
class CapturingMidiBackend final : public MidiBackend {
public:
    std::optional<MidiFailure> open(const std::string&, Handlers handlers) override {
        handlers_ = std::move(handlers);
        return std::nullopt;
    }
    void close() override { handlers_ = {}; }
    std::vector<MidiEndpointRecord> sources() override { return {}; }
    std::vector<MidiEndpointRecord> destinations() override { return {}; }
    bool connect(MidiInputPort, std::optional<std::int32_t>) override { return accept; }
    bool sendSysEx(std::int32_t, std::span<const std::uint8_t> bytes) override {
        sent.emplace_back(bytes.begin(), bytes.end());
        return accept;
    }
    Result<std::unique_ptr<MidiVirtualSource>> createVirtualSource(const std::string&) override {
        return Failure{"No virtual sources here"};
    }

    /// Hands packet words to the open client as its receive thread would.
    void receive(MidiInputPort port, double hostTime, std::span<const std::uint32_t> words) {
        handlers_.receive(port, hostTime, words);
    }

    bool accept = true;
    std::vector<std::vector<std::uint8_t>> sent;

private:
    Handlers handlers_;
};

} // namespace veltoria::test
