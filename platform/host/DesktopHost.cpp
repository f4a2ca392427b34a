/*
 * Answers host calls on the desktop from a key=value file and records the others in a log.
 * create() reads the file once into values_ and settles the log path, and installDesktopHost makes
 * the result the process's host. callStatic rejects arguments that do not fit the signature,
 * answers the activity's configuration reads from values_, and turns whatever is left into one log
 * line with an empty result.
 */
#include "host/DesktopHost.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/services/AtomicFile.h"

namespace host {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to this one.
const char* const kBannerClassPath = "com/nubrix/ads/BannerView";

namespace {

const char* const kActivity = "com/nubrix/base/Activity";

// Text made only of blanks gives an empty string. The casts matter because isspace is undefined
// for negative values, which bytes above 0x7F can be where char is signed.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Quotes a text so that a log entry stays on one line whatever the text holds.
std::string quote(const std::string& s) {
    std::string out = "\"";
    // The unsigned type keeps UTF-8 bytes from comparing below 0x20, so they pass through
    // unchanged. A line feed becomes the four characters \x0a, and backslashes are doubled so that
    // such an escape differs from the same characters in the text.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // Without a folder the name stays relative to the current directory; adding the slash would
    // point it at the root.
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::map<std::string, std::string> DesktopHost::parse(const std::string& text, const std::string& what) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number logged matches the one an editor shows.
        ++number;
        // Trimming also removes the carriage return of a CRLF file, which the binary read in
        // create() leaves in.
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos || trim(t.substr(0, eq)).empty()) {
            engine::log("host file %s: line %d is not key=value, skipped", what.c_str(), number);
            continue;
        }
        // The split is at the first '=', so "a = b=c" stores "b=c" under "a". An empty value is
        // stored, and a repeated key keeps its last value.
        values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    return values;
}

std::shared_ptr<DesktopHost> DesktopHost::create(const std::string& dataDir,
                                                 const std::string& hostFilePath) {
    auto hostPtr = std::shared_ptr<DesktopHost>(new DesktopHost());
    std::string path = hostFilePath.empty() ? joinPath(dataDir, "host.conf") : hostFilePath;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream buffer;
        // An empty file sets the fail bit on buffer, which does no harm: str() is then empty and
        // parse returns no values.
        buffer << in.rdbuf();
        hostPtr->values_ = parse(buffer.str(), path);
    } else if (!hostFilePath.empty()) {
        engine::log("host file %s cannot be read; using no host values", path.c_str());
    }
    // fopen creates no folders, so this has to come before the first appendLog. Failure is only
    // logged, since answers from values_ do not need the folder.
    if (!dataDir.empty() && !engine::makeFolders(dataDir))
        engine::log("host data folder %s cannot be made", dataDir.c_str());
    hostPtr->logPath_ = joinPath(dataDir.empty() ? "." : dataDir, "host.log");
    return hostPtr;
}

std::string DesktopHost::value(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool DesktopHost::hasValue(const std::string& key) const {
    return values_.count(key) != 0;
}

// The fallback serves absent keys only. A key that is present with other text, such as "on" or
// nothing, is false even when fallback is true.
bool DesktopHost::boolValue(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    std::string v;
    for (char c : it->second) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "true" || v == "yes" || v == "1";
}

void DesktopHost::appendLog(const std::string& line) {
    // Opened and closed for each line, so earlier lines are already handed to the system if the
    // game crashes later.
    std::FILE* f = std::fopen(logPath_.c_str(), "a");
    if (!f) {
        engine::log("host log %s cannot be written", logPath_.c_str());
        return;
    }
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

CallResult DesktopHost::callStatic(const std::string& classPath, const std::string& method,
                                   const std::string& signature, const Args& args) {
    // The args[0] and std::get uses below rely on this check together with the signature
    // comparisons. A mismatch leaves no log line.
    if (!argsMatch(signature, args)) return CallResult::missing();

    // Configuration reads: answered from the host file, not logged.
    if (classPath == kActivity) {
        // Name and signature must both match; an activity call that fits none of these cases is
        // logged like the rest.
        if (method == "getBundleId" && signature == "()Ljava/lang/String;")
            return CallResult::text(value("bundleId", "com.brightmoor.nubrix.zilvoattack"));
        if (method == "getBundleString" && signature == "(Ljava/lang/String;)Ljava/lang/String;") {
            const std::string& key = std::get<std::string>(args[0]);
            if (!hasValue(key)) return CallResult::done();  // null
            // A key present with an empty value gives empty text, which the caller can tell from
            // the null of an absent key.
            return CallResult::text(value(key));
        }
        if (method == "getBundleBoolean" && signature == "(Ljava/lang/String;)Z")
            return CallResult::boolean(boolValue(std::get<std::string>(args[0])));
        if (method == "getFacebookToken" && signature == "()Ljava/lang/String;") {
            // The token itself is never written anywhere.
            if (!hasValue("facebookToken")) return CallResult::done();
            return CallResult::text(value("facebookToken"));
        }
    }

    std::string line = classPath + " " + method + " " + signature;
    // Only strings are quoted, so the number 5 and the text "5" stay distinct. The last branch
    // assumes a string: std::get would throw for a type added to Arg without its own branch.
    for (const Arg& a : args) {
        line += ' ';
        if (const int* i = std::get_if<int>(&a))
            line += std::to_string(*i);
        else if (const bool* b = std::get_if<bool>(&a))
            line += *b ? "true" : "false";
        else
            line += quote(std::get<std::string>(a));
    }
    appendLog(line);
    return CallResult::done();
}

// The pointer returned is the installed object itself, so callers reach value() and logPath()
// without a cast.
std::shared_ptr<DesktopHost> installDesktopHost(const std::string& dataDir, const std::string& hostFilePath) {
    auto desktop = DesktopHost::create(dataDir, hostFilePath);
    install(desktop);
    setBannerClass(kBannerClassPath);
    return desktop;
}

}  // namespace host
