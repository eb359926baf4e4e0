#pragma once

#include "kit/link/event_buffer.h"
#include "kit/link/midi_message.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltoria {

/// A value for each of the 128 note or controller numbers of a channel, each present or not,
/// held in place so that changing one never allocates.
class MIDIValueTable {
public:
    static constexpr std::size_t keyCount = 128;

    /// The value stored for `key`; nothing when none is, or for a key above 127.
    std::optional<std::uint8_t> find(std::uint8_t key) const {
        return key < keyCount && present_.test(key) ? std::optional(values_[key]) : std::nullopt;
    }
    /// Stores `value` for `key`; a key above 127 names nothing and is ignored.
    void set(std::uint8_t key, std::uint8_t value) {
        if (key < keyCount) {
            values_[key] = value;
            present_.set(key);
        }
    }
    void erase(std::uint8_t key) {
        if (key < keyCount) {
            values_[key] = 0;
            present_.reset(key);
        }
    }
    void clear() {
        values_.fill(0);
        present_.reset();
    }
    bool empty() const { return present_.none(); }
    std::size_t size() const { return present_.count(); }
    /// The stored (key, value) pairs, ascending by key.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> entries() const;

    bool operator==(const MIDIValueTable&) const = default;

private:
    std::array<std::uint8_t, keyCount> values_{}; // 0 where nothing is stored
    std::bitset<keyCount> present_;
};

/// The live state of one MIDI channel as the monitor has seen it: held notes, controllers,
/// pitch bend, channel pressure and when it last played.
struct ChannelState {
    MIDIValueTable notes;           ///< held note → its note-on velocity
    std::uint16_t pitchBend = 8192; ///< last bend, 8192 is the centre
    std::uint8_t pressure = 0;      ///< last channel pressure
    MIDIValueTable controllers;     ///< controller → its last value
    double lastActivity = 0;        ///< host seconds of the last channel message; 0 means never

    /// The bend in semitones for a bend range of `range` semitones either way.
    double bendSemitones(int range) const;

    bool operator==(const ChannelState&) const = default;
};

/// What the MIDI monitor shows of one source: counters, the rate of the last second, the state of
/// the 16 channels and a bounded, filtered history of messages, with its CSV export.
///
/// A plain value for the main thread. The views read the fields directly and set the two hide
/// switches; everything else changes only through the member functions.
struct MonitorModel {
    int historyLimit = 1;                  ///< most events in `history`, at least 1
    std::deque<MIDIEvent> history;         ///< shown events, oldest first, after the filters
    std::array<ChannelState, 16> channels; ///< indexed by the 0-based MIDI channel
    long long dropped = 0;       ///< events the event buffer discarded before the monitor saw them
    long long total = 0;         ///< events received, whatever the filters
    long long realtimeCount = 0; ///< real-time messages received
    long long sysexCount = 0;    ///< System Exclusive messages received
    double rate = 0;             ///< events received within the last second
    bool hideRealtime = true;    ///< real-time messages stay out of `history`
    long long veltoSysExCount = 0; ///< device-protocol System Exclusive messages received
    bool hideVeltoSysEx = true;    ///< device-protocol System Exclusive stays out of `history`
    std::deque<double> recent;     ///< host times of the events of the last second, oldest first

    /// A model keeping at most `historyLimit` events; a limit below 2 becomes 1.
    explicit MonitorModel(int historyLimit);

    /// Takes one drained batch, oldest first, with the number of events the buffer discarded
    /// before it. Every event counts and updates its channel; only `history` is filtered, and it
    /// receives at most the newest `historyLimit` shown events of the batch. Never fails.
    void apply(std::span<const MIDIEvent> events, long long dropped);

    /// Lets the rate fall to zero once more than a second has passed since the newest event;
    /// `now` is the current host time in seconds.
    void idle(double now);

    /// Empties the history and the rate window, resets the channels and the counters; the limit
    /// and the two hide switches stay.
    void clear();

    /// The channels, 0 to 15, that have seen a channel message, ascending.
    std::vector<int> activeChannels() const;

    /// Whether the message is System Exclusive of the instrument's own protocol (complete or
    /// truncated): at least 4 bytes starting F0 7D "V" "L".
    static bool isVeltoSysEx(const MIDIMessage& message);

    /// The history as CSV text: a header line, then per event its host time with six decimals,
    /// the quoted `port` (double quotes inside become apostrophes), the channel 1 to 16 (empty
    /// for messages without a channel) and the quoted summary.
    std::string csv(std::string_view port) const;

private:
    void updateChannel(const MIDIEvent& event);
    void trimRecent();
    bool shown(const MIDIMessage& message) const;
};

} // namespace veltoria
