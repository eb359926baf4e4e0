#pragma once

#include "kit/link/sensor_state.h"
#include "kit/link/touch_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace veltoria {

/// One decoded sensor frame of the instrument's stream, with the values derived from it; a
/// fixed-size value, so decoding and copying a frame never allocates.
struct TelemetryFrame {
    /// Stream rates the session may ask for, in Hz, both ends included.
    struct RateRange {
        int lowerBound;
        int upperBound;
        constexpr bool contains(int hz) const { return hz >= lowerBound && hz <= upperBound; }
    };

    static constexpr int format = 1;
    static constexpr int length = 54;
    static constexpr RateRange rateRange{1, 100};
    static constexpr int defaultRateHz = 50;
    static constexpr std::uint8_t flagIMUValid = 0x01;
    static constexpr std::uint8_t flagCalibrated = 0x02;
    static constexpr std::uint8_t flagTouch = 0x04;
    static constexpr std::uint8_t flagIMUNew = 0x08;
    static constexpr std::uint8_t flagSafeMode = 0x10;

    int seq = 0;                           // 14 bits, wraps from 16,383 to 0
    int timeMs = 0;                        // device clock, 21 bits, wraps every 2,097,152 ms
    std::uint8_t flags = 0;                // the flag bits above
    int imuStateCode = 0;                  // `SensorState` code of the motion sensor
    int veltoStateCode = 0;                // `SensorState` code of the touch-strip sensor
    std::array<int, 3> accelMg{};          // x, y, z in milli-g
    std::array<int, 3> gyroDdps{};         // x, y, z in tenths of a degree per second
    int pitchCdeg = 0;                     // hundredths of a degree
    int rollCdeg = 0;                      // hundredths of a degree
    int touchPos = 0;                      // 14-bit fraction along the strip
    int touchSize = 0;                     // 14-bit fraction
    int imuSamples = 0;                    // 14-bit running counter
    int taps = 0;                          // 14-bit running counter
    int calibrations = 0;                  // 7-bit running counter
    int skipped = 0;                       // frames the device dropped, 14 bits
    int veltoFrames = 0;                   // touch-strip readings, 14-bit running counter
    std::optional<TouchList> multiTouches; // the joined touch frame's contacts, if any

    bool operator==(const TelemetryFrame&) const = default;

    /// The frame a 54-byte sensor message carries, or nothing when any length, framing,
    /// header, 7-bit or format check fails. Any thread.
    static std::optional<TelemetryFrame> decode(std::span<const std::uint8_t> bytes);

    /// Whether the bytes are a device message of at least 6 bytes whose type is the sensor
    /// frame's. Says nothing about whether the frame decodes.
    static bool isTelemetry(std::span<const std::uint8_t> bytes);

    bool imuValid() const { return (flags & flagIMUValid) != 0; }
    bool calibrated() const { return (flags & flagCalibrated) != 0; }
    bool touching() const { return (flags & flagTouch) != 0; }
    bool safeMode() const { return (flags & flagSafeMode) != 0; }

    /// The sensors' states; a code without a state reads as off.
    SensorState imuState() const;
    SensorState veltoState() const;

    /// Acceleration in g and rotation rate in degrees per second, x, y, z.
    std::array<double, 3> accel() const;
    std::array<double, 3> gyro() const;
    /// Pitch and roll in degrees.
    double pitch() const { return pitchCdeg / 100.0; }
    double roll() const { return rollCdeg / 100.0; }

    /// Position and size of the strip's contact, 0 to 1, while touching; nothing otherwise.
    std::optional<double> touchPosition() const;
    std::optional<double> touchContact() const;

    /// The contacts to draw: the joined touch list when there is one (even an empty one), else
    /// the single strip contact while touching, else none.
    TouchList displayTouches() const;
};

/// A frame with the host time (seconds) at which it arrived.
struct TimedFrame {
    TelemetryFrame frame;
    double hostTime = 0;

    bool operator==(const TimedFrame&) const = default;
};

} // namespace veltoria
