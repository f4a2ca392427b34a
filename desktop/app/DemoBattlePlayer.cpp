#include "desktop/app/DemoBattlePlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/GameScene.h"
#include "battle/MXBoss.h"
#include "battle/MXEnemyLayer.h"
#include "battle/MXPanelLayer.h"
#include "battle/MXPath.h"
#include "battle/MXPauseMenuLayer.h"
#include "desktop/app/SceneQuery.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Director.h"
#include "state/MXCharacter.h"

namespace desktop {

namespace {

constexpr double kTapGap = 0.25;    // at most four taps a second
constexpr double kTapJitter = 0.1;  // a person's rhythm is not a metronome
constexpr float kAimError = 8;      // points off the enemy's centre, either way
constexpr double kTutorialPageGap = 1.2;
constexpr float kLowHealth = 0.3f;  // share of the hit points at which the health item is used

GameScene* runningBattle() {
    engine::Scene* scene = currentScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<GameScene*>(scene->getChildren().front().get());
}

// The player's own chance, apart from the game's lrand48 stream: its draws must not move the game's, or a
// recording of the demo would replay (without the demo) to another battle.
unsigned short chance[3] = {0x330e, 0, 0};

double uniform() {
    return erand48(chance);
}

// Whether a tap on the item would press it: the item and its menu take touches, and it can be seen.
bool pressable(const engine::MenuItem* item) {
    if (!item->isEnabled() || item->getDisplayedOpacity() == 0) return false;
    for (const engine::Node* up = item->getParent(); up; up = up->getParent())
        if (auto* menu = dynamic_cast<const engine::Menu*>(up)) return menu->isEnabled();
    return false;
}

// The first pressable menu item with the tag under root, front-most first.
engine::MenuItem* findItem(engine::Node* root, int tag) {
    engine::MenuItem* found = nullptr;
    forEachFrontToBack(root, [&](engine::Node* node) {
        auto* item = dynamic_cast<engine::MenuItem*>(node);
        if (item && item->getTag() == tag && pressable(item)) {
            found = item;
            return true;
        }
        return false;
    });
    return found;
}

bool onScreen(const engine::Node* node, const engine::Size& size) {
    const engine::Vec2 p = node->getPosition();
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}

}  // namespace

void DemoBattlePlayer::seed(long seed) {
    chance[0] = 0x330e;
    chance[1] = static_cast<unsigned short>(seed & 0xffff);
    chance[2] = static_cast<unsigned short>((seed >> 16) & 0xffff);
}

void DemoBattlePlayer::request(double at, const std::string& name) {
    if (std::find(taken_.begin(), taken_.end(), name) != taken_.end()) return;
    taken_.push_back(name);
    pending_.push_back({at, name});
}

std::vector<std::string> DemoBattlePlayer::takeShotRequests() {
    std::vector<std::string> out;
    out.swap(ready_);
    return out;
}

void DemoBattlePlayer::tap(float x, float y) {
    engine::Director::shared().dispatchTouchBegan(0, engine::Vec2(x, y));
    engine::Director::shared().dispatchTouchEnded(0, engine::Vec2(x, y));
}

bool DemoBattlePlayer::step(double now) {
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].at <= now) {
            ready_.push_back(pending_[i].name);
            pending_.erase(pending_.begin() + long(i));
        } else {
            ++i;
        }
    }
    GameScene* battle = runningBattle();
    if (!battle) {
        battle_ = nullptr;
        return false;
    }
    if (battle != battle_) {
        battle_ = battle;
        ++battles_;
        lastWave_ = 0;
        tutorialPages_ = 0;
        resultAt_ = -1;
        nextOfferedAt_ = -1;
        resultPressed_ = false;
        nextTap_ = now + 0.5;
    }
    const engine::Size size = engine::Director::shared().getVisibleSize();
    waves_ = std::max(waves_, battle->getWave());
    bestScore_ = std::max(bestScore_, battle->getScore());

    if (battle->isResultShown()) {
        if (resultAt_ < 0) {
            resultAt_ = now;
            request(now + 0.7, "sticker");
        }
        // The buttons come once the experience bar has finished; the player looks, then goes on.
        engine::MenuItem* next = findItem(battle, 1);
        if (next && !resultPressed_) {
            if (nextOfferedAt_ < 0) nextOfferedAt_ = now;
            // After the sticker popup (40/24 s) and the buttons' fade-in.
            if (now - resultAt_ > 2.0) request(now + 0.2, "result");
            if (now - nextOfferedAt_ > 2.5 && now - resultAt_ > 3.0) {
                resultPressed_ = true;
                const engine::Vec2 p = worldCentre(next);
                tap(p.x, p.y);
            }
        }
        return true;
    }

    // The tutorial: a page, a moment to read it, a tap.
    if (battle->getState() == BattleState::Init) {
        if (now >= nextTap_) {
            request(now, tutorialPages_ == 0 ? "tutorial-1" : "tutorial-2");
            if (tutorialPages_ < 2 && now >= nextTap_ + 0.3) {
                ++tutorialPages_;
                nextTap_ = now + kTutorialPageGap;
                tap(size.width / 2, size.height / 2);
            }
        }
        return true;
    }

    if (battle->getWave() != lastWave_ && battle->getState() == BattleState::Ready) {
        lastWave_ = battle->getWave();
        char name[16];
        std::snprintf(name, sizeof name, "wave-%02d", lastWave_);
        request(now + 0.45, name);
    }

    // Paused by the demo itself: look at the menu, then resume.
    if (battle->getState() == BattleState::Paused && pausedAt_ >= 0) {
        if (now - pausedAt_ > 1.5) {
            if (engine::MenuItem* resume = findItem(battle->getPauseMenuLayer(), 2)) {
                const engine::Vec2 p = worldCentre(resume);
                tap(p.x, p.y);
            }
            pausedAt_ = -1;
        }
        return true;
    }
    if (battle->getState() != BattleState::Running || now < nextTap_) return true;
    nextTap_ = now + kTapGap + kTapJitter * uniform();

    MXEnemyLayer* enemies = battle->getEnemyLayer();
    MXPanelLayer* panel = battle->getPanelLayer();
    MXCharacter* hero = battle->getCharacter();
    MXEnemy* target = nullptr;
    MXBoss* boss = nullptr;
    int shown = 0, children = 0;
    for (const engine::Ptr<MXEnemy>& enemy : enemies->getEnemies()) {
        if (!enemy->getParent() || enemy->isDead() || !onScreen(enemy, size)) continue;
        ++shown;
        if (auto* b = dynamic_cast<MXBoss*>(enemy.get())) {
            boss = b;
            continue;
        }
        ++children;
        if (MXPath* path = enemy->getPath()) {
            char name[16];
            std::snprintf(name, sizeof name, "path-%d", path->getType());
            if (enemy->getPositionX() < size.width - 60) request(now + 0.05, name);
        }
        if (!target || enemy->getPositionX() < target->getPositionX()) target = enemy;
    }
    if (boss && boss->isAppeared() && children >= 1 && panel->getBossHpBar()->isVisible())
        request(now, "boss");

    // The first battle's second wave: a short look at the pause menu.
    if (!pausedOnce_ && battles_ == 1 && battle->getWave() == 2 && shown > 0) {
        pausedOnce_ = true;
        pausedAt_ = now;
        request(now + 0.4, "pause");
        const engine::Vec2 p = worldCentre(panel->getPauseButton());
        tap(p.x, p.y);
        return true;
    }
    if (hero->getHpRemain() > 0 && hero->getHpRemain() <= int(float(hero->getHpMax()) * kLowHealth)) {
        if (engine::MenuItem* health = findItem(battle->getItemMenu(), 1)) {
            const engine::Vec2 p = worldCentre(health);
            tap(p.x, p.y);
            return true;
        }
    }
    engine::MenuItemSprite* super = panel->getSuperButton();
    if (super->isEnabled() && super->numberOfRunningActions() == 0 &&
        (shown >= 3 || (boss && boss->isAppeared()))) {
        request(now + 0.5, "super");
        const engine::Vec2 p = worldCentre(super);
        tap(p.x, p.y);
        return true;
    }
    if (boss && boss->isAppeared()) {
        if (engine::MenuItem* item = findItem(battle->getItemMenu(), 2)) {
            request(now + 0.5, "super");
            const engine::Vec2 p = worldCentre(item);
            tap(p.x, p.y);
            return true;
        }
    }
    if (!target) target = boss;
    if (!target) return true;
    const float dx = float((uniform() * 2 - 1) * kAimError), dy = float((uniform() * 2 - 1) * kAimError);
    tap(target->getPositionX() + dx, target->getPositionY() + dy);
    return true;
}

}  // namespace desktop
