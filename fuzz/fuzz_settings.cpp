// The settings file loader on any bytes: it must not crash, and a file it accepts must come back the same
// after the store writes it out again.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/services/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static bool quiet = (engine::setLogToStderr(false), true);
    (void)quiet;
    engine::ValueDict values;
    std::string error;
    if (!engine::SettingsStore::decode(reinterpret_cast<const char*>(data), size, values, error)) return 0;
    std::string first = engine::SettingsStore::encode(values);
    engine::ValueDict again;
    if (!engine::SettingsStore::decode(first.data(), first.size(), again, error) ||
        engine::SettingsStore::encode(again) != first) {
        std::fprintf(stderr, "settings file did not survive a round trip (%s):\n%s\n", error.c_str(),
                     first.c_str());
        std::abort();
    }
    return 0;
}
