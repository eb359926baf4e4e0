#pragma once

#include <array>
#include <string_view>

namespace veltoria {

/// The eight compass sectors of the horizontal plane: 0 is north, numbers grow clockwise in
/// 45° steps, and each sector spans 45° centred on its direction.
namespace CompassSector {

inline constexpr int count = 8;

inline constexpr std::array<std::string_view, count> names = {"N", "NE", "E", "SE",
                                                              "S", "SW", "W", "NW"};

/// The sector holding a direction given in degrees clockwise from north, any finite angle
/// (725° is sector 0, −45° sector 7). Pure; any thread.
int index(double angle);

} // namespace CompassSector
} // namespace veltoria
