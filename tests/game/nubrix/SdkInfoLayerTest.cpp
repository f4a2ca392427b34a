/*
 * These tests check the layer that lists the SDK settings and service addresses as rows of labels.
 * The first measures the built font and checks that the chosen size is the largest whose lines
 * still fit the screen height. The second installs a host with a few known values, creates the
 * layer and compares its labels in child order, with their colours and positions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "ClientFixture.h"
#include "engine/nodes/FontMetrics.h"
#include "engine/nodes/Label.h"
#include "engine/render/TtfText.h"
#include "nubrix/SdkInfoLayer.h"

using Nubrix::SdkInfoLayer;

// Measured in the shipped font, as the game measures it.
TEST(SdkInfoLayer, FontSizeFollowsTheScreenAndKeepsTheLowestLineOnIt) {
    const std::string resources = ZILVO_BINARY_DIR "/resources";
    struct stat info;
    // The font is a build product, so without it the test is skipped rather than failed.
    if (stat((resources + "/" + SdkInfoLayer::kFontFile).c_str(), &info) != 0)
        GTEST_SKIP() << "no built resources in " << resources;
    engine::FileUtils::shared().setResourceRoot(resources);
    engine::FileUtils::shared().setSearchPaths({""});
    // Measuring needs the font file, so the resource root and search path are set first.
    engine::FontMetrics::install(std::make_shared<engine::TtfFontMetrics>());
    EXPECT_EQ(30, SdkInfoLayer::fontSizeFor(1536));
    EXPECT_EQ(30, SdkInfoLayer::fontSizeFor(2048));
    // The lowest line sits 43.5 line units down. At height 800 a unit may therefore be at most 800
    // / 43.5, about 18.4. The size is also capped at 60 up to height 1024 and at 30 above it.
    for (float height : {640.0f, 800.0f, 1024.0f, 1100.0f}) {
        int size = SdkInfoLayer::fontSizeFor(height);
        EXPECT_LE(size, height > 1024 ? 30 : 60) << height;
        EXPECT_LE(43.5f * SdkInfoLayer::lineUnit(size), height) << height;
        EXPECT_GT(43.5f * SdkInfoLayer::lineUnit(size + 1), height) << height;  // the largest size that fits
    }
    engine::FontMetrics::install(nullptr);
}

TEST(SdkInfoLayer, ListsEveryValueAndTheServiceUrlsOnScreen) {
    auto hostStandIn = std::make_shared<clienttest::KeyedHost>();
    // The layer reads the host when it is created, so these values have to be in place first. Keys
    // left out show how unset values are displayed.
    hostStandIn->booleans["IAP"] = true;
    hostStandIn->strings["CbId"] = "cb-123";
    hostStandIn->strings["FlurryId"] = "";
    host::install(hostStandIn);
    engine::Director& d = engine::Director::shared();
    d.setFrameSize(1024, 800);
    d.setDesignResolutionSize(1024, 800, engine::ResolutionPolicy::ExactFit);
    engine::Ptr<SdkInfoLayer> layer = SdkInfoLayer::create();
    ASSERT_TRUE(layer);
    EXPECT_EQ(200, layer->getOpacity());

    std::map<std::string, const engine::Label*> byText;
    std::vector<std::string> order;
    for (const auto& child : layer->getChildren()) {
        auto* label = dynamic_cast<const engine::Label*>(child.get());
        ASSERT_NE(nullptr, label);
        EXPECT_GE(label->getPositionY(), 0) << label->getString();
        EXPECT_LE(label->getPositionY(), 800) << label->getString();
        EXPECT_FLOAT_EQ(512, label->getPositionX());
        // Equal texts overwrite each other, so for a repeated text such as "Unsupported" the map
        // keeps the last label; order keeps them all.
        byText[label->getString()] = label;
        order.push_back(label->getString());
    }
    ASSERT_EQ(28u, order.size());  // 11 rows and 3 URLs, each a label and a value
    // Labels have even indices and their values the odd index that follows.
    EXPECT_EQ("IAP", order[0]);
    EXPECT_EQ("Supported", order[1]);
    EXPECT_EQ(engine::Color3B(0, 255, 0), byText["Supported"]->getColor());
    EXPECT_EQ("Unsupported", order[3]);
    EXPECT_EQ(engine::Color3B(255, 0, 0), byText["Unsupported"]->getColor());
    EXPECT_EQ("Chartboost ID", order[8]);
    EXPECT_EQ("cb-123", order[9]);
    EXPECT_EQ("---", order[13]);  // FlurryId: empty counts as not set
    EXPECT_EQ("https://127.0.0.1:10001/leaderboard", order[23]);
    EXPECT_EQ("http://127.0.0.1:10000/ziredivizad/redeem.php", order[25]);
    EXPECT_EQ("https://127.0.0.1:10001/ziredivizad/events.php", order[27]);
    // Each value sits one line unit below its label.
    float h = float(SdkInfoLayer::lineUnit(SdkInfoLayer::fontSizeFor(800)));
    // The y axis points up, so the label has the greater y and the difference is positive.
    EXPECT_FLOAT_EQ(h, byText["IAP"]->getPositionY() - byText["Supported"]->getPositionY());
    host::install(nullptr);
}
