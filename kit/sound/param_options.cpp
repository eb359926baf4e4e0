/*
 * Builds the sound editor's picker lists and hands out references to them. Each list is a
 * function-local static, initialised once by a lambda or a braced list. The expression list reuses
 * the controller-number list, and the source and scale lists follow their enums' allCases order.
 */
#include "kit/sound/param_options.h"

#include "kit/base/format.h"
#include "kit/sound/cc_source.h"
#include "kit/sound/scale_kind.h"

namespace veltoria::ParamOptions {

namespace {

// The editor's own controller names, fuller than the summary's.
std::string ccName(int number) {
    // Names more numbers than MappingSummary::cc, and calls 1 the mod wheel where the summary says
    // modulation.
    const std::string prefix = "CC" + formatInteger(number);
    switch (number) {
    case 1:
        return prefix + " mod wheel";
    case 2:
        return prefix + " breath";
    case 7:
        return prefix + " volume";
    case 10:
        return prefix + " pan";
    case 11:
        return prefix + " expression";
    case 71:
        return prefix + " resonance";
    case 74:
        return prefix + " brightness";
    default:
        return prefix;
    }
}

} // namespace

const std::vector<ParamOption>& channels() {
    static const std::vector<ParamOption> list = [] {
        std::vector<ParamOption> options;
        for (int channel = 0; channel < 16; ++channel) {
            // Stores 0 to 15 and shows 1 to 16: value 0 reads "1".
            options.push_back({channel, formatInteger(channel + 1)});
        }
        return options;
    }();
    return list;
}

const std::vector<ParamOption>& sources() {
    static const std::vector<ParamOption> list = [] {
        std::vector<ParamOption> options;
        for (CCSource source : CCSources::allCases) {
            // Each option's value is the source's raw value, so the list's index and value agree.
            options.push_back({rawValue(source), std::string(title(source))});
        }
        return options;
    }();
    return list;
}

const std::vector<ParamOption>& ccNumbers() {
    static const std::vector<ParamOption> list = [] {
        std::vector<ParamOption> options;
        // Numbers 1 to 119; 0 is not offered here.
        for (int number = 1; number <= 119; ++number) {
            options.push_back({number, ccName(number)});
        }
        return options;
    }();
    return list;
}

const std::vector<ParamOption>& expression() {
    static const std::vector<ParamOption> list = [] {
        std::vector<ParamOption> options = {{0, "Off"}};
        // Calling ccNumbers() here builds that list first if needed. The result is Off at 0
        // followed by 119 entries, 120 in all.
        options.insert(options.end(), ccNumbers().begin(), ccNumbers().end());
        return options;
    }();
    return list;
}

const std::vector<ParamOption>& scales() {
    static const std::vector<ParamOption> list = [] {
        std::vector<ParamOption> options;
        for (ScaleKind scale : ScaleKinds::allCases) {
            options.push_back({rawValue(scale), std::string(name(scale))});
        }
        return options;
    }();
    return list;
}

const std::vector<ParamOption>& chordDirections() {
    // Only even counts are offered, matching the configuration's rounding of strike directions to
    // even numbers.
    static const std::vector<ParamOption> list = {
        {0, "Off: every strike plays the chosen note"},
        {2, "2: down = note, up = octave"},
        {4, "4: + left = third, right = fifth"},
        {6, "6: + forward = second, back = octave below"},
    };
    return list;
}

const std::vector<ParamOption>& tapDirections() {
    static const std::vector<ParamOption> list = {
        {0, "Off: one note for every tap"},
        {2, "2: down, up"},
        {4, "4: down, up, left, right"},
        {6, "6: + forward, back"},
    };
    return list;
}

const std::vector<ParamOption>& pitch() {
    // Value 1 is the steps mode, which MappingSummary describes as scale steps; any other value is
    // described as glide.
    static const std::vector<ParamOption> list = {
        {0, "Glide (pitch bend)"},
        {1, "Steps (separate notes)"},
    };
    return list;
}

const std::vector<ParamOption>& flickAxis() {
    static const std::vector<ParamOption> list = {
        {0, "Off"},
        {1, "Around sensor X"},
        {2, "Around sensor Y"},
        {3, "Around sensor Z"},
    };
    return list;
}

} // namespace veltoria::ParamOptions
