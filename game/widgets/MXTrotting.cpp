/*
 * Lines up three copies of one picture in init and measures the strip they form; trotting then
 * takes its swing from that size, so init must have run first.
 */
#include "widgets/MXTrotting.h"

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInterval.h"

engine::Ptr<MXTrotting> MXTrotting::create(const std::string& frameName) {
    return engine::makeRef<MXTrotting>(frameName);
}

bool MXTrotting::init(const std::string& frameName) {
    if (!Node::init()) return false;
    Common::loadInGame(this);
    engine::Ptr<engine::Sprite> first = engine::Sprite::createWithSpriteFrameName(frameName);
    float width = first->getContentSize().width;
    engine::Ptr<engine::Sprite> second = engine::Sprite::createWithSpriteFrameName(frameName);
    engine::Ptr<engine::Sprite> third = engine::Sprite::createWithSpriteFrameName(frameName);
    first->setPosition(0, 0);
    second->setPosition(first->getPositionX() + width + 60, first->getPositionY());
    third->setPosition(first->getPositionX() - width - 60, first->getPositionY());
    addChild(first);
    addChild(second);
    addChild(third);
    // For a picture 200 wide the copies sit at 0, 260 and -260, so the strip is 520 + 200 = 720
    // wide.
    size =
        engine::Size(second->getPositionX() - third->getPositionX() + width, first->getContentSize().height);
    setContentSize(size);
    return true;
}

void MXTrotting::trotting() {
    float third = size.width / 3;
    engine::Vec2 left(-third, 0), right(third, 0);
    // The moves add up to zero (-third, +third, +third, -third), so each 44-second round ends
    // where it began and repeating it does not shift the strip.
    runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveBy::create(10, left), engine::DelayTime::create(2),
                                  engine::MoveBy::create(10, right), engine::MoveBy::create(10, right),
                                  engine::DelayTime::create(2), engine::MoveBy::create(10, left)})));
}
