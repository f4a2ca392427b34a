/*
 * Turns the node tree of a screen dump into lists of layout faults. One recursive walk sorts the
 * shown nodes into texts, buttons, badges and pieces, each with its box in screen coordinates and
 * a printable name. The checks then work on those flat lists alone: distance to the edges, texts
 * covering texts, pieces touching pieces or buttons, and font size as drawn. Whatever lies wholly
 * off screen is collected too, and is dropped when the checks run.
 */
#include "ScreenChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace screens {

namespace {

// Coordinates grow to the right and upwards, so `top` is the larger y. An inverted box has width
// or height 0 and thus no area.
struct Box {
    double left, right, bottom, top;
    double width() const { return std::max(0.0, right - left); }
    double height() const { return std::max(0.0, top - bottom); }
    double area() const { return width() * height(); }
};

// Boxes that only share an edge, or are apart on either axis, give 0; testing both signs keeps two
// negative extents from multiplying into a positive area.
double overlapArea(const Box& a, const Box& b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
    return w > 0 && h > 0 ? w * h : 0;
}

struct Element {
    std::string name;  // what a finding calls it
    Box box;
    double drawnSize = 0;  // texts: font size times the scale on screen
};

struct Shown {
    std::vector<Element> texts, buttons, badges, pieces;
};

std::string textOf(const rapidjson::Value& node) {
    return node.HasMember("text") && node["text"].IsString() ? node["text"].GetString() : "";
}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The limit counts bytes of UTF-8, not letters. When byte 40 is a continuation byte (10xxxxxx),
// the cut moves on to the next letter's start: a two-byte letter at bytes 39 and 40 is kept whole
// by cutting at 41.
std::string shortened(const std::string& text) {
    std::size_t cut = std::min<std::size_t>(text.size(), 40);
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        ++cut;  // whole letters
    std::string one = text.substr(0, cut);
    std::replace(one.begin(), one.end(), '\n', ' ');
    return "\"" + one + (cut < text.size() ? "...\"" : "\"");
}

// The sides are sorted because a mirrored node (negative scale) can report its left beyond its
// right. The four world_ members must be there as numbers, since rapidjson asserts on a missing
// member.
Box boxOf(const rapidjson::Value& node) {
    const double l = node["world_left"].GetDouble(), r = node["world_right"].GetDouble();
    const double b = node["world_bottom"].GetDouble(), t = node["world_top"].GetDouble();
    return {std::min(l, r), std::max(l, r), std::min(b, t), std::max(b, t)};
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The picture a button shows: its own frame or its first shown child's (an item without one is a bare
// touch area, such as the title's whole-screen touch).
std::string buttonPicture(const rapidjson::Value& item) {
    if (item.HasMember("frame")) return item["frame"].GetString();
    if (item.HasMember("children"))
        for (const auto& child : item["children"].GetArray())
            if (child["visible"].GetBool() && child.HasMember("frame")) return child["frame"].GetString();
    return "";
}

// Walks depth first. `scale` is the product of the ancestors' scales, and `inMenu` says whether
// the direct parent is a menu. Returning early drops the node's whole subtree, which is how
// hidden, zero-scaled and rotated branches are left out.
void collect(const rapidjson::Value& node, double scale, bool inMenu, const Rules& rules, Shown* out) {
    if (!node.IsObject() || !node["visible"].GetBool()) return;
    // Only the vertical scale sizes a text: font size 24 under scales 0.5 and 0.8 is drawn at 9.6.
    // The horizontal scale matters only when it is 0, which makes the branch invisible.
    scale *= std::fabs(node["scale_y"].GetDouble()) * (node["scale_x"].GetDouble() == 0 ? 0 : 1);
    if (scale <= 0 || node["rotation"].GetDouble() != 0) return;
    // A node drawn at opacity 0 shows nothing itself, but its children may be drawn (a colour layer's).
    const bool drawn = node["displayed_opacity"].GetInt() > 0;
    const std::string type = node["class"].GetString();
    const std::string frame = node.HasMember("frame") ? node["frame"].GetString() : "";
    const Box box = boxOf(node);
    // The first matching branch wins, so a node is a text, a button or a badge but not two of
    // them. The empty branch keeps an undrawn node out of all three while its children are still
    // visited below.
    if (!drawn) {
    } else if (type == "engine::Label" && !blank(textOf(node)) && box.area() > 0) {
        const double size = node.HasMember("font_size") ? node["font_size"].GetDouble() : 0;
        out->texts.push_back({shortened(textOf(node)), box, size * scale});
    } else if (inMenu && box.area() > 0 && !buttonPicture(node).empty()) {
        out->buttons.push_back({"button " + buttonPicture(node), box, 0});
    } else if (!frame.empty() && !startsWith(type, "engine::") && box.area() > 0) {
        out->badges.push_back({type + " " + frame, box, 0});
    }
    // Stands apart from the chain above, so a node listed as a button or badge can be a piece as
    // well.
    for (const std::string& prefix : rules.piecePrefixes)
        if (drawn && !frame.empty() && startsWith(frame, prefix)) out->pieces.push_back({frame, box, 0});
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            collect(child, scale, type == "engine::Menu", rules, out);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// An element that is on the screen at all must keep the margin from every edge.
void checkEdges(const std::vector<Element>& elements, const Box& screen, const Rules& rules,
                std::vector<std::string>* out) {
    for (const Element& e : elements) {
        if (overlapArea(e.box, screen) <= 0) continue;  // wholly off screen: waiting to come in
        std::string edges;
        // Half a point of slack absorbs rounding: with a margin of 4, a left side at 3.5 passes
        // and one at 3.4 is reported as "left 3.4".
        if (e.box.left < screen.left + rules.margin - 0.5) edges += " left " + number(e.box.left);
        if (e.box.right > screen.right - rules.margin + 0.5) edges += " right " + number(e.box.right);
        if (e.box.bottom < screen.bottom + rules.margin - 0.5) edges += " bottom " + number(e.box.bottom);
        if (e.box.top > screen.top - rules.margin + 0.5) edges += " top " + number(e.box.top);
        // Each edge was added with a leading space; substr(1) drops the first one.
        if (!edges.empty()) out->push_back(e.name + " (" + edges.substr(1) + ")");
    }
}

bool onScreen(const Element& e, const Box& screen) {
    return overlapArea(e.box, screen) > 0;
}

}  // namespace

std::string Findings::describe() const {
    std::ostringstream s;
    // Empty lists print nothing, not even their heading, so a screen without findings is described
    // by "".
    const auto list = [&s](const char* what, const std::vector<std::string>& items) {
        if (items.empty()) return;
        s << what << ":";
        for (const std::string& item : items) s << "\n    " << item;
        s << "\n";
    };
    list("crossing the screen's edge", crossing);
    list("texts on each other", overlapping);
    list("pieces on each other or under a button", pieces);
    list("texts below the readable size", tiny);
    return s.str();
}

Findings checkScreen(const rapidjson::Value& scene, const Rules& rules) {
    Findings findings;
    // A missing scene counts as a finding, so clean() cannot be true for a dump that holds no
    // screen.
    if (!scene.IsObject()) {
        findings.crossing.push_back("no scene in the dump");
        return findings;
    }
    const Box screen = {0, scene["width"].GetDouble(), 0, scene["height"].GetDouble()};
    Shown shown;
    collect(scene, 1.0, false, rules, &shown);
    // Texts are filtered first because the pair and size checks below do not look at the screen
    // themselves; checkEdges does, so buttons and badges go to it unfiltered.
    std::vector<Element> texts;
    for (const Element& t : shown.texts)
        if (onScreen(t, screen)) texts.push_back(t);
    findings.texts = static_cast<int>(texts.size());
    for (const Element& b : shown.buttons)
        if (onScreen(b, screen)) ++findings.buttons;

    checkEdges(texts, screen, rules, &findings.crossing);
    checkEdges(shown.buttons, screen, rules, &findings.crossing);
    checkEdges(shown.badges, screen, rules, &findings.crossing);

    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // Measured against the smaller text, so a small label under a big one is not missed:
            // 600 shared points of a 2000-point label are 30% and exceed a limit of 0.25, though
            // they are only 4% of a 15000-point one.
            const double smaller = std::min(texts[i].box.area(), texts[j].box.area());
            const double share = smaller > 0 ? overlapArea(texts[i].box, texts[j].box) / smaller : 0;
            if (share > rules.overlapShare)
                findings.overlapping.push_back(texts[i].name + " / " + texts[j].name + " (" +
                                               std::to_string(static_cast<int>(share * 100)) + "%)");
        }

    // A point of shared edge is drawing noise, not an overlap.
    const auto touches = [](const Box& a, const Box& b) {
        // Both extents must exceed 1 point, so a long overlap 0.8 points thin does not count as
        // touching.
        const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
        const double h = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
        return w > 1 && h > 1;
    };
    for (std::size_t i = 0; i < shown.pieces.size(); ++i) {
        if (!onScreen(shown.pieces[i], screen)) continue;
        // Starting at i + 1 compares each pair once and no piece with itself.
        for (std::size_t j = i + 1; j < shown.pieces.size(); ++j)
            if (onScreen(shown.pieces[j], screen) && touches(shown.pieces[i].box, shown.pieces[j].box))
                findings.pieces.push_back(shown.pieces[i].name + " / " + shown.pieces[j].name);
        for (const Element& button : shown.buttons)
            if (onScreen(button, screen) && touches(shown.pieces[i].box, button.box))
                findings.pieces.push_back(shown.pieces[i].name + " / " + button.name);
    }

    // A drawnSize of 0 means the dump gave no font size, so the text is not judged. The 0.01
    // forgives rounding in the scale product: with a limit of 14, 13.995 passes and 13.9 is
    // reported.
    for (const Element& t : texts)
        if (t.drawnSize > 0 && t.drawnSize < rules.readableSize - 0.01)
            findings.tiny.push_back(t.name + " (" + number(t.drawnSize) + ")");
    return findings;
}

}  // namespace screens
