/*
 * Turns the sensor stream into MIDI notes. handle checks a frame's flags and unwraps the device
 * clock. process then runs the impulse engine under State::lock, records the sample and any strike
 * in the snapshot, and has State::play build up to two messages. Each step prepares its work under
 * the lock and sends only after releasing it, through a copied shared send function that a
 * concurrent setSend cannot destroy mid-call. A per-note generation ties each delayed Note Off to
 * the Note On that posted it, and a count of clearings lets process repair a Note On that raced
 * one.
 */
#include "kit/instrument/instrument_runner.h"

#include "kit/instrument/device_clock.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace veltoria {
namespace {

using Message = std::array<std::uint8_t, 3>;

// The MIDI Note On status is 0x90 ORed with the 0-based channel. Velocity is clamped to 1…127
// because receivers read a Note On with velocity 0 as a Note Off. Channel and note are expected in
// 0…15 and 0…127 already; setChannel and play keep them there.
Message noteOn(int channel, int note, int velocity) {
    return {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note),
            static_cast<std::uint8_t>(std::clamp(velocity, 1, 127))};
}

// The Note Off status is 0x80 ORed with the channel, with release velocity 0; channel 2, note 60
// gives the bytes 0x82, 60, 0.
Message noteOff(int channel, int note) {
    return {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 0};
}

// The note of every ring and sector, worked out once per instrument so that a strike on the
// receive thread allocates nothing.
using NoteTable = std::array<std::array<SpelledNote, 8>, 3>;

// Each row holds the instrument's notes for one ring, stored at the ring's integer value, which is
// how recordStrike indexes it.
NoteTable noteTable(const HandpanInstrument& instrument) {
    NoteTable table;
    for (const HandpanRing ring : HandpanRings::allCases) {
        table[static_cast<std::size_t>(ring)] = instrument.ring(ring);
    }
    return table;
}

} // namespace

// Shared state, held by shared_ptr so delayed Note Off tasks can reach it weakly. record,
// recordStrike and play expect the caller to hold lock. noteOffDue and silencedWhileSending take
// it themselves.
struct InstrumentRunner::State {
    // A note that sounds: which Note On started it and on which channel its Note Off must go.
    struct Sounding {
        // The value play drew from State::generation for this Note On; noteOffDue compares it to
        // tell its own note from a later strike on the same key.
        std::uint64_t generation = 0;
        // The channel at strike time, since setChannel may change the runner's channel before the
        // Note Off is sent.
        int channel = 0;
    };

    State(const ImpulseSettings& settings, const HandpanInstrument& handpan)
        : engine(settings), instrument(handpan), notes(noteTable(handpan)) {}

    // What a strike sends once the lock is released, and the Note Off it leaves due.
    struct Outgoing {
        // At most two messages: a Note Off cutting a copy of the note that is still sounding, then
        // the new Note On; count says how many are filled.
        std::array<Message, 2> messages{};
        std::size_t count = 0;
        // Keeps the send function alive for the send after unlock, even if setSend replaces it
        // meanwhile.
        std::shared_ptr<const SendFunction> send;
        // State::clears at strike time, compared by silencedWhileSending after the messages have
        // gone out.
        std::uint64_t clears = 0;
        int note = 0;
        int channel = 0;
        std::uint64_t generation = 0;
        double gate = 0;
    };

    void record(double hostTime);
    SpelledNote recordStrike(const InstrumentStrike& strike, double hostTime);
    std::optional<Outgoing> play(const InstrumentStrike& strike, int note);
    void noteOffDue(int note, std::uint64_t of);
    bool silencedWhileSending(int note, std::uint64_t clearsBefore);

    mutable std::mutex lock; // guards everything below
    ImpulseEngine engine;
    HandpanInstrument instrument;
    NoteTable notes;
    DeviceClock clock;
    Snapshot snap;
    // One slot per MIDI note number, set from play until a Note Off is due or setSend clears the
    // function; the channel is stored per slot, so one key sounds once across all channels.
    std::array<std::optional<Sounding>, 128> sounding;
    // Pre-incremented in play, so each Note On gets a fresh value and the first is 1.
    std::uint64_t generation = 0;
    int channel = 0;
    double gate = 0.4;
    // Shared, so that copying it under the lock never allocates.
    std::shared_ptr<const SendFunction> send;
    // How often the send function was cleared, so that a Note On sent just as it was can be
    // recognised.
    std::uint64_t clears = 0;
};

// Copies the engine readout into the snapshot and trims the history window. With historySeconds 3
// and hostTime 10.0, entries older than 7.0 are dropped. Only a leading run of historyTimes is
// trimmed, so host times must arrive in non-decreasing order; strikeTimes is filtered in full.
void InstrumentRunner::State::record(double hostTime) {
    snap.readout = engine.readout();
    ++snap.framesSeen;
    snap.history.push_back(snap.readout.strength);
    snap.historyTimes.push_back(hostTime);
    const double cutoff = hostTime - historySeconds;
    const auto kept = std::find_if(snap.historyTimes.begin(), snap.historyTimes.end(),
                                   [cutoff](double t) { return t >= cutoff; });
    // Erasing the same count from history keeps both vectors equally long and aligned index by
    // index.
    const auto dropped = kept - snap.historyTimes.begin();
    snap.historyTimes.erase(snap.historyTimes.begin(), kept);
    snap.history.erase(snap.history.begin(), snap.history.begin() + dropped);
    std::erase_if(snap.strikeTimes, [cutoff](double t) { return t < cutoff; });
}

// A strike with a sector reads its ring's row at the sector masked to 0…7, so sector 9 reads
// column 1. A strike without one plays the first entry of the ding row. The strike is then
// recorded in the snapshot.
SpelledNote InstrumentRunner::State::recordStrike(const InstrumentStrike& strike, double hostTime) {
    const SpelledNote note = strike.sector ? notes[static_cast<std::size_t>(strike.ring)]
                                                  [static_cast<std::size_t>(*strike.sector & 7)]
                                           : notes[static_cast<std::size_t>(HandpanRing::ding)][0];
    snap.lastStrike = strike;
    snap.lastNote = note;
    snap.lastStrikeHostTime = hostTime;
    ++snap.strikes;
    snap.strikeTimes.push_back(hostTime);
    snap.recentStrikes.push_back(strike);
    // The list grows by one per strike, so dropping the oldest element holds its length at
    // recentStrikeCount.
    if (snap.recentStrikes.size() > recentStrikeCount) {
        snap.recentStrikes.erase(snap.recentStrikes.begin());
    }
    return note;
}

// Plays nothing without a send function, or for a note outside 0…127, which a spelled note can
// compute. If the key still sounds, its Note Off goes first on the channel it was played on, so
// the receiver sees the key released before it is struck again. The slot then takes the new
// generation, so the earlier strike's pending Note Off finds a mismatch and sends nothing.
std::optional<InstrumentRunner::State::Outgoing>
InstrumentRunner::State::play(const InstrumentStrike& strike, int note) {
    if (!send || note < 0 || note > 127) {
        return std::nullopt;
    }
    Outgoing out;
    std::optional<Sounding>& slot = sounding[static_cast<std::size_t>(note)];
    if (slot) {
        out.messages[out.count++] = noteOff(slot->channel, note); // cut it before striking again
    }
    out.messages[out.count++] = noteOn(channel, note, strike.velocity);
    out.generation = ++generation;
    slot = Sounding{out.generation, channel};
    out.send = send;
    out.clears = clears;
    out.note = note;
    out.channel = channel;
    out.gate = gate;
    return out;
}

// Runs on the scheduler once the gate has elapsed. The slot is emptied under the lock before
// sending, so a new strike or setSend no longer sees the note sounding. If setSend replaced the
// function rather than clearing it, the Note Off goes out through the new one.
void InstrumentRunner::State::noteOffDue(int note, std::uint64_t of) {
    std::shared_ptr<const SendFunction> sendCopy;
    int noteChannel = 0;
    {
        std::lock_guard guard(lock);
        std::optional<Sounding>& slot = sounding[static_cast<std::size_t>(note)];
        // Struck again since: the newer strike's own Note Off will end it.
        if (!slot || slot->generation != of) {
            return;
        }
        noteChannel = slot->channel;
        slot.reset();
        sendCopy = send;
    }
    if (sendCopy) {
        (*sendCopy)(noteOff(noteChannel, note));
    }
}

// Whether the send function was cleared while a Note On for `note` was on its way, so that the
// Note Offs of the clearing may have gone out before it and nothing sounds on the note now.
bool InstrumentRunner::State::silencedWhileSending(int note, std::uint64_t clearsBefore) {
    std::lock_guard guard(lock);
    // A changed count alone is not enough: if the note was struck again after the clearing with a
    // new function, its slot is set and that strike's own Note Off will end it.
    return clears != clearsBefore && !sounding[static_cast<std::size_t>(note)];
}

// State lives in a shared_ptr so that tasks posted to noteOffs can hold it weakly; once the runner
// is destroyed, their lock() fails.
InstrumentRunner::InstrumentRunner(const ImpulseSettings& settings,
                                   const HandpanInstrument& instrument, Scheduler& noteOffs)
    : state_(std::make_shared<State>(settings, instrument)), noteOffs_(noteOffs) {
}

InstrumentRunner::~InstrumentRunner() = default;

// An empty std::function is stored as nullptr, so hasSend and play test one pointer. Replacing one
// function with another keeps sounding notes, whose Note Offs then go through the new one.
// Clearing bumps clears and empties every sounding slot, so pending Note Offs find nothing. It
// then sends each note's Note Off through the old function after unlock.
void InstrumentRunner::setSend(SendFunction send) {
    std::shared_ptr<const SendFunction> old;
    std::vector<std::pair<int, int>> silenced; // note, channel
    {
        std::lock_guard guard(state_->lock);
        old = std::exchange(state_->send,
                            send ? std::make_shared<const SendFunction>(std::move(send)) : nullptr);
        if (state_->send || !old) {
            return;
        }
        ++state_->clears;
        for (std::size_t note = 0; note < state_->sounding.size(); ++note) {
            if (std::optional<State::Sounding>& slot = state_->sounding[note]) {
                silenced.emplace_back(static_cast<int>(note), slot->channel);
                slot.reset();
            }
        }
    }
    // old keeps the previous function alive until these sends finish, even if another thread sets
    // a new one meanwhile.
    for (const auto& [note, noteChannel] : silenced) {
        (*old)(noteOff(noteChannel, note));
    }
}

bool InstrumentRunner::hasSend() const {
    std::lock_guard guard(state_->lock);
    return state_->send != nullptr;
}

ImpulseSettings InstrumentRunner::settings() const {
    std::lock_guard guard(state_->lock);
    return state_->engine.settings();
}

void InstrumentRunner::setSettings(const ImpulseSettings& settings) {
    std::lock_guard guard(state_->lock);
    state_->engine.setSettings(settings);
}

HandpanInstrument InstrumentRunner::instrument() const {
    std::lock_guard guard(state_->lock);
    return state_->instrument;
}

// The table and copy are built before locking, so the lock covers only the swap and the
// assignment. The old instrument, swapped into copy, is destroyed after the guard releases, since
// copy is declared before it. Sounding slots are keyed by MIDI number, so existing notes still get
// their Note Offs.
void InstrumentRunner::setInstrument(const HandpanInstrument& instrument) {
    NoteTable notes = noteTable(instrument);
    HandpanInstrument copy = instrument;
    std::lock_guard guard(state_->lock);
    std::swap(state_->instrument, copy);
    state_->notes = notes;
}

int InstrumentRunner::channel() const {
    std::lock_guard guard(state_->lock);
    return state_->channel;
}

void InstrumentRunner::setChannel(int channel) {
    std::lock_guard guard(state_->lock);
    // 20 becomes 15 and −3 becomes 0; notes already sounding keep the channel stored in their
    // slot.
    state_->channel = std::clamp(channel, 0, 15);
}

double InstrumentRunner::gate() const {
    std::lock_guard guard(state_->lock);
    return state_->gate;
}

void InstrumentRunner::setGate(double gate) {
    // std::min passes NaN through, since 4.0 < NaN is false. The negated test below then lifts it,
    // like 0 or any value not above minGate, to 0.02; 10 becomes 4.
    double held = std::min(gate, maxGate);
    if (!(held > minGate)) {
        held = minGate; // also for a gate that is not a number
    }
    std::lock_guard guard(state_->lock);
    state_->gate = held;
}

InstrumentRunner::Snapshot InstrumentRunner::snapshot() const {
    std::lock_guard guard(state_->lock);
    return state_->snap;
}

void InstrumentRunner::resetRoll() {
    std::lock_guard guard(state_->lock);
    state_->engine.resetRoll();
    // Refreshing the readout lets views show the zeroed roll without waiting for the next sample.
    state_->snap.readout = state_->engine.readout();
}

std::optional<UpAxis> InstrumentRunner::currentPoseAsUp() const {
    std::lock_guard guard(state_->lock);
    return state_->engine.currentPoseAsUp();
}

// The clock is read before and after unwrapping timeMs so that a backward step can be measured. A
// previous time of 120.5 s and a new one of 2.0 s shift the engine's timers by −118.5 s. The lock
// is released before process, which takes it again.
void InstrumentRunner::handle(const TelemetryFrame& frame, double hostTime) {
    constexpr std::uint8_t needed = TelemetryFrame::flagIMUValid | TelemetryFrame::flagIMUNew;
    if ((frame.flags & needed) != needed) {
        return;
    }
    double time = 0;
    {
        std::lock_guard guard(state_->lock);
        const std::optional<double> previous = state_->clock.current();
        time = state_->clock.seconds(frame.timeMs);
        // A board restart (or a pause that hid a wrap) steps the clock back; the detection's
        // timers move along, or they would hold the instrument silent until the old time returns.
        if (previous && time < *previous) {
            state_->engine.shiftTimers(time - *previous);
        }
    }
    // Converting the sensor values needs no shared state, so it stays outside the lock.
    const std::array<double, 3> accel = frame.accel();
    const std::array<double, 3> gyro = frame.gyro();
    process(time, Vec3::fromValues(accel), Vec3::fromValues(gyro), frame.taps, hostTime);
}

// In one lock hold: the engine step, the history, and for a strike the snapshot entries and the
// built messages. Outside the lock: sending, repairing a Note On that raced a clearing, and
// posting the delayed Note Off.
void InstrumentRunner::process(double time, const Vec3& accel, const Vec3& gyro,
                               std::optional<int> taps, double hostTime) {
    std::optional<State::Outgoing> out;
    {
        std::lock_guard guard(state_->lock);
        State& s = *state_;
        const std::optional<InstrumentStrike> strike = s.engine.process(time, accel, gyro, taps);
        s.record(hostTime);
        if (strike) {
            // recordStrike runs before play, so the strike shows in the snapshot even when play
            // returns nothing.
            out = s.play(*strike, s.recordStrike(*strike, hostTime).midi());
        }
    }
    if (!out) {
        return;
    }
    for (std::size_t i = 0; i < out->count; ++i) {
        (*out->send)(out->messages[i]);
    }
    // Checked after sending: if a clearing's Note Off may have overtaken this Note On, one more
    // Note Off goes through the same function the Note On used.
    if (state_->silencedWhileSending(out->note, out->clears)) {
        (*out->send)(noteOff(out->channel, out->note));
    }
    // The task holds State weakly and carries the generation. If the runner is gone, lock() fails.
    // If the note was struck again or already ended by a clearing, noteOffDue finds a mismatch or
    // an empty slot and sends nothing.
    noteOffs_.post(out->gate, [weak = std::weak_ptr<State>(state_), note = out->note,
                               generation = out->generation] {
        if (const std::shared_ptr<State> state = weak.lock()) {
            state->noteOffDue(note, generation);
        }
    });
}

} // namespace veltoria
