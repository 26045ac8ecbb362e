/*
 * Reads the system clock as whole seconds since its epoch, dropping any fraction.
 */
#include "progress/SystemClock.h"

#include <chrono>

namespace riverpop {

double SystemClock::Now() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace riverpop
