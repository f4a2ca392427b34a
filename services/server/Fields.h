// Fields: the parameters of one request (a query or a form body), decoded and checked where they enter.
//
// `parse` splits "k=v&k=v" text, percent-decodes it ('+' is a space) and refuses, with a reason: text over
// its size cap, too many pairs, a broken escape, a key given twice. The typed readers check each value:
// length in bytes, valid UTF-8 without control characters, decimal integers in range. The first problem is
// kept as `error()`, which the caller answers with a 400.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class Fields {
  public:
    static constexpr size_t kMaxText = 16 * 1024;
    static constexpr size_t kMaxPairs = 32;
    static constexpr size_t kMaxKey = 32;

    // Parses; on failure returns fields whose error() says why.
    static Fields parse(std::string_view text);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool has(const std::string& key) const { return values_.count(key) != 0; }

    // A text of minBytes..maxBytes bytes; `fallback` when absent and not required.
    std::string text(const std::string& key, size_t minBytes, size_t maxBytes, bool required = true,
                     const std::string& fallback = "");
    // A decimal 32-bit integer.
    int32_t integer(const std::string& key, int32_t min, int32_t max, bool required = true,
                    int32_t fallback = 0);
    // "0" or "1".
    bool flag(const std::string& key, bool required = true, bool fallback = false);

    // Valid UTF-8 with no control characters (exposed for the command line's checks).
    static bool printableUtf8(std::string_view text);

  private:
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }
    std::map<std::string, std::string> values_;
    std::string error_;
};

}  // namespace services
