#pragma once

#include "kit/base/result.h"
#include "kit/platform/midi_backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltoria {

/// The application's own virtual MIDI source, on which the app instrument plays for any music
/// program on the computer. It carries MIDI 1.0 channel voice messages only.
class AppMIDISource {
public:
    /// The name under which the application publishes its source.
    static constexpr std::string_view defaultName = "Veltoria Instrument";

    /// Publishes a source named `name` on a client of its own named "<name> Client" through
    /// `backend`, which must outlive the source. On failure nothing is left behind and the text
    /// names the failed platform call. Main thread.
    static Result<std::unique_ptr<AppMIDISource>>
    create(MidiBackend& backend, std::string name = std::string(defaultName));

    /// Releasing the source removes it from the system's MIDI setup.
    ~AppMIDISource() = default;
    AppMIDISource(const AppMIDISource&) = delete;
    AppMIDISource& operator=(const AppMIDISource&) = delete;

    const std::string& name() const { return name_; }
    /// The source's unique id among the system's endpoints. Any thread.
    std::int32_t uniqueID() const { return source_->uniqueID(); }

    /// Sends one channel voice message given as MIDI 1.0 bytes; true when the system took it.
    /// False, with nothing sent, for fewer than two bytes or a status outside 0x80…0xEF. Takes
    /// no lock; any thread.
    bool send(std::span<const std::uint8_t> bytes);

    /// The Universal MIDI Packet word (type 2, group 0) of a channel voice message: data bytes
    /// masked to 7 bits, the third byte 0 for two-byte messages, bytes past the third ignored.
    /// Nothing for what `send` refuses. Pure; any thread.
    static std::optional<std::uint32_t> packetWord(std::span<const std::uint8_t> bytes);

private:
    AppMIDISource(std::string name, std::unique_ptr<MidiVirtualSource> source)
        : name_(std::move(name)), source_(std::move(source)) {}

    std::string name_;
    std::unique_ptr<MidiVirtualSource> source_;
};

} // namespace veltoria
