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
// Room kept between the band's border, the title and the text.
constexpr float kBandMargin = 10;
// The top navigator's strip and its margin, which the title keeps under.
constexpr float kTopBarRoom = 100;
// The text's width as a share of the band's: clear of the page arrows at its sides.
constexpr float kTextWidthShare = 0.76f;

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

    titleLabel = engine::Label::create("", Common::getFontName(), kTitleFontSize);
    titleLabel->setColor(kHelpColour);
    titleLabel->setPosition(engine::Vec2(size.width / 2, size.height * 0.8f));
    addChild(titleLabel);

    bandSize = band->getContentSize();
    textLabel = engine::Label::create("", Common::getFontName(), kTextFontSize,
                                      engine::Size(bandSize.width * 0.7f, bandSize.height * 0.7f),
                                      engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    textLabel->setColor(kHelpColour);
    textLabel->setPosition(centre);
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

void HelpScene::placeInBand() {
    // On a short screen 0.8 h falls on the band's top edge: the title comes down inside the band, and the
    // text's box takes the band below the title, so neither crosses the band's border or each other.
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float centreY = size.height / 2;
    const float bandTop = centreY + bandSize.height / 2, bandBottom = centreY - bandSize.height / 2;
    const float titleHeight = titleLabel->getContentSize().height;
    const float titleY = std::min({size.height * 0.8f, bandTop - kBandMargin - titleHeight / 2,
                                   size.height - kTopBarRoom - titleHeight / 2});
    titleLabel->setPositionY(titleY);
    const float boxTop = std::min(centreY + bandSize.height * 0.35f, titleY - titleHeight / 2 - kBandMargin);
    const float boxBottom = bandBottom + kBandMargin;
    // A little wider than 0.7 of the band, up to the page arrows: the languages' longer texts keep a
    // readable size.
    textLabel->setDimensions(
        engine::Size(bandSize.width * kTextWidthShare, std::max(0.0f, boxTop - boxBottom)));
    textLabel->setPositionY((boxTop + boxBottom) / 2);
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
    placeInBand();
    // Each page starts at the full size; a text taller than its box is set smaller until it fits.
    textLabel->setFontSize(kTextFontSize);
    textLabel->setString(texts->stringFromKey(kPages[p].textKey));
    const float boxHeight = textLabel->getDimensions().height;
    while (textLabel->getLayout().size.height > boxHeight && textLabel->getFontSize() > kSmallestTextSize)
        textLabel->setFontSize(textLabel->getFontSize() - 1);
}
