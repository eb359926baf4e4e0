/*
 * Formats printf-style without the locale. cformatArgs copies literal text up to each '%', and
 * parseSpec reads the flags, width, precision and conversion into a Spec. The argument then goes
 * to writeInteger, writeReal or straight to pad, depending on the conversion, and pad applies the
 * width, the sign and any zero fill. Digits come from std::to_chars, which never consults the
 * locale.
 */
#include "kit/base/format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace veltoria {
namespace {

// precision -1 means none was given; conversion stays 0 until parsed.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

// Reads the directive after a '%'; returns the position after it, or npos when malformed.
std::size_t parseSpec(std::string_view p, std::size_t i, Spec& spec) {
    // '#' is accepted and ignored.
    for (; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '-') {
            spec.left = true;
        } else if (c == '+') {
            spec.plus = true;
        } else if (c == ' ') {
            spec.space = true;
        } else if (c == '0') {
            spec.zero = true;
        } else if (c != '#') {
            break;
        }
    }
    auto readNumber = [&](int& out) {
        out = 0;
        // Stops once the value reaches 1000, so "%12345d" reads 1234, takes '5' as its conversion
        // and is rejected as malformed.
        while (i < p.size() && p[i] >= '0' && p[i] <= '9' && out < 1000) {
            out = out * 10 + (p[i++] - '0');
        }
    };
    readNumber(spec.width);
    if (i < p.size() && p[i] == '.') {
        ++i;
        readNumber(spec.precision);
    }
    // Length modifiers change nothing, since every argument is already held as long long or
    // double.
    while (i < p.size() && std::string_view("hlzjtL").find(p[i]) != std::string_view::npos) {
        ++i;
    }
    if (i >= p.size()) {
        return std::string_view::npos;
    }
    spec.conversion = p[i];
    if (std::string_view("diuxXfFeEgGsc%").find(spec.conversion) == std::string_view::npos) {
        return std::string_view::npos;
    }
    return i + 1;
}

// Zero fill goes between sign and digits: "%05d" with -42 has length 3, fill 2, giving "-0042";
// '-' overrides '0', and s and c pad with spaces.
void pad(std::string& out, const Spec& spec, std::string_view sign, std::string_view body) {
    const std::size_t length = sign.size() + body.size();
    const std::size_t fill =
        spec.width > 0 && static_cast<std::size_t>(spec.width) > length ? spec.width - length : 0;
    if (spec.left) {
        out.append(sign).append(body).append(fill, ' ');
    } else if (spec.zero && spec.conversion != 's' && spec.conversion != 'c') {
        out.append(sign).append(fill, '0').append(body);
    } else {
        out.append(fill, ' ').append(sign).append(body);
    }
}

std::string_view signFor(bool negative, const Spec& spec) {
    if (negative) {
        return "-";
    }
    return spec.plus ? "+" : (spec.space ? " " : "");
}

// A real number given to an integer conversion, cut towards zero and kept inside the range.
long long truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 9.2e18 lies just below the long long maximum, so the cast below stays defined.
    if (value >= 9.2e18) {
        return 9'200'000'000'000'000'000LL;
    }
    if (value <= -9.2e18) {
        return -9'200'000'000'000'000'000LL;
    }
    return static_cast<long long>(value);
}

void writeInteger(std::string& out, const Spec& spec, long long value) {
    std::array<char, 32> buffer{};
    const bool hex = spec.conversion == 'x' || spec.conversion == 'X';
    // x, X and u print a negative value's two's-complement bits: -1 with %x gives
    // ffffffffffffffff.
    const bool negative = value < 0 && !hex && spec.conversion != 'u';
    // Subtracting from 0ULL gives the magnitude even for the lowest long long, whose signed
    // negation would overflow.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, hex ? 16 : 10);
    (void)ec;
    std::string digits(buffer.data(), end);
    if (spec.conversion == 'X') {
        for (char& c : digits) {
            c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
        }
    }
    // Precision is a minimum digit count: "%.3d" with 7 gives "007".
    if (spec.precision >= 0 && digits.size() < static_cast<std::size_t>(spec.precision)) {
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
    pad(out, spec, hex ? "" : signFor(negative, spec), digits);
}

void writeReal(std::string& out, const Spec& spec, double value) {
    // If the digits do not fit, ec is set and "?" is printed instead.
    std::array<char, 400> buffer{};
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::chars_format format = std::chars_format::fixed;
    switch (spec.conversion) {
    case 'e':
    case 'E':
        format = std::chars_format::scientific;
        break;
    case 'g':
    case 'G':
        format = std::chars_format::general;
        break;
    default:
        break;
    }
    // The sign comes from signbit, so -0.0 prints as "-0.000000", while NaN never gets a minus.
    const bool negative = std::signbit(value) && !std::isnan(value);
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                   format, precision);
    std::string digits = ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
    // Uppercasing also turns inf, nan and the exponent's 'e' into capitals.
    if (spec.conversion == 'E' || spec.conversion == 'G' || spec.conversion == 'F') {
        for (char& c : digits) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    Spec adjusted = spec;
    // Infinity and NaN are padded with spaces, never zeros.
    adjusted.zero = spec.zero && std::isfinite(value);
    pad(out, adjusted, signFor(negative, spec), digits);
}

} // namespace

std::string cformatArgs(std::string_view pattern, const FormatArg* args, std::size_t count) {
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t percent = pattern.find('%', i);
        out.append(pattern.substr(i, percent == std::string_view::npos ? std::string_view::npos
                                                                       : percent - i));
        if (percent == std::string_view::npos) {
            break;
        }
        Spec spec;
        const std::size_t after = parseSpec(pattern, percent + 1, spec);
        if (after == std::string_view::npos) {
            // A malformed directive, such as "%q", is copied with the rest of the pattern, and
            // formatting stops.
            out.append(pattern.substr(percent));
            break;
        }
        i = after;
        if (spec.conversion == '%') {
            out.push_back('%');
            continue;
        }
        if (next >= count) {
            // With no argument left, the directive is written as it stands.
            out.append(pattern.substr(percent, after - percent));
            continue;
        }
        const FormatArg& arg = args[next++];
        switch (spec.conversion) {
        case 's':
            if (arg.kind() == FormatArg::Kind::text) {
                std::string_view text = arg.text();
                if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision)) {
                    text = text.substr(0, static_cast<std::size_t>(spec.precision));
                }
                pad(out, spec, "", text);
            } else if (arg.kind() == FormatArg::Kind::integer) {
                pad(out, spec, "", formatInteger(arg.integer()));
            } else {
                // A real given to %s is printed as %g would print it.
                pad(out, spec, "", cformat("%g", arg.real()));
            }
            break;
        case 'c': {
            // A non-integer argument to %c prints '?'.
            const char c =
                static_cast<char>(arg.kind() == FormatArg::Kind::integer ? arg.integer() : '?');
            pad(out, spec, "", std::string_view(&c, 1));
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            writeInteger(out, spec,
                         arg.kind() == FormatArg::Kind::real ? truncated(arg.real())
                                                             : arg.integer());
            break;
        default:
            writeReal(out, spec,
                      arg.kind() == FormatArg::Kind::integer ? static_cast<double>(arg.integer())
                                                             : arg.real());
            break;
        }
    }
    return out;
}

std::string formatFixed(double value, int decimals) {
    std::string out;
    Spec spec;
    spec.conversion = 'f';
    // Clamped to 0..60, so even the largest double's 309 integer digits and the decimals fit
    // writeReal's 400-character buffer.
    spec.precision = decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals);
    writeReal(out, spec, value);
    return out;
}

std::string formatInteger(long long value) {
    std::array<char, 24> buffer{};
    // 24 characters hold any long long, at most 20 with the sign.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;
    return std::string(buffer.data(), end);
}

} // namespace veltoria
