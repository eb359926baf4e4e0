#include "kit/instrument/compass_sector.h"

#include <cmath>

namespace veltoria {

int CompassSector::index(double angle) {
    if (!std::isfinite(angle)) {
        return 0; // no direction at all; callers only pass finite angles
    }
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    return static_cast<int>(std::floor((a + 22.5) / 45.0)) % count;
}

} // namespace veltoria
