// Typed values under text keys, persisted in one file in the writable directory.
//
// Durability: the file is replaced by writing a new file, syncing it and renaming it over the old one, so a
// crash at any instant leaves the old or the new contents, never a torn file. flush() returns once the data
// is durable. Writes without a flush reach the disk by the end of the frame in which they were made
// (the director calls flushIfDirty()). A file that cannot be read is kept aside under another name, never
// overwritten, and the store falls back to the last good copy. Reads of missing keys return the default.
//
// Files, for a store at `path`:
//   path             the current contents: an XML property list, one <dict> of integer, real, string and
//                    true/false values, keys in sorted order.
//   path.tmp         the next contents while a flush writes them (a leftover one is ignored and replaced).
//   path.bak         the previous good file: each successful flush first hard-links the current file here,
//                    then renames path.tmp over path, then syncs the folder. path itself is never missing
//                    once written.
//   path.corrupt-N   a file that could not be read, moved aside at open with the lowest free N (never
//                    overwritten, never deleted). The store then loads path.bak; if that is unreadable as
//                    well, it is moved aside the same way and the store starts empty.
//
// Reading a value of another type: getInt/getFloat/getDouble take a boolean as 0/1, a real truncated
// (getInt clamps to the int range), and a string by its leading number ("12abc" is 12; no number at all
// gives the fallback). getBool takes a number as "not zero" and the strings "true"/"yes"/"1" and
// "false"/"no"/"0"; other strings give the fallback. getString formats numbers and booleans.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Value.h"

namespace engine {

class SettingsStore {
  public:
    static SettingsStore& shared();

    // Opens (or reopens) the store at a file path; loads what is there. Done by the desktop game at start-up.
    // Unflushed writes of the store that was open before are flushed to its own file first.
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
    // and the next flush tries again). True at once when nothing changed since the last successful flush.
    // With no path opened there is nowhere to write: false.
    bool flush();
    // flush() when anything changed since the last one. Called at the end of each frame.
    bool flushIfDirty();
    bool isDirty() const;
    // Every key and value, in key order (for the script driver's dump).
    ValueDict snapshot() const;

    // The file format: the bytes of a store's file, and back. decode() accepts only a dict whose values are
    // scalars (a nested array or dict makes the file unreadable); false, with the reason, otherwise.
    static std::string encode(const ValueDict& values);
    static bool decode(const char* data, std::size_t size, ValueDict& values, std::string& error);
};

}  // namespace engine
