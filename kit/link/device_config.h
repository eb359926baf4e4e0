#pragma once

#include "kit/link/velto_param.h"

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <vector>

namespace veltoria {

/// One complete set of values for the 41 sound parameters, each kept within what the
/// instrument accepts.
class DeviceConfig {
public:
    /// Every parameter at its firmware default.
    DeviceConfig();

    /// The shared default configuration, built on first use; any thread may call it.
    static const DeviceConfig& firmwareDefaults();

    int operator[](VeltoParam p) const { return values_[index(p)]; }

    /// Stores `value` clamped into the parameter's range, with an odd strike_directions value
    /// rounded up to the next even one, so every stored value is one `accepts` approves.
    void set(VeltoParam p, int value);

    /// The (parameter, value here) pairs, in parameter order, of every parameter whose value
    /// here differs from `other`; with `pages`, only parameters on those pages count.
    std::vector<ParamValue> changes(const DeviceConfig& other,
                                    const std::optional<std::set<int>>& pages = std::nullopt) const;

    /// Whether the sound plays without the motion sensor: touch mode with neither percussion
    /// nor gestures.
    bool playsWithoutMotion() const;

    /// The values indexed by parameter number - 1.
    const std::array<int, 41>& values() const { return values_; }

    bool operator==(const DeviceConfig&) const = default;

private:
    static constexpr std::size_t index(VeltoParam p) { return rawValue(p) - 1u; }

    std::array<int, 41> values_;
};

} // namespace veltoria

template <> struct std::hash<veltoria::DeviceConfig> {
    std::size_t operator()(const veltoria::DeviceConfig& config) const noexcept;
};
