#include "app/model/app_instrument.h"

#include "kit/instrument/app_midi_source.h"
#include "kit/platform/serial_queue.h"

#include <mutex>
#include <utility>

namespace veltoria {

/// Where the application's virtual source lives while application MIDI is on. The runner's send
/// function reaches the source only through here, from any thread, so that a message arriving
/// after the source went is dropped, and the source is always released on the main thread,
/// never by a send that happened to hold it last.
class AppInstrument::SourceSlot {
public:
    /// Sends one message when the source exists. Any thread.
    void send(std::span<const std::uint8_t> message) {
        const std::lock_guard guard(lock_);
        if (source_ && source_->send(message)) {
            usedChannels_ |= 1u << (message[0] & 0x0F);
        }
    }

    /// Main thread.
    void put(std::unique_ptr<AppMIDISource> source) {
        const std::lock_guard guard(lock_);
        source_ = std::move(source);
        usedChannels_ = 0;
    }
    /// Sends All Notes Off on every channel the source played on, then releases it. A Note On
    /// that slipped out while the runner's send was being cleared may have lost its Note Off to
    /// the release; this ends it too. Main thread.
    void release() {
        const std::lock_guard guard(lock_);
        if (!source_) {
            return;
        }
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            if ((usedChannels_ & 1u << channel) != 0) {
                const std::uint8_t allNotesOff[] = {static_cast<std::uint8_t>(0xB0 | channel), 123,
                                                    0};
                source_->send(allNotesOff);
            }
        }
        source_.reset();
    }
    /// The source's endpoint id while it exists. Main thread.
    std::optional<std::int32_t> uniqueID() const {
        const std::lock_guard guard(lock_);
        return source_ ? std::optional(source_->uniqueID()) : std::nullopt;
    }

private:
    mutable std::mutex lock_;
    std::unique_ptr<AppMIDISource> source_;
    /// One bit per MIDI channel a message went out on since the source was put here.
    std::uint16_t usedChannels_ = 0;
};

AppInstrument::AppInstrument(FeatureLink link, Neighbours neighbours, QObject* parent)
    : Feature(std::move(link), parent), neighbours_(std::move(neighbours)),
      prefs_(InstrumentPrefs::load(neighbours_.settings)), source_(std::make_shared<SourceSlot>()) {
    if (neighbours_.noteOffs == nullptr) {
        ownNoteOffs_ = std::make_unique<SerialQueue>("veltoria.instrument.noteoff");
    }
    Scheduler& noteOffs = neighbours_.noteOffs ? *neighbours_.noteOffs : *ownNoteOffs_;
    runner_ = std::make_unique<InstrumentRunner>(prefs_.settings, prefs_.instrument(), noteOffs);
    runner_->setChannel(prefs_.channel);
    runner_->setGate(prefs_.gate);
}

AppInstrument::~AppInstrument() {
    // Notes still sounding when the application ends are switched off before the source goes.
    if (appMIDIOn()) {
        runner_->setSend({});
        source_->release();
    }
}

// ---- Published state ---------------------------------------------------------------------

void AppInstrument::setInstrumentVisible(bool visible) {
    publish(instrumentVisible_, visible);
}

void AppInstrument::setShowInstrument(bool show) {
    publish(showInstrument_, show);
}

void AppInstrument::setInstrumentPrefs(InstrumentPrefs prefs) {
    InstrumentPrefs old = std::exchange(prefs_, std::move(prefs));
    announce();
    instrumentPrefsChanged(old);
}

void AppInstrument::modifyInstrumentPrefs(const std::function<void(InstrumentPrefs&)>& change) {
    InstrumentPrefs prefs = prefs_;
    change(prefs);
    setInstrumentPrefs(std::move(prefs));
}

void AppInstrument::instrumentPrefsChanged(const InstrumentPrefs& old) {
    if (prefs_ == old) {
        return;
    }
    // All four go to the runner whatever changed; the engine keeps its state.
    runner_->setSettings(prefs_.settings);
    runner_->setInstrument(prefs_.instrument());
    runner_->setChannel(prefs_.channel);
    runner_->setGate(prefs_.gate);
    prefs_.save(neighbours_.settings);
}

bool AppInstrument::appMIDIOn() const {
    return appMIDISourceID().has_value();
}

std::optional<std::int32_t> AppInstrument::appMIDISourceID() const {
    return source_->uniqueID();
}

// ---- Application MIDI --------------------------------------------------------------------

void AppInstrument::setInstrumentMIDI(bool on) {
    const Announcements::Batch held(link().announcements);
    // Whether the source exists is read, not published: announce in every case.
    announce();
    if (on && !appMIDIOn()) {
        switchOn();
    } else if (!on && appMIDIOn()) {
        switchOff();
    }
    neighbours_.refreshEndpoints();
}

void AppInstrument::switchOn() {
    MidiBackend* backend = neighbours_.midiBackend ? neighbours_.midiBackend() : nullptr;
    Result<std::unique_ptr<AppMIDISource>> created =
        backend != nullptr ? AppMIDISource::create(*backend)
                           : Result<std::unique_ptr<AppMIDISource>>(Failure{noMIDIService});
    if (!created.ok()) {
        publish(midiError_, created.error());
        return;
    }
    source_->put(std::move(*created));
    runner_->setSend(
        [slot = source_](std::span<const std::uint8_t> message) { slot->send(message); });
    publish(midiError_, std::nullopt);
}

void AppInstrument::switchOff() {
    // First, so that the runner switches off what still sounds while the source is there.
    runner_->setSend({});
    source_->release();
}

// ---- Orientation -------------------------------------------------------------------------

void AppInstrument::setCurrentPoseAsUp() {
    const std::optional<UpAxis> pose = runner_->currentPoseAsUp();
    if (!pose) {
        return;
    }
    const Announcements::Batch held(link().announcements);
    modifyInstrumentPrefs([&](InstrumentPrefs& prefs) { prefs.settings.up = *pose; });
    modifyInstrumentPrefs([](InstrumentPrefs& prefs) { prefs.settings.northOffset = 0; });
}

bool AppInstrument::canMakeLastStrikeNorth() const {
    const std::optional<InstrumentStrike>& strike = snapshot_.lastStrike;
    return strike && strike->sector && northStrike_ != snapshot_.strikes;
}

void AppInstrument::makeLastStrikeNorth() {
    // The strike's sector was measured against the north of its time: turning by it a second
    // time would turn past it.
    if (!canMakeLastStrikeNorth()) {
        return;
    }
    const int sector = *snapshot_.lastStrike->sector;
    northStrike_ = snapshot_.strikes;
    modifyInstrumentPrefs([sector](InstrumentPrefs& prefs) {
        // The engine reads only the low three bits; kept 0…7 so the page shows a turn it can
        // name (a stored −1 plays as 7).
        prefs.settings.northOffset = ((sector + prefs.settings.northOffset) % 8 + 8) % 8;
    });
}

void AppInstrument::resetRoll() {
    runner_->resetRoll();
    publish(snapshot_, runner_->snapshot());
}

// ---- Demonstration feed and tick ---------------------------------------------------------

void AppInstrument::startDemo() {
    const double now = hostTime();
    demo_ = std::make_unique<InstrumentDemo>(now - 1.5, now, 100, 0);
    demoRunning_ = true;
    announce();
}

void AppInstrument::tick() {
    if (demo_) {
        demo_->step(hostTime(), *runner_);
    }
    if (instrumentVisible_) {
        InstrumentRunner::Snapshot snapshot = runner_->snapshot();
        // The page redraws only when something changed.
        if (snapshot != snapshot_) {
            publish(snapshot_, std::move(snapshot));
        }
    }
}

void AppInstrument::liveFrame(const TelemetryFrame& frame, double hostTime) {
    if (!demoRunning_) {
        runner_->handle(frame, hostTime);
    }
}

} // namespace veltoria
