// The prepare scene's item view: the two items a battle can take ("01" the health pack, "02" the super-skill
// item) as buttons with their stock, a panel that describes the last one clicked, and the offer to buy one
// with cocoa when none is left.
//
// MXSelectionItem: a sprite button "item_<id>.png" with its stock (top left), its price in cocoa (bottom
// left, shown only while out of stock) and a selection mark "item_<id>a.png". An item out of stock is drawn
// dark and cannot be selected; selecting plays the button sound.
// MXItemDescription: the item's icon "item_<id>_icon.png", its name and its localized description
// ("item_desc_<id>") wrapped in 350 x 200.
// ItemSelectionLayer: built off screen at (w, 0) with the band and the buttons transparent; fadeMoveIn
// brings it in. Entering observes MXGameConfig::kItemCountChangedNotification (the stock shown follows
// every change); leaving removes its observers and reports "use_item" ("kelmora" / "gizmek") for each
// selected item. Clicking an item shows it in the panel and toggles its selection; out of stock, it opens
// the purchase alert (one at a time). OK buys one with cocoa when there is enough (else only the log line
// "Not enough money") and then selects the item if it is in stock.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "state/GameManager.h"
#include "widgets/ImageLabel.h"
#include "widgets/MXAlertLayer.h"
#include "widgets/MXTrotting.h"

enum ItemType { ITEM_HEALTH_PACK = 1, ITEM_SUPER_SKILL = 2 };

class MXSelectionItem : public engine::MenuItemSprite {
  public:
    static engine::Ptr<MXSelectionItem> create(engine::Ptr<ItemData> data, engine::Ref* target,
                                               Callback callback);
    using engine::MenuItemSprite::init;
    bool init(engine::Ptr<ItemData> data, engine::Ref* target, Callback callback);

    int getCount() const { return count; }
    // The stock: its text, the price shown only below 1, the picture dark at 0 or less.
    void setCount(int n);
    // Plays the button sound when s; an item out of stock is never selected.
    void setSelected(bool s);
    void updateAppearence();

    virtual bool isSelected() const { return selectedFlag; }
    virtual const std::string& getId() const { return id; }
    virtual const std::string& getName() const { return name; }
    virtual const std::string& getDescription() const { return description; }
    virtual int getPrice() const { return price; }
    virtual void setPrice(int value) { price = value; }
    virtual int getType() const { return type; }
    virtual void setType(int value) { type = value; }
    virtual ItemData* getData() const { return data.get(); }

    engine::Label* getCountLabel() const { return countLabel.get(); }
    ImageLabel* getPriceLabel() const { return priceLabel.get(); }
    engine::Sprite* getMark() const { return mark.get(); }

  private:
    engine::Ptr<ItemData> data;
    std::string id;
    std::string name;
    std::string description = "---";
    int price = 0;
    int type = 0;
    int count = 0;
    bool selectedFlag = false;
    engine::Ptr<engine::Label> countLabel;
    engine::Ptr<ImageLabel> priceLabel;
    engine::Ptr<engine::Sprite> mark;
};

class MXItemDescription : public engine::Node {
  public:
    static engine::Ptr<MXItemDescription> create(const engine::Size& size);
    bool init(const engine::Size& size);
    void setItemData(const ItemData* item);
    void updateUI();

    engine::Sprite* getIcon() const { return icon.get(); }
    engine::Label* getNameLabel() const { return nameLabel.get(); }
    engine::Label* getDescriptionLabel() const { return descriptionLabel.get(); }

  private:
    engine::Ptr<engine::Sprite> icon;
    engine::Ptr<engine::Label> nameLabel;
    engine::Ptr<engine::Label> descriptionLabel;
};

class ItemSelectionLayer : public engine::Layer {
  public:
    static constexpr const char* kUseItemEvent = "use_item";
    static constexpr const char* kHealthPackEventValue = "kelmora";
    static constexpr const char* kSuperSkillEventValue = "gizmek";

    static engine::Ptr<ItemSelectionLayer> create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void updateUI(engine::Ref* object);
    void onClickItem(engine::Ref* item);
    void onHealthPackAlert(engine::MenuItem* button);
    void onSuperSkillAlert(engine::MenuItem* button);
    void fadeMoveIn(const engine::Vec2& point);
    // The records of the selected items, looked up again by id, in button order.
    GameManager::ItemList getSelectedItems() const;
    engine::Ptr<MXAlertLayer> createAlert(const std::string& text, engine::Ptr<ItemData> item,
                                          engine::Ref* target, MXAlertLayer::Callback callback);
    // Stops following the stock (the battle is about to take items from it).
    void stopObserving();

    MXSelectionItem* getItem(int index) const { return index == 0 ? first.get() : second.get(); }
    MXAlertLayer* getPurchaseAlert() const { return purchaseAlert.get(); }
    MXItemDescription* getDescription() const { return description.get(); }
    engine::Menu* getMenu() const { return menu.get(); }

  private:
    void purchase(engine::MenuItem* button, MXSelectionItem* item, const char* eventValue);

    engine::Ptr<MXSelectionItem> first;
    engine::Ptr<MXSelectionItem> second;
    engine::Ptr<engine::Menu> menu;
    engine::Ptr<engine::Sprite> band;
    engine::Ptr<MXTrotting> titleStrip;
    engine::Ptr<MXItemDescription> description;
    engine::Ptr<MXAlertLayer> purchaseAlert;
};
