// Checks over a `dump` of a screen, as a player would look at it: no shown text or button crosses the
// screen's edge (one wholly off the screen, waiting to slide in, is fine), no two shown texts overlap by
// more than a quarter of the smaller, no sticker overlaps another sticker or a button, and no text is drawn
// below a readable size.
//
// "Shown" follows the tree: a node counts when it and every ancestor are visible, have a scale other than
// 0 and an opacity above 0; a text counts when its string is not empty. Boxes are the dump's world edges.
// The readable floor is a share of what the same text is drawn at in a reference dump (the English one of
// the same moment and size: what the game's design sizes give), found by the node's place in the tree,
// plus an absolute floor for every text. Free of gtest: each check returns what it found, one line each.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace screens {

struct Box {
    double left = 0, bottom = 0, right = 0, top = 0;
    double area() const { return (right - left) * (top - bottom); }
};

struct Shown {
    std::string path;  // class names and child indices from the root, "0:Scene/1:GameScene/..."
    std::string kind;  // "text", "button" or "sticker"
    std::string what;  // the text, or the picture's frame name
    Box box;
    double drawnSize = 0;  // texts: font size times the scale down the tree
};

// Everything shown in a dump's "nodes" tree.
std::vector<Shown> shownElements(const rapidjson::Value& nodes);

// One line per text or button that lies partly outside the screen (width x height design points) or
// within `margin` of its edge.
std::vector<std::string> crossingTheEdge(const std::vector<Shown>& shown, double width, double height,
                                         double margin);
// One line per pair of texts whose overlap exceeds a quarter of the smaller one's box.
std::vector<std::string> overlappingTexts(const std::vector<Shown>& shown);
// One line per sticker that overlaps another sticker or a button.
std::vector<std::string> overlappingStickers(const std::vector<Shown>& shown);
// One line per text drawn below `share` of the reference's size for the same node, or below `floor`.
std::vector<std::string> belowTheReadableFloor(const std::vector<Shown>& shown,
                                               const std::vector<Shown>& reference, double share,
                                               double floor);

}  // namespace screens
