#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace veltoria {
namespace detail {
template <class T, class Variant> inline constexpr bool isAlternative = false;
template <class T, class... Cases>
inline constexpr bool isAlternative<T, std::variant<Cases...>> = (std::is_same_v<T, Cases> || ...);
} // namespace detail

/// One decoded MIDI message: a channel voice message, a whole System Exclusive message, a
/// system message, or the first word of a packet that is not decoded.
///
/// Every case but `SysEx` is a few bytes held in place, so building or copying one never
/// allocates; `SysEx` owns its bytes.
struct MIDIMessage {
    struct NoteOn {
        std::uint8_t channel = 0;
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
        bool operator==(const NoteOn&) const = default;
    };
    struct NoteOff {
        std::uint8_t channel = 0;
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
        bool operator==(const NoteOff&) const = default;
    };
    struct PolyPressure {
        std::uint8_t channel = 0;
        std::uint8_t note = 0;
        std::uint8_t value = 0;
        bool operator==(const PolyPressure&) const = default;
    };
    struct ControlChange {
        std::uint8_t channel = 0;
        std::uint8_t control = 0;
        std::uint8_t value = 0;
        bool operator==(const ControlChange&) const = default;
    };
    struct ProgramChange {
        std::uint8_t channel = 0;
        std::uint8_t program = 0;
        bool operator==(const ProgramChange&) const = default;
    };
    struct ChannelPressure {
        std::uint8_t channel = 0;
        std::uint8_t value = 0;
        bool operator==(const ChannelPressure&) const = default;
    };
    /// 14-bit bend, 0 to 16383, with 8192 as the centre.
    struct PitchBend {
        std::uint8_t channel = 0;
        std::uint16_t value = 8192;
        bool operator==(const PitchBend&) const = default;
    };
    /// The whole message, 0xF0 to 0xF7; `truncated` when data bytes were dropped for a limit.
    struct SysEx {
        std::vector<std::uint8_t> bytes;
        bool truncated = false;
        bool operator==(const SysEx&) const = default;
    };
    /// A system real-time status, 0xF8 to 0xFF.
    struct Realtime {
        std::uint8_t status = 0;
        bool operator==(const Realtime&) const = default;
    };
    struct SystemCommon {
        std::uint8_t status = 0;
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        bool operator==(const SystemCommon&) const = default;
    };
    /// The first word of a packet of a kind that is not decoded.
    struct Other {
        std::uint32_t firstWord = 0;
        bool operator==(const Other&) const = default;
    };

    using Value = std::variant<NoteOn, NoteOff, PolyPressure, ControlChange, ProgramChange,
                               ChannelPressure, PitchBend, SysEx, Realtime, SystemCommon, Other>;

    Value value;

    /// Each case converts to a message: `MIDIMessage m = MIDIMessage::NoteOn{0, 60, 100};`
    template <class Case>
    requires detail::isAlternative<std::remove_cvref_t<Case>, Value> MIDIMessage(Case&& message)
        : value(std::forward<Case>(message)) {}

    /// The case held, or null when the message is of another kind.
    template <class Case> const Case* as() const { return std::get_if<Case>(&value); }

    /// The channel, 0 to 15, of the seven channel voice cases; nothing for the others.
    std::optional<std::uint8_t> channel() const;

    /// A one-line description for the monitor and its log, e.g. "ch1 Note On C4 (60) vel 100";
    /// System Exclusive shows at most its first 24 bytes.
    std::string summary() const;

    bool operator==(const MIDIMessage&) const = default;
};

} // namespace veltoria
