/*
 * Reads std::chrono::steady_clock and gives its time since epoch in seconds as a double.
 */
#include "kit/platform/clock.h"

#include <chrono>

namespace veltoria {

double SteadyClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace veltoria
