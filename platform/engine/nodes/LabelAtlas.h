// LabelAtlas: a text drawn from a character map: a picture of equal cells, row by row, left to right,
// the first cell showing startChar and each next cell the next character code.
//
// Item width and height are in points (the map's pixels are points x the map texture's content scale).
// The map is a sprite frame of that name when the frame cache has one (an unrotated one), otherwise an image
// file. Each byte of the text is one character; a character before startChar or past the map's last cell
// is not drawn but keeps its cell, so the content size is always (characters x item width, item height).
// Anchor (0, 0) by default, like other nodes; opacity and colour cascade.
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class LabelAtlas : public Node {
  public:
    struct Glyph {
        Rect textureRectInPixels;  // in the map texture, top-left origin
        Vec2 position;             // bottom-left corner of the cell in node space, points
    };

    // Null (with a log line) when the map cannot be found or the item size is not positive.
    static Ptr<LabelAtlas> create(const std::string& text, const std::string& charMapFile, float itemWidth,
                                  float itemHeight, char startChar);
    static Ptr<LabelAtlas> create(const std::string& text, Ptr<Texture> charMap, float itemWidth,
                                  float itemHeight, char startChar);
    LabelAtlas();
    using Node::init;
    bool init(const std::string& text, Ptr<Texture> charMap, const Rect& mapRectInPixels, float itemWidth,
              float itemHeight, char startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture* getTexture() const { return texture_.get(); }
    float getItemWidth() const { return itemWidth_; }
    float getItemHeight() const { return itemHeight_; }
    char getStartChar() const { return startChar_; }
    // What the renderer draws: one glyph per drawable character.
    const std::vector<Glyph>& glyphs() const { return glyphs_; }

  private:
    void updateGlyphs();

    std::string text_;
    Ptr<Texture> texture_;
    Rect mapRect_;  // the map's region of the texture, pixels
    float itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = 0;
    std::vector<Glyph> glyphs_;
};

}  // namespace engine
