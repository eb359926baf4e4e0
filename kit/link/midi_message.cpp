/*
 * Gives a decoded MIDI message its channel and a one-line text for the monitor. Both members
 * dispatch on the held case through std::visit, using lambdas merged by Overloaded. The System
 * Exclusive and real-time texts are built by helpers in the anonymous namespace. Channels are
 * stored 0-based and printed 1-based.
 */
#include "kit/link/midi_message.h"

#include "kit/base/format.h"
#include "kit/link/note_name.h"

#include <algorithm>
#include <cstddef>

namespace veltoria {
namespace {

// A summary shows at most this many bytes of a System Exclusive message.
constexpr std::size_t sysexSummaryBytes = 24;

// Merges the lambdas into one callable, so std::visit picks the overload that matches the held
// case.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// Deduction guide so that Overloaded{...} takes its base classes from the lambdas it is given.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// Null for any status without a name here, such as 0xF9 or 0xFD; the caller then shows only the
// hex status.
const char* realtimeName(std::uint8_t status) {
    switch (status) {
    case 0xF8:
        return "Clock";
    case 0xFA:
        return "Start";
    case 0xFB:
        return "Continue";
    case 0xFC:
        return "Stop";
    case 0xFE:
        return "Active Sensing";
    case 0xFF:
        return "Reset";
    default:
        return nullptr;
    }
}

// Example: a 30-byte message gives "SysEx 30 bytes: F0 7D …", with its first 24 bytes in hex and a
// trailing ellipsis; 24 bytes or fewer are shown in full with no ellipsis.
std::string sysexSummary(const MIDIMessage::SysEx& m) {
    std::string text = cformat("SysEx %d bytes", m.bytes.size());
    if (m.truncated) {
        text += " (truncated)";
    }
    text += ": ";
    // The byte count above always reports the whole message; only the hex run is capped.
    const std::size_t shown = std::min(m.bytes.size(), sysexSummaryBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += cformat("%02X", m.bytes[i]);
    }
    if (m.bytes.size() > sysexSummaryBytes) {
        text += " \u2026";
    }
    return text;
}

std::string realtimeSummary(const MIDIMessage::Realtime& m) {
    std::string text = cformat("Real-time %02X", m.status);
    if (const char* name = realtimeName(m.status)) {
        text += ' ';
        text += name;
    }
    return text;
}

} // namespace

// The four cases without a channel are listed as exact overloads, which win over the generic
// lambda, so the generic lambda is reached only for the seven channel voice structs, each of which
// has a channel field.
std::optional<std::uint8_t> MIDIMessage::channel() const {
    return std::visit(
        Overloaded{
            [](const SysEx&) -> std::optional<std::uint8_t> { return std::nullopt; },
            [](const Realtime&) -> std::optional<std::uint8_t> { return std::nullopt; },
            [](const SystemCommon&) -> std::optional<std::uint8_t> { return std::nullopt; },
            [](const Other&) -> std::optional<std::uint8_t> { return std::nullopt; },
            [](const auto& m) -> std::optional<std::uint8_t> { return m.channel; },
        },
        value);
}

std::string MIDIMessage::summary() const {
    return std::visit(Overloaded{
                          [](const NoteOn& m) {
                              // Example: stored channel 0, note 60 and velocity 100 print "ch1
                              // Note On C4 (60) vel 100".
                              return cformat("ch%d Note On %s (%d) vel %d", m.channel + 1,
                                             NoteName::name(m.note), m.note, m.velocity);
                          },
                          [](const NoteOff& m) {
                              return cformat("ch%d Note Off %s (%d) vel %d", m.channel + 1,
                                             NoteName::name(m.note), m.note, m.velocity);
                          },
                          [](const PolyPressure& m) {
                              return cformat("ch%d Poly Pressure %s %d", m.channel + 1,
                                             NoteName::name(m.note), m.value);
                          },
                          [](const ControlChange& m) {
                              return cformat("ch%d CC%d = %d", m.channel + 1, m.control, m.value);
                          },
                          [](const ProgramChange& m) {
                              return cformat("ch%d Program %d", m.channel + 1, m.program);
                          },
                          [](const ChannelPressure& m) {
                              return cformat("ch%d Channel Pressure %d", m.channel + 1, m.value);
                          },
                          [](const PitchBend& m) {
                              // The bend is printed signed around the centre: 8192 prints 0, 0
                              // prints -8192 and 16383 prints 8191.
                              return cformat("ch%d Pitch Bend %d", m.channel + 1, m.value - 8192);
                          },
                          [](const SysEx& m) { return sysexSummary(m); },
                          [](const Realtime& m) { return realtimeSummary(m); },
                          [](const SystemCommon& m) {
                              // Both data bytes are always printed, even for a status that carries
                              // fewer.
                              return cformat("System %02X %02X %02X", m.status, m.data1, m.data2);
                          },
                          [](const Other& m) { return cformat("UMP %08X", m.firstWord); },
                      },
                      value);
}

} // namespace veltoria
