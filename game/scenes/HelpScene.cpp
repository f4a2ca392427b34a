#include "scenes/HelpScene.h"

#include <algorithm>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "data/MXStaticData.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "widgets/MXPageControl.h"
#include "widgets/MXTopNavigator.h"

namespace {

struct HelpPage {
    const char* titleKey;
    const char* textKey;
};

const HelpPage kPages[HelpScene::kPageCount] = {
    {"help_lb_go_title", "help_lb_go_text"},       {"help_lb_gm_title", "help_lb_gm_text"},
    {"help_lb_itm01_title", "help_lb_itm01_text"}, {"help_lb_itm02_title", "help_lb_itm02_text"},
    {"help_lb_about_title", "help_lb_about_text"},
};

const engine::Color3B kHelpColour(242, 192, 15);
// The smallest size a long page text is set in before it is left to overflow.
constexpr float kSmallestTextSize = 18;
// The top navigator's strip and its margin, which the title keeps under.
constexpr float kTopBarRoom = 100;

}  // namespace

engine::Ptr<engine::Scene> HelpScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<HelpScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<HelpScene> HelpScene::create() {
    return engine::makeRef<HelpScene>();
}

bool HelpScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    setKeypadEnabled(true);
    Common::loadInGame(this);

    engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg03.jpg");
    background->setPosition(centre);
    addChild(background);
    engine::Ptr<engine::Sprite> band = engine::Sprite::createWithSpriteFrameName("battle_bar_bg01.png");
    band->setPosition(centre);
    addChild(band);

    engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
        "Help_title.png", this, [this](engine::Ref* sender) { backButtonPress(sender); });
    if (navigator) {
        navigator->setPosition(engine::Vec2(-size.width / 2, size.height / 2));
        addChild(navigator);
    }

    titleLabel = engine::Label::create("", kFont, kTitleFontSize);
    titleLabel->setColor(kHelpColour);
    // At 0.8 h, but on a wide (short) screen no higher than keeps it under the top bar.
    const float titleLine = engine::Label::create("Ag", kFont, kTitleFontSize)->getContentSize().height;
    const float titleY = std::min(size.height * 0.8f, size.height - kTopBarRoom - titleLine / 2);
    titleLabel->setPosition(engine::Vec2(size.width / 2, titleY));
    addChild(titleLabel);

    // The text's box is 0.7 of the band's, centred, but its top stays under the title where the title has
    // come down into the band (a wide screen).
    const engine::Size bandSize = band->getContentSize();
    const float boxBottom = centre.y - bandSize.height * 0.35f;
    const float boxTop = std::min(centre.y + bandSize.height * 0.35f, titleY - titleLine / 2);
    textLabel = engine::Label::create("", kFont, kTextFontSize,
                                      engine::Size(bandSize.width * 0.7f, std::max(0.0f, boxTop - boxBottom)),
                                      engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    textLabel->setColor(kHelpColour);
    textLabel->setPosition(centre.x, (boxTop + boxBottom) / 2);
    addChild(textLabel);

    pageControl = MXPageControl::create(
        this, [this](engine::Ref* sender) { pageControlBack(sender); },
        [this](engine::Ref* sender) { pageControlNext(sender); });
    if (pageControl) {
        pageControl->setPosition(engine::Vec2(0, 0));
        addChild(pageControl);
    }
    return true;
}

void HelpScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    page = 0;
    setPage(0);
}

void HelpScene::onExit() {
    setKeypadEnabled(false);
    engine::Layer::onExit();
}

void HelpScene::keyBackClicked() {
    backButtonPress(this);
}

void HelpScene::backButtonPress(engine::Ref*) {
    SceneFlow::replaceWith(SceneFlow::kMenu);
}

void HelpScene::pageControlNext(engine::Ref*) {
    setPage(page + 1);
}

void HelpScene::pageControlBack(engine::Ref*) {
    setPage(page - 1);
}

void HelpScene::setPage(int p) {
    if (p < 0 || p >= kPageCount) return;
    if (pageControl) {
        if (engine::MenuItem* next = pageControl->getNextButton()) next->setVisible(p <= kPageCount - 2);
        if (engine::MenuItem* previous = pageControl->getPreviousButton()) previous->setVisible(p > 0);
    }
    page = p;
    MXStaticData* texts = MXStaticData::sharedData();
    titleLabel->setString(texts->stringFromKey(kPages[p].titleKey));
    // Each page starts at the full size; a text taller than its box is set smaller until it fits.
    textLabel->setFontSize(kTextFontSize);
    textLabel->setString(texts->stringFromKey(kPages[p].textKey));
    const float boxHeight = textLabel->getDimensions().height;
    while (textLabel->getLayout().size.height > boxHeight && textLabel->getFontSize() > kSmallestTextSize)
        textLabel->setFontSize(textLabel->getFontSize() - 1);
}
