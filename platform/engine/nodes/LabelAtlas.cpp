/*
 * Shows text with fixed-size cells cut from a character map, which is either a sprite frame's area
 * or a whole image. The create functions find the map, init() checks and stores it, and
 * updateGlyphs() turns each byte of the text into a texture rectangle and a position. Map
 * rectangles are in pixels while item sizes and positions are in points, with the texture's
 * content scale joining the two.
 */
#include "engine/nodes/LabelAtlas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"

namespace engine {

LabelAtlas::LabelAtlas() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Ptr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& charMapFile, float itemWidth,
                                   float itemHeight, char startChar) {
    if (Ptr<SpriteFrame> frame = SpriteFrameCache::shared().findSpriteFrame(charMapFile)) {
        // updateGlyphs() steps through the cells in upright rows and columns, which a rotated
        // frame does not have.
        if (frame->isRotated()) {
            log("character map %s is a rotated sprite frame, not usable", charMapFile.c_str());
            return nullptr;
        }
        return makeRef<LabelAtlas>(text, Ptr<Texture>(frame->texture()), frame->rectInPixels(), itemWidth,
                                   itemHeight, startChar);
    }
    Ptr<Texture> texture = TextureCache::shared().addImage(charMapFile);
    if (!texture) return nullptr;  // the cache logged the file
    return create(text, texture, itemWidth, itemHeight, startChar);
}

Ptr<LabelAtlas> LabelAtlas::create(const std::string& text, Ptr<Texture> charMap, float itemWidth,
                                   float itemHeight, char startChar) {
    if (!charMap) return nullptr;
    Rect whole(Vec2(), charMap->contentSizeInPixels());
    return makeRef<LabelAtlas>(text, charMap, whole, itemWidth, itemHeight, startChar);
}

bool LabelAtlas::init(const std::string& text, Ptr<Texture> charMap, const Rect& mapRectInPixels,
                      float itemWidth, float itemHeight, char startChar) {
    if (!charMap) return false;
    // Written as negated comparisons so that NaN is refused too; updateGlyphs() divides by these
    // sizes.
    if (!(itemWidth > 0) || !(itemHeight > 0)) {
        log("character map: item size %gx%g is not positive", double(itemWidth), double(itemHeight));
        return false;
    }
    texture_ = std::move(charMap);
    mapRect_ = mapRectInPixels;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    text_ = text;
    updateGlyphs();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateGlyphs();
}

void LabelAtlas::updateGlyphs() {
    glyphs_.clear();
    float scale = texture_->contentScale();
    float cellW = itemWidth_ * scale, cellH = itemHeight_ * scale;
    // The small addend keeps a quotient such as 9.99999 from losing a column to rounding; a real
    // partial cell is still dropped.
    int columns = int(std::floor(mapRect_.size.width / cellW + 1e-4f));
    int rows = int(std::floor(mapRect_.size.height / cellH + 1e-4f));
    int cells = columns * rows;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // The unsigned casts keep bytes above 127 from turning negative. With start '0' (48), '7'
        // (55) gives index 7; in a map of 5 columns that is column 2, row 1.
        int index = int(static_cast<unsigned char>(text_[i])) - int(static_cast<unsigned char>(startChar_));
        // Also skips everything when the map holds no whole cell, so the division by columns below
        // never sees 0.
        if (index < 0 || index >= cells) continue;  // not in the map: an empty cell
        Glyph glyph;
        glyph.textureRectInPixels = Rect(mapRect_.minX() + float(index % columns) * cellW,
                                         mapRect_.minY() + float(index / columns) * cellH, cellW, cellH);
        // Uses the index in the text, not the glyph count, so a skipped character leaves a gap.
        glyph.position = Vec2(float(i) * itemWidth_, 0);
        glyphs_.push_back(glyph);
    }
    setContentSize(Size(float(text_.size()) * itemWidth_, itemHeight_));
}

}  // namespace engine
