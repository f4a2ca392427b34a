#include "data/Languages.h"

namespace {

const LanguageFiles kLanguages[kLanguageCount] = {
    {"en", "static_data_en.plist", "lang_en.plist", "lang_en.png", "fonts/bradybun.ttf"},
    {"my", "static_data_my.plist", "lang_my.plist", "lang_my.png", "fonts/bradybun.ttf"},
    {"th", "static_data_th.plist", "lang_th.plist", "lang_th.png", "fonts/bradybun.ttf"},
    {"id", "static_data_id.plist", "lang_id.plist", "lang_id.png", "fonts/bradybun.ttf"},
    {"vn", "static_data_vn.plist", "lang_vn.plist", "lang_vn.png", "fonts/FreeSans.ttf"},
};

const LanguageFiles kUnknown = {"en", nullptr, "lang_en.plist", "lang_en.png", "fonts/bradybun.ttf"};

}  // namespace

const LanguageFiles& languageFiles(int language) {
    if (language < 0 || language >= kLanguageCount) return kUnknown;
    return kLanguages[language];
}

engine::Ptr<Nubrix::StaticText> loadTextTable(int language) {
    const LanguageFiles& files = languageFiles(language);
    if (!files.textTable) return nullptr;
    return Nubrix::StaticText::create(files.textTable);
}
