/*
 * Builds the MIDI monitor page's strings from a MonitorModel, the instrument's DeviceConfig and
 * one ChannelState. Each function only reads its arguments and returns new text, joining parts
 * with the dot separator. Channel numbers arrive 0-based and are shown 1-based.
 */
#include "kit/live/monitor_texts.h"

#include "kit/base/format.h"
#include "kit/link/note_name.h"

#include <algorithm>

namespace veltoria::MonitorTexts {
namespace {

constexpr const char* dot = " \u00B7 ";
// Controllers 120 to 127 are the channel mode messages, not values worth a bar.
constexpr int firstModeMessage = 120;

} // namespace

std::string portName(const std::optional<MIDIEndpointInfo>& source) {
    return source ? source->name : "none";
}

std::string header(const MonitorModel& monitor, std::string_view port, bool paused) {
    std::string text = "Port: " + std::string(port);
    // The event rate is rounded to a whole number per second.
    text += dot + cformat("%.0f", monitor.rate) + " events/s" + dot;
    text += formatInteger(monitor.total) + " total" + dot;
    text += formatInteger(monitor.realtimeCount) + " real-time" + dot;
    text += formatInteger(monitor.sysexCount) + " SysEx";
    if (monitor.dropped >= 1) {
        text += dot + formatInteger(monitor.dropped) + " dropped (UI buffer full)";
    }
    // std::string(dot) is needed here because dot and the literal are both const char*, and +
    // between them would not form a string.
    text += std::string(dot) + "log keeps the last " + formatInteger(monitor.historyLimit);
    if (paused) {
        text += std::string(dot) + "PAUSED (not recording)";
    }
    return text;
}

std::string channelLine(int shownChannel, const DeviceConfig& config, const MonitorModel& monitor) {
    // shownChannel runs 0 to 15, so channel 0 reads "Showing channel 1".
    std::string text = "Showing channel " + formatInteger(shownChannel + 1);
    text += dot + std::string("device sends notes on ch ") +
            formatInteger(config[VeltoParam::channel] + 1);
    text += dot + std::string("taps");
    // Any nonzero gesture axis names flicks next to taps on the percussion channel.
    if (config[VeltoParam::gestureAxis] != 0) {
        text += " and flicks";
    }
    text += " on ch " + formatInteger(config[VeltoParam::percussionChannel] + 1);
    const std::vector<int> active = monitor.activeChannels();
    if (active.empty()) {
        text += dot + std::string("no channel activity yet");
    } else {
        text += dot + std::string("activity on ch ");
        for (std::size_t i = 0; i < active.size(); ++i) {
            text += (i > 0 ? ", " : "") + formatInteger(active[i] + 1);
        }
    }
    if (monitor.veltoSysExCount >= 1) {
        text += dot + formatInteger(monitor.veltoSysExCount) +
                " Velto SysEx (is this Port 2? pick Port 1 for the instrument)";
    }
    return text;
}

std::vector<std::string> noteChips(const ChannelState& channel) {
    std::vector<std::string> chips;
    chips.reserve(channel.notes.size());
    for (const auto& [note, velocity] : channel.notes.entries()) {
        chips.push_back(NoteName::name(note) + " v" + formatInteger(velocity));
    }
    return chips;
}

std::vector<Meter> meters(const ChannelState& channel, int bendRange) {
    std::vector<Meter> result;
    // The raw bend 0 … 16383 fills the bar from empty to full, so the centre value 8192 fills
    // about half. The "+" flag always prints the semitone sign.
    result.push_back({"Pitch bend", channel.pitchBend / 16383.0,
                      cformat("%+.2f st", channel.bendSemitones(bendRange))});
    // Pressure 0 … 127 maps onto a fill of 0 … 1.
    result.push_back({"Pressure", channel.pressure / 127.0, formatInteger(channel.pressure)});
    for (const auto& [control, value] : channel.controllers.entries()) {
        if (control >= firstModeMessage) {
            break; // the entries are in ascending order
        }
        result.push_back({"CC" + formatInteger(control), value / 127.0, formatInteger(value)});
    }
    return result;
}

std::string eventTime(double hostTime, double oldest) {
    // The field width of 10 keeps rows of differing magnitude aligned in the log.
    return cformat("%10.4f s", hostTime - oldest);
}

} // namespace veltoria::MonitorTexts
