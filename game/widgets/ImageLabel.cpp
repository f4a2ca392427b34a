#include "widgets/ImageLabel.h"

#include <cstdio>

#include "app/Common.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "state/MXGameConfig.h"

engine::Ptr<ImageLabel> ImageLabel::create(const std::string& iconFrameName) {
    return engine::makeRef<ImageLabel>(iconFrameName);
}

bool ImageLabel::init(const std::string& iconFrameName) {
    Common::loadInGame(this);
    if (!initWithSpriteFrameName(iconFrameName) && !Sprite::init()) return false;
    setCascadeOpacityEnabled(true);
    float share = MXGameConfig::getCurrentLanguage() == 4 ? 0.7f : 0.8f;
    float size = getContentSize().height * share;
    label = engine::Label::create("", Common::getFontName(), size > 1 ? size : 1);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    addChild(label);
    placeLabel();
    return true;
}

void ImageLabel::placeLabel() {
    const engine::Size& icon = getContentSize();
    label->setPosition(icon.width + 10, icon.height / 2);
}

void ImageLabel::setText(const std::string& text) {
    label->setString(text);
    placeLabel();
}

void ImageLabel::setCount(int value, bool animated) {
    int old = count;
    count = value;
    if (!animated) return;
    long difference = static_cast<long>(old) - value;
    char text[32];
    if (difference >= 0) {
        std::snprintf(text, sizeof text, "- %li", difference);
    } else {
        std::snprintf(text, sizeof text, "+ %li", -difference);
    }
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
    return count > kCountCap ? kCountCap : count;
}

float ImageLabel::getFontSize() const {
    return getContentSize().height;
}

void ImageLabel::changeSpriteFrame(engine::Ptr<engine::SpriteFrame> frame) {
    if (!frame) return;
    setSpriteFrame(std::move(frame));
    placeLabel();
}
