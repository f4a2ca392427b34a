/*
 * Chooses between half-size and full-size pictures at start-up and passes the choice to the file
 * look-up and the director. Later calls load the shared atlases and name the label font, reading
 * the saved language afresh each time, so a language change affects the next call but not nodes
 * already filled.
 */
#include "app/Common.h"

#include "data/Languages.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "state/MXGameConfig.h"

bool Common::soundOn = true;

namespace {

void addAtlas(engine::Node* node, const char* plist, const char* texture) {
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile(plist);
    // When no batch node can be made, the node gets no child, but the call that registers the
    // frames has already run.
    if (engine::Ptr<engine::SpriteBatchNode> batch = engine::SpriteBatchNode::create(texture)) {
        node->addChild(batch);
    }
}

}  // namespace

void Common::loadInGame(engine::Node* node) {
    if (!node) return;
    addAtlas(node, "ingame.plist", "ingame.png");
    const LanguageFiles& language = languageFiles(MXGameConfig::getCurrentLanguage());
    addAtlas(node, language.atlasPlist, language.atlasTexture);
}

const char* Common::getFontName() {
    return languageFiles(MXGameConfig::getCurrentLanguage()).font;
}

Common::ResourceSet Common::resourceSetFor(const engine::Size& framePixels, float maxTextureSize) {
    // A limit of 4096 with a frame 512 high gives the large set; a limit of 2048 gives the small
    // one at any height.
    if (maxTextureSize <= 2048 || framePixels.height < 512) return {"512", 0.5f};
    return {"1024", 1.0f};
}

Common::ResourceSet Common::chooseResourceSet(const engine::Size& framePixels, float maxTextureSize) {
    ResourceSet set = resourceSetFor(framePixels, maxTextureSize);
    engine::FileUtils::shared().setSearchPaths({set.directory, ""});
    engine::log("using %s", set.directory);
    engine::Director::shared().setContentScaleFactor(set.contentScale);
    return set;
}
