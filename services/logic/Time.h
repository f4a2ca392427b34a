// The wall clock of the services (UTC).
#pragma once

#include <cstdint>

namespace services {

int64_t nowSeconds();  // since 1970
int64_t nowMicros();   // since 1970; orders events within a second

}  // namespace services
