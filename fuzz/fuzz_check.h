#pragma once

#include <cstdio>
#include <cstdlib>

namespace veltoria::fuzz {

/// Reports a broken property and aborts, which both libFuzzer and the corpus replay treat as a
/// failure of the input being run.
[[noreturn]] inline void propertyViolated(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, condition);
    std::abort();
}

} // namespace veltoria::fuzz

/// Checks a property the code under test promises; a violation fails the input. Variadic so that
/// a condition may hold commas outside parentheses (braced initialisers).
#define FUZZ_CHECK(...)                                                                            \
    ((__VA_ARGS__) ? static_cast<void>(0)                                                          \
                   : ::veltoria::fuzz::propertyViolated(#__VA_ARGS__, __FILE__, __LINE__))
