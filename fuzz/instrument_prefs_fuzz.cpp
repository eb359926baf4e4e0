// The app instrument's preferences as stored in the settings: any bytes, and preferences written
// from the input's choices.
//
// Whatever decodes is complete and usable: every real finite, the layout, mounting and up axis
// among their cases, the up and north directions finite, the handpan it describes built without
// fault; and it is saved and loaded back equal. Bytes that do not decode load as the defaults.
// Preferences written from fields decode to exactly those fields, and without any one of their
// keys they do not decode at all: there is no partial result.

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "kit/base/unicode.h"
#include "kit/instrument/instrument_prefs.h"
#include "tests/support/memory_settings_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltoria::fuzz {
namespace {

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void checkDecoded(const InstrumentPrefs& prefs) {
    const ImpulseSettings& s = prefs.settings;
    for (double value : {s.accelThreshold, s.swingThreshold, s.fullVelocityRatio, s.debounce,
                         s.refractory, s.rearmRatio, s.verticalRejection, s.gravityTimeConstant,
                         s.ring2Tilt, s.dingTilt, s.rollDeadband, prefs.gate}) {
        FUZZ_CHECK(std::isfinite(value));
    }
    FUZZ_CHECK(HandpanLayouts::fromRaw(rawValue(prefs.layout)) == prefs.layout);
    FUZZ_CHECK(Mountings::fromRaw(rawValue(s.mounting)) == s.mounting);
    FUZZ_CHECK(s.up.kind() >= UpAxis::Kind::custom && s.up.kind() <= UpAxis::Kind::minusZ);
    FUZZ_CHECK(finite(s.up.customDirection()) && finite(s.up.vector()) && finite(s.up.forward()));

    const HandpanInstrument instrument = prefs.instrument();
    FUZZ_CHECK(instrument.dingMIDI() >= 0 && instrument.dingMIDI() <= 127);
    for (HandpanRing ring : HandpanRings::allCases) {
        static_cast<void>(instrument.ring(ring));
    }

    test::MemorySettingsStore store;
    prefs.save(store);
    FUZZ_CHECK(store.dataValue(std::string(InstrumentPrefs::key)).has_value());
    FUZZ_CHECK(InstrumentPrefs::load(store) == prefs);
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// A finite real, ordinary or extreme as the input picks.
double real(FuzzInput& in) {
    if (in.flag()) {
        return in.range(-1000, 1000) / 8.0;
    }
    const double value = std::bit_cast<double>(in.bits(8));
    return std::isfinite(value) ? value : 0.0;
}

UpAxis upAxis(FuzzInput& in) {
    const int kind = in.range(0, 6);
    if (kind == 0) {
        return UpAxis::custom({real(in), real(in), real(in)});
    }
    return UpAxis(static_cast<UpAxis::Kind>(kind));
}

InstrumentPrefs written(FuzzInput& in) {
    InstrumentPrefs prefs;
    ImpulseSettings& s = prefs.settings;
    for (double* value :
         {&s.accelThreshold, &s.swingThreshold, &s.fullVelocityRatio, &s.debounce, &s.refractory,
          &s.rearmRatio, &s.verticalRejection, &s.gravityTimeConstant, &s.ring2Tilt, &s.dingTilt,
          &s.rollDeadband, &prefs.gate}) {
        *value = real(in);
    }
    s.minVelocity = in.i32();
    s.northOffset = in.i32();
    s.tapAssist = in.flag();
    s.mounting = Mountings::allCases[static_cast<std::size_t>(in.range(0, 2))];
    s.up = upAxis(in);
    const std::vector<HandpanScale>& scales = HandpanScale::all();
    prefs.scaleID =
        in.flag()
            ? scales[static_cast<std::size_t>(in.range(0, static_cast<int>(scales.size()) - 1))]
                  .id()
            : repairedUtf8(in.sized(16));
    prefs.dingMIDI = in.i32();
    prefs.layout = HandpanLayouts::allCases[static_cast<std::size_t>(in.range(0, 1))];
    prefs.channel = in.i32();
    return prefs;
}

/// The JSON of `prefs` without one of its keys or one of its settings' keys.
Json withoutOneKey(FuzzInput& in, const InstrumentPrefs& prefs) {
    Json json = prefs.toJson();
    Json& object = in.flag() ? json["settings"] : json;
    auto key = object.begin();
    std::advance(key, in.range(0, static_cast<int>(object.size()) - 1));
    object.erase(key);
    return json;
}

} // namespace
} // namespace veltoria::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltoria;
    using namespace veltoria::fuzz;
    const Result<InstrumentPrefs> decoded = InstrumentPrefs::decode({data, size});
    if (decoded) {
        checkDecoded(*decoded);
    } else {
        FUZZ_CHECK(!decoded.error().empty());
        test::MemorySettingsStore store;
        store.setData(std::string(InstrumentPrefs::key),
                      std::vector<std::uint8_t>(data, data + size));
        FUZZ_CHECK(InstrumentPrefs::load(store) == InstrumentPrefs());
    }

    FuzzInput in(data, size);
    const InstrumentPrefs prefs = written(in);
    const std::string text = prefs.toJson().dump();
    const Result<InstrumentPrefs> again = InstrumentPrefs::decode(bytesOf(text));
    FUZZ_CHECK(again && *again == prefs);
    checkDecoded(*again);
    const std::string partial = withoutOneKey(in, prefs).dump();
    FUZZ_CHECK(!InstrumentPrefs::decode(bytesOf(partial)));
    return 0;
}
