// The property-list reader on any bytes: it must not crash, and what it accepts must survive a write and a
// second read unchanged.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/services/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static bool quiet = (engine::setLogToStderr(false), true);
    (void)quiet;
    engine::Value value = engine::plist::parse(reinterpret_cast<const char*>(data), size, "fuzz input");
    if (value.isNull()) return 0;
    std::string first = engine::plist::serialize(value);
    engine::Value again = engine::plist::parse(first.data(), first.size(), "written copy");
    std::string second = engine::plist::serialize(again);
    if (again.isNull() || first != second) {
        std::fprintf(stderr, "plist did not survive a round trip:\n%s\n---\n%s\n", first.c_str(),
                     second.c_str());
        std::abort();
    }
    return 0;
}
