#pragma once

#include <string>
#include <vector>

namespace veltoria {

/// One choice of a sound editor picker: the value it stores and the text it shows.
struct ParamOption {
    int value = 0;
    std::string text;

    bool operator==(const ParamOption&) const = default;
};

/// The sound editor's option lists, each built once on first use; any thread.
namespace ParamOptions {

/// MIDI channels 0 to 15, shown counted from 1.
const std::vector<ParamOption>& channels();
/// The motion controller sources, by their titles.
const std::vector<ParamOption>& sources();
/// Controller numbers 1 to 119, the common ones with their use ("CC74 brightness").
const std::vector<ParamOption>& ccNumbers();
/// "Off" followed by every controller number, for the tilt-depth controller.
const std::vector<ParamOption>& expression();
/// The four scales.
const std::vector<ParamOption>& scales();
/// Strike direction counts as chord tones in tilt plus strike.
const std::vector<ParamOption>& chordDirections();
/// Strike direction counts for drum notes on taps.
const std::vector<ParamOption>& tapDirections();
/// Glide or steps for the touch strip's pitch.
const std::vector<ParamOption>& pitch();
/// The sensor axis of flick gestures, or off.
const std::vector<ParamOption>& flickAxis();

} // namespace ParamOptions

} // namespace veltoria
