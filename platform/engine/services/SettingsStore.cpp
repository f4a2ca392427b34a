#include "engine/services/SettingsStore.h"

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
};

StoreState& state() {
    static StoreState s;
    return s;
}

const Value* lookup(const std::string& key) {
    auto it = state().values.find(key);
    return it == state().values.end() ? nullptr : &it->second;
}

void store(const std::string& key, Value value) {
    auto& values = state().values;
    auto it = values.find(key);
    if (it != values.end() && it->second.type() == value.type() && it->second == value) return;
    values[key] = std::move(value);
    state().dirty = true;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool readWhole(const std::string& path, std::string& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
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
    }
    ::close(fd);
    return true;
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
    if (!SettingsStore::decode(bytes.data(), bytes.size(), values, error)) return LoadResult::Unreadable;
    out.clear();
    for (const auto& entry : values) out[entry.first] = entry.second;
    return LoadResult::Loaded;
}

// Writes path.tmp durably, keeps the current file as path.bak and renames path.tmp over path.
bool writeStore(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temp = path + ".tmp";
    if (!writeSynced(temp, bytes, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    // The backup is the file being replaced, which a previous flush (or a successful load) made good.
    // A failure here loses only the backup's freshness, not the data, so it does not fail the flush.
    std::string backup = path + ".bak";
    if (fileExists(path)) {
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT)
            log("settings: cannot replace the backup %s: %s", backup.c_str(), std::strerror(errno));
        else if (::link(path.c_str(), backup.c_str()) != 0)
            log("settings: cannot keep the backup %s: %s", backup.c_str(), std::strerror(errno));
    }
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

// The leading number of a string, if it has one.
bool leadingNumber(const std::string& text, double& number) {
    const char* start = text.c_str();
    char* end = nullptr;
    number = std::strtod(start, &end);
    return end != start && !std::isnan(number);
}

int clampToInt(double number) {
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(number);
}

}  // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore instance;
    return instance;
}

std::string SettingsStore::encode(const ValueDict& values) {
    return plist::serialize(Value(values));
}

bool SettingsStore::decode(const char* data, std::size_t size, ValueDict& values, std::string& error) {
    Value root = plist::parseQuietly(data, size, error);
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
    values = root.asDict();
    return true;
}

void SettingsStore::open(const std::string& path) {
    StoreState& s = state();
    if (!s.path.empty() && s.dirty) flush();
    s = StoreState();
    s.path = path;
    ::unlink((path + ".tmp").c_str());  // left by a flush that was cut short; path still holds the truth

    std::string error;
    LoadResult result = loadFile(path, s.values, error);
    if (result == LoadResult::Loaded) {
        s.durable = true;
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
        int64_t n = v->asInt64();
        return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    }
    if (v->isString()) {
        // Integers in text keep every digit: strtod would round past 2^53, strtoll does not.
        const std::string text = v->asString();
        const char* start = text.c_str();
        char* end = nullptr;
        errno = 0;
        long long n = std::strtoll(start, &end, 10);
        if (end != start && *end != '.' && *end != 'e' && *end != 'E')
            return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    }
    double number = getDouble(key, std::nan(""));
    return std::isnan(number) ? fallback : clampToInt(number);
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
void SettingsStore::setFloat(const std::string& key, float value) {
    store(key, Value(value));
}
void SettingsStore::setDouble(const std::string& key, double value) {
    store(key, Value(value));
}
void SettingsStore::setString(const std::string& key, const std::string& value) {
    store(key, Value(value));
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
