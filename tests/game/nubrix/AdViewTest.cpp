#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/RecordingHost.h"
#include "nubrix/AdView.h"
#include "nubrix/NativeBridge.h"

TEST(AdView, ShowAdsMakesAlignsAttachesAndLoadsTheBanner) {
    auto rec = std::make_shared<host::RecordingHost>();
    host::install(rec);
    host::setBannerClass("com/nubrix/ads/BannerView");
    rec->answer("com/nubrix/base/Activity", "getBundleString", "(Ljava/lang/String;)Ljava/lang/String;",
                host::CallResult::text("banner-unit"));
    {
        engine::Ptr<engine::Node> parent = engine::Node::create();
        Nubrix::showAds(parent.get(), 5, false);
        ASSERT_EQ(1u, parent->getChildren().size());
        auto* view = dynamic_cast<Nubrix::AdView*>(parent->getChildren()[0].get());
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(0, view->getHorizontalAlignment());
        EXPECT_EQ(-1, view->getVerticalAlignment());
        EXPECT_EQ(5, view->getLocalZOrder());
        view->setVisible(false);
        EXPECT_FALSE(view->isVisible());
    }
    std::vector<std::string> methods;
    for (const auto& c : rec->calls())
        if (c.classPath == "com/nubrix/ads/BannerView") methods.push_back(c.method);
    // Added to its parent before loading; detached as the parent goes, then deleted.
    EXPECT_EQ((std::vector<std::string>{"nativeInit", "nativeSetAlignment", "nativeSetParent", "nativeLoadAd",
                                        "nativeSetVisible", "nativeSetParent", "nativeDelete"}),
              methods);
    auto init = rec->callsTo("com/nubrix/ads/BannerView", "nativeInit");
    ASSERT_EQ(1u, init.size());
    EXPECT_EQ(std::string("banner-unit"), std::get<std::string>(init[0].args[1]));

    // Without a registered banner class nothing reaches the host, and the view still works as a node.
    host::setBannerClass("");
    rec->clear();
    engine::Ptr<Nubrix::AdView> alone = Nubrix::AdView::create(0, "x");
    alone->useLocation(2);
    EXPECT_EQ(2, alone->getUsedLocation());
    EXPECT_TRUE(rec->calls().empty());
    host::install(nullptr);
}

// The host hears 1 when the banner gets a parent and 0 when it loses it, whatever happens to the running
// scene around that parent.
TEST(AdView, AttachmentFollowsTheParentNotTheRunningScene) {
    auto rec = std::make_shared<host::RecordingHost>();
    host::install(rec);
    host::setBannerClass("com/nubrix/ads/BannerView");
    auto parentValues = [&] {
        std::vector<int> values;
        for (const auto& c : rec->callsTo("com/nubrix/ads/BannerView", "nativeSetParent"))
            values.push_back(std::get<int>(c.args[0]));
        return values;
    };
    engine::Director& director = engine::Director::shared();
    engine::Ptr<engine::Scene> first = engine::Scene::create();
    engine::Ptr<engine::Node> holder = engine::Node::create();
    first->addChild(holder);
    director.runWithScene(first);
    director.step(0);

    engine::Ptr<Nubrix::AdView> view = Nubrix::AdView::create(0, "unit");
    holder->addChild(view);
    EXPECT_EQ(std::vector<int>{1}, parentValues());

    // Replaced twice under the banner: it left and re-entered the running scene, but its parent never
    // changed.
    director.replaceScene(engine::Scene::create());
    director.step(0);
    first->removeChild(holder.get());
    engine::Ptr<engine::Scene> third = engine::Scene::create();
    third->addChild(holder);
    director.replaceScene(third);
    director.step(0);
    EXPECT_EQ(std::vector<int>{1}, parentValues());

    view->removeFromParent();
    EXPECT_EQ((std::vector<int>{1, 0}), parentValues());
    holder->addChild(view);
    EXPECT_EQ((std::vector<int>{1, 0, 1}), parentValues());

    director.resetForTests();
    host::setBannerClass("");
    host::install(nullptr);
}
