#pragma once

#include <string>
#include <string_view>

namespace veltoria {

/// A text with the symbol image shown before it, such as "pause.circle" and "Still".
struct SymbolText {
    std::string_view symbol;
    std::string text;

    bool operator==(const SymbolText&) const = default;
};

} // namespace veltoria
