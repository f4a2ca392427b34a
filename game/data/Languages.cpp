/*
 * Maps a saved language number to its row of file names and builds the text tables from it. Both
 * loaders go through languageFiles, so an out-of-range number ends in kUnknown instead of an index
 * past the array. They differ on an unreadable language file: loadTextTable gives null, while
 * loadHelpTable gives the English table.
 */
#include "data/Languages.h"

#include <string>

namespace {

// The row's position is the saved language number, so reordering rows would change the language of
// existing saves.
const LanguageFiles kLanguages[kLanguageCount] = {
    {"en", "static_data_en.plist", "lang_en.plist", "lang_en.png", "fonts/bradybun.ttf",
     "XML/mx_static_data_en.plist"},
    {"my", "static_data_my.plist", "lang_my.plist", "lang_my.png", "fonts/bradybun.ttf",
     "XML/mx_static_data_my.plist"},
    {"th", "static_data_th.plist", "lang_th.plist", "lang_th.png", "fonts/bradybun.ttf",
     "XML/mx_static_data_th.plist"},
    {"id", "static_data_id.plist", "lang_id.plist", "lang_id.png", "fonts/bradybun.ttf",
     "XML/mx_static_data_id.plist"},
    {"vn", "static_data_vn.plist", "lang_vn.plist", "lang_vn.png", "fonts/FreeSans.ttf",
     "XML/mx_static_data_vn.plist"},
};

// The null text table makes loadTextTable return null, while the English help table still loads.
const LanguageFiles kUnknown = {
    "en", nullptr, "lang_en.plist", "lang_en.png", "fonts/bradybun.ttf", "XML/mx_static_data_en.plist"};

// A language's table with the English one behind it; the English table alone when the language's own file
// is English's, or cannot be read (an unreadable file is logged by StaticText).
engine::Ptr<Nubrix::StaticText> withEnglishBehind(const char* file, const char* englishFile) {
    if (!file) return nullptr;
    engine::Ptr<Nubrix::StaticText> table = Nubrix::StaticText::create(file);
    // Compared as text, since equal literals need not share an address. English needs no second
    // copy behind it.
    if (std::string(file) == englishFile) return table;
    engine::Ptr<Nubrix::StaticText> english = Nubrix::StaticText::create(englishFile);
    if (!table) return english;
    table->setFallback(english);
    return table;
}

}  // namespace

const LanguageFiles& languageFiles(int language) {
    if (language < 0 || language >= kLanguageCount) return kUnknown;
    return kLanguages[language];
}

engine::Ptr<Nubrix::StaticText> loadTextTable(int language) {
    const LanguageFiles& files = languageFiles(language);
    if (!files.textTable) return nullptr;
    engine::Ptr<Nubrix::StaticText> table = Nubrix::StaticText::create(files.textTable);
    // English stops here; going on would read the same file again as its own fallback.
    if (!table || language == 0) return table;
    table->setFallback(Nubrix::StaticText::create(kLanguages[0].textTable));
    return table;
}

engine::Ptr<Nubrix::StaticText> loadHelpTable(int language) {
    return withEnglishBehind(languageFiles(language).helpTable, kLanguages[0].helpTable);
}
