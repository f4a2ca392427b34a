// Label: a text in a font file at a size, with an optional wrapping box, alignment, fill colour (the node
// colour) and drop shadow.
//
// Content size: with dimensions of width 0 the measured text size (FontMetrics::current()); with a width
// the box width, and the box height when it is > 0, else the wrapped text's height. The text is measured
// again whenever text, font, size or dimensions change; getLayout() gives the lines the renderer draws
// (horizontal alignment within the content width, vertical alignment within the content height).
// revision() changes with every change that alters the drawn picture, so the renderer can cache it.
// Shadow opacity is a fraction 0..1 (values above 1 draw fully opaque); blur is in points.
// Opacity and colour cascade to children. Anchor (0.5, 0.5) by default.
#pragma once

#include <string>

#include "engine/nodes/FontMetrics.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
  public:
    static Ptr<Label> create();
    static Ptr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    static Ptr<Label> create(const std::string& text, const std::string& fontName, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment = TextHAlignment::Center,
                             TextVAlignment vAlignment = TextVAlignment::Top);
    Label();
    bool init() override { return true; }
    bool init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
              TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    void enableShadow(const Vec2& offset, float opacity, float blur);
    void disableShadow();
    bool hasShadow() const { return shadow_; }
    const Vec2& getShadowOffset() const { return shadowOffset_; }
    float getShadowOpacity() const { return shadowOpacity_; }
    float getShadowBlur() const { return shadowBlur_; }

    const TextLayout& getLayout() const { return layout_; }
    // Where line i's left end sits in node space (baseline-free: the line box's bottom-left corner).
    Vec2 lineOrigin(std::size_t line) const;
    unsigned revision() const {
        // The colour is a plain node field (Node.h): a change to it is noticed here.
        if (getColor() != revisedColor_) {
            revisedColor_ = getColor();
            ++revision_;
        }
        return revision_;
    }

    // Measures again (after a different FontMetrics was installed, say).
    void updateLayout();

  private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Center;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    bool shadow_ = false;
    Vec2 shadowOffset_;
    float shadowOpacity_ = 0;
    float shadowBlur_ = 0;
    TextLayout layout_;
    mutable unsigned revision_ = 0;
    mutable Color3B revisedColor_{255, 255, 255};
};

}  // namespace engine
