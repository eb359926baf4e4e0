/*
 * Writes the model's points as CSV text, one row per point in the column order of `csvHeader`,
 * with each group of numbers formatted by one `cformat` call.
 */
#include "kit/base/format.h"
#include "kit/link/telemetry_model.h"

namespace veltoria {
namespace {

// Roughly the length of one row, to size the text once.
constexpr std::size_t typicalRowLength = 200;

void appendRow(std::string& out, const TelemetryPoint& point) {
    const TelemetryFrame& f = point.frame;
    const auto accel = f.accel();
    const auto gyro = f.gyro();
    // The flag accessors return bool and print as 0 or 1 through %d.
    out += cformat("%.3f,%.4f,%d,%d,%d,%d,", point.deviceTime, point.hostTime, f.seq,
                   point.gapBefore, f.imuValid(), f.calibrated());
    out += cformat("%.3f,%.3f,%.3f,%.1f,%.1f,%.1f,%.2f,%.2f,%d,", accel[0], accel[1], accel[2],
                   gyro[0], gyro[1], gyro[2], f.pitch(), f.roll(), f.touching());
    // Without a touch the two fields stay empty rather than zero, so the row keeps its column
    // count.
    if (f.touching()) {
        out += cformat("%.4f,%.4f,", *f.touchPosition(), *f.touchContact());
    } else {
        out += ",,";
    }
    const TouchList touches = f.displayTouches();
    out += cformat("%d,%d,%d,%d,%d,%d,%d", f.imuStateCode, f.veltoStateCode, f.imuSamples, f.taps,
                   f.calibrations, f.skipped, touches.size());
    // Every row gets `TouchList::capacity` position and size pairs, with absent contacts written
    // as empty fields.
    for (std::size_t k = 0; k < TouchList::capacity; ++k) {
        if (k < touches.size()) {
            out += cformat(",%.4f,%.4f", touches[k].position, touches[k].size);
        } else {
            out += ",,";
        }
    }
    out += '\n';
}

} // namespace

std::string TelemetryModel::csv() const {
    std::string out;
    // Sizes the text once from the header plus about 200 characters per row; longer rows only cost
    // a reallocation.
    out.reserve(csvHeader.size() + 1 + points_.size() * typicalRowLength);
    out += csvHeader;
    out += '\n';
    for (const TelemetryPoint& point : points_) {
        appendRow(out, point);
    }
    return out;
}

} // namespace veltoria
