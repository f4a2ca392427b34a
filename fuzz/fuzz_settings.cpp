// The settings store on any bytes, two ways:
// - as a settings file: the loader must not crash, and a file it accepts must come back the same after the
//   store writes it out again;
// - as a key and a text given to the setter (NUL, control characters and ill-formed UTF-8 included): what
//   the setter kept is well-formed, and comes back unchanged from the file format.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/SettingsStore.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s:\n%s\n", what, detail.c_str());
    std::abort();
}

void fileRoundTrip(const char* data, std::size_t size) {
    engine::ValueDict values;
    std::string error;
    if (!engine::SettingsStore::decode(data, size, values, error)) return;
    std::string first = engine::SettingsStore::encode(values);
    engine::ValueDict again;
    if (!engine::SettingsStore::decode(first.data(), first.size(), again, error) ||
        engine::SettingsStore::encode(again) != first)
        fail("settings file did not survive a round trip", error + "\n" + first);
}

void setterRoundTrip(const char* data, std::size_t size) {
    // The first byte says how much of the rest is the key.
    const std::size_t keyLength = size == 0 ? 0 : static_cast<unsigned char>(data[0]) % size;
    const std::string key(data + (size ? 1 : 0), keyLength);
    const std::string text(data + (size ? 1 : 0) + keyLength, size == 0 ? 0 : size - 1 - keyLength);

    engine::SettingsStore& store = engine::SettingsStore::shared();
    store.close();  // no file: nothing but this one key
    store.setString(key, text);
    const engine::ValueDict kept = store.snapshot();
    if (kept.size() != 1) fail("the setter did not keep exactly one key", key);
    const std::string& keptKey = kept.entries().front().first;
    const std::string keptText = store.getString(key);
    if (!engine::utf8::isValid(keptKey) || !engine::utf8::isValid(keptText))
        fail("the setter kept ill-formed UTF-8", keptKey + "\n" + keptText);
    if (kept.get(keptKey) != engine::Value(keptText)) fail("the getter disagrees with the store", keptText);

    const std::string file = engine::SettingsStore::encode(kept);
    engine::ValueDict back;
    std::string error;
    if (!engine::SettingsStore::decode(file.data(), file.size(), back, error))
        fail("the store wrote a file it cannot read", error + "\n" + file);
    if (back != kept) fail("what the setter kept did not come back unchanged", file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static bool quiet = (engine::setLogToStderr(false), true);
    (void)quiet;
    const char* bytes = reinterpret_cast<const char*>(data);
    fileRoundTrip(bytes, size);
    setterRoundTrip(bytes, size);
    return 0;
}
