/*
 * Keeps the MIDI monitor's view model current from drained event batches. apply counts every
 * event, updates its channel through updateChannel, feeds the rate window and appends the shown
 * events to the bounded history. The rate is the number of host times within one second of the
 * newest event; trimRecent recomputes it after each batch, and idle drops it to zero once the
 * stream goes quiet. clear resets the counters and channel state, and csv renders the history.
 * MIDIValueTable and ChannelState are the per-channel stores the model fills.
 */
#include "kit/link/monitor_model.h"

#include "kit/base/format.h"
#include "kit/link/velto_codec.h"

#include <algorithm>
#include <cstddef>

namespace veltoria {
namespace {

// Centre of the 14-bit bend range; bendSemitones measures the offset from it and scales by it.
constexpr std::uint16_t bendCentre = 8192;
// The window `rate` counts over, in host seconds.
constexpr double rateWindow = 1.0;

// Controllers that change more than their own value.
constexpr std::uint8_t allSoundOff = 120;
constexpr std::uint8_t resetAllControllers = 121;
constexpr std::uint8_t allNotesOff = 123;

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

void applyControlChange(ChannelState& state, const MIDIMessage::ControlChange& m) {
    // The value is stored before the mode handling, so the controller table also shows All Sound
    // Off, All Notes Off and Reset.
    state.controllers.set(m.control, m.value);
    // Either message silences the channel, so every held note is forgotten.
    if (m.control == allSoundOff || m.control == allNotesOff) {
        state.notes.clear();
    } else if (m.control == resetAllControllers) {
        // The reset returns bend and pressure to rest; the stored controller values stay so the
        // view keeps showing what was last sent.
        state.pitchBend = bendCentre;
        state.pressure = 0;
    }
}

// Appends `text` in double quotes, with every double quote inside turned into an apostrophe so
// the field cannot end early.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        // A quote inside the field becomes an apostrophe rather than being doubled.
        out += c == '"' ? '\'' : c;
    }
    out += '"';
}

} // namespace

// ---- MIDIValueTable -----------------------------------------------------------------------------

std::vector<std::pair<std::uint8_t, std::uint8_t>> MIDIValueTable::entries() const {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> list;
    list.reserve(size());
    // The keys are walked in order, so the list comes out ascending without sorting.
    for (std::size_t key = 0; key < keyCount; ++key) {
        if (present_.test(key)) {
            list.emplace_back(static_cast<std::uint8_t>(key), values_[key]);
        }
    }
    return list;
}

// ---- ChannelState -------------------------------------------------------------------------------

double ChannelState::bendSemitones(int range) const {
    // Example: range 2 with bend 12288 gives 2 × 4096 / 8192 = 1 semitone, and bend 0 gives -2.
    // Bend 16383 stops just short of +2.
    return static_cast<double>(range) * (static_cast<double>(pitchBend) - bendCentre) / bendCentre;
}

// ---- MonitorModel -------------------------------------------------------------------------------

MonitorModel::MonitorModel(int limit) : historyLimit(limit < 2 ? 1 : limit) {
}

void MonitorModel::apply(std::span<const MIDIEvent> events, long long droppedBefore) {
    dropped += droppedBefore;
    total += static_cast<long long>(events.size());
    std::size_t shownCount = 0;
    // The first pass counts every event and updates its channel whatever the filters; it only
    // tallies how many events are shown.
    for (const MIDIEvent& event : events) {
        updateChannel(event);
        if (isVeltoSysEx(event.message)) {
            ++veltoSysExCount;
        }
        if (event.message.as<MIDIMessage::SysEx>() != nullptr) {
            ++sysexCount;
        } else if (event.message.as<MIDIMessage::Realtime>() != nullptr) {
            ++realtimeCount;
        }
        recent.push_back(event.hostTime);
        shownCount += shown(event.message) ? 1 : 0;
    }
    // The rate is recomputed once per batch, after all of its host times are in.
    trimRecent();

    // Only the newest `limit` shown events of the batch can survive, so older ones are neither
    // copied nor made room for; the history is trimmed first so it never exceeds the limit.
    const std::size_t limit = static_cast<std::size_t>(std::max(historyLimit, 1));
    // Example with limit 100 and 40 events in history: 130 shown events give skip 30, incoming 100
    // and kept 0, so the history is emptied and takes the newest 100. With 30 shown, skip is 0,
    // incoming 30 and kept 40, and all 30 are appended.
    std::size_t skip = shownCount > limit ? shownCount - limit : 0;
    const std::size_t incoming = shownCount - skip;
    const std::size_t kept = std::min(history.size(), limit - incoming);
    // Removes the oldest entries beyond kept before appending, so the history never grows past the
    // limit.
    history.erase(history.begin(), history.begin() + static_cast<long>(history.size() - kept));
    for (const MIDIEvent& event : events) {
        if (!shown(event.message)) {
            continue;
        }
        // Drops the oldest shown events of the batch, as many as skip counted.
        if (skip > 0) {
            --skip;
            continue;
        }
        history.push_back(event);
    }
}

void MonitorModel::idle(double now) {
    // Acts only once the newest event is over a second old; a window that still holds fresh events
    // is left to trimRecent.
    if (!recent.empty() && now - recent.back() > rateWindow) {
        recent.clear();
        rate = 0;
    }
}

void MonitorModel::clear() {
    history.clear();
    recent.clear();
    // Value-initialising resets every channel, including lastActivity to 0, so no channel counts
    // as active.
    channels = {};
    dropped = 0;
    total = 0;
    realtimeCount = 0;
    sysexCount = 0;
    veltoSysExCount = 0;
    rate = 0;
}

std::vector<int> MonitorModel::activeChannels() const {
    std::vector<int> active;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // lastActivity 0 is the never-played marker.
        if (channels[i].lastActivity > 0) {
            active.push_back(static_cast<int>(i));
        }
    }
    return active;
}

bool MonitorModel::isVeltoSysEx(const MIDIMessage& message) {
    const auto* sysex = message.as<MIDIMessage::SysEx>();
    return sysex != nullptr && VeltoCodec::isVeltoSysEx(sysex->bytes);
}

std::string MonitorModel::csv(std::string_view port) const {
    std::string text = "host_time_s,port,channel,message\n";
    for (const MIDIEvent& event : history) {
        // Six decimals keep the host time to the microsecond.
        text += cformat("%.6f", event.hostTime);
        text += ',';
        appendQuoted(text, port);
        text += ',';
        if (const auto channel = event.message.channel()) {
            // Written 1-based; a message without a channel leaves the field empty between the
            // commas.
            text += formatInteger(*channel + 1);
        }
        text += ',';
        appendQuoted(text, event.message.summary());
        text += '\n';
    }
    return text;
}

void MonitorModel::updateChannel(const MIDIEvent& event) {
    const auto channel = event.message.channel();
    // The channel indexes the array directly, so any value outside the 16 entries is ignored.
    if (!channel || *channel >= channels.size()) {
        return;
    }
    ChannelState& state = channels[*channel];
    std::visit(Overloaded{
                   [&](const MIDIMessage::NoteOn& m) { state.notes.set(m.note, m.velocity); },
                   [&](const MIDIMessage::NoteOff& m) { state.notes.erase(m.note); },
                   [&](const MIDIMessage::ControlChange& m) { applyControlChange(state, m); },
                   [&](const MIDIMessage::ChannelPressure& m) { state.pressure = m.value; },
                   [&](const MIDIMessage::PitchBend& m) { state.pitchBend = m.value; },
                   [](const auto&) {},
               },
               event.message.value);
    // Every channel message marks the channel active, even one that changes no state, such as a
    // program change.
    state.lastActivity = event.hostTime;
}

void MonitorModel::trimRecent() {
    if (recent.empty()) {
        return;
    }
    // A time exactly one second before the newest drops out: with the newest at 5.0, 4.0 goes but
    // 4.01 stays.
    const double cutOff = recent.back() - rateWindow;
    while (!recent.empty() && recent.front() <= cutOff) {
        recent.pop_front();
    }
    // The count is measured back from the newest event, not from the current time; idle handles
    // the quiet case.
    rate = static_cast<double>(recent.size());
}

bool MonitorModel::shown(const MIDIMessage& message) const {
    // The filters only keep messages out of history; the counters and channels still see hidden
    // messages.
    if (hideRealtime && message.as<MIDIMessage::Realtime>() != nullptr) {
        return false;
    }
    return !(hideVeltoSysEx && isVeltoSysEx(message));
}

} // namespace veltoria
