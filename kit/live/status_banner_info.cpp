/*
 * Turns the session, the display switches and the sensor history into the Sensors tab's banner
 * text, symbol and tone. `state` checks the conditions in a fixed order and returns the first one
 * that holds. `make` switches on that state to fill in the words, reading the same history through
 * `historyOf`. `showsContent` is also what decides whether the page shows its charts, so the
 * banner asks for a firmware update in exactly the cases where that check fails for a ready
 * session.
 */
#include "kit/live/status_banner_info.h"

#include "kit/base/format.h"
#include "kit/link/velto_protocol.h"

namespace veltoria {
namespace {

const TelemetryModel& historyOf(const StatusBannerInfo::Inputs& inputs) {
    // A null history reads as this one model, built on first use and shared by every later call.
    static const TelemetryModel empty(10, 1);
    return inputs.history != nullptr ? *inputs.history : empty;
}

std::string firmwareDetail(const std::optional<VeltoReply::Hello>& hello) {
    return "This Veltoria runs firmware " + (hello ? hello->firmwareString() : std::string("?")) +
           "; live sensors need " + VeltoProtocol::telemetryMinimumFirmware +
           " or newer. See Settings \u203A Firmware. Playing works on the current firmware.";
}

} // namespace

bool StatusBannerInfo::showsContent(bool ready, const std::optional<VeltoReply::Hello>& hello) {
    return ready && hello && hello->supportsTelemetry();
}

// The order settles conflicts: a paused display whose session also reports a stream error shows
// refused, and a stream switched off before any frame has come shows off, not waiting.
BannerState StatusBannerInfo::state(const Inputs& inputs) {
    if (!inputs.ready) {
        return BannerState::notConnected;
    }
    // This is reached only when the session is ready, so it fires when there is no hello or when
    // its firmware lacks the sensor stream.
    if (!showsContent(inputs.ready, inputs.hello)) {
        return BannerState::needsFirmware;
    }
    if (inputs.telemetryError) {
        return BannerState::refused;
    }
    if (inputs.paused) {
        return BannerState::paused;
    }
    if (!inputs.live) {
        return BannerState::off;
    }
    const TelemetryModel& history = historyOf(inputs);
    if (!history.lastHostTime()) {
        return BannerState::waiting;
    }
    return history.isStale(inputs.now, inputs.rate) ? BannerState::stale : BannerState::live;
}

StatusBannerInfo StatusBannerInfo::make(const Inputs& inputs) {
    const TelemetryModel& history = historyOf(inputs);
    switch (state(inputs)) {
    case BannerState::notConnected:
        return {"Not connected", "Connect to Veltoria on the Home tab to see its sensors live.",
                "cable.connector", BannerTone::secondary};
    case BannerState::needsFirmware:
        return {"Update the firmware to see sensors", firmwareDetail(inputs.hello),
                "exclamationmark.triangle", BannerTone::amber};
    case BannerState::refused:
        return {"Veltoria refused the sensor stream", *inputs.telemetryError, "xmark.octagon",
                BannerTone::red};
    case BannerState::paused:
        return {"Display paused",
                "Veltoria is still streaming: " + formatInteger(inputs.framesSincePause) +
                    " frames received since pausing. Resume to see them.",
                "pause.circle", BannerTone::ashLight};
    case BannerState::waiting:
        return {"Waiting for sensor data\u2026", "Requested " + formatInteger(inputs.rate) + " Hz.",
                "hourglass", BannerTone::amber};
    // `state` returns refused only when telemetryError is set and stale only once lastHostTime has
    // a value, so these dereferences always have one. With now at 12.0 and a last frame at 9.6,
    // the detail reads "No frame for 2.4 s."
    case BannerState::stale:
        return {"Sensor data is stale",
                cformat("No frame for %.1f s. Values shown are the last ones received.",
                        inputs.now - *history.lastHostTime()),
                "hourglass", BannerTone::amber};
    case BannerState::live:
        return {"Live",
                cformat("%ld Hz requested, %.0f frames/s arriving. The display samples the %.0f Hz "
                        "motion sensor; it doesn't show every reading.",
                        inputs.rate, history.frameRate(), history.imuRate()),
                "dot.radiowaves.left.and.right", BannerTone::connected};
    // Off breaks out of the switch and takes the return below, which also covers any value the
    // cases do not name.
    case BannerState::off:
        break;
    }
    return {"Stream off", "Turn on Stream to request sensor data.", "stop.circle",
            BannerTone::secondary};
}

} // namespace veltoria
