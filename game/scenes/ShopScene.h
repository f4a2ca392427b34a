// ShopScene: where the player gets cocoa. Three buttons: the 200-cocoa pack through the store package (tag
// 2), a redeem code typed into an alert and checked by the redeem service (tag 3), and 50 free cocoa for a
// rewarded video (tag 4, enabled only when a video is available as the screen is built). The cocoa count
// at the right stays current with the store's balance events and the video's reward.
//
// Building: the background, the top navigator (back to the prepare scene), a dark band, the three buttons
// side by side at (0.75 w/2, h/2), the count at (1.7 w/2 + 10, h/2) and the redeem alert, hidden, kept as
// a child for the whole visit. The redeem result is observed from the build on.
// Entering: back key on, the stored count shown, buying enabled, the balance and video notifications
// observed. Leaving (back button or back key): the prepare scene through a 0.2 s horizontal flip. Exiting
// drops every observer and the back key.
//
// Buying: a press starts one purchase and then ignores presses for 5 s (a timer every 5 s enables buying
// again). The store adds the cocoa itself and posts the balance; this screen only shows the stored count.
// Redeem: OK with a code submits it (the client encodes it); OK without one and Cancel only close the alert,
// which is emptied for the next opening. A granted "give:cocoa_N" adds N, saturating at the int range.
// Main thread only.
#pragma once

#include <string>

#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "widgets/MXAlertLayer.h"
#include "widgets/MXTopNavigator.h"

class ShopScene : public engine::Layer, public engine::EditBoxDelegate {
  public:
    static constexpr int kBuyTag = 2;
    static constexpr int kRedeemTag = 3;
    static constexpr int kVideoTag = 4;
    static constexpr int kVideoCocoa = 50;
    static constexpr float kPurchaseLockSeconds = 5;
    static constexpr const char* kCocoaPackId = "MX_ITEM_ID_200cocoa";
    static constexpr const char* kVideoScreenName = "qx_name";
    static constexpr const char* kRedeemGrantPrefix = "give:cocoa_";

    // A new scene holding a new shop.
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<ShopScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void shopItemButtonPress(engine::Ref* sender);
    void onRedeemAlertPressed(engine::MenuItem* button);
    void backButtonPress(engine::Ref* sender);
    void enablePurchase();
    void updateCococaCount(engine::Ref* object);
    void onVideoDone(engine::Ref* object);
    void onRedeemResult(engine::Ref* response);
    void setCocoaCount(int n);

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;

    int getShownCocoa() const { return cocoaCount_; }
    bool isPurchaseEnabled() const { return purchaseEnabled_; }
    const std::string& getRedeemText() const { return redeemText_; }
    engine::Menu* getItemMenu() const { return itemMenu_.get(); }
    engine::Label* getCountLabel() const { return countLabel_.get(); }
    MXAlertLayer* getRedeemAlert() const { return redeemAlert_.get(); }

  private:
    static void showMessage(const char* key);
    void buildButtons(const engine::Size& visible);
    void buildCount(const engine::Size& visible);
    void buildRedeemAlert(const engine::Size& visible);

    int cocoaCount_ = 0;
    std::string redeemText_;
    bool purchaseEnabled_ = false;
    engine::Ptr<engine::Label> countLabel_;
    engine::Ptr<engine::MenuItemLabel> countItem_;
    engine::Ptr<engine::Menu> itemMenu_;
    engine::Ptr<engine::Menu> countMenu_;
    engine::Ptr<MXAlertLayer> redeemAlert_;
    engine::Ptr<engine::EditBox> redeemField_;
};
