/*
 * Checks the CSV export of a telemetry model's history. The export is a fixed 34-column header
 * followed by one row per applied point. Device time is measured from the first point and host
 * time has four decimals. Sensor values are scaled to g, degrees per second and degrees. Touch
 * columns stay empty when they hold no value.
 */
#include "kit/link/telemetry_model.h"
#include "tests/kit/link/telemetry_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltoria {
namespace {

const std::string header =
    "device_time_s,host_time_s,seq,gap_before,imu_valid,calibrated,ax_g,ay_g,az_g,gx_dps,gy_dps,"
    "gz_dps,pitch_deg,roll_deg,touch,touch_pos,touch_size,imu_state,velto_state,imu_samples,taps,"
    "calibrations,device_skipped,touch_count,t0_pos,t0_size,t1_pos,t1_size,t2_pos,t2_size,t3_pos,"
    "t3_size,t4_pos,t4_size\n";

TEST(TelemetryCsv, EmptyHistoryIsTheHeaderLineAlone) {
    EXPECT_EQ(TelemetryModel(10, 1200).csv(), header);
    // Thirty-three commas mean 34 columns, and every data row must have the same count.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 33);
}

TEST(TelemetryCsv, WritesOneRowPerPointInColumnOrder) {
    TimedFrame touching = {test::frameAt(7, 1000), 12.3456};
    TelemetryFrame& a = touching.frame;
    a.flags = TelemetryFrame::flagIMUValid | TelemetryFrame::flagCalibrated |
              TelemetryFrame::flagTouch | TelemetryFrame::flagIMUNew;
    a.imuStateCode = 2;
    a.veltoStateCode = 2;
    a.accelMg = {1000, -1, -2024};
    a.gyroDdps = {123, -5, 0};
    a.pitchCdeg = 4520;
    a.rollCdeg = -1;
    a.touchPos = 8192;
    a.touchSize = 4096;
    a.imuSamples = 100;
    a.taps = 3;
    a.calibrations = 1;
    a.multiTouches = TouchList{{0.5, 0.25}, {1.0, 0.0}};

    // Not touching and nothing joined: the strip and touch columns stay empty.
    TimedFrame idle = {test::frameAt(9, 1250), 12.5};
    TelemetryFrame& b = idle.frame;
    b.imuStateCode = 3;
    b.veltoStateCode = 5;
    b.touchPos = 9999;
    b.imuSamples = 16383;
    b.taps = 4;
    b.calibrations = 1;
    b.skipped = 12;

    TelemetryModel model(10, 1200);
    model.apply(std::vector{touching, idle}, 0);
    // Device time is taken from the first point, so 1250 − 1000 ms gives 0.250. gap_before counts
    // the missing sequence numbers, so 7 then 9 gives 1. 1000 mg reads 1.000 g, 123 gyro tenths
    // read 12.3, 4520 hundredths read 45.20, and 8192 of 16383 rounds to 0.5000. The second row's
    // touch_pos is empty although touchPos is 9999, because its touch flag is clear; its ten
    // contact columns stay empty as well.
    EXPECT_EQ(model.csv(),
              header +
                  "0.000,12.3456,7,0,1,1,1.000,-0.001,-2.024,12.3,-0.5,0.0,45.20,-0.01,1,0.5000,"
                  "0.2500,2,2,100,3,1,0,2,0.5000,0.2500,1.0000,0.0000,,,,,,\n"
                  "0.250,12.5000,9,1,0,0,0.000,0.000,0.000,0.0,0.0,0.0,0.00,0.00,0,,,3,5,16383,4,1,"
                  "12,0,,,,,,,,,,\n");
}

TEST(TelemetryCsv, WritesTheStripContactWhenNoListWasJoined) {
    TimedFrame frame = {test::frameAt(1, 0), 1.0};
    frame.frame.flags = TelemetryFrame::flagTouch;
    frame.frame.touchPos = 16383;
    frame.frame.touchSize = 0;
    TelemetryModel model(10, 1200);
    model.apply(std::vector{frame}, 0);
    const std::string csv = model.csv();
    const std::string row = csv.substr(header.size());
    // With no joined list, a touching frame lists its strip contact as its only touch. Position
    // 16383 and size 0 become t0 1.0000 and 0.0000, with touch_count 1 and the other eight contact
    // columns empty.
    EXPECT_EQ(row, "0.000,1.0000,1,0,0,0,0.000,0.000,0.000,0.0,0.0,0.0,0.00,0.00,1,1.0000,0.0000,"
                   "0,0,0,0,0,0,1,1.0000,0.0000,,,,,,,,\n");
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 33);
}

} // namespace
} // namespace veltoria
