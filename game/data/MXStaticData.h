// MXStaticData: the static text table of the help pages and a few shop messages, with typed getters.
//
// It reads the file of the language last given to setLanguage ("XML/mx_static_data_th.plist" ...), with
// "XML/mx_static_data_en.plist" behind it for any key that file lacks (English until a language is
// given; the player settings give the saved one at start-up and at each change). Every getter works on the
// empty string when the key is absent, its value is not a string, or the file could not be read: "", 0,
// 0.0, false, and a zero point, size or rectangle. Nothing here fails.
// Main thread only.
#pragma once

#include <string>

#include "data/StaticText.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class MXStaticData : public engine::Ref {
  public:
    // The shared instance, created (path chosen, file read) on the first call.
    static MXStaticData* sharedData();
    // Forgets the shared instance; the next sharedData() builds a new one.
    static void purge();

    const std::string& getStaticDAtaPath() const { return path_; }

    const char* stringFromKey(const char* key) const;
    // The value as a string object ("" when absent).
    std::string ccStringFromKey(const char* key) const;
    // A leading decimal integer (leading blanks allowed, 0 without digits).
    int intFromKey(const char* key) const;
    float floatFromKey(const char* key) const;
    // False for "", "0" and "false"; true for anything else ("no" included).
    bool booleanFromKey(const char* key) const;
    // "{x,y}"
    engine::Vec2 pointFromKey(const char* key) const;
    // "{w,h}"
    engine::Size sizeFromKey(const char* key) const;
    // "{{x,y},{w,h}}"
    engine::Rect rectFromKey(const char* key) const;

    // Chooses the path again and rereads the file (after a language change). Unreadable files leave the
    // instance without a dictionary.
    void update();

    // The language whose file the next update() (or the first sharedData()) reads: a saved language
    // number; an unknown one reads the English file.
    static void setLanguage(int language);

    bool hasDictionary() const { return dictionary_ != nullptr; }

    bool init();

  private:
    void choosePath();

    int language_ = 0;
    std::string path_;
    engine::Ptr<Nubrix::StaticText> dictionary_;
};
