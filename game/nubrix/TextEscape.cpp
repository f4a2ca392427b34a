#include "nubrix/TextEscape.h"

#include <curl/curl.h>

#include <cstring>

#include "engine/net/HttpClient.h"
#include "nubrix/ReplyParsers.h"

namespace Nubrix {

FormEscaper::FormEscaper() {
    engine::HttpClient::shared();  // the HTTP library is initialised once, by the client
    handle_ = curl_easy_init();
}

FormEscaper::~FormEscaper() {
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

std::string FormEscaper::escape(const char* text, std::size_t maxChars) const {
    if (!handle_) return std::string();
    const char* source = text ? text : "";
    std::size_t length = std::strlen(source);
    if (length > 0x7fffffff) length = 0x7fffffff;
    char* escaped = curl_easy_escape(static_cast<CURL*>(handle_), source, static_cast<int>(length));
    if (!escaped) return std::string();
    std::string out(escaped);
    curl_free(escaped);
    if (out.size() > maxChars) {
        std::size_t cut = maxChars;
        // A cut inside "%XX" would leave a broken escape: drop the partial one.
        if (cut >= 1 && out[cut - 1] == '%')
            cut -= 1;
        else if (cut >= 2 && out[cut - 2] == '%')
            cut -= 2;
        out.resize(cut);
    }
    return out;
}

void copyField(char* field, std::size_t fieldSize, const char* text) {
    copyField(field, fieldSize, std::string(text ? text : ""));
}

void copyField(char* field, std::size_t fieldSize, const std::string& text) {
    if (fieldSize == 0) return;
    std::string kept = cutText(text, fieldSize - 1);
    std::memcpy(field, kept.c_str(), kept.size() + 1);
}

}  // namespace Nubrix
