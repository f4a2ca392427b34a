/*
 * Runs a battle as a small state machine driven by the frame update, timed callbacks and
 * notifications from the other layers. init builds the layers and the hero, and the first onEnter
 * starts the wave loop: onReady shows a banner, onStart lets update generate enemies, and
 * checkNext picks the following stage. Handlers test the shared state before acting, so a late
 * callback or tap does not act on a battle that has moved on. The different endings meet in
 * onResult, which takes effect once.
 */
#include "battle/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Common.h"
#include "battle/BattleText.h"
#include "battle/MXBackgroundLayer.h"
#include "battle/MXBattleEffects.h"
#include "battle/MXBoss.h"
#include "battle/MXBossHpBar.h"
#include "battle/MXEnemy.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPanelLayer.h"
#include "battle/MXPauseMenuLayer.h"
#include "battle/MXResult.h"
#include "battle/MXResultLayer.h"
#include "battle/MXTutorialLayer.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/NativeBridge.h"
#include "state/GameManager.h"
#include "state/MXCharacter.h"
#include "state/MXGameConfig.h"
#include "state/MXShootAction.h"
#include "state/Sound.h"

float GameScene::testF = 0;

namespace {

constexpr float kNextWaveDelay = 1.5f;
// Room kept between a button and the screen's edge.
constexpr float kEdgeMargin = 8;
constexpr float kResultDelay = 1.5f;
constexpr float kBannerIn = 0.25f;
constexpr float kBannerHold = 0.5833333f;
// The keys name the one-shot callbacks, so that a pending one can be cancelled; onResult does this
// with kOnReadyKey.
constexpr const char* kOnReadyKey = "GameScene::onReady";
constexpr const char* kOnResultKey = "GameScene::onResult";
// The wave and "game end" banners' nodes, which run their own actions: the pause holds them too.
constexpr int kBannerTag = 0xba7;

}  // namespace

engine::Ptr<engine::Scene> GameScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<GameScene> layer = GameScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<GameScene> GameScene::create() {
    return engine::makeRef<GameScene>();
}

// The observers capture a plain this pointer, so none may outlive the layer, even if it is
// destroyed without a final onExit.
GameScene::~GameScene() {
    engine::NotificationCenter::shared().removeAllObservers(this);
}

// Builds what the battle needs before it is on screen; no wave starts here. It fails when neither
// the current hero nor hero "02" can be found, so the code after that check can use character
// without testing it.
bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    state = BattleState::Init;
    setTouchEnabled(true);
    setTouchMode(engine::TouchMode::AllAtOnce);

    character = MXGameConfig::getCharacter(MXGameConfig::getCurrentCharacterId());
    if (!character) {
        engine::log("GameScene: no hero \"%s\"; the battle uses the starting hero",
                    MXGameConfig::getCurrentCharacterId().c_str());
        character = MXGameConfig::getCharacter("02");
    }
    if (!character) {
        engine::log("GameScene: the starting hero is missing from the data; no battle");
        return false;
    }
    // The hero starts each battle with full hit points, set before the panel is set up from the
    // same character.
    character->setHpRemain(character->getHpMax());

    backgroundLayer = MXBackgroundLayer::create();
    backgroundLayer->setBackground(20);
    addChild(backgroundLayer, 0);
    enemyLayer = MXEnemyLayer::create();
    addChild(enemyLayer, 1);
    shotLayer = engine::Layer::create();
    addChild(shotLayer, 2);
    effectsLayer = MXBattleEffects::create();
    addChild(effectsLayer, 3);
    enemyLayer->setEffects(effectsLayer);

    // Items are only collected here; onEnter turns them into icons, so an item added after the
    // first entry gets none.
    for (const engine::Ptr<ItemData>& item : GameManager::getInstance()->getItemsSelected()) addItem(item);

    panelLayer = MXPanelLayer::create();
    panelLayer->setupCharacter(character);
    addChild(panelLayer, 4);
    // Bosses stand on the boss bar at the bottom, not behind it.
    if (MXBossHpBar* bar = panelLayer->getBossHpBar())
        enemyLayer->setBossFloor(bar->getPositionY() + bar->getContentSize().height * bar->getScaleY());
    pauseMenuLayer = MXPauseMenuLayer::create();
    pauseMenuLayer->setVisible(false);
    addChild(pauseMenuLayer, 6);

    // Wave 0 stands for a battle that has not begun; the first onEnter raises it to 1.
    setWave(0);
    return true;
}

// The enemy layer is given the same number here, so change the wave through this method and not
// through the field.
void GameScene::setWave(int value) {
    wave = value;
    if (enemyLayer) enemyLayer->setWave(value);
}

void GameScene::addItem(ItemData* item) {
    if (item) items.push_back(item);
}

void GameScene::onEnter() {
    setKeypadEnabled(true);
    engine::Layer::onEnter();
    // Observers come and go with entering and leaving; the battle itself starts on the first entry only.
    engine::NotificationCenter& center = engine::NotificationCenter::shared();
    center.addObserver(this, MXBoss::kDidAppearNotification,
                       [this](engine::Ref* boss) { bossDidAppear(dynamic_cast<MXBoss*>(boss)); });
    center.addObserver(this, MXBoss::kHpDidChangedNotification,
                       [this](engine::Ref* boss) { bossHpDidChanged(dynamic_cast<MXBoss*>(boss)); });
    center.addObserver(this, MXEnemyLayer::kEnemyDidDestroiedNotification,
                       [this](engine::Ref* enemy) { enemyDidDistoried(dynamic_cast<MXEnemy*>(enemy)); });
    center.addObserver(this, MXPanelLayer::kPanelDidClickButtonNotification,
                       [this](engine::Ref* item) { onPanel(item); });
    center.addObserver(this, MXPanelLayer::kPanelSuperSkillCompleteNotification,
                       [this](engine::Ref* object) { onSuperSkillCompleted(object); });
    center.addObserver(this, MXPauseMenuLayer::kButtonClickNotification,
                       [this](engine::Ref* item) { onPauseMenu(item); });
    // A later entry only registers the observers again; going on would build a second item menu
    // and restart at wave 1.
    if (entered) return;
    entered = true;

    const engine::Size size = getContentSize();
    std::vector<engine::Ptr<engine::MenuItem>> icons;
    for (const engine::Ptr<ItemData>& item : items) {
        char frame[64];
        std::snprintf(frame, sizeof frame, "item_%s_icon.png", item->id.c_str());
        engine::Ptr<engine::MenuItemSprite> icon =
            engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(frame), nullptr,
                                           [this](engine::Ref* sender) { onItemClick(sender); });
        // The record's type travels as the icon's tag, and onItemClick chooses the effect from it.
        icon->setTag(item->type);
        icons.push_back(icon);
    }
    itemMenu = engine::Menu::create(icons);
    itemMenu->alignItemsHorizontallyWithPadding(10);
    // In the top bar, but never over the screen's top edge: the icons are taller than the bar's room.
    float iconHeight = 0;
    for (const engine::Ptr<engine::MenuItem>& icon : icons)
        iconHeight = std::max(iconHeight, icon->getContentSize().height);
    // The lower of the two heights wins. For icons 60 high the second one is 8 + 30 = 38 below the
    // top edge.
    itemMenu->setPosition(0.8f * size.width, std::min(size.height - Common::designTopPadding - 25,
                                                      size.height - kEdgeMargin - iconHeight / 2));
    panelLayer->addChild(itemMenu, 1);

    setWave(1);
    stageData = GameData::sharedGameData()->getStageDataWithKey("01");
    if (!stageData) {
        endAtOnce("the data has no stage \"01\"");
    } else if (!GameManager::getInstance()->isTutorialShown()) {
        engine::Ptr<MXTutorialLayer> tutorial = MXTutorialLayer::create([this]() { onReady(); });
        addChild(tutorial, 7);
        // The flag is set when the tutorial is put up, not when it ends; the tutorial's own
        // callback starts the first wave.
        GameManager::getInstance()->setTutorialShown(true);
    } else {
        onReady();
    }
    Nubrix::logEvent("start_wave");
}

void GameScene::onExit() {
    engine::NotificationCenter::shared().removeAllObservers(this);
    engine::Layer::onExit();
}

// isGameEnd must be set before onResult, which passes it on to the result.
void GameScene::endAtOnce(const char* why) {
    engine::log("GameScene: %s; the battle ends with its result", why);
    isGameEnd = true;
    onResult();
}

// The limit is applied on reading and the record stays unchanged: a rate of 0.05 counts as 0.1, a
// rate of 2 stays 2. update subtracts this value from its timer, so zero or less would let every
// frame generate an enemy.
float GameScene::generateRate() const {
    if (!stageData) return kMinGenerateRate;
    const float rate = stageData->generateRate;
    return rate >= kMinGenerateRate ? rate : kMinGenerateRate;  // NaN fails the test too
}

// Starts each wave, whether called from onEnter, from the tutorial or by the timer set in
// checkNext. The first test stops a late call from reviving a battle whose result is already up.
void GameScene::onReady() {
    if (resultShown || !stageData) return;
    state = BattleState::Ready;
    enemyLayer->setStageData(stageData);
    enemiesToGenerate = stageData->totalEnemies;
    // Written as a negated comparison so that a NaN rate is logged as well.
    if (!(stageData->generateRate >= kMinGenerateRate)) {
        engine::log("GameScene: stage %s generates every %g s; raised to %g s", stageData->id.c_str(),
                    double(stageData->generateRate), double(kMinGenerateRate));
    }
    // A wave of 0 enemies is allowed: it ends at its first tick with an empty field. A negative
    // count would otherwise be passed on to the panel.
    if (enemiesToGenerate < 0) {
        engine::log("GameScene: stage %s has %d enemies; taken as 0", stageData->id.c_str(),
                    enemiesToGenerate);
        enemiesToGenerate = 0;
    }
    updatePanel();
    std::string banner;
    if (stageData->type == 1) {
        banner = BattleText::plain("boss", "Boss!");
        Sound::changeTo(Sound::BGM_BOSS);
    } else {
        banner = BattleText::format("wave", "Wave %d", {wave});
        Sound::changeTo(Sound::BGM_NORMAL);
    }
    // Updates are scheduled right away, but update returns early until the banner has finished and
    // onStart has set Running.
    slideShow(banner, [this]() { onStart(); });
    scheduleUpdate();
}

void GameScene::onStart() {
    // A super skill released during the banner keeps the battle paused until its animation ends.
    if (state == BattleState::Ready) state = BattleState::Running;
}

// The band and the label are separate nodes whose steps take the same times, so they leave
// together. Both carry kBannerTag, by which onPause and onResume find them.
void GameScene::slideShow(const std::string& text, std::function<void()> done) {
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float w = size.width, h = size.height;
    const engine::Vec2 centre(w / 2, h / 2);

    engine::Ptr<engine::Sprite> band = engine::Sprite::createWithSpriteFrameName("battle_exbg01.png");
    band->setPosition(centre);
    band->setScaleY(0);
    band->setTag(kBannerTag);
    band->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(kBannerIn, 1, 1), engine::DelayTime::create(kBannerHold),
         engine::ScaleTo::create(kBannerIn, 1, 0), engine::RemoveSelf::create()}));
    addChild(band, 8);

    engine::Ptr<engine::Label> label = engine::Label::create(text, Common::getFontName(), 80);
    const float labelWidth = label->getContentSize().width;
    label->setPosition(w + labelWidth, h / 2);
    label->setTag(kBannerTag);
    // The label enters from the right, drifts while it is held and leaves on the left. With a
    // width of 200 on a screen 640 wide, its x goes from 840 to 320, then 272, then -200.
    std::vector<engine::Ptr<engine::FiniteTimeAction>> steps = {
        engine::MoveTo::create(kBannerIn, centre), engine::MoveBy::create(kBannerHold, engine::Vec2(-48, 0)),
        engine::MoveTo::create(kBannerIn, engine::Vec2(-labelWidth, h / 2))};
    // The completion runs in the step that removes the label: after the removal, cleanup would stop it.
    if (done) steps.push_back(engine::CallFunc::create(std::move(done)));
    steps.push_back(engine::RemoveSelf::create());
    label->runAction(engine::Sequence::create(steps));
    addChild(label, 8);
}

void GameScene::update(float dt) {
    if (state != BattleState::Running || !stageData) return;
    testF += dt;
    const float rate = generateRate();
    if (testF < rate) return;
    // Subtracting keeps the remainder, so the average pace holds: at a rate of 1, a timer of 1.25
    // goes on from 0.25. Each frame handles one tick at most, so after a long frame the surplus is
    // worked off over the next frames.
    testF -= rate;
    // enemiesToGenerate counts the enemies still to come and getEnemiesCount those on the field;
    // the wave is over when both are used up.
    if (enemiesToGenerate > 0) {
        enemyLayer->generateEnemy([this](MXEnemy* enemy) { didAttacked(enemy); });
        enemiesToGenerate -= 1;
        updatePanel();
    } else if (enemyLayer->getEnemiesCount() == 0) {
        // The state stays Running during the rest between waves, so without this the next tick
        // would call checkNext again and skip a wave. onReady schedules the update anew.
        unscheduleUpdate();
        checkNext();
    }
}

void GameScene::checkNext() {
    setWave(wave + 1);
    const int count = GameData::sharedGameData()->getStagesCount();
    StageData* next = nullptr;
    if (count > 0) {
        char key[16];
        // The stages repeat in a cycle: with 3 stages, wave 4 gives ((4 - 1) % 3) + 1 = 1, the key
        // "01". The test of count above keeps the remainder from dividing by zero.
        std::snprintf(key, sizeof key, "%02i", ((wave - 1) % count) + 1);
        next = GameData::sharedGameData()->getStageDataWithKey(key);
        if (!next) engine::log("GameScene: the data has no stage \"%s\"; the battle ends", key);
    }
    if (next) {
        stageData = next;
        scheduleOnce([this](float) { onReady(); }, kNextWaveDelay, kOnReadyKey);
    } else {
        // Reached when there are no stages or the key has no record. The flag is set before the
        // banner, whose completion builds the result from it.
        isGameEnd = true;
        slideShow(BattleText::plain("game_end", "You cleared every wave!"), [this]() { onResult(); });
    }
}

void GameScene::updatePanel() {
    panelLayer->setEnemiesNumber(enemiesToGenerate);
    panelLayer->updateCharacterHp(character->getHpRemain());
}

// Called back by the enemy layer for an enemy created in update. Outside Running it takes no hit
// points and leaves the enemy where it is.
void GameScene::didAttacked(MXEnemy* enemy) {
    if (state != BattleState::Running) {
        panelLayer->setEnable(false);
        return;
    }
    panelLayer->setEnable(true);
    if (enemy) {
        // The registry may hold the last reference to an enemy that has left the field.
        const int damage = enemy->getDamage();
        enemyLayer->removeEnemey(enemy);
        character->setHpRemain(character->getHpRemain() - damage);
    }
    // A null enemy costs no hit points but still gives the sound, the panel refresh and the shake.
    Sound::playSFX(Sound::SFX_HEALTH);
    updatePanel();
    backgroundLayer->homeDidAttacked();
    if (character->getHpRemain() <= 0) {
        // Over is set at once, so touches and items stop during the 1.5 s before the result. It
        // also makes later attacks return early, so the result is scheduled only once. isGameEnd
        // stays false on this path.
        state = BattleState::Over;
        panelLayer->runAction(engine::FadeTo::create(0.5f, 0));
        unscheduleUpdate();
        scheduleOnce([this](float) { onResult(); }, kResultDelay, kOnResultKey);
    }
}

// Adds up the tallies that onResult later reads; each destroyed enemy also charges the panel by
// one step.
void GameScene::enemyDidDistoried(MXEnemy* enemy) {
    if (!enemy) return;
    score += enemy->getScore();
    exp = MXResult::addKillExp(exp, enemy->getScore());
    panelLayer->chargeup(1);
}

void GameScene::bossDidAppear(MXBoss* boss) {
    panelLayer->setupBoss(boss);
}

void GameScene::bossHpDidChanged(MXBoss* boss) {
    if (boss) panelLayer->updateBossHp(boss->getHp());
}

void GameScene::onPanel(engine::Ref* object) {
    auto* item = dynamic_cast<engine::Node*>(object);
    if (!item) return;
    if (item->getTag() == MXPanelLayer::kPauseTag) {
        if (state == BattleState::Running) {
            onPause();
        } else if (state == BattleState::Paused) {
            onResume();
        }
    } else if (item->getTag() == MXPanelLayer::kSuperSkillTag) {
        // After the hero has fallen the release still strikes, but it does not bring the battle back.
        if (state != BattleState::Over) state = BattleState::Paused;
        // The enemies are held while the super skill plays, and onSuperSkillCompleted lets them
        // go. Unlike onPause, this leaves pauseMenuOpen false, which is how that method tells the
        // two pauses apart.
        enemyLayer->pause();
        if (character->getSuper() == 1) enemyLayer->ShootAllBy(character->getAttackPower());
    }
}

void GameScene::onSuperSkillCompleted(engine::Ref*) {
    // Under the pause menu the battle stays paused: the player's resume brings it and the enemies back.
    if (pauseMenuOpen) return;
    // Only Paused goes back to Running, so a super skill that completes after the hero's fall
    // leaves the battle Over.
    if (state == BattleState::Paused) state = BattleState::Running;
    enemyLayer->resume();
}

void GameScene::onPauseMenu(engine::Ref* object) {
    auto* item = dynamic_cast<engine::Node*>(object);
    if (item && item->getTag() == MXPauseMenuLayer::kResumeTag) onResume();
}

void GameScene::onPause() {
    state = BattleState::Paused;
    pauseMenuOpen = true;
    panelLayer->setEnable(false);
    enemyLayer->pause();
    pauseMenuLayer->show();
    // Holds this layer's own timers: the frame update, the rest before the next wave and the delay
    // before the result.
    pauseSchedulerAndActions();
    // A banner's completion (the result after "game end") must wait for the resume as well.
    for (const engine::Ptr<engine::Node>& child : getChildren())
        if (child->getTag() == kBannerTag) child->pauseSchedulerAndActions();
}

// Undoes each step of onPause, the banners included; a step added to one method needs its
// counterpart in the other.
void GameScene::onResume() {
    state = BattleState::Running;
    pauseMenuOpen = false;
    panelLayer->setEnable(true);
    enemyLayer->resume();
    pauseMenuLayer->hide();
    resumeSchedulerAndActions();
    for (const engine::Ptr<engine::Node>& child : getChildren())
        if (child->getTag() == kBannerTag) child->resumeSchedulerAndActions();
}

void GameScene::keyBackClicked() {
    if (state == BattleState::Running) {
        onPause();
    } else if (state == BattleState::Paused) {
        onResume();
    }
}

void GameScene::touchesBegan(const std::vector<engine::Touch*>& touches) {
    if (state != BattleState::Running || touches.empty() || !touches.front()) return;
    // The point is converted to this layer's space, so it can be compared with the content size
    // below and used as the shot's position.
    const engine::Vec2 point = convertTouchToNodeSpace(touches.front());
    const engine::Size size = getContentSize();
    if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height) return;
    MXShootAction* shot = character->getSkillShoot();
    if (!shot) {
        // The skill is cooling down: the tap shows how long is left instead of doing nothing.
        effectsLayer->coolingAt(point, character->getCooldownRemaining());
        return;
    }
    // The hero takes a shot whose turn came back while it still played off the shot layer first.
    shot->setPosition(point);
    // The shot is in place on its layer before it starts, and only then is it handed to the enemy
    // layer.
    shotLayer->addChild(shot);
    shot->shoot();
    enemyLayer->shootBy(shot);
}

void GameScene::onItemClick(engine::Ref* object) {
    if (state != BattleState::Running) return;
    auto* icon = dynamic_cast<engine::MenuItem*>(object);
    if (!icon) return;
    // Each icon works once: it is disabled and hidden before its effect runs, so a second tap
    // cannot repeat it.
    icon->setEnabled(false);
    icon->setVisible(false);
    if (icon->getTag() == 1) {
        character->setHpRemain(character->getHpMax());
        panelLayer->updateCharacterHp(character->getHpRemain());
    } else if (icon->getTag() == 2) {
        panelLayer->onSuperSkill(nullptr);
    }
}

// Ends the battle for all paths: a fallen hero, no further stage, or missing stage data. The flag
// lets the first call through and turns later ones into nothing.
void GameScene::onResult() {
    if (resultShown) return;
    resultShown = true;
    // The battle is over whichever way it ended: touches, items and the back key stop here.
    state = BattleState::Over;
    unscheduleUpdate();
    // Drops a next wave that is still waiting out its rest, so that its banner and music do not
    // start over the result.
    unschedule(kOnReadyKey);
    Sound::changeTo(Sound::BGM_NONE);
    // The field stands still under the result: no monster walks on, hops or arrives behind it.
    enemyLayer->pause();

    engine::Ptr<MXResult> result = MXResult::fromBattle(score, exp, wave, isGameEnd);

    engine::Ptr<MXResultLayer> layer = MXResultLayer::create();
    // The hero and the result are handed over before show().
    layer->setCharacter(character);
    layer->setResult(result);
    addChild(layer, 6);
    layer->show();
    panelLayer->setVisible(false);

    MXResult::unlockSticker(this, wave);
}
