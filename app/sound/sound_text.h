#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace veltoria {

/// The kit's UTF-8 text as a Qt string.
inline QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString qtext(const std::string& text) {
    return qtext(std::string_view(text));
}

inline std::optional<QString> qtext(const std::optional<std::string>& text) {
    return text ? std::optional(qtext(*text)) : std::nullopt;
}

} // namespace veltoria
