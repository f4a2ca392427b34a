// Typed values under text keys, persisted in one file in the writable directory.
//
// Durability: the file is replaced by writing a new file, syncing it and renaming it over the old one, so a
// crash at any instant leaves the old or the new contents, never a torn file. flush() returns once the data
// is durable. Writes without a flush reach the disk by the end of the frame in which they were made
// (the director calls flushIfDirty()). A file that cannot be read is kept aside under another name, never
// overwritten, and the store falls back to the last good copy. Reads of missing keys return the default.
#pragma once

#include <string>

#include "engine/core/Value.h"

namespace engine {

class SettingsStore {
public:
    static SettingsStore& shared();

    // Opens (or reopens) the store at a file path; loads what is there. Done by the desktop game at start-up.
    void open(const std::string& path);
    const std::string& path() const;

    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    double getDouble(const std::string& key, double fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = std::string()) const;
    bool contains(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    // Makes every write so far durable. False when the file could not be written (the values stay in memory
    // and the next flush tries again).
    bool flush();
    // flush() when anything changed since the last one. Called at the end of each frame.
    bool flushIfDirty();
    // Every key and value, in key order (for the script driver's dump).
    ValueDict snapshot() const;
};

}  // namespace engine
