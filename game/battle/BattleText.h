// BattleText: the battle's localized texts, with their numbers filled in safely.
//
// A text-table value may be a printf format ("Wave %d"). It comes from a data file, so it is never handed to
// printf as it stands: it is filled only when its conversions are exactly as many %d (or %i) as there are
// numbers; otherwise the fallback format (the game's own English text) is used, with one log line. Does not
// load tables.
#pragma once

#include <initializer_list>
#include <string>

namespace BattleText {

// The text of key in the current table, or fallback when there is none.
std::string plain(const char* key, const char* fallback);
// The text of key filled with the numbers (see above). fallback must itself take the same numbers.
std::string format(const char* key, const char* fallback, std::initializer_list<long> numbers);
// format applied to a format text that is already at hand; false when it did not match the numbers.
bool fillInts(const std::string& format, std::initializer_list<long> numbers, std::string* out);

}  // namespace BattleText
