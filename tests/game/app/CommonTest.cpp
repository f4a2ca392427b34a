/*
 * Checks how the app picks its picture set, its font and its in-game atlases. Each test drives
 * Common's static functions and then reads the result back from engine singletons: the search
 * paths, the content scale, the log and the sprite frame cache. Since those outlive a test, the
 * fixture gives every test its own settings file and TearDown puts the log and search paths back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/Common.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "state/MXGameConfig.h"

namespace {

class CommonHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zilvo-common-XXXXXX";
        directory = mkdtemp(pattern);
        engine::SettingsStore::shared().open(directory + "/settings.plist");
    }
    void TearDown() override {
        // One test's sink writes into a vector local to its body, so the sink goes first, before
        // anything else here can log.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        engine::FileUtils::shared().setSearchPaths({""});
        std::string command = "rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::string directory;
};

TEST_F(CommonHelpers, ResourceSetFollowsTextureSizeAndFrameHeight) {
    struct Case {
        float width, height, maxTexture;
        const char* directory;
        float scale;
    };
    // Width does not decide: 1024 wide gives the large set at 512 high and the small one at 511,
    // even with an 8192 texture limit.
    const Case cases[] = {
        {1920, 1080, 2048, "512", 0.5f},  // 2048 itself is small, whatever the frame
        {1920, 1080, 4096, "1024", 1.0f}, {800, 480, 4096, "512", 0.5f},
        {1024, 512, 4096, "1024", 1.0f},                                // exactly 512 high is large enough
        {1024, 511, 8192, "512", 0.5f},   {1024, 800, 0, "512", 0.5f},  // no reported size
    };
    for (const Case& c : cases) {
        Common::ResourceSet set = Common::resourceSetFor(engine::Size(c.width, c.height), c.maxTexture);
        EXPECT_STREQ(set.directory, c.directory) << c.width << "x" << c.height << " max " << c.maxTexture;
        EXPECT_EQ(set.contentScale, c.scale);
    }
}

TEST_F(CommonHelpers, ChoosingASetInstallsItsLookUpOrderLogsAndScales) {
    std::vector<std::string> lines;
    engine::setLogToStderr(false);
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    Common::chooseResourceSet(engine::Size(1920, 1080), 4096);
    EXPECT_EQ(engine::FileUtils::shared().searchPaths(), (std::vector<std::string>{"1024", ""}));
    EXPECT_EQ(engine::Director::shared().getContentScaleFactor(), 1.0f);
    // A second choice must replace the first: the paths become "512" and "", with no "1024" left
    // between them.
    Common::chooseResourceSet(engine::Size(800, 480), 4096);
    EXPECT_EQ(engine::FileUtils::shared().searchPaths(), (std::vector<std::string>{"512", ""}));
    EXPECT_EQ(engine::Director::shared().getContentScaleFactor(), 0.5f);
    // Comparing the whole vector also proves that each choice logs one line and nothing more.
    EXPECT_EQ(lines, (std::vector<std::string>{"using 1024", "using 512"}));
}

TEST_F(CommonHelpers, FontFollowsTheSavedLanguage) {
    const std::pair<int, const char*> cases[] = {{0, "fonts/bradybun.ttf"},
                                                 {2, "fonts/bradybun.ttf"},
                                                 {4, "fonts/FreeSans.ttf"},
                                                 {7, "fonts/bradybun.ttf"}};
    for (const auto& c : cases) {
        MXGameConfig::setLanguage(c.first);
        EXPECT_STREQ(Common::getFontName(), c.second) << c.first;
    }
}

TEST_F(CommonHelpers, LoadInGameAddsBothAtlasesToTheNode) {
    const std::string resources = ZILVO_BINARY_DIR "/resources";
    engine::FileUtils::shared().setResourceRoot(resources);
    // 800 high with a 4096 limit selects the "1024" set, so the plist looked for next is found
    // through that folder.
    Common::chooseResourceSet(engine::Size(1024, 800), 4096);
    if (!engine::FileUtils::shared().isFileExist("ingame.plist"))
        GTEST_SKIP() << "no built resources in " << resources;
    MXGameConfig::setLanguage(7);  // an unknown language still gets the English atlas
    engine::Ptr<engine::Node> node = engine::Node::create();
    Common::loadInGame(node.get());
    EXPECT_EQ(node->getChildren().size(), 2u);
    EXPECT_TRUE(engine::SpriteFrameCache::shared().findSpriteFrame("item_01_icon.png"));
    // The frame cache is shared by the process; emptied so later tests do not find these frames.
    engine::SpriteFrameCache::shared().removeSpriteFrames();
}

}  // namespace
