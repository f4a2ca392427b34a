#include "battle/MXTutorialLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/Common.h"
#include "engine/core/Log.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "state/MXGameConfig.h"

namespace {

// The text table names a picture of the resource tree: a bare file name, never a path out of it.
bool isPlainFileName(const char* name) {
    if (!name || !*name || name[0] == '.') return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') return false;
    return true;
}

}  // namespace

engine::Ptr<MXTutorialLayer> MXTutorialLayer::create(Completion done) {
    return engine::makeRef<MXTutorialLayer>(std::move(done));
}

bool MXTutorialLayer::init(Completion done) {
    if (!Layer::init()) return false;
    completion = std::move(done);
    engine::Size size = engine::Director::shared().getVisibleSize();

    // A dim veil over the battlefield and its panel, so the pages and the hint stand out.
    addChild(engine::ColorLayer::create(engine::Color4B(0, 0, 0, 140), size.width, size.height), -1);

    for (int n = 2; n >= 1; --n) {
        char key[32];
        std::snprintf(key, sizeof key, "tutorial_%d", n);
        const char* file = MXGameConfig::localizedText(key);
        engine::Ptr<engine::Sprite> page = isPlainFileName(file) ? engine::Sprite::create(file) : nullptr;
        if (!page) {
            engine::log("MXTutorialLayer: no page for %s (\"%s\")", key, file);
            continue;
        }
        // On a short screen (a phone's 16:9) the page shrinks to the room under the hint, never over it.
        const engine::Size& picture = page->getContentSize();
        float room = size.height - 70;
        float scale = 1;
        if (picture.height > 0 && picture.width > 0)
            scale = std::min({1.0f, room / picture.height, (size.width - 20) / picture.width});
        page->setScale(scale);
        page->setPosition(size.width / 2, std::min(size.height / 2, room - picture.height * scale / 2));
        pages.push_back(page);
        addChild(page);
    }

    engine::Ptr<engine::MenuItem> everywhere = engine::MenuItem::create([this](engine::Ref*) { next(); });
    everywhere->setContentSize(size);
    everywhere->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    engine::Ptr<engine::Menu> menu = engine::Menu::create({everywhere});
    addChild(menu);

    float fontSize = MXGameConfig::getCurrentLanguage() == 4 ? 30 : 50;
    hint = engine::Label::create(MXGameConfig::localizedText("touch_to_next", "Touch to continue"),
                                 Common::getFontName(), fontSize);
    hint->setColor(engine::Color3B(0, 255, 255));
    hint->enableShadow(engine::Vec2(2, -2), 0.8f, 2);  // readable on the light sky too
    hint->setPosition(size.width / 2, size.height - 35);
    addChild(hint, 0);
    hint->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeOut::create(0.5f), engine::FadeIn::create(0.5f))));
    return true;
}

void MXTutorialLayer::next() {
    if (finished) return;
    if (pages.size() < 2) {
        finished = true;
        Completion done = completion;  // removal may release what holds the completion
        engine::Ptr<engine::Ref> keep(this);
        removeFromParent();
        if (done) done();
        return;
    }
    pages.back()->removeFromParent();
    pages.pop_back();
}
