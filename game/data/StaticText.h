// Nubrix::StaticText: one language's text table, a property list mapping keys to strings.
//
// Screens look texts up by literal key or by a key built from a record id ("charname_%s"). Some values are
// printf formats; the data tests check that each carries exactly the conversions its caller passes.
// A table is read once when built and never changes; switching language builds a new table.
//
// A table may have a fallback table (the English one, for the other languages): a key the table lacks is
// looked up there, so a language file that misses a text shows the English text instead of nothing.
#pragma once

#include <map>
#include <string>

#include "engine/core/Ref.h"

namespace Nubrix {

class StaticText : public engine::Ref {
  public:
    // A table read from a property-list resource; null when the file cannot be read as a dictionary.
    // Logs "Text ok %d" with the number of keys.
    static engine::Ptr<StaticText> create(const std::string& file);

    // The value's characters when key exists and holds a string, else the fallback table's value; null
    // when neither has it (also for a null key). The characters live as long as the table.
    const char* getValue(const char* key) const;

    // The table consulted for keys this one lacks (held; null for none). A table never falls back on
    // itself, and a chain that comes back to this table is refused.
    void setFallback(engine::Ptr<StaticText> fallback);
    StaticText* getFallback() const { return fallback_.get(); }

    // Number of keys in the file (string values or not).
    std::size_t size() const { return keyCount_; }
    // The string values by key, in key order (for the data checks).
    const std::map<std::string, std::string>& strings() const { return strings_; }

    bool init(const std::string& file);

  private:
    std::map<std::string, std::string> strings_;
    std::size_t keyCount_ = 0;
    engine::Ptr<StaticText> fallback_;
};

// The text under key in table, or fallback when there is no table or no such string. Every screen that
// formats a looked-up text goes through this, so a missing text never reaches printf as a null pointer.
const char* textOr(const StaticText* table, const char* key, const char* fallback = "");

}  // namespace Nubrix
