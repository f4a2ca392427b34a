/*
 * Builds the opening scene, with both logos laid out at once and kept apart in time only by their
 * action sequences. scene() wraps a layer from create(), and init() adds the two sprites fully
 * transparent and starts their sequences together. The second sequence opens with a wait as long
 * as the whole first one, so the logos never overlap. Its last step calls change(), which only
 * posts a notification: leaving the scene is up to whoever listens.
 */
#include "nubrix/SplashMenu.h"

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/EmbeddedImages.h"
#include "nubrix/Utils.h"

namespace Nubrix {

engine::Ptr<engine::Scene> SplashMenu::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<SplashMenu> layer = create();
    if (scene && layer) scene->addChild(layer, 0, 8);
    return scene;
}

engine::Ptr<SplashMenu> SplashMenu::create() {
    return engine::makeRef<SplashMenu>();
}

bool SplashMenu::init() {
    if (!engine::Layer::init()) return false;
    engine::Size size = Utils::getVisibleSize();
    bool landscape = size.width > size.height;

    engine::Ptr<engine::Sprite> first =
        landscape ? Utils::createSpriteFromData(NubrixImages::studio_landscape,
                                                static_cast<int>(NubrixImages::studio_landscape_size))
                  : Utils::createSpriteFromData(NubrixImages::studio_portrait,
                                                static_cast<int>(NubrixImages::studio_portrait_size));
    engine::Ptr<engine::Sprite> second =
        landscape ? Utils::createSpriteFromData(NubrixImages::publisher_landscape,
                                                static_cast<int>(NubrixImages::publisher_landscape_size))
                  : Utils::createSpriteFromData(NubrixImages::publisher_portrait,
                                                static_cast<int>(NubrixImages::publisher_portrait_size));
    if (!first || !second) {
        // Our own pictures always decode; should one not, the game must still move on at 4 s.
        engine::log("SplashMenu: a compiled-in logo does not decode");
        // An empty sprite takes the missing logo's place, so the sequences below still run and
        // change() is still reached.
        if (!first) first = engine::Sprite::create();
        if (!second) second = engine::Sprite::create();
    }

    float firstHeight = first->getContentSize().height;
    float secondWidth = second->getContentSize().width;
    first->setScale(landscape ? (firstHeight > 0 ? size.height / firstHeight : 1.0f) : size.width / 287.0f);
    first->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    first->setPosition(engine::Vec2(size.width * 0.5f, size.height));
    first->setOpacity(0);
    addChild(first, 1, 10001);
    first->runAction(engine::Sequence::create(
        {engine::FadeIn::create(0.5f), engine::DelayTime::create(1.0f), engine::FadeOut::create(0.5f)}));

    second->setScale(landscape ? (secondWidth > 0 ? size.width / secondWidth : 1.0f) : size.width / 287.0f);
    second->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    second->setPosition(Utils::getVisibleCenter());
    second->setOpacity(0);
    addChild(second, 0, 10006);
    // The 2 s wait is the first logo's 0.5 + 1 + 0.5; the same three steps then bring change() to
    // 4 s.
    second->runAction(engine::Sequence::create(
        {engine::DelayTime::create(2.0f), engine::FadeIn::create(0.5f), engine::DelayTime::create(1.0f),
         engine::FadeOut::create(0.5f), engine::CallFunc::create([this]() { change(); })}));
    return true;
}

void SplashMenu::change() {
    engine::NotificationCenter::shared().postNotification(kEndNotification);
}

}  // namespace Nubrix
