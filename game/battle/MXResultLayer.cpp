#include "battle/MXResultLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Common.h"
#include "battle/MXBattleExits.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "nubrix/NativeBridge.h"
#include "state/MXAchievements.h"
#include "state/MXGameConfig.h"
#include "widgets/MXTextFormat.h"

namespace {

engine::Ptr<engine::Label> label(const char* text, float size, const engine::Color3B& color) {
    engine::Ptr<engine::Label> made = engine::Label::create(text, Common::getFontName(), size);
    made->setColor(color);
    return made;
}

std::string localizedNumbers(const char* key, const char* fallback, std::initializer_list<long> numbers) {
    return formatNumbers(MXGameConfig::localizedText(key, fallback), numbers);
}

// Room kept between the hero's portrait and the texts beside it.
constexpr float kHeroMargin = 14;
// Where the left texts start, as a share of the width: close to the edge, to leave them their size.
constexpr float kLeftX = 0.065f;

// Long texts (some languages) would run under the hero's portrait: they shrink to the left column.
void fitWidth(engine::Label* label, float width) {
    float natural = label->getContentSize().width;
    label->setScale(natural > width && natural > 0 ? width / natural : 1.0f);
}

}  // namespace

engine::Ptr<MXResultLayer> MXResultLayer::create() {
    return engine::makeRef<MXResultLayer>();
}

bool MXResultLayer::init() {
    if (!Layer::init()) return false;
    Common::loadInGame(this);
    engine::Size size = engine::Director::shared().getVisibleSize();
    engine::Vec2 c(size.width / 2, size.height / 2);

    board = engine::Sprite::createWithSpriteFrameName("battle_bar_bg01.png");
    board->setPosition(c);
    addChild(board, 0);
    float boardHeight = board->getContentSize().height;

    banner = MXTrotting::create("battle_win_gameend.png");
    banner->setVisible(false);
    // Across the board's top edge, like a ribbon, clear of the wave text just under it.
    banner->setPosition(board->getPositionX(), board->getPositionY() + boardHeight / 2);
    addChild(banner, 2);
    banner->trotting();

    // Vietnamese is set in FreeSans, which reads larger than the Latin/Thai font at one size: a little
    // smaller, never half (at half it fell below a readable size).
    int fontSize = MXGameConfig::getCurrentLanguage() == 4 ? 50 : 60;
    engine::log("font size %d", fontSize);
    int smallSize = fontSize * 50 / 60;

    waveLabel = label("WAVE", fontSize, engine::Color3B(255, 0, 0));
    waveLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    waveLabel->setPosition(kLeftX * size.width, c.y + 100);
    addChild(waveLabel, 2);

    scoreLabel = label("SCORE", smallSize, engine::Color3B::white());
    scoreLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    scoreLabel->setPosition(kLeftX * size.width, c.y + 20);
    addChild(scoreLabel, 2);

    bestLabel = label("BEST", smallSize, engine::Color3B(255, 205, 39));
    bestLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    bestLabel->setPosition(kLeftX * size.width,
                           scoreLabel->getPositionY() - scoreLabel->getContentSize().height);
    addChild(bestLabel, 2);

    expLabel = label(MXGameConfig::localizedText("exp", "EXP"), smallSize, engine::Color3B::white());
    expLabel->enableShadow(engine::Vec2(3, -3), 1, 8);
    expLabel->setPosition(1.5f * c.x, c.y + 80);
    addChild(expLabel, 2);

    auto clicked = [this](engine::Ref* item) { onMenuItemClicked(item); };
    nextButton = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName("btn_next.png"),
                                                nullptr, clicked);
    nextButton->setTag(kNextTag);
    // Both buttons hang half over the board's lower edge, clear of the texts and the level above them.
    nextButton->setAnchorPoint(engine::Vec2(1, 0.5f));
    nextButton->setPosition(c.x - 150, -boardHeight / 2);
    engine::Ptr<engine::MenuItemSprite> share = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("battle_win_share.png"), nullptr, clicked);
    share->setTag(kShareTag);
    share->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    share->setPosition(-380, -boardHeight / 2 + 20);
    // The buttons' pictures fade with the menu.
    nextButton->setCascadeOpacityEnabled(true);
    share->setCascadeOpacityEnabled(true);
    menu = engine::Menu::create({nextButton, share});
    menu->setEnabled(false);
    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(0);
    addChild(menu, 3);
    return true;
}

void MXResultLayer::setCharacter(MXCharacter* hero) {
    character = hero;
}

void MXResultLayer::setResult(MXResult* record) {
    result = record;
}

const char* MXResultLayer::elementOf(const std::string& id) {
    if (id == "01") return "thunderstorm";
    if (id == "02") return "lighting";
    if (id == "03") return "wind";
    if (id == "04") return "earth";
    return "";
}

void MXResultLayer::onEnter() {
    Layer::onEnter();
    if (filled) return;
    filled = true;
    if (!result) {
        if (showRequested) show();
        return;
    }
    engine::Size size = engine::Director::shared().getVisibleSize();
    engine::Vec2 c(size.width / 2, size.height / 2);

    engine::Ptr<engine::Sprite> burst = engine::Sprite::createWithSpriteFrameName("battle_fail_01.png");
    burst->setPosition(c);
    addChild(burst, 1);
    // The battle's own hero: a stored id outside the table (an edited file) already fell back to the
    // starter there, and its portrait must be the one that fought.
    std::string id = character ? character->getId() : MXGameConfig::getCurrentCharacterId();
    char portrait[64];
    std::snprintf(portrait, sizeof portrait, "img_char_%s.png", id.c_str());
    engine::Ptr<engine::Sprite> hero = engine::Sprite::createWithSpriteFrameName(portrait);
    hero->setPosition(c);
    addChild(hero, 1);
    engine::Ptr<engine::Sprite> glaze = engine::Sprite::createWithSpriteFrameName(portrait);
    glaze->setPosition(c);
    glaze->setOpacity(100);
    addChild(glaze, 3);

    const char* element = elementOf(id);
    if (*element) Nubrix::logEvent(("end_wave_" + std::string(element)).c_str(), result->wave);
    for (int i = 0; i < MXAchievements::kWaveThresholds; ++i) {
        if (result->wave > MXAchievements::waveThreshold[i])
            Nubrix::unlockAchievement(MXAchievements::bossAchievement[i]);
    }

    waveLabel->setString(localizedNumbers("wave", "Wave %d", {result->wave}));
    scoreLabel->setString(localizedNumbers("score", "Score: %d", {result->score}));
    bestLabel->setString(localizedNumbers("best", "Best: %d", {result->best}));
    expLabel->setString(localizedNumbers("exp_plus", "+%d EXP", {result->exp}));
    // The left texts end, and the right ones start, a margin clear of the hero's portrait; the right
    // ones also keep clear of the screen's edge.
    const float heroHalf = hero->getContentSize().width / 2;
    const float leftColumn = c.x - heroHalf - kHeroMargin - kLeftX * size.width;
    for (engine::Label* left : {waveLabel.get(), scoreLabel.get(), bestLabel.get()})
        fitWidth(left, std::min(0.3f * size.width, leftColumn));
    const float rightHalf = std::min(1.5f * c.x - (c.x + heroHalf + kHeroMargin),
                                     size.width - Common::designLeftPadding - 1.5f * c.x);
    fitWidth(expLabel, std::min(0.4f * size.width, 2 * rightHalf));

    expBar = MXExpBar::create(character);
    expBar->setPosition(1.5f * c.x, c.y - 10);
    // The level under the bar stays right of the portrait, inside the bar's width.
    expBar->fitLevelTo(expBar->getContentSize().width / 2 + 1.5f * c.x - (c.x + heroHalf + kHeroMargin));
    addChild(expBar, 2);

    if (result->isNewRecord) {
        float base = bestLabel->getScale();
        engine::Ptr<engine::FiniteTimeAction> pulse = engine::Sequence::create(
            engine::ScaleTo::create(0.15f, 1.3f * base), engine::ScaleTo::create(0.15f, base));
        bestLabel->runAction(
            engine::Sequence::create(engine::DelayTime::create(1), engine::Repeat::create(pulse, 3)));
    }
    if (showRequested) show();
}

void MXResultLayer::show() {
    setPosition(0, 0);
    // The banner closes every battle, whether the hero fell or the stages ran out: its words fit both.
    banner->setVisible(true);
    if (!filled) {
        // Not in the running scene yet: the show starts when it enters and has its texts and bar.
        showRequested = true;
        return;
    }
    if (!expBar) {
        onCompleteAnimation();  // no result to show: offer the buttons
        return;
    }
    expBar->setCharacter(character);
    expBar->addExp(result ? result->exp : 0, [this] { onCompleteAnimation(); });
}

void MXResultLayer::onCompleteAnimation() {
    if (credited) return;
    credited = true;
    if (character && result) {
        character->setExp(character->getExp() + result->exp);
        MXGameConfig::updateAndSaveCharacter(character);
        if (character->getLevel() == MXCharacter::kLevels) {
            const char* element = elementOf(character->getId());
            if (*element) Nubrix::logEvent("level_10", element);
        }
    }
    menu->runAction(engine::FadeIn::create(0.1f));
    menu->setEnabled(true);
    nextButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1, engine::Vec2(-50, 0)), engine::MoveBy::create(1, engine::Vec2(50, 0)))));
}

void MXResultLayer::onMenuItemClicked(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item || !credited) return;
    if (item->getTag() == kNextTag) {
        MXGameConfig::updateAndSaveCharacter(character);
        MXBattleExits::openPrepareScene();
    } else if (item->getTag() == kShareTag) {
        int wave = result ? result->wave : 0;
        int score = result ? result->score : 0;
        std::string message = localizedNumbers("share2", "I reached wave %d with %d points!", {wave, score});
        Nubrix::logEvent("facebook", "gameend");
        std::string record = message + "|" + kShareTitle + "|" + kShareDescription + "|" + kShareIconUrl;
        Nubrix::share_facebook(record.c_str(), kStoreUrl);
    }
}
