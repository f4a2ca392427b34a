#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ((std::vector<std::string>{"nativeInit", "nativeSetAlignment", "nativeLoadAd",
                                        "nativeSetVisible", "nativeDelete"}),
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
