/*
 * Keeps one shared help table and converts its texts to numbers, flags and geometry each time a
 * getter is called. The chosen language lives outside the instance: setLanguage only records it,
 * and update copies it in, sets the path and replaces the dictionary. Pointers from stringFromKey
 * belong to that dictionary, so copy the text if it must outlast an update or purge.
 */
#include "data/MXStaticData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/Languages.h"
#include "engine/core/Saturate.h"

namespace {

int& chosenLanguage() {
    static int language = 0;
    return language;
}

engine::Ptr<MXStaticData>& sharedSlot() {
    static engine::Ptr<MXStaticData> shared;
    return shared;
}

// Reads up to count numbers of a brace form such as "{{1,2},{3,4}}": braces, commas and blanks separate
// them. Stops at the first character that is neither a separator nor a number; missing numbers stay 0.
void readNumbers(const char* text, float* out, int count) {
    // Callers pass uninitialised arrays, so this must come before any early return.
    for (int i = 0; i < count; ++i) out[i] = 0;
    const char* p = text;
    for (int i = 0; i < count && *p; ++i) {
        while (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        double value = std::strtod(p, &end);
        // strtod leaves end at p when it finds no number. With "{5}" and count 2, out[0] becomes
        // 5, the second round skips the brace, finds the end of the text and leaves out[1] at 0.
        if (end == p) return;
        out[i] = static_cast<float>(value);
        p = end;
    }
}

}  // namespace

MXStaticData* MXStaticData::sharedData() {
    engine::Ptr<MXStaticData>& shared = sharedSlot();
    if (!shared) shared = engine::makeRef<MXStaticData>();
    return shared.get();
}

// The chosen language is not reset, so the next instance reads the same language.
void MXStaticData::purge() {
    sharedSlot().reset();
}

bool MXStaticData::init() {
    update();
    return true;
}

void MXStaticData::setLanguage(int language) {
    chosenLanguage() = language;
}

void MXStaticData::choosePath() {
    language_ = chosenLanguage();
    // Every row, the unknown one included, has a help table name; a null could not be assigned to
    // the string.
    path_ = languageFiles(language_).helpTable;
}

void MXStaticData::update() {
    choosePath();
    // The saved language's file, with the English file behind it for any key it lacks.
    dictionary_ = loadHelpTable(language_);
}

const char* MXStaticData::stringFromKey(const char* key) const {
    return Nubrix::textOr(dictionary_.get(), key, "");
}

std::string MXStaticData::ccStringFromKey(const char* key) const {
    return stringFromKey(key);
}

int MXStaticData::intFromKey(const char* key) const {
    return engine::saturate<int>(std::strtol(stringFromKey(key), nullptr, 10));
}

float MXStaticData::floatFromKey(const char* key) const {
    return static_cast<float>(std::strtod(stringFromKey(key), nullptr));
}

bool MXStaticData::booleanFromKey(const char* key) const {
    const char* value = stringFromKey(key);
    // The match is exact: "False", "00" and " 0" all count as true.
    return !(value[0] == '\0' || std::strcmp(value, "0") == 0 || std::strcmp(value, "false") == 0);
}

engine::Vec2 MXStaticData::pointFromKey(const char* key) const {
    float n[2];
    readNumbers(stringFromKey(key), n, 2);
    return engine::Vec2(n[0], n[1]);
}

engine::Size MXStaticData::sizeFromKey(const char* key) const {
    float n[2];
    readNumbers(stringFromKey(key), n, 2);
    return engine::Size(n[0], n[1]);
}

engine::Rect MXStaticData::rectFromKey(const char* key) const {
    float n[4];
    readNumbers(stringFromKey(key), n, 4);
    return engine::Rect(n[0], n[1], n[2], n[3]);
}
