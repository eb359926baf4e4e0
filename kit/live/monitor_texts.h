#pragma once

#include "kit/link/device_config.h"
#include "kit/link/midi_client.h"
#include "kit/link/monitor_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// The texts of the MIDI monitor page: its header and channel lines, the live state of one
/// channel as note chips and meters, and the times of its log. Pure; any thread.
namespace MonitorTexts {

/// The explanation under the channel panel.
inline constexpr const char* explanation =
    "Values are the standard MIDI messages the instrument sends on Port 1 (notes, channel "
    "pressure, pitch bend and the controllers chosen in Sound & mapping). Port 2 carries only "
    "configuration and the sensor stream; Velto sensor SysEx is counted but hidden from the log "
    "unless you untick the option. Raw sensor values are on the Sensors tab. Times are taken on "
    "this computer's clock as each message arrives; SysEx is summarized to its first 24 bytes. "
    "Nothing is routed elsewhere.";

/// The hint shown while no source is chosen.
inline constexpr const char* chooseSourceHint =
    "Choose the instrument port in Settings \u203A Connection.";

/// The monitored source's name, or "none" without one.
std::string portName(const std::optional<MIDIEndpointInfo>& source);

/// "Port: none · 0 events/s · 0 total · 0 real-time · 0 SysEx · log keeps the last 2000", with
/// the dropped count when there is one and " · PAUSED (not recording)" while paused.
std::string header(const MonitorModel& monitor, std::string_view port, bool paused);

/// "Showing channel 1 · device sends notes on ch 1 · taps on ch 10 · no channel activity yet",
/// relating the shown channel (0 to 15) to the instrument's configuration and to the activity
/// seen, with a warning when the instrument's own System Exclusive arrived.
std::string channelLine(int shownChannel, const DeviceConfig& config, const MonitorModel& monitor);

/// The held notes in ascending order, such as "C4 v100".
std::vector<std::string> noteChips(const ChannelState& channel);

/// One bar of the channel panel.
struct Meter {
    std::string label;
    double value = 0; ///< the bar's fill, 0 to 1
    std::string text; ///< the number at the right

    bool operator==(const Meter&) const = default;
};

/// "Pitch bend" in semitones for a bend range of `bendRange`, "Pressure", then one "CC<n>" per
/// controller seen below 120 (the channel mode messages are left out), in ascending order.
std::vector<Meter> meters(const ChannelState& channel, int bendRange);

/// A log row's time relative to the oldest event, such as "    0.5000 s".
std::string eventTime(double hostTime, double oldest);

} // namespace MonitorTexts

} // namespace veltoria
