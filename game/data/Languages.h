// The five languages of the game by saved number: the text table, the language atlas and the font of each.
//
// 0 English, 1 Malay, 2 Thai, 3 Indonesian, 4 Vietnamese. Any other number has no text table and uses the
// English atlas and the Latin/Thai font, so a bad saved value still gives a working screen.
#pragma once

#include "data/StaticText.h"
#include "engine/core/Ref.h"

struct LanguageFiles {
    const char* code;          // "en", "my", "th", "id", "vn": the suffix of per-language file names
    const char* textTable;     // "static_data_en.plist" ...; null for an unknown language
    const char* atlasPlist;    // "lang_en.plist" ...
    const char* atlasTexture;  // "lang_en.png" ...
    const char* font;          // "fonts/bradybun.ttf", or "fonts/FreeSans.ttf" for Vietnamese
    const char* helpTable;     // "XML/mx_static_data_en.plist" ...: the help pages' and shop messages' table
};

constexpr int kLanguageCount = 5;

// The files of a saved language number (any int).
const LanguageFiles& languageFiles(int language);

// The text table of a language, read from its file, with the English table as its fallback for keys it
// lacks; null for an unknown language or an unreadable file.
engine::Ptr<Nubrix::StaticText> loadTextTable(int language);
// The same for the help table (MXStaticData's file): the language's own, falling back on the English one;
// the English one alone when the language has no file of its own or an unknown number.
engine::Ptr<Nubrix::StaticText> loadHelpTable(int language);
