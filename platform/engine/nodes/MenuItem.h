// Menu items: the buttons a Menu lays out and activates.
//
// MenuItem is the base: a node with a callback (called with the item as sender on activation), a tag, an
// enabled flag and a selected (pressed) state that the menu sets while a touch is held on it. Its hit area
// is its content box (0, 0, width, height) in its own space, so scale and rotation count. Anchor
// (0.5, 0.5). A plain MenuItem with a content size is an invisible button.
//
// MenuItemSprite shows one of three nodes: the selected image while pressed (when it has one), the
// disabled image while disabled (when it has one), otherwise the normal image. An item without a pressed
// look of its own (no selected image, or one showing the normal image's sprite frame) draws its normal
// image darker (colour x 0.7) while pressed, so that every button shows the press. The images are children
// anchored at (0, 0) at (0, 0), and the item's content size is the normal image's.
// MenuItemImage builds those images from names: a sprite frame of that name when the frame cache has one,
// otherwise an image file ("" = no image).
// MenuItemLabel shows a label: pressed, it is scaled by 1.2 (back to its own scale on release); disabled,
// the label is drawn in the disabled colour. Its content size follows the label's.
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;

    static Ptr<MenuItem> create(Callback callback = nullptr);
    MenuItem();
    bool init() override { return true; }
    bool init(Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Calls the callback when enabled. The item is kept alive during the call.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The hit area in the item's own space.
    Rect rect() const { return Rect(Vec2(), getContentSize()); }
    // Brings the content size up to date with what the item shows (a label whose text changed).
    virtual void updateContentSize() {}

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemSprite : public MenuItem {
  public:
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Callback callback = nullptr);
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled,
                                      Callback callback = nullptr);
    using MenuItem::init;
    bool init(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback);

    void setNormalImage(Ptr<Node> image);
    void setSelectedImage(Ptr<Node> image);
    void setDisabledImage(Ptr<Node> image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void updateContentSize() override;

  private:
    void replaceImage(Ptr<Node>& slot, Ptr<Node> image);
    void updateImagesVisibility();
    bool hasOwnPressedLook() const;

    static constexpr float kPressedShade = 0.7f;
    bool shaded_ = false;
    Color3B unshadedColor_;

    Ptr<Node> normal_;
    Ptr<Node> selectedImage_;
    Ptr<Node> disabled_;
};

class MenuItemImage : public MenuItemSprite {
  public:
    // Null when the normal image cannot be made (the caches log why).
    static Ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                     Callback callback = nullptr);
    static Ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback = nullptr);
    using MenuItemSprite::init;
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              Callback callback);
};

class MenuItemLabel : public MenuItem {
  public:
    static Ptr<MenuItemLabel> create(Ptr<Node> label, Callback callback = nullptr);
    using MenuItem::init;
    bool init(Ptr<Node> label, Callback callback);

    void setLabel(Ptr<Node> label);
    Node* getLabel() const { return label_.get(); }
    // Sets the text when the label is a Label (or LabelAtlas) and resizes the item.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void updateContentSize() override;

  private:
    Ptr<Node> label_;
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_;
    float originalScale_ = 1;
    bool pressed_ = false;
};

// A MenuItemLabel on a Label in the process-wide default font (setFontName / setFontSize; "" and 32 until
// set).
class MenuItemFont : public MenuItemLabel {
  public:
    static Ptr<MenuItemFont> create(const std::string& text, Callback callback = nullptr);
    using MenuItemLabel::init;
    bool init(const std::string& text, Callback callback);

    static void setFontName(const std::string& fontName);
    static const std::string& fontName();
    static void setFontSize(float size);
    static float fontSize();
};

}  // namespace engine
