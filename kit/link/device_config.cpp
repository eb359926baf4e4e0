#include "kit/link/device_config.h"

namespace veltoria {

DeviceConfig::DeviceConfig() {
    for (VeltoParam p : VeltoParams::allCases) {
        values_[index(p)] = defaultValue(p);
    }
}

const DeviceConfig& DeviceConfig::firmwareDefaults() {
    static const DeviceConfig defaults;
    return defaults;
}

void DeviceConfig::set(VeltoParam p, int value) {
    int stored = range(p).clamp(value);
    // The instrument takes strike directions in pairs; the top of the range (6) is even, so
    // rounding up stays inside it.
    if (p == VeltoParam::strikeDirections && stored % 2 != 0) {
        stored += 1;
    }
    values_[index(p)] = stored;
}

std::vector<ParamValue> DeviceConfig::changes(const DeviceConfig& other,
                                              const std::optional<std::set<int>>& pages) const {
    std::vector<ParamValue> result;
    for (VeltoParam p : VeltoParams::allCases) {
        if (pages && !pages->contains(page(p))) {
            continue;
        }
        if ((*this)[p] != other[p]) {
            result.emplace_back(p, (*this)[p]);
        }
    }
    return result;
}

bool DeviceConfig::playsWithoutMotion() const {
    const DeviceConfig& c = *this;
    return c[VeltoParam::mode] == 0 && c[VeltoParam::percussionEnabled] == 0 &&
           c[VeltoParam::gestureAxis] == 0;
}

} // namespace veltoria

std::size_t
std::hash<veltoria::DeviceConfig>::operator()(const veltoria::DeviceConfig& config) const noexcept {
    // FNV-1a over the values: cheap, and every parameter contributes.
    std::size_t h = 14695981039346656037ULL;
    for (int v : config.values()) {
        h ^= static_cast<std::size_t>(static_cast<unsigned int>(v));
        h *= 1099511628211ULL;
    }
    return h;
}
