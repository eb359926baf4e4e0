/*
 * Maps each Mounting to its stored key and display title. fromRaw compares rawValue of each case
 * in allCases, so it inverts rawValue exactly.
 */
#include "kit/instrument/mounting.h"

namespace veltoria {

std::string_view rawValue(Mounting mounting) {
    switch (mounting) {
    case Mounting::stick:
        return "stick";
    case Mounting::hanging:
        return "hanging";
    case Mounting::free:
        return "free";
    }
    // Reached only for a value outside the enum's cases, which falls back to stick's text.
    return "stick";
}

std::string_view title(Mounting mounting) {
    switch (mounting) {
    case Mounting::stick:
        return "On a stick";
    case Mounting::hanging:
        return "Hanging";
    case Mounting::free:
        return "Free";
    }
    return "On a stick";
}

std::optional<Mounting> Mountings::fromRaw(std::string_view raw) {
    for (const Mounting mounting : allCases) {
        if (rawValue(mounting) == raw) {
            return mounting;
        }
    }
    return std::nullopt;
}

} // namespace veltoria
