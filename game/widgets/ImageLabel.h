// ImageLabel: an icon (the sprite itself) with a text to its right, and a floating "- n" / "+ n" that shows
// how a count changed.
//
// The label (font Common::getFontName(), size 0.8 x the icon's height, 0.7 x for language 4) is anchored
// left-middle at (icon width + 10, icon height / 2); setText replaces its text there. setCount stores the
// count (the label's text is the owner's business); animated, it floats the change (old - new: "- d" for
// d >= 0, "+ -d" otherwise) from the icon's centre one font size down while it fades out over 0.4 s, and
// then the float removes itself. setText(text, maxWidth) lowers the label's size for a long text. getCount
// never reports more than 5 (the stamina pips it shows). Opacity cascades to the label, so fading the icon
// fades its text. Main thread only.
#pragma once

#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

class ImageLabel : public engine::Sprite {
  public:
    static constexpr int kCountCap = 5;

    // A frame no atlas has gives an icon of size 0 (with the frame cache's log line), still with its label.
    static engine::Ptr<ImageLabel> create(const std::string& iconFrame);
    bool init(const std::string& iconFrame);

    void setText(const std::string& text);
    // As setText, at the label's own size lowered as far as needed to keep the text within maxWidth.
    void setText(const std::string& text, float maxWidth);
    void setCount(int count, bool animated);
    int getCount() const;
    float getFontSize() const;
    void changeSpriteFrame(engine::Ptr<engine::SpriteFrame> frame);

    engine::Label* getLabel() const { return label.get(); }

  private:
    void placeLabel();

    engine::Ptr<engine::Label> label;
    int count = 0;
    float labelFontSize = 0;
};
