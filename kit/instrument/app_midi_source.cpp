/*
 * Wraps a backend's virtual MIDI source: create asks the backend for the source and keeps it with
 * its name, and send turns MIDI 1.0 bytes into one packet word before handing it to that source.
 */
#include "kit/instrument/app_midi_source.h"

namespace veltoria {

Result<std::unique_ptr<AppMIDISource>> AppMIDISource::create(MidiBackend& backend,
                                                             std::string name) {
    Result<std::unique_ptr<MidiVirtualSource>> source = backend.createVirtualSource(name);
    if (!source) {
        return Failure{source.error()};
    }
    return std::unique_ptr<AppMIDISource>(new AppMIDISource(std::move(name), std::move(*source)));
}

bool AppMIDISource::send(std::span<const std::uint8_t> bytes) {
    const std::optional<std::uint32_t> word = packetWord(bytes);
    return word && source_->send(*word);
}

std::optional<std::uint32_t> AppMIDISource::packetWord(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] < 0x80 || bytes[0] > 0xEF) {
        return std::nullopt;
    }
    const std::uint32_t status = bytes[0];
    const std::uint32_t first = bytes[1] & 0x7Fu;
    const std::uint32_t second = bytes.size() >= 3 ? (bytes[2] & 0x7Fu) : 0u;
    // For 0x90 0x3C 0x64 the word is 0x20903C64: type 2 and group 0 in the top byte, then status
    // and the two data bytes.
    return 0x20000000u | status << 16 | first << 8 | second;
}

} // namespace veltoria
