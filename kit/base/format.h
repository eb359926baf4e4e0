#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace veltoria {

/// One argument of `cformat`: an integer, a real number or a text.
class FormatArg {
public:
    enum class Kind { integer, real, text };

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) FormatArg(T v)
        : kind_(Kind::integer), integer_(static_cast<long long>(v)) {}
    FormatArg(bool v) : kind_(Kind::integer), integer_(v ? 1 : 0) {}
    FormatArg(double v) : kind_(Kind::real), real_(v) {}
    FormatArg(float v) : kind_(Kind::real), real_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::text), text_(v) {}
    FormatArg(const char* v) : kind_(Kind::text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::text), text_(v) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double real() const { return real_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    double real_ = 0;
    std::string_view text_;
};

/// printf-style formatting that never reads the process locale: the decimal separator is always
/// ".", and there is no digit grouping. Supports the flags "-+ 0", a width, a precision and the
/// conversions d i u x X f F e E g G s c %, with length modifiers (h l ll z j t) accepted and
/// ignored. An integer given to a real conversion is converted, and the reverse. A malformed
/// directive or a missing argument is written out as it stands rather than read past.
std::string cformatArgs(std::string_view pattern, const FormatArg* args, std::size_t count);

template <class... Args> std::string cformat(std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return cformatArgs(pattern, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return cformatArgs(pattern, list, sizeof...(Args));
    }
}

/// Shortcuts for the common cases.
std::string formatFixed(double value, int decimals);
std::string formatInteger(long long value);

} // namespace veltoria
