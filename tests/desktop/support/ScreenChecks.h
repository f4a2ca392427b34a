// What a player sees go wrong on a screen, read from a `dump` of it: shown texts and buttons that cross the
// screen's edge, texts lying on each other, album pieces lying on each other or under a button, texts drawn
// too small to read. Any screen's dump will do (menus, battle moments); the rules say how strict to be.
//
// Shown means visible, with a scale and an opacity above 0 along the whole path from the scene (a hidden
// alert at scale 0, a panel fading in at opacity 0 are not shown yet). Rotated nodes (spinning decoration)
// are left out. An element wholly outside the screen (a panel waiting to slide in) is not shown either.
// Texts are labels with a non-blank text. Buttons are the items of a menu. Badges are the game's own
// picture widgets (a class outside the engine's namespace showing a sprite frame): they hold figures.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace screens {

struct Rules {
    double margin = 4;           // design points that shown texts, buttons and badges keep from every edge
    double overlapShare = 0.25;  // the largest share of the smaller text's box another text may cover
    double readableSize = 14;    // the smallest font size (times its scale on screen) a text may be drawn at
    // Sprite frames (by prefix) of pieces that must not touch each other or lie under a button (stickers).
    std::vector<std::string> piecePrefixes;
};

struct Findings {
    std::vector<std::string> crossing;     // "what (left 2 < 4)": the element and the edge it crosses
    std::vector<std::string> overlapping;  // "text A / text B (62%)"
    std::vector<std::string> pieces;       // "collection_a_04a.png / collection_a_06a.png"
    std::vector<std::string> tiny;         // "text (9.5)"
    int texts = 0, buttons = 0;            // how many were looked at, so a check can tell it saw the screen
    bool clean() const { return crossing.empty() && overlapping.empty() && pieces.empty() && tiny.empty(); }
    std::string describe() const;
};

// Checks the dump's "nodes" tree (the running scene, whose size is the visible screen).
Findings checkScreen(const rapidjson::Value& scene, const Rules& rules = Rules());

}  // namespace screens
