/*
 * Copies the string entries of a property list into a map and answers lookups from it, then from
 * the chain of fallback tables. Lookups recurse along that chain, which ends because setFallback
 * refuses loops.
 */
#include "data/StaticText.h"

#include "engine/core/Log.h"
#include "engine/services/PropertyList.h"

namespace Nubrix {

engine::Ptr<StaticText> StaticText::create(const std::string& file) {
    return engine::makeRef<StaticText>(file);
}

bool StaticText::init(const std::string& file) {
    engine::Value root = engine::plist::readFile(file);
    if (!root.isDict()) {
        if (!root.isNull()) engine::log("StaticText: %s is not a dictionary", file.c_str());
        return false;
    }
    for (const auto& entry : root.asDict()) {
        if (entry.second.isString()) strings_[entry.first] = entry.second.asString();
    }
    // Counts skipped entries too: three keys, one holding a number, give a size of 3 but two
    // strings.
    keyCount_ = root.asDict().size();
    engine::log("Text ok %d", static_cast<int>(keyCount_));
    return true;
}

const char* StaticText::getValue(const char* key) const {
    if (!key) return nullptr;
    auto it = strings_.find(key);
    if (it != strings_.end()) return it->second.c_str();
    return fallback_ ? fallback_->getValue(key) : nullptr;
}

void StaticText::setFallback(engine::Ptr<StaticText> fallback) {
    // If Thai falls back on English, giving English the Thai table reaches English again here; its
    // previous fallback then stays.
    for (const StaticText* t = fallback.get(); t; t = t->fallback_.get()) {
        if (t == this) {
            engine::log("StaticText: a fallback that leads back to the table itself is refused");
            return;
        }
    }
    fallback_ = std::move(fallback);
}

const char* textOr(const StaticText* table, const char* key, const char* fallback) {
    const char* value = table ? table->getValue(key) : nullptr;
    // A stored empty string is a value, so it is returned instead of the fallback.
    return value ? value : fallback;
}

}  // namespace Nubrix
