#include "desktop/app/DemoSession.h"

#include <cstdlib>

#include "desktop/app/DesktopGame.h"
#include "desktop/app/SceneQuery.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/EditBox.h"
#include "engine/scene/Director.h"

namespace desktop {

namespace {

constexpr double kPace = 0.6;        // between two actions, as a person taps
constexpr double kFindWithin = 4.0;  // how long a picture to tap may take to show
constexpr double kBattleAtMost = 900.0;

// The language buttons of the settings screen, in the order the rounds change to them.
const char* const kLanguageFrames[] = {"language_mya.png", "language_tha.png", "language_ida.png",
                                       "language_ena.png"};

}  // namespace

void DemoSession::tap(float x, float y) {
    engine::Director::shared().dispatchTouchBegan(0, engine::Vec2(x, y));
    engine::Director::shared().dispatchTouchEnded(0, engine::Vec2(x, y));
}

void DemoSession::buildRound() {
    auto tapFrame = [&](const char* frame) { steps_.push_back({Kind::TapFrame, frame, 0, 0, kFindWithin}); };
    auto tapIfShown = [&](const char* frame) { steps_.push_back({Kind::TapFrameIfShown, frame, 0, 0, 0}); };
    auto wait = [&](double s) { steps_.push_back({Kind::Wait, "", 0, 0, s}); };
    auto waitScreen = [&](const char* screen, double s) {
        steps_.push_back({Kind::WaitScreen, screen, 0, 0, s});
    };
    auto tapPoint = [&](float x, float y) { steps_.push_back({Kind::TapPoint, "", x, y, 0}); };
    auto type = [&](const std::string& text) { steps_.push_back({Kind::Type, text, 0, 0, 0}); };

    // The title: the daily reward's alert, then a touch once the title has played.
    waitScreen("MainMenuScene", 10);
    wait(1);
    tapIfShown("btn_ok.png");
    wait(3);
    tapPoint(512, 300);
    waitScreen("PrepareScene", 5);
    wait(1.5);

    // A battle with the health pack when one is in stock; a refill offer when stamina ran out is taken
    // while the cocoa lasts.
    {
        tapFrame("btn_gogame01a.png");
        wait(1);
        tapIfShown("item_01.png");
        tapFrame("btn_gogame01b.png");
        wait(1);
        tapIfShown("btn_ok.png");  // stamina ran out: the refill for cocoa
        wait(1);
        tapIfShown("btn_gogame01b.png");
        waitScreen("GameScene", 5);
        waitScreen("PrepareScene", kBattleAtMost);
        wait(2);
        tapIfShown("btn_ok.png");  // a leftover alert (an interstitial's close, a refill offer)
    }

    // The shop: the cocoa pack through the market, a video, a redeem code.
    tapFrame("btn_shop.png");
    waitScreen("ShopScene", 5);
    wait(1.5);
    tapFrame("shop_itembg02.png");
    wait(3);
    tapIfShown("btn_ok.png");
    tapFrame("shop_itembg01.png");
    wait(5);
    tapIfShown("btn_ok.png");
    wait(1);
    tapFrame("shop_itembg03.png");
    wait(1);
    tapPoint(256, 370);
    type("ZILVO" + std::to_string(2026 + round_));
    steps_.push_back({Kind::KeyReturn, "", 0, 0, 0});
    tapIfShown("btn_ok.png");
    steps_.push_back({Kind::WaitNetwork, "", 0, 0, 0});
    wait(1.5);
    tapIfShown("btn_ok.png");
    wait(1);
    tapFrame("btn_backmenu.png");
    waitScreen("PrepareScene", 5);
    wait(1);

    // The heroes: the next one, unlocked when the cocoa allows (the shop came first), and chosen.
    tapFrame("btn_info.png");
    waitScreen("InfoScene", 5);
    wait(1.5);
    tapFrame("btn_next.png");
    wait(1);
    tapIfShown("btn_unlock.png");
    wait(1);
    tapIfShown("btn_ok.png");
    wait(1.5);
    tapIfShown("btn_select.png");  // choosing a hero leads back to the prepare scene by itself
    wait(1);
    tapIfShown("btn_backmenu.png");
    waitScreen("PrepareScene", 5);
    wait(1);

    // The sticker album, both pages.
    tapFrame("btn_collection.png");
    waitScreen("CollectionScene", 5);
    wait(1.5);
    tapFrame("btn_next2.png");
    wait(2);
    tapFrame("btn_back2.png");
    wait(1);
    tapFrame("btn_backmenu.png");
    waitScreen("PrepareScene", 5);
    wait(1);

    // The leaderboard: a name when it asks for one, then the board.
    tapFrame("btn_leaderboard.png");
    waitScreen("LeaderboardScene", 5);
    wait(1.5);
    tapPoint(256, 300);
    type("Demo" + std::to_string(round_ + 1));
    steps_.push_back({Kind::KeyReturn, "", 0, 0, 0});
    tapIfShown("btn_ok.png");
    steps_.push_back({Kind::WaitNetwork, "", 0, 0, 0});
    wait(2);
    steps_.push_back({Kind::WaitNetwork, "", 0, 0, 0});
    wait(2);
    tapIfShown("btn_ok.png");  // a failed request's message
    tapFrame("btn_backmenu.png");
    waitScreen("PrepareScene", 5);
    wait(1);

    // The settings: sound off and on again, then the next language, which opens the title.
    tapFrame("btn_set.png");
    waitScreen("SettingScene", 5);
    wait(1.5);
    tapIfShown("btn_setting_soundon.png");
    wait(1);
    tapIfShown("btn_setting_soundoff.png");
    wait(1);
    tapFrame(kLanguageFrames[round_ % 4]);
}

bool DemoSession::step(double now) {
    if (runningScreen() == "GameScene" && next_ < steps_.size()) {
        // The battle player has the screen; waits go on counting.
        const Kind kind = steps_[next_].kind;
        if (kind != Kind::Wait && kind != Kind::WaitScreen && kind != Kind::WaitNetwork) return false;
    }
    if (next_ >= steps_.size()) {
        steps_.clear();
        next_ = 0;
        buildRound();
        ++round_;
    }
    if (now < nextActionAt_) return true;
    const Step step = steps_[next_];  // a copy: recovering inserts steps
    if (stepStartedAt_ < 0) stepStartedAt_ = now;
    bool done = false;
    bool recover = false;
    switch (step.kind) {
        case Kind::KeyBack:
            // On the title the back key would end the game: a touch leads on instead.
            if (runningScreen() == "MainMenuScene") {
                tap(512, 300);
            } else {
                engine::Director::shared().dispatchKeyBack();
            }
            done = true;
            break;
        case Kind::TapFrame:
        case Kind::TapFrameIfShown: {
            if (runningScreen() == "GameScene" && step.kind == Kind::TapFrameIfShown) {
                done = true;  // the battle player has the screen
                break;
            }
            engine::Node* node = findNodeShowingFrame(currentScene(), step.text);
            if (node) {
                engine::Vec2 at = worldCentre(node);
                tap(at.x, at.y);
                done = true;
            } else if (step.kind == Kind::TapFrameIfShown) {
                done = true;
            } else if (now - stepStartedAt_ > step.seconds) {
                engine::log("demo: no %s on %s; step skipped", step.text.c_str(), runningScreen().c_str());
                ++skipped_;
                done = true;
                recover = true;
            }
            break;
        }
        case Kind::TapPoint:
            tap(step.x, step.y);
            done = true;
            break;
        case Kind::Type:
            game_.typeText(step.text);
            done = true;
            break;
        case Kind::KeyReturn:
            game_.pressReturn();
            done = true;
            break;
        case Kind::Wait:
            done = now - stepStartedAt_ >= step.seconds;
            break;
        case Kind::WaitNetwork:
            // Headless frames run far faster than a reply travels; in a window the frames go on meanwhile.
            if (headless_ && engine::HttpClient::shared().pending() > 0)
                engine::HttpClient::shared().waitIdle();
            done = engine::HttpClient::shared().pending() == 0;
            break;
        case Kind::WaitScreen:
            if (runningScreen() == step.text) {
                done = true;
            } else if (now - stepStartedAt_ > step.seconds) {
                engine::log("demo: %s did not come (on %s); step skipped", step.text.c_str(),
                            runningScreen().c_str());
                ++skipped_;
                done = true;
                recover = true;
            }
            break;
    }
    if (recover) {
        // Lost: close whatever is in front (an alert, a field) and go back one screen, as a player would.
        const std::vector<Step> back = {{Kind::TapFrameIfShown, "btn_cancel.png", 0, 0, 0},
                                        {Kind::TapFrameIfShown, "btn_ok.png", 0, 0, 0},
                                        {Kind::KeyBack, "", 0, 0, 0},
                                        {Kind::Wait, "", 0, 0, 1.5}};
        steps_.insert(steps_.begin() + static_cast<long>(next_) + 1, back.begin(), back.end());
    }
    if (done) {
        if (std::getenv("ZILVO_DEMO_TRACE"))
            engine::log("demo step %zu kind %d %s at %.1f on %s", next_, int(step.kind), step.text.c_str(),
                        now, runningScreen().c_str());
        ++next_;
        stepStartedAt_ = -1;
        if (step.kind != Kind::Wait && step.kind != Kind::WaitScreen && step.kind != Kind::WaitNetwork)
            nextActionAt_ = now + kPace;
    }
    return runningScreen() != "GameScene";
}

}  // namespace desktop
