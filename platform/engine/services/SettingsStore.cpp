#include "engine/services/SettingsStore.h"
#include "engine/core/Saturate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace {

struct StoreState {
    std::string path;
    std::map<std::string, Value> values;
    bool dirty = false;
    // Whether the file on disk is known to hold exactly `values`.
    bool durable = false;
    // Set after a failed flush, so that retrying every frame logs once, not every frame.
    bool failing = false;
    // For each scratch name, the fallback a flush last had to take, so that it is reported once, not at
    // every flush.
    std::map<std::string, std::string> scratchNotes;
};

StoreState& state() {
    static StoreState s;
    return s;
}

// Bumped by every change to what the getters return (a write that changes a value, open, close).
std::uint64_t gRevision = 1;

// The key as the store keeps it: keys are text in the file too, so they are cleaned like text values.
std::string storedKey(const std::string& key, std::size_t* replaced = nullptr) {
    return plist::storableText(key, replaced);
}

const Value* lookup(const std::string& key) {
    auto& values = state().values;
    auto it = values.find(key);
    if (it == values.end()) it = values.find(storedKey(key));
    return it == values.end() ? nullptr : &it->second;
}

void store(const std::string& rawKey, Value value, std::size_t replacedInValue = 0) {
    std::size_t replacedInKey = 0;
    const std::string key = storedKey(rawKey, &replacedInKey);
    if (replacedInKey + replacedInValue > 0) {
        // The value itself stays out of the log: it may be a name or a token.
        log("settings: the key or text of \"%s\" held %zu character(s) that a settings file cannot carry; "
            "stored with U+FFFD in their place",
            utf8::truncate(key, 60).c_str(), replacedInKey + replacedInValue);
    }
    auto& values = state().values;
    auto it = values.find(key);
    if (it != values.end() && it->second.type() == value.type() && it->second == value) return;
    values[key] = std::move(value);
    ++gRevision;
    state().dirty = true;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Reads a settings file: only a regular file (a link is followed to one) of at most kMaxFileBytes. The
// checks are made on the opened descriptor, so the file cannot be swapped between check and read, and the
// open itself cannot block (a FIFO opens at once with O_NONBLOCK).
bool readWhole(const std::string& path, std::string& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("it is ") + fileKind(st.st_mode) + ", not a regular file";
        ::close(fd);
        return false;
    }
    const std::size_t limit = SettingsStore::kMaxFileBytes;
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        error = format("it is %lld bytes, more than the %zu a settings file may hold",
                       static_cast<long long>(st.st_size), limit);
        ::close(fd);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit) {  // it grew while being read
            error = format("it holds more than the %zu bytes a settings file may hold", limit);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool isSymbolicLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Moves an unreadable file to "<file>.corrupt-N" with the lowest free N, never replacing anything there.
std::string moveAside(const std::string& file) {
    for (int n = 1; n < 100000; ++n) {
        std::string target = file + ".corrupt-" + std::to_string(n);
        // link() refuses an existing target, which makes "lowest free N" safe against races.
        if (::link(file.c_str(), target.c_str()) == 0) {
            ::unlink(file.c_str());
            syncFolder(parentFolder(file));
            return target;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: rename, having checked the name is free.
        if (fileExists(target)) continue;
        if (::rename(file.c_str(), target.c_str()) == 0) {
            syncFolder(parentFolder(file));
            return target;
        }
        break;
    }
    return std::string();
}

enum class LoadResult { Loaded, Missing, Unreadable };

LoadResult loadFile(const std::string& file, std::map<std::string, Value>& out, std::string& error) {
    if (!fileExists(file)) return LoadResult::Missing;
    std::string bytes;
    if (!readWhole(file, bytes, error)) return LoadResult::Unreadable;
    ValueDict values;
    std::vector<std::string> notes;
    if (!SettingsStore::decode(bytes.data(), bytes.size(), values, error, &notes))
        return LoadResult::Unreadable;
    for (const std::string& note : notes) log("settings: %s: %s", file.c_str(), note.c_str());
    out.clear();
    for (const auto& entry : values) out[entry.first] = entry.second;
    return LoadResult::Loaded;
}

// The scratch names of a flush, with a note when one had to fall back to another name (logged once).
std::string scratchName(const std::string& base, std::string& error) {
    std::string name = clearScratchName(base, error);
    std::string note = name.empty() || name == base ? std::string() : "writing through " + name + " instead";
    std::string& last = state().scratchNotes[base];
    if (!note.empty() && note != last)
        log("settings: %s cannot be cleared (%s); %s", base.c_str(), error.c_str(), note.c_str());
    if (!name.empty()) last = note;
    return name;
}

// Makes path.bak the current file, by linking it under a scratch name and renaming that over the backup:
// the old backup stays until the new one replaces it, so a complete older copy exists at every instant.
// A failure loses only the backup's freshness, not the data, so it does not fail the flush.
void refreshBackup(const std::string& path) {
    const std::string backup = path + ".bak";
    std::string error;
    const std::string link = scratchName(backup + ".tmp", error);
    if (link.empty()) {
        log("settings: cannot keep the backup %s: %s", backup.c_str(), error.c_str());
        return;
    }
    if (::link(path.c_str(), link.c_str()) != 0) {
        log("settings: cannot keep the backup %s: %s", backup.c_str(), std::strerror(errno));
        return;
    }
    if (::rename(link.c_str(), backup.c_str()) != 0)
        log("settings: cannot replace the backup %s: %s", backup.c_str(), std::strerror(errno));
    // After a failed rename, or one between two names of the same file (which does nothing).
    ::unlink(link.c_str());
}

// Writes a scratch file durably, keeps the current file as path.bak and renames the scratch file over path.
bool writeStore(const std::string& path, const std::string& bytes, std::string& error) {
    if (bytes.size() > SettingsStore::kMaxFileBytes) {
        error = format(
            "the settings take %zu bytes, more than the %zu a settings file may hold; %s is left as "
            "it was",
            bytes.size(), SettingsStore::kMaxFileBytes, path.c_str());
        return false;
    }
    const std::string temp = scratchName(path + ".tmp", error);
    if (temp.empty()) return false;
    if (!writeSynced(temp, bytes, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (fileExists(path)) refreshBackup(path);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = format("cannot rename %s over %s: %s", temp.c_str(), path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    if (!syncFolder(parentFolder(path))) {
        error = format("cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Removes what a flush cut short left behind: the scratch files (path itself still holds the truth).
void removeLeftovers(const std::string& path) {
    removeScratchNames(path + ".tmp");
    removeScratchNames(path + ".bak.tmp");
}

// The leading number of a string, if it has one.
bool leadingNumber(const std::string& text, double& number) {
    const char* start = text.c_str();
    char* end = nullptr;
    number = std::strtod(start, &end);
    return end != start && !std::isnan(number);
}

}  // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore instance;
    return instance;
}

std::string SettingsStore::encode(const ValueDict& values) {
    return plist::serialize(Value(values));
}

bool SettingsStore::decode(const char* data, std::size_t size, ValueDict& values, std::string& error,
                           std::vector<std::string>* notes) {
    Value root = plist::parseQuietly(data, size, error, notes);
    if (root.isNull()) return false;
    if (!root.isDict()) {
        error = "the top value is not a <dict>";
        return false;
    }
    for (const auto& entry : root.asDict()) {
        if (entry.second.isArray() || entry.second.isDict()) {
            error = "the value of \"" + entry.first.substr(0, 60) + "\" is a container";
            return false;
        }
    }
    // Text is held as the setters would have kept it, so what is read is what the next flush writes.
    ValueDict clean;
    for (const auto& entry : root.asDict()) {
        std::size_t replaced = 0;
        std::string key = plist::storableText(entry.first, &replaced);
        Value value = entry.second;
        if (value.isString()) {
            std::size_t inValue = 0;
            value = Value(plist::storableText(value.asString(), &inValue));
            replaced += inValue;
        }
        if (replaced > 0 && notes) {
            notes->push_back(
                format("the key or text of \"%s\" held %zu character(s) that a settings file cannot "
                       "carry; read with U+FFFD in their place",
                       utf8::truncate(key, 60).c_str(), replaced));
        }
        clean.set(key, std::move(value));
    }
    values = std::move(clean);
    return true;
}

void SettingsStore::open(const std::string& path) {
    StoreState& s = state();
    if (!s.path.empty() && s.dirty) flush();
    s = StoreState();
    ++gRevision;
    s.path = path;
    removeLeftovers(path);

    std::string error;
    const bool linked = isSymbolicLink(path);
    LoadResult result = loadFile(path, s.values, error);
    if (result == LoadResult::Loaded) {
        // Read through a link: the next flush puts a regular file of the store's own in its place.
        s.durable = !linked;
        s.dirty = linked;
        return;
    }
    std::string backup = path + ".bak";
    if (result == LoadResult::Missing) {
        // Only a store that lost its file by hand gets here with a backup; the backup is then the best copy.
        std::string backupError;
        LoadResult fromBackup = loadFile(backup, s.values, backupError);
        if (fromBackup == LoadResult::Loaded) {
            log("settings: %s is missing; loaded the backup %s", path.c_str(), backup.c_str());
            s.dirty = true;
        } else if (fromBackup == LoadResult::Unreadable) {
            // Kept aside like any unreadable file: the next flush would otherwise replace the backup.
            std::string backupAside = moveAside(backup);
            log("settings: %s is missing and the backup is unreadable (%s); kept it as %s; starting empty",
                path.c_str(), backupError.c_str(),
                backupAside.empty() ? "(could not move it)" : backupAside.c_str());
        } else {
            log("settings: no file at %s yet; starting empty", path.c_str());
        }
        return;
    }

    std::string aside = moveAside(path);
    std::string backupError;
    LoadResult fromBackup = loadFile(backup, s.values, backupError);
    const char* fallback = "starting empty";
    if (fromBackup == LoadResult::Loaded) {
        fallback = "loaded the backup";
    } else if (fromBackup == LoadResult::Unreadable) {
        s.values.clear();
        std::string backupAside = moveAside(backup);
        fallback = backupAside.empty() ? "the backup is unreadable too; starting empty"
                                       : "the backup is unreadable too (kept aside); starting empty";
    }
    log("settings: %s is unreadable (%s); kept it as %s; %s", path.c_str(), error.c_str(),
        aside.empty() ? "(could not move it)" : aside.c_str(), fallback);
    // Write a good file back at the first flush.
    s.dirty = true;
}

void SettingsStore::close() {
    StoreState& s = state();
    if (!s.path.empty() && s.dirty) flush();
    s = StoreState();
    ++gRevision;
}

std::uint64_t SettingsStore::revision() const {
    return gRevision;
}

const std::string& SettingsStore::path() const {
    return state().path;
}

bool SettingsStore::getBool(const std::string& key, bool fallback) const {
    const Value* v = lookup(key);
    if (v == nullptr) return fallback;
    switch (v->type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
            return v->asBool(fallback);
        case Value::Type::String: {
            const std::string text = v->asString();
            if (text == "true" || text == "yes" || text == "1") return true;
            if (text == "false" || text == "no" || text == "0") return false;
            return fallback;
        }
        default:
            return fallback;
    }
}

double SettingsStore::getDouble(const std::string& key, double fallback) const {
    const Value* v = lookup(key);
    if (v == nullptr) return fallback;
    switch (v->type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
            return v->asDouble(fallback);
        case Value::Type::String: {
            double number;
            return leadingNumber(v->asString(), number) ? number : fallback;
        }
        default:
            return fallback;
    }
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
    const Value* v = lookup(key);
    if (v == nullptr) return fallback;
    if (v->isInteger()) {
        return saturate<int>(v->asInt64());
    }
    if (v->isString()) {
        // Integers in text keep every digit: strtod would round past 2^53, strtoll does not.
        const std::string text = v->asString();
        const char* start = text.c_str();
        char* end = nullptr;
        errno = 0;
        long long n = std::strtoll(start, &end, 10);
        if (end != start && *end != '.' && *end != 'e' && *end != 'E') return saturate<int>(n);
    }
    double number = getDouble(key, std::nan(""));
    return saturate<int>(number, fallback);
}

int64_t SettingsStore::getInt64(const std::string& key, int64_t fallback) const {
    const Value* v = lookup(key);
    if (v == nullptr) return fallback;
    if (v->isInteger()) return v->asInt64();
    if (v->isString()) {
        const std::string text = v->asString();
        const char* start = text.c_str();
        char* end = nullptr;
        long long n = std::strtoll(start, &end, 10);  // clamps to the 64-bit range on overflow
        if (end != start && *end != '.' && *end != 'e' && *end != 'E') return n;
    }
    double number = getDouble(key, std::nan(""));
    return saturate<int64_t>(number, fallback);
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
    return static_cast<float>(getDouble(key, fallback));
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    const Value* v = lookup(key);
    if (v == nullptr || v->isArray() || v->isDict() || v->isNull()) return fallback;
    return v->asString(fallback);
}

bool SettingsStore::contains(const std::string& key) const {
    return lookup(key) != nullptr;
}

void SettingsStore::setBool(const std::string& key, bool value) {
    store(key, Value(value));
}
void SettingsStore::setInt(const std::string& key, int value) {
    store(key, Value(value));
}
void SettingsStore::setInt64(const std::string& key, int64_t value) {
    store(key, Value(value));
}
void SettingsStore::setFloat(const std::string& key, float value) {
    store(key, Value(value));
}
void SettingsStore::setDouble(const std::string& key, double value) {
    store(key, Value(value));
}
void SettingsStore::setString(const std::string& key, const std::string& value) {
    std::size_t replaced = 0;
    std::string text = plist::storableText(value, &replaced);
    store(key, Value(std::move(text)), replaced);
}

bool SettingsStore::flush() {
    StoreState& s = state();
    if (s.path.empty()) {
        if (!s.failing) log("settings: flush with no store opened; nothing written");
        s.failing = true;
        return false;
    }
    if (!s.dirty && s.durable) return true;
    std::string error;
    plist::DictWriter writer;
    for (const auto& entry : s.values) writer.add(entry.first, entry.second);
    if (!writeStore(s.path, writer.finish(), error)) {
        if (!s.failing) log("settings: flush failed, the values stay in memory: %s", error.c_str());
        s.failing = true;
        return false;
    }
    if (s.failing) log("settings: flush works again (%s)", s.path.c_str());
    s.failing = false;
    s.dirty = false;
    s.durable = true;
    return true;
}

bool SettingsStore::flushIfDirty() {
    return state().dirty ? flush() : true;
}

bool SettingsStore::isDirty() const {
    return state().dirty;
}

ValueDict SettingsStore::snapshot() const {
    ValueDict out;
    for (const auto& entry : state().values) out.set(entry.first, entry.second);
    return out;
}

}  // namespace engine
