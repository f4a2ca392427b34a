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

// Room kept between the screen's edge, the hint and the pages.
constexpr float kMargin = 12;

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

    // FreeSans (Vietnamese) reads larger than the Latin/Thai font: a little smaller, never a tiny size.
    float fontSize = MXGameConfig::getCurrentLanguage() == 4 ? 42 : 50;
    hint = engine::Label::create(MXGameConfig::localizedText("touch_to_next", "Touch to continue"),
                                 Common::getFontName(), fontSize);
    hint->setColor(engine::Color3B(0, 255, 255));
    hint->enableShadow(engine::Vec2(2, -2), 0.8f, 2);  // readable on the grass too
    // At the bottom, under the pages: at the top it lay over the panel's health bar.
    const float hintHeight = hint->getContentSize().height;
    hint->setPosition(size.width / 2, kMargin + hintHeight / 2);
    addChild(hint, 0);
    hint->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeOut::create(0.5f), engine::FadeIn::create(0.5f))));

    // The pages take the room above the hint; on a short screen (a phone's 16:9) they shrink to it.
    const float roomBottom = 2 * kMargin + hintHeight, roomTop = size.height - kMargin;
    for (int n = 2; n >= 1; --n) {
        char key[32];
        std::snprintf(key, sizeof key, "tutorial_%d", n);
        const char* file = MXGameConfig::localizedText(key);
        engine::Ptr<engine::Sprite> page = isPlainFileName(file) ? engine::Sprite::create(file) : nullptr;
        if (!page) {
            engine::log("MXTutorialLayer: no page for %s (\"%s\")", key, file);
            continue;
        }
        const engine::Size& picture = page->getContentSize();
        const float room = roomTop - roomBottom;
        float scale = 1;
        if (picture.height > 0 && picture.width > 0)
            scale = std::min({1.0f, room / picture.height, (size.width - 2 * kMargin) / picture.width});
        page->setScale(scale);
        page->setPosition(size.width / 2, roomBottom + room / 2);
        pages.push_back(page);
        addChild(page);
    }

    engine::Ptr<engine::MenuItem> everywhere = engine::MenuItem::create([this](engine::Ref*) { next(); });
    everywhere->setContentSize(size);
    everywhere->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    engine::Ptr<engine::Menu> menu = engine::Menu::create({everywhere});
    addChild(menu);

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
