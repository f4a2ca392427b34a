/*
 * Reads the system clock as whole seconds or microseconds since 1970; values can step back when
 * the clock is set.
 */
#include "services/logic/Time.h"

#include <chrono>

namespace services {

int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace services
