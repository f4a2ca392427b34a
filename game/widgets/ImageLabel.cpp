/*
 * Draws an icon with a text beside it and shows count changes as a short-lived floating label. The
 * methods here that change the text or the picture end in placeLabel, which keeps the text next to
 * the current icon. The count is separate from the text: setCount stores it and, if asked, floats
 * the difference.
 */
#include "widgets/ImageLabel.h"

#include <cstdio>

#include "app/Common.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "state/MXGameConfig.h"
#include "widgets/MXLabelFit.h"

namespace {

constexpr int kVietnamese = 4;

// The frames must be in the cache; the atlases' batch nodes are not wanted under every icon.
void loadFrames() {
    engine::Ptr<engine::Node> loader = engine::Node::create();
    Common::loadInGame(loader);
}

}  // namespace

engine::Ptr<ImageLabel> ImageLabel::create(const std::string& iconFrame) {
    return engine::makeRef<ImageLabel>(iconFrame);
}

bool ImageLabel::init(const std::string& iconFrame) {
    loadFrames();
    if (!initWithSpriteFrameName(iconFrame) && !Sprite::init()) return false;
    float factor = MXGameConfig::getCurrentLanguage() == kVietnamese ? 0.7f : 0.8f;
    // An icon 50 high gives a size of 40, or 35 for language 4; the result is kept as the starting
    // size for fitted texts.
    labelFontSize = getFontSize() * factor;
    if (labelFontSize < 1) labelFontSize = 1;  // an icon without a picture
    label = engine::Label::create("", Common::getFontName(), labelFontSize);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(label);
    placeLabel();
    setCascadeOpacityEnabled(true);
    return true;
}

void ImageLabel::placeLabel() {
    const engine::Size& icon = getContentSize();
    label->setPosition(icon.width + 10, icon.height / 2);
}

void ImageLabel::setText(const std::string& text) {
    // The font size is left as it is, so a size lowered by the fitted form stays in force.
    label->setString(text);
    placeLabel();
}

void ImageLabel::setText(const std::string& text, float maxWidth) {
    // Back to full size first, or a short text after a long one would stay small.
    label->setFontSize(labelFontSize);
    label->setString(text);
    fitLabelToWidth(label.get(), maxWidth);
    placeLabel();
}

void ImageLabel::setCount(int n, bool animated) {
    long long change = static_cast<long long>(count) - n;  // no overflow between far-apart counts
    // The full value is stored: after 7, getCount gives 5, yet setting 6 still floats "- 1".
    count = n;
    if (!animated) return;
    char text[32];
    if (change >= 0)
        std::snprintf(text, sizeof text, "- %lld", change);
    else
        std::snprintf(text, sizeof text, "+ %lld", -change);
    float size = getFontSize();
    engine::Ptr<engine::Label> floating =
        engine::Label::create(text, Common::getFontName(), size > 1 ? size : 1);
    floating->setAnchorPoint(engine::Vec2(0, 0.5f));
    floating->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(floating);
    floating->runAction(
        engine::Sequence::create(engine::Spawn::create({engine::MoveBy::create(0.4f, engine::Vec2(0, -size)),
                                                        engine::FadeOut::create(0.4f)}),
                                 engine::RemoveSelf::create()));
}

int ImageLabel::getCount() const {
    return count < kCountCap ? count : kCountCap;
}

float ImageLabel::getFontSize() const {
    return getContentSize().height;
}

void ImageLabel::changeSpriteFrame(engine::Ptr<engine::SpriteFrame> frame) {
    if (!frame) return;
    // The new picture may have another width, so the label is placed again; its font size does not
    // follow the new height.
    setSpriteFrame(std::move(frame));
    placeLabel();
}
