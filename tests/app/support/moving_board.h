#pragma once

#include "tests/support/fake_velto_instrument.h"

#include <cmath>

namespace veltoria::test {

/// What the instrument's sensors report at host time `s` (seconds) while a player moves the
/// board in slow waves, turning and shaking it a little, with two fingers on the strip.
inline FakeVeltoInstrument::Sensors movingBoard(double s) {
    FakeVeltoInstrument::Sensors sensors;
    sensors.veltoStateCode = 2; // the touch strip runs
    sensors.touches = {{4000, 900}, {12000, 600}};
    sensors.accelMg = {static_cast<int>(300 * std::sin(s * 1.3)), 0,
                       static_cast<int>(950 + 60 * std::sin(s * 0.7))};
    sensors.gyroDdps = {static_cast<int>(900 * std::sin(s * 1.7)), 0, 0};
    sensors.pitchCdeg = static_cast<int>(2500 * std::sin(s * 0.9));
    sensors.rollCdeg = static_cast<int>(4000 * std::sin(s * 0.5));
    return sensors;
}

} // namespace veltoria::test
