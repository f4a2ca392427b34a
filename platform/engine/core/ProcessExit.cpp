#include "engine/core/ProcessExit.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZILVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZILVO_SANITIZED 1
#endif
#endif

namespace engine {

void endProcess(int status) {
#ifdef ZILVO_SANITIZED
    (void)status;
#else
    std::fflush(nullptr);
    ::_exit(status);
#endif
}

}  // namespace engine
