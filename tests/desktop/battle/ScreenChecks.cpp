/*
 * Flattens a screen dump's node tree into a list of shown texts, buttons and stickers, then looks
 * for layout trouble in that list. walk visits parents before children and hands each child the
 * path and scale gathered so far. The checks work on the finished list alone, keep no state
 * between calls and can run in any order. The paths matter when two dumps are compared: they pair
 * a text with its counterpart in the reference list.
 */
#include "ScreenChecks.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace screens {

namespace {

// Buttons with a picture or a text; a bare engine::MenuItem is an invisible touch area.
bool isButton(const std::string& cls) {
    return cls.find("MenuItem") != std::string::npos && cls != "engine::MenuItem";
}

// Stickers are the album's pictures: "collection_a_NN.png" (and the unlocked look "collection_a_NNa").
bool isSticker(const std::string& frame) {
    // With position 0, rfind tries just the start of the name, so this is a prefix test.
    return frame.rfind("collection_a_", 0) == 0;
}

std::string describe(const Shown& s) {
    char box[96];
    std::snprintf(box, sizeof box, " [%.0f,%.0f .. %.0f,%.0f]", s.box.left, s.box.bottom, s.box.right,
                  s.box.top);
    return s.kind + " \"" + s.what + "\"" + box;
}

double overlap(const Box& a, const Box& b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
    return w > 0 && h > 0 ? w * h : 0;
}

void walk(const rapidjson::Value& node, const std::string& parentPath, int index, double scale,
          std::vector<Shown>* out) {
    if (!node.IsObject() || !node.HasMember("class")) return;
    // Returning here drops the whole subtree, which is how a hidden ancestor hides its
    // descendants.
    if (!node["visible"].GetBool() || node["opacity"].GetInt() <= 0) return;
    const double sx = node["scale_x"].GetDouble(), sy = node["scale_y"].GetDouble();
    if (sx == 0 || sy == 0) return;
    // The smaller of the two scales counts, so a text squeezed in one direction is judged by its
    // tighter side: font size 40 at 0.5 by 1 is drawn at 20.
    scale *= std::min(std::abs(sx), std::abs(sy));
    const std::string cls = node["class"].GetString();
    const std::string path = parentPath + "/" + std::to_string(index) + ":" + cls;
    Shown s;
    s.path = path;
    // The edges are sorted because a mirrored node can have its left edge to the right of its
    // right edge, which would give a negative width.
    s.box.left = std::min(node["world_left"].GetDouble(), node["world_right"].GetDouble());
    s.box.right = std::max(node["world_left"].GetDouble(), node["world_right"].GetDouble());
    s.box.bottom = std::min(node["world_bottom"].GetDouble(), node["world_top"].GetDouble());
    s.box.top = std::max(node["world_bottom"].GetDouble(), node["world_top"].GetDouble());
    // A node without a real area is not listed itself, but its children are still walked.
    const bool hasArea = s.box.right - s.box.left > 0.5 && s.box.top - s.box.bottom > 0.5;
    // A node gets one kind at most, and text is tried first: a button class that carries a text is
    // listed as a text.
    if (node.HasMember("text") && node["text"].IsString() && node["text"].GetStringLength() > 0 && hasArea) {
        s.kind = "text";
        s.what = node["text"].GetString();
        s.drawnSize = node.HasMember("font_size") ? node["font_size"].GetDouble() * scale : 0;
        out->push_back(s);
    } else if (isButton(cls) && hasArea) {
        s.kind = "button";
        s.what = cls;
        out->push_back(s);
    } else if (node.HasMember("frame") && node["frame"].IsString() && isSticker(node["frame"].GetString()) &&
               hasArea) {
        s.kind = "sticker";
        s.what = node["frame"].GetString();
        out->push_back(s);
    }
    if (node.HasMember("children")) {
        // Hidden children use up an index too, so the paths of their siblings stay the same
        // between dumps.
        int i = 0;
        for (const auto& child : node["children"].GetArray()) walk(child, path, i++, scale, out);
    }
}

}  // namespace

std::vector<Shown> shownElements(const rapidjson::Value& nodes) {
    std::vector<Shown> out;
    walk(nodes, "", 0, 1.0, &out);
    return out;
}

std::vector<std::string> crossingTheEdge(const std::vector<Shown>& shown, double width, double height,
                                         double margin) {
    std::vector<std::string> found;
    for (const Shown& s : shown) {
        if (s.kind == "sticker") continue;
        const Box& b = s.box;
        // With width 1024 and margin 10, a box from 1000 to 1020 is reported because 1020 > 1014,
        // while one that starts at 1024 is off the screen and skipped.
        const bool offScreen =
            b.right <= 0.5 || b.left >= width - 0.5 || b.top <= 0.5 || b.bottom >= height - 0.5;
        if (offScreen) continue;
        if (b.left < margin || b.bottom < margin || b.right > width - margin || b.top > height - margin)
            found.push_back(describe(s) + " crosses the screen's edge or its margin");
    }
    return found;
}

std::vector<std::string> overlappingTexts(const std::vector<Shown>& shown) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].kind != "text") continue;
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (shown[j].kind != "text") continue;
            const double smaller = std::min(shown[i].box.area(), shown[j].box.area());
            // A 100x20 text and a 40x20 one have areas 2000 and 800, so more than 200 must be
            // shared before the pair is reported.
            if (smaller > 0 && overlap(shown[i].box, shown[j].box) > 0.25 * smaller)
                found.push_back(describe(shown[i]) + " overlaps " + describe(shown[j]));
        }
    }
    return found;
}

std::vector<std::string> overlappingStickers(const std::vector<Shown>& shown) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].kind != "sticker") continue;
        for (std::size_t j = 0; j < shown.size(); ++j) {
            // The loop starts at 0 because a button may stand before the sticker in the list.
            // Skipping stickers with a lower index keeps a pair of stickers from being reported
            // twice.
            if (j == i || (shown[j].kind == "sticker" && j < i) || shown[j].kind == "text") continue;
            if (overlap(shown[i].box, shown[j].box) > 1)
                found.push_back(describe(shown[i]) + " overlaps " + describe(shown[j]));
        }
    }
    return found;
}

std::vector<std::string> belowTheReadableFloor(const std::vector<Shown>& shown,
                                               const std::vector<Shown>& reference, double share,
                                               double floor) {
    std::map<std::string, double> referenceSize;
    for (const Shown& r : reference)
        if (r.kind == "text") referenceSize[r.path] = r.drawnSize;
    std::vector<std::string> found;
    for (const Shown& s : shown) {
        if (s.kind != "text") continue;
        char size[64];
        std::snprintf(size, sizeof size, " drawn at %.1f", s.drawnSize);
        if (s.drawnSize < floor) {
            found.push_back(describe(s) + size + ", below the floor");
            // One line per text is enough: a text below the absolute floor is not measured against
            // the reference as well.
            continue;
        }
        auto it = referenceSize.find(s.path);
        // A text without a counterpart has just the absolute floor to meet. With share 0.6 and a
        // reference of 50, a text drawn at 28 is reported, since 28 < 30.
        if (it != referenceSize.end() && s.drawnSize < share * it->second) {
            char of[64];
            std::snprintf(of, sizeof of, ", under %.0f %% of %.1f", share * 100, it->second);
            found.push_back(describe(s) + size + of);
        }
    }
    return found;
}

}  // namespace screens
