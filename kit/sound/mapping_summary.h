#pragma once

#include "kit/link/device_config.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltoria {

/// One way of playing a sound, in words: what the player does, the symbol drawn before it and
/// what the instrument sends or how it plays.
struct RoutingLine {
    std::string input;  ///< such as "Roll"
    std::string symbol; ///< such as "arrow.left.and.right"
    std::string output; ///< such as "Octave up / down (past 20°)"

    bool operator==(const RoutingLine&) const = default;
};

/// Says in words what a sound does, one routing line per way of playing, limited to the
/// settings pages an instrument supports. Pure; any thread.
namespace MappingSummary {

/// The routing lines of `config` in their fixed order. With `pages`, features on pages missing
/// from it are left out or replaced by what firmware without those pages plays; without, every
/// page counts.
std::vector<RoutingLine> lines(const DeviceConfig& config,
                               const std::optional<std::set<int>>& pages = std::nullopt);

/// A note number with its name, such as "D♯2 (39)"; numbers outside 0 to 255 are held to it.
std::string note(int number);

/// A controller number with its use where it has a common one, such as "CC74 brightness", else
/// plain, such as "CC20".
std::string cc(int number);

} // namespace MappingSummary

} // namespace veltoria

template <> struct std::hash<veltoria::RoutingLine> {
    std::size_t operator()(const veltoria::RoutingLine& line) const noexcept;
};
