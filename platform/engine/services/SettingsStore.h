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
//                    true/false values, keys in sorted order. Only a regular file of at most kMaxFileBytes
//                    is read (a symbolic link is followed to one, and the next flush puts a regular file in
//                    the link's place); anything else (a FIFO, a device, a folder, a larger file) is
//                    unreadable and kept aside like a corrupt file. Opening it never blocks.
//   path.tmp         the next contents while a flush writes them. A leftover one, or whatever else stands at
//                    the name, is removed; when that cannot be done (a folder with files in it) the flush
//                    writes through path.tmp.1 .. path.tmp.8 instead.
//   path.bak         the previous good file: each successful flush first hard-links the current file as
//                    path.bak.tmp and renames that over path.bak, then renames path.tmp over path, then
//                    syncs the folder. So path itself is never missing once written, and once it has been
//                    replaced, path.bak is never missing either: at every instant a complete older copy is
//                    there.
//   path.corrupt-N   a file that could not be read, moved aside at open with the lowest free N (never
//                    overwritten, never deleted). The store then loads path.bak; if that is unreadable as
//                    well, it is moved aside the same way and the store starts empty.
//
// One bad value costs that value alone: an integer beyond the 64-bit range is read clamped to it (one log
// line). Text is stored as the file can carry it: at each setter (and when a file is read), ill-formed UTF-8
// and characters that XML 1.0 cannot hold (NUL and other control characters but tab, LF and CR; U+FFFE,
// U+FFFF) are each replaced by U+FFFD, with one log line per call that replaced any. So what a getter
// returns is what comes back from the file, and every file written is one that a standard XML property-list
// reader accepts. Keys are cleaned the same way.
//
// Reading a value of another type: getInt/getFloat/getDouble take a boolean as 0/1, a real truncated
// (getInt clamps to the int range), and a string by its leading number ("12abc" is 12; no number at all
// gives the fallback). getBool takes a number as "not zero" and the strings "true"/"yes"/"1" and
// "false"/"no"/"0"; other strings give the fallback. getString formats numbers and booleans.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class SettingsStore {
  public:
    // The largest settings file that is read or written: far above what a game's settings take, and a
    // bound on what a hostile file can make the store read. A flush that would need more fails.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    static SettingsStore& shared();

    // Opens (or reopens) the store at a file path; loads what is there. Done by the desktop game at start-up.
    // Unflushed writes of the store that was open before are flushed to its own file first.
    void open(const std::string& path);
    // Flushes what is unflushed and closes the file; the store is then empty with no file, as before the
    // first open(). Writes made with no file open are dropped here.
    void close();
    const std::string& path() const;

    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    // The whole 64-bit value of an integer (getInt clamps it to int); other types read as getInt does,
    // widened. Written by setInt64 as the same integer type, so a file reader sees no difference.
    int64_t getInt64(const std::string& key, int64_t fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    double getDouble(const std::string& key, double fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = std::string()) const;
    bool contains(const std::string& key) const;
    // Changes whenever a getter's answer may have changed (a write that changed a value, open, close); the
    // same number means every getter still answers as before. For callers that keep a value they read
    // often (the sound switch, read at every effect).
    std::uint64_t revision() const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setInt64(const std::string& key, int64_t value);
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
    // scalars (a nested array or dict makes the file unreadable); false, with the reason, otherwise. Values
    // read but changed on the way (clamped integers, cleaned text) are described in `notes`, one line each.
    static std::string encode(const ValueDict& values);
    static bool decode(const char* data, std::size_t size, ValueDict& values, std::string& error,
                       std::vector<std::string>* notes = nullptr);
};

}  // namespace engine
