#include "engine/core/ProcessExit.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/Modules.h"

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
    // The exit handlers run next (in this build only): no module load may be half done under them.
    modules::stopLoads();
#else
    std::fflush(nullptr);
    ::_exit(status);
#endif
}

}  // namespace engine
