/*
 * Implements the buttons that a menu presses and activates. The base item keeps the callback and
 * the enabled and selected flags. The sprite variant works out its whole look from those flags in
 * updateImagesVisibility after each change, while the label variant changes scale and colour
 * directly and remembers the values to put back. The image and font variants only build nodes from
 * names or text and hand them to the init of the class they extend. Sprite and label items copy
 * their content size, and so their hit area, from the normal image or the label.
 */
#include "engine/nodes/MenuItem.h"

#include "engine/core/Log.h"
#include "engine/nodes/LabelAtlas.h"

namespace engine {

// ---- MenuItem ----

MenuItem::MenuItem() {
    // Centred, so the enlarged look of a pressed label item grows evenly around its middle.
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Ptr<MenuItem> MenuItem::create(Callback callback) {
    return makeRef<MenuItem>(std::move(callback));
}

bool MenuItem::init(Callback callback) {
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    // Calling an empty std::function would throw, so an item without a callback does nothing.
    if (!enabled_ || !callback_) return;
    Ptr<MenuItem> keepAlive(this);
    Callback callback = callback_;  // the handler may replace the item's callback
    callback(this);
}

// ---- MenuItemSprite ----

Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Callback callback) {
    return makeRef<MenuItemSprite>(std::move(normal), std::move(selected), Ptr<Node>(), std::move(callback));
}

Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled,
                                           Callback callback) {
    return makeRef<MenuItemSprite>(std::move(normal), std::move(selected), std::move(disabled),
                                   std::move(callback));
}

bool MenuItemSprite::init(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback) {
    if (!MenuItem::init(std::move(callback))) return false;
    // A null normal image is accepted here and leaves the content size as it was.
    setNormalImage(std::move(normal));
    setSelectedImage(std::move(selected));
    setDisabledImage(std::move(disabled));
    return true;
}

void MenuItemSprite::replaceImage(Ptr<Node>& slot, Ptr<Node> image) {
    // Must come before the parent check: the image already in the slot has this item as its parent
    // and would be reported as an error. That check also stops one node from filling two slots.
    if (slot == image) return;
    if (image && image->getParent()) {
        log("menu item: an image that already has a parent cannot be used");
        return;
    }
    if (slot) removeChild(slot.get(), true);
    slot = std::move(image);
    if (slot) {
        slot->setAnchorPoint(Vec2(0, 0));
        slot->setPosition(0, 0);
        addChild(slot);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Ptr<Node> image) {
    if (shaded_ && normal_) normal_->setColor(unshadedColor_);  // the old image leaves as it came
    // With the flag cleared, updateImagesVisibility records the new image's own colour and shades
    // it afresh if the item is pressed at that moment.
    shaded_ = false;
    replaceImage(normal_, std::move(image));
    updateContentSize();
}

void MenuItemSprite::setSelectedImage(Ptr<Node> image) {
    replaceImage(selectedImage_, std::move(image));
}

void MenuItemSprite::setDisabledImage(Ptr<Node> image) {
    replaceImage(disabled_, std::move(image));
}

void MenuItemSprite::updateContentSize() {
    // Follows the normal image even while another one is shown, so the hit area does not change
    // during a press.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

bool MenuItemSprite::hasOwnPressedLook() const {
    if (!selectedImage_) return false;
    const auto* normal = dynamic_cast<const Sprite*>(normal_.get());
    const auto* pressed = dynamic_cast<const Sprite*>(selectedImage_.get());
    // Two sprites with the same non-empty frame name would look alike, so the press needs the
    // darker shade instead. Empty names prove nothing, and nodes that are not sprites count as a
    // look of their own.
    return !(normal && pressed && !normal->getDisplayFrameName().empty() &&
             normal->getDisplayFrameName() == pressed->getDisplayFrameName());
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item never counts as pressed, so disabling it in mid-press also takes the shade
    // off.
    const bool pressed = isEnabled() && isSelected();
    Node* shown = normal_.get();
    if (!isEnabled() && disabled_)
        shown = disabled_.get();
    else if (pressed && hasOwnPressedLook())
        shown = selectedImage_.get();
    // At most one image stays visible; with no disabled image, a disabled item goes on showing the
    // normal one.
    for (Node* image : {normal_.get(), selectedImage_.get(), disabled_.get()}) {
        if (image) image->setVisible(image == shown);
    }
    // Without a picture of its own for the press, the normal one is drawn darker while pressed.
    const bool shade = pressed && shown == normal_.get() && normal_;
    // This runs after each state change, so shaded_ guards the saved colour. Without it a second
    // pass would take the dark colour for the original: 255 becomes 178, then 124.
    if (shade && !shaded_) {
        unshadedColor_ = normal_->getColor();
        normal_->setColor(Color3B(static_cast<uint8_t>(unshadedColor_.r * kPressedShade),
                                  static_cast<uint8_t>(unshadedColor_.g * kPressedShade),
                                  static_cast<uint8_t>(unshadedColor_.b * kPressedShade)));
        shaded_ = true;
    } else if (!shade && shaded_) {
        if (normal_) normal_->setColor(unshadedColor_);
        shaded_ = false;
    }
}

// ---- MenuItemImage ----

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         Callback callback) {
    return makeRef<MenuItemImage>(normal, selected, std::string(), std::move(callback));
}

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, Callback callback) {
    return makeRef<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                         Callback callback) {
    auto image = [](const std::string& name) {
        return name.empty() ? nullptr : Sprite::createWithName(name);
    };
    // Only the normal image is required. A selected or disabled image that is null just leaves the
    // item with its normal picture in that state.
    Ptr<Sprite> normalImage = image(normal);
    if (!normalImage) return false;
    return MenuItemSprite::init(normalImage, image(selected), image(disabled), std::move(callback));
}

// ---- MenuItemLabel ----

Ptr<MenuItemLabel> MenuItemLabel::create(Ptr<Node> label, Callback callback) {
    return makeRef<MenuItemLabel>(std::move(label), std::move(callback));
}

bool MenuItemLabel::init(Ptr<Node> label, Callback callback) {
    if (!label || !MenuItem::init(std::move(callback))) return false;
    // Lets the item's own opacity and colour reach the label, which is a child node.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setLabel(std::move(label));
    return true;
}

void MenuItemLabel::setLabel(Ptr<Node> label) {
    // A null label, the current one or one that already has a parent is ignored without a log
    // line, and the old label stays.
    if (!label || label == label_ || label->getParent()) return;
    if (label_) removeChild(label_.get(), true);
    label_ = std::move(label);
    label_->setAnchorPoint(Vec2(0, 0));
    label_->setPosition(0, 0);
    addChild(label_);
    // Read before the disabled colour goes on, so that enabling the item later brings back the
    // label's own colour.
    enabledColor_ = label_->getColor();
    if (!isEnabled()) label_->setColor(disabledColor_);
    updateContentSize();
}

void MenuItemLabel::setString(const std::string& text) {
    // Any other kind of node keeps its content; only the item's size is refreshed.
    if (auto* label = dynamic_cast<Label*>(label_.get()))
        label->setString(text);
    else if (auto* atlas = dynamic_cast<LabelAtlas*>(label_.get()))
        atlas->setString(text);
    updateContentSize();
}

void MenuItemLabel::updateContentSize() {
    if (label_) setContentSize(label_->getContentSize());
}

void MenuItemLabel::selected() {
    if (!isEnabled()) return;
    MenuItem::selected();
    // The scale is saved on the first call only, so repeated calls do not add up: an item at 0.5
    // goes to 0.6 and stays there, and unselected() returns it to 0.5.
    if (!pressed_) originalScale_ = getScale();
    pressed_ = true;
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    // An item disabled while held must still get past this check, or it would stay enlarged.
    if (!isEnabled() && !pressed_) return;
    MenuItem::unselected();
    if (pressed_) setScale(originalScale_);
    pressed_ = false;
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this check, disabling twice would save the disabled colour as enabledColor_ and the
    // real one would be lost.
    if (enabled == isEnabled()) return;
    if (label_) {
        // Saved at the moment of disabling, so a colour given to the label while it was enabled is
        // kept.
        if (!enabled) enabledColor_ = label_->getColor();
        label_->setColor(enabled ? enabledColor_ : disabledColor_);
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemFont ----

namespace {
// Statics inside functions are built on first use, so the defaults are ready even for code that
// runs during static initialisation.
std::string& defaultFontName() {
    static std::string name;
    return name;
}
float& defaultFontSize() {
    static float size = 32;
    return size;
}
}  // namespace

Ptr<MenuItemFont> MenuItemFont::create(const std::string& text, Callback callback) {
    return makeRef<MenuItemFont>(text, std::move(callback));
}

bool MenuItemFont::init(const std::string& text, Callback callback) {
    // The defaults are read once, here; changing them later affects only items made afterwards.
    return MenuItemLabel::init(Label::create(text, defaultFontName(), defaultFontSize()),
                               std::move(callback));
}

void MenuItemFont::setFontName(const std::string& fontName) {
    defaultFontName() = fontName;
}
const std::string& MenuItemFont::fontName() {
    return defaultFontName();
}
void MenuItemFont::setFontSize(float size) {
    // Zero or a negative size keeps the current default.
    defaultFontSize() = size > 0 ? size : defaultFontSize();
}
float MenuItemFont::fontSize() {
    return defaultFontSize();
}

}  // namespace engine
