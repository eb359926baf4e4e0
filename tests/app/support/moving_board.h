#pragma once

#include "tests/support/fake_velto_instrument.h"

#include <cmath>
#include <cstdint>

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

/// What the sensors report at host time `s` for a board swung wide and shaken: the X
/// acceleration and rotation swing slowly across most of their span, so that the charts'
/// automatic ranges change on most ticks, while the other axes jitter with every frame (the
/// same for the same time).
inline FakeVeltoInstrument::Sensors noisyBoard(double s) {
    FakeVeltoInstrument::Sensors sensors = movingBoard(s);
    const auto millisecond = static_cast<std::uint32_t>(std::llround(s * 1000));
    // -1 … 1, from a hash of the millisecond and the channel.
    const auto jitter = [millisecond](std::uint32_t channel) {
        std::uint32_t h = (millisecond ^ (channel * 0x9E3779B9u)) * 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return static_cast<double>(h % 2001) / 1000.0 - 1.0;
    };
    sensors.accelMg = {static_cast<int>(1500 * std::sin(s * 0.4) + 30 * jitter(0)),
                       static_cast<int>(80 * jitter(1)),
                       static_cast<int>(950 + 300 * std::sin(s * 0.33) + 60 * jitter(2))};
    sensors.gyroDdps = {static_cast<int>(5000 * std::sin(s * 0.31) + 100 * jitter(3)),
                        static_cast<int>(200 * jitter(4)), static_cast<int>(200 * jitter(5))};
    return sensors;
}

} // namespace veltoria::test
