#include "desktop/app/ScriptDriver.h"

#include <cstdio>

#include "desktop/app/DesktopGame.h"
#include "desktop/app/ExitSignals.h"
#include "desktop/app/Files.h"
#include "desktop/app/SceneQuery.h"
#include "desktop/app/ScreenRegistry.h"
#include "desktop/cli/RecordHeader.h"
#include "desktop/cli/Text.h"
#include "engine/core/Modules.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/EditBox.h"
#include "engine/scene/Director.h"
#include "engine/services/SettingsStore.h"

namespace desktop {

namespace {

void tapAt(const engine::Vec2& point) {
    engine::Director::shared().dispatchTouchBegan(0, point);
    engine::Director::shared().dispatchTouchEnded(0, point);
}

// A recorded session replays only on the screen it was recorded on: the same frame size, resource set and
// language (its seed and clock were taken at start-up).
bool checkRecordHeader(DesktopGame& game, const ScriptCommand& c, std::string* error) {
    RecordHeader header;
    if (!parseRecordHeader(c.text, &header, error)) return false;
    RecordHeader here;
    game.describeRun(&here);
    std::string differs;
    if (header.width != here.width || header.height != here.height)
        differs = "size " + std::to_string(header.width) + "x" + std::to_string(header.height) + ", not " +
                  std::to_string(here.width) + "x" + std::to_string(here.height);
    else if (header.resources != here.resources)
        differs = "resource set " + header.resources + ", not " + here.resources;
    else if (header.language != here.language)
        differs = "language " + std::to_string(header.language) + ", not " + std::to_string(here.language);
    if (differs.empty()) return true;
    *error = "record: the session was recorded with " + differs + " as here";
    return false;
}

// A script is text that a person writes; anything this long is not one.
constexpr std::size_t kMaxScriptBytes = 64u << 20;

}  // namespace

bool runCommand(DesktopGame& game, const ScriptCommand& c, bool* quit, std::string* error) {
    engine::Director& director = engine::Director::shared();
    switch (c.op) {
        case ScriptOp::Invalid:
            *error = c.text;
            return false;
        case ScriptOp::Wait:
            game.advance(c.number);
            return true;
        case ScriptOp::Tap:
            tapAt(engine::Vec2(c.x, c.y));
            return true;
        case ScriptOp::Down:
            director.dispatchTouchBegan(0, engine::Vec2(c.x, c.y));
            return true;
        case ScriptOp::Up:
            director.dispatchTouchMoved(0, engine::Vec2(c.x, c.y));
            director.dispatchTouchEnded(0, engine::Vec2(c.x, c.y));
            return true;
        case ScriptOp::Move:
            director.dispatchTouchMoved(0, engine::Vec2(c.x, c.y));
            return true;
        case ScriptOp::TapFrame: {
            engine::Node* node = findNodeShowingFrame(director.getRunningScene(), c.text);
            if (!node) {
                *error = "tap-frame: no visible node shows frame " + shortened(c.text);
                return false;
            }
            tapAt(worldCentre(node));
            return true;
        }
        case ScriptOp::KeyBack:
            director.dispatchKeyBack();
            return true;
        case ScriptOp::KeyReturn: {
            engine::EditBox* box = engine::EditBox::focused();
            if (!box) {
                *error = "key return: no edit box has focus";
                return false;
            }
            game.pressReturn();
            return true;
        }
        case ScriptOp::KeyBackspace:
            if (!engine::EditBox::focused()) {
                *error = "key backspace: no edit box has focus";
                return false;
            }
            game.deleteBackward();
            return true;
        case ScriptOp::Type: {
            if (!engine::EditBox::focused()) {
                *error = "type: no edit box has focus";
                return false;
            }
            game.typeText(c.text);
            return true;
        }
        case ScriptOp::Background:
            game.enterBackground();
            return true;
        case ScriptOp::WaitNetwork:
            // Headless frames run faster than a reply travels: block until every request sent so far (and
            // any that the delivered answers send in turn) has been answered and delivered.
            do {
                engine::HttpClient::shared().waitIdle();
                game.advance(DesktopGame::kFrame);
            } while (engine::HttpClient::shared().pending() > 0 && !game.stopRequested());
            return true;
        case ScriptOp::WaitModules:
            // The modules that load in the background (the audio, the HTTP library) come in within a real
            // session's first second, at no fixed game time headless: let them in now, and take the frame in
            // which the audio comes up.
            engine::modules::finishLoads();
            game.advance(DesktopGame::kFrame);
            return true;
        case ScriptOp::Foreground:
            game.enterForeground();
            return true;
        case ScriptOp::ClockForward:
            game.moveClock(c.number);
            return true;
        case ScriptOp::AwaitReplies:
            engine::HttpClient::shared().waitIdle();
            return true;
        case ScriptOp::Record:
            return checkRecordHeader(game, c, error);
        case ScriptOp::Setting: {
            game.recordLine(c.source);
            engine::SettingsStore& store = engine::SettingsStore::shared();
            // Numbers as the parser read and range-checked them ("1e3" is 1000).
            if (c.type == "int")
                store.setInt(c.key, int(c.number));
            else if (c.type == "float")
                store.setFloat(c.key, float(c.number));
            else if (c.type == "bool")
                store.setBool(c.key, c.text == "true" || c.text == "1");
            else
                store.setString(c.key, c.text);
            return true;
        }
        case ScriptOp::Screenshot: {
            std::string reason;
            if (!game.screenshot(c.text, &reason)) {
                *error = "screenshot: cannot write " + shortened(c.text) + ": " + reason;
                return false;
            }
            return true;
        }
        case ScriptOp::Dump: {
            std::string reason;
            if (!writeOutputFile(c.text, dumpJson(game.gameTime()), &reason)) {
                *error = "dump: cannot write " + shortened(c.text) + ": " + reason;
                return false;
            }
            return true;
        }
        case ScriptOp::DumpProcess: {
            std::string reason;
            if (!writeOutputFile(c.text, processJson(game.gameTime()), &reason)) {
                *error = "dump-process: cannot write " + shortened(c.text) + ": " + reason;
                return false;
            }
            return true;
        }
        case ScriptOp::Open: {
            std::string why;
            if (!openScreen(c.text, &why)) {
                *error = "open: " + why;
                return false;
            }
            game.recordLine(c.source);
            return true;
        }
        case ScriptOp::ExpectScreen: {
            std::string screen = runningScreen();
            if (screen != c.text) {
                *error = "expect-screen: running screen is " +
                         (screen.empty() ? std::string("nothing") : screen) + ", not " + shortened(c.text);
                return false;
            }
            return true;
        }
        case ScriptOp::Quit:
            *quit = true;
            return true;
    }
    *error = "unhandled command";
    return false;
}

int runScript(DesktopGame& game, const std::string& path) {
    std::string content, reason;
    if (!readInputFile(path, kMaxScriptBytes, &content, &reason)) {
        std::fprintf(stderr, "zilvo: cannot read the script %s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    // The first frame applies the first scene, so line 1 already sees it.
    game.frame(DesktopGame::kFrame);
    for (const ScriptCommand& command : parseScript(content)) {
        // A signal during start-up or during the last line stops the script before its next line.
        if (exitSignal() != 0) break;
        // The game ended itself (the back key on the title): a line left to run cannot do what it says.
        if (game.stopRequested()) {
            std::fprintf(stderr, "%s\n", scriptError(path, command, "the game has already ended").c_str());
            return 1;
        }
        bool quit = false;
        std::string error;
        if (!runCommand(game, command, &quit, &error)) {
            std::fprintf(stderr, "%s\n", scriptError(path, command, error).c_str());
            return 1;
        }
        if (quit) break;
    }
    return 0;
}

}  // namespace desktop
