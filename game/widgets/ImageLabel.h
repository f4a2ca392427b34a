// ImageLabel: an icon with a text to its right (a stock count, a price), and a floating change text when
// the count changes ("- 3" for a spend, "+ 3" for a gain) that drifts down and fades in 0.4 s.
//
// The text's size is 0.8 of the icon's height (0.7 for Vietnamese), anchored at its left middle 10 points
// right of the icon. The icon's opacity cascades to the text. The count only remembers a number (owners
// set the text themselves); getCount reports it capped at 5.
// Main thread only.
#pragma once

#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

class ImageLabel : public engine::Sprite {
  public:
    static constexpr int kCountCap = 5;

    static engine::Ptr<ImageLabel> create(const std::string& iconFrameName);
    bool init(const std::string& iconFrameName);

    void setText(const std::string& text);
    // Stores the count; animated, floats the difference from the old count.
    void setCount(int count, bool animated);
    int getCount() const;
    // The icon's height, the floating text's size.
    float getFontSize() const;
    void changeSpriteFrame(engine::Ptr<engine::SpriteFrame> frame);

    engine::Label* getLabel() const { return label.get(); }

  private:
    void placeLabel();

    engine::Ptr<engine::Label> label;
    int count = 0;
};
