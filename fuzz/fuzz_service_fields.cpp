// The services' request-parameter parser on any bytes: it must not crash, and every text it hands out
// must be printable UTF-8 within the length asked for.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/server/Fields.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    services::Fields fields = services::Fields::parse(text);
    if (!fields.ok()) return 0;
    for (const char* key : {"game", "leaderboard", "displayname", "code", "user", "accesstoken"}) {
        std::string value = fields.text(key, 0, 99, false);
        if (value.size() > 99 || !services::Fields::printableUtf8(value)) {
            std::fprintf(stderr, "parameter %s passed its checks as %zu bytes\n", key, value.size());
            std::abort();
        }
    }
    fields.integer("score", INT32_MIN, INT32_MAX, false);
    fields.flag("highToLow", false);
    return 0;
}
