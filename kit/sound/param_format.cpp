/*
 * Turns a parameter's integer into the text the sound editor shows, picking a unit or phrase by
 * its format.
 */
#include "kit/sound/param_format.h"

#include "kit/base/format.h"
#include "kit/sound/mapping_summary.h"

#include <algorithm>

namespace veltoria {

namespace {

// The fastest tempo at which notes `ms` apart are sixteenths, a quarter of a beat each.
long long sixteenthsTempo(int ms) {
    // 60000 ms a minute divided by the note spacing gives notes a minute, and four sixteenths make
    // a beat. 125 ms gives 480, then 120 BPM; a spacing of 0 counts as 1.
    return (60000 / std::max(ms, 1)) / 4;
}

} // namespace

std::string formatParamValue(ParamFormat format, int value) {
    const std::string v = formatInteger(value);
    switch (format) {
    case ParamFormat::plain:
        return v;
    case ParamFormat::degrees:
        return v + "°";
    case ParamFormat::gate:
        return v + "° (stops 3° lower)";
    case ParamFormat::percent:
        return v + "%";
    case ParamFormat::percentOfStep:
        return v + "% of a step";
    case ParamFormat::percentOfZone:
        return v + "% of a zone";
    case ParamFormat::semitones:
        return v + " semitones";
    case ParamFormat::bend:
        return "±" + v + " semitones";
    case ParamFormat::note:
        return MappingSummary::note(value);
    case ParamFormat::rate:
        return v + " °/s";
    case ParamFormat::milliseconds:
        return v + " ms";
    case ParamFormat::smoothing:
        return value == 0 ? "off" : v + " ms";
    case ParamFormat::strength:
        // Values are centi-g: 150 reads as "1.50 g".
        return cformat("%.2f g (lower = more sensitive)", value / 100.0);
    case ParamFormat::repeat:
        return v + " ms (sixteenths up to " + formatInteger(sixteenthsTempo(value)) + " BPM)";
    case ParamFormat::flickNotes:
        // Adding as long long keeps value + 2 from overflowing int at the top of its range.
        return v + " / " + formatInteger(value + 1LL) + " / " + formatInteger(value + 2LL);
    }
    return v;
}

} // namespace veltoria
