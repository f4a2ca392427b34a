/*
 * Turns one touch at a time into the press and activation of a menu item, and lays children out in
 * a row or a column. touchBegan finds an item with itemAtWorldPoint and holds it in selected_ with
 * tracking_ set; touchMoved and touchEnded repeat that hit test and compare the result with the
 * held item. A touch that ends, is cancelled, or is cut short by disabling the menu or leaving the
 * scene goes through releaseTouch, which clears both fields.
 */
#include "engine/nodes/Menu.h"

#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"

namespace engine {

Menu::Menu() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
}

Ptr<Menu> Menu::create() {
    return makeRef<Menu>();
}

Ptr<Menu> Menu::create(const std::vector<Ptr<MenuItem>>& items) {
    return makeRef<Menu>(items);
}

bool Menu::init() {
    return init(std::vector<Ptr<MenuItem>>());
}

bool Menu::init(const std::vector<Ptr<MenuItem>>& items) {
    if (!Layer::init()) return false;
    Size visible = Director::shared().getVisibleSize();
    setContentSize(visible);
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(visible.width * 0.5f, visible.height * 0.5f);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (const Ptr<MenuItem>& item : items) {
        if (item) addChild(item);
    }
    setTouchEnabled(true);
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // The touch may still be down, but with tracking_ cleared its later move and end calls do
    // nothing.
    if (!enabled && tracking_) releaseTouch();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    std::vector<Ptr<Node>> children = getChildren();
    // Starting at minus one padding leaves gaps only between items: widths 40 and 60 with padding
    // 5 give -5 + 45 + 65 = 105, so x starts at -52.5 and the positions are -32.5 and 22.5.
    float width = -padding;
    for (const Ptr<Node>& child : children) {
        if (auto* item = dynamic_cast<MenuItem*>(child.get())) item->updateContentSize();
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2;
    for (const Ptr<Node>& child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    std::vector<Ptr<Node>> children = getChildren();
    float height = -padding;
    for (const Ptr<Node>& child : children) {
        if (auto* item = dynamic_cast<MenuItem*>(child.get())) item->updateContentSize();
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    // Starts at the top edge and works down, so the first child is the highest.
    float y = height / 2;
    for (const Ptr<Node>& child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

MenuItem* Menu::itemAtWorldPoint(const Vec2& worldPoint) const {
    const std::vector<Ptr<Node>>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // rect() reads the content size, which is stale if a label's text was changed directly.
        item->updateContentSize();
        if (item->rect().containsPoint(item->convertToNodeSpace(worldPoint))) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // While one touch is held, a second is refused, so selected_ cannot be replaced in mid-press.
    if (tracking_ || !enabled_ || !isRunning() || !isShownWithAncestors()) return false;
    MenuItem* item = itemAtWorldPoint(touch->getLocation());
    if (!item) return false;
    selected_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_ || !selected_) return;
    // Another item lying in front of the held one also counts as moving off, because the hit test
    // returns the front-most.
    bool over = itemAtWorldPoint(touch->getLocation()) == selected_.get();
    if (over && !selected_->isSelected())
        selected_->selected();
    else if (!over && selected_->isSelected())
        selected_->unselected();
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_) return;
    Ptr<Menu> keepMenu(this);
    Ptr<MenuItem> item = selected_;
    // Tested before releaseTouch, which shrinks a pressed label item and with it the hit area.
    // Releasing before activate lets the handler find no item held.
    bool inside = item && itemAtWorldPoint(touch->getLocation()) == item.get();
    releaseTouch();
    if (inside && enabled_) item->activate();
}

void Menu::touchCancelled(Touch*) {
    if (tracking_) releaseTouch();
}

void Menu::onExit() {
    if (tracking_) releaseTouch();
    Layer::onExit();
}

void Menu::releaseTouch() {
    // Both fields are cleared before unselected() runs, so code called from there sees no touch in
    // progress.
    Ptr<MenuItem> item = std::move(selected_);
    tracking_ = false;
    if (item && item->isSelected()) item->unselected();
}

}  // namespace engine
