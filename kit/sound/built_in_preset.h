#pragma once

#include "kit/link/device_config.h"
#include "kit/link/velto_param.h"
#include "kit/link/velto_reply.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltoria {

/// One of the ready-made sounds the application ships: a complete configuration with the
/// texts of its card, and what it needs of the instrument's firmware and hardware.
struct BuiltInPreset {
    std::string id;      ///< stable; also the name under which an edit of the sound is stored
    std::string name;    ///< the name on the card
    std::string summary; ///< a few sentences on how to play it
    std::string symbol;  ///< the symbol drawn on the card
    DeviceConfig config; ///< the sound

    /// The ten sounds in their fixed order, built once on first use; any thread.
    static const std::vector<BuiltInPreset>& all();

    /// A sound that sets `values` (clamped, strike directions made even, as the configuration
    /// stores them) over the firmware defaults. Note the order: the symbol before the summary.
    static BuiltInPreset make(std::string_view id, std::string_view name, std::string_view symbol,
                              std::string_view summary, std::initializer_list<ParamValue> values);

    /// The same sound with another configuration: how a stored edit takes the stock one's place.
    BuiltInPreset with(const DeviceConfig& edited) const;

    /// The settings pages of every parameter whose value differs from the firmware default.
    std::set<int> usedPages() const;

    /// Whether the sound uses page 1, which firmware without config pages lacks.
    bool needsConfigPages() const;

    /// Whether the sound uses page 2, a major or minor scale, or the tilt-plus-strike mode: all
    /// only on firmware with strikes.
    bool needsStrikes() const;

    /// The oldest firmware that plays the sound fully ("0.5.0" or "0.4.0"), or nothing when any
    /// firmware does.
    std::optional<std::string> minimumFirmware() const;

    /// Whether the sound plays without the motion sensor.
    bool playsWithoutMotion() const { return config.playsWithoutMotion(); }

    bool operator==(const BuiltInPreset&) const = default;
};

/// The note on a built-in sound's card about what the connected instrument lacks to play it: a
/// missing motion sensor, or firmware older than the sound needs. Nothing while no hello is
/// known or when the instrument plays the sound fully.
std::optional<std::string> updateNote(const BuiltInPreset& preset,
                                      const std::optional<VeltoReply::Hello>& hello);

} // namespace veltoria
