/*
 * Runs a text field that takes typed input only while it holds the focus, which one box at most
 * has in the whole process. A touch that begins and ends inside an enabled, running box takes the
 * focus; a touch that begins elsewhere, disabling the box or leaving the scene gives it up. New
 * text passes acceptable() and the length limit before it is stored, and refreshLabel() then
 * derives what the label shows. The delegate hears of typing and of editing that begins or ends,
 * but not of changes made by setText or setMaxLength.
 */
#include "engine/nodes/EditBox.h"

#include <vector>

#include "engine/core/Utf8.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"

namespace engine {

namespace {
// A raw pointer that does not keep the box alive; the destructor clears it, so it does not outlast
// its box. Returned by reference so that setFocusedBox can write it.
EditBox*& focusedBox() {
    static EditBox* box = nullptr;
    return box;
}
std::function<void(EditBox*)>& focusListener() {
    static std::function<void(EditBox*)> listener;
    return listener;
}
// Every change of the focused box passes through here, so the listener hears each one.
void setFocusedBox(EditBox* box) {
    if (focusedBox() == box) return;
    // Stored before the listener runs, so a listener that asks focused() gets the new box.
    focusedBox() = box;
    if (focusListener()) focusListener()(box);
}
const float kTextPadding = 5;
}  // namespace

EditBox::EditBox() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

EditBox::~EditBox() {
    // Goes straight to setFocusedBox because endEditing would take a Ptr to an object already
    // being destroyed. The listener is told, the delegate is not.
    if (focusedBox() == this) setFocusedBox(nullptr);
    if (registered_) Director::shared().getTouchDispatcher().removeTargetedDelegate(this);
}

Ptr<EditBox> EditBox::create(const Size& size, Ptr<NineSliceSprite> background) {
    return makeRef<EditBox>(size, std::move(background));
}

Ptr<EditBox> EditBox::create(const Size& size, const std::string& backgroundName, const Rect& capInsets) {
    return create(size, NineSliceSprite::create(backgroundName, capInsets));
}

bool EditBox::init(const Size& size, Ptr<NineSliceSprite> background) {
    background_ = std::move(background);
    if (background_) {
        // A background that already sits in another node is refused, and the init fails before the
        // label is made.
        if (background_->getParent()) return false;
        background_->setAnchorPoint(Vec2(0, 0));
        background_->setPosition(0, 0);
        addChild(background_, 0);
    }
    label_ = Label::create("", fontName_, fontSize_);
    label_->setAnchorPoint(Vec2(0, 0.5f));
    addChild(label_, 1);
    // Lets a fade of the box reach the background and the label.
    setCascadeOpacityEnabled(true);
    // Comes after the children are made, as setContentSize also sizes the background and places
    // the label.
    setContentSize(size);
    refreshLabel();
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setPreferredSize(size);
    // The label's anchor is the middle of its left edge, so a 200 x 40 box puts it at (5, 20).
    if (label_) label_->setPosition(kTextPadding, size.height * 0.5f);
    refreshLabel();
}

void EditBox::setText(const std::string& text) {
    text_.clear();  // the filters judge the new text on its own
    // In Decimal mode with "1.5" still stored, the new text "2.5" would lose its point and come
    // out as "25".
    std::string accepted = acceptable(text);
    if (maxLength_ > 0) accepted = utf8::truncate(accepted, std::size_t(maxLength_));
    text_ = accepted;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    label_->setFontName(fontName);
    label_->setFontSize(fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    // A limit of 0 or less means no limit. Lengths are compared in code points, not bytes.
    if (maxLength_ > 0 && utf8::length(text_) > std::size_t(maxLength_)) {
        text_ = utf8::truncate(text_, std::size_t(maxLength_));
        refreshLabel();
    }
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) detachWithIME();
}

void EditBox::refreshLabel() {
    if (!label_) return;
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setColor(placeholderColor_);
        return;
    }
    // A password shows one star per code point.
    const std::string shown =
        inputFlag_ == EditBoxInputFlag::Password ? std::string(utf8::length(text_), '*') : text_;
    label_->setString(shown);
    label_->setColor(fontColor_);
    const float room = getContentSize().width - 2 * kTextPadding;
    // A 200 wide box leaves 190 for the text. The measuring relies on the label taking its new
    // size as soon as its string is set.
    if (room <= 0 || label_->getContentSize().width <= room) return;
    // Too wide for the box: show the end, where the typing happens. The longest tail of whole code points
    // that fits, found by halving (a tail's width grows with its length).
    std::vector<std::size_t> starts;  // byte offset of each code point
    for (std::size_t i = 0; i < shown.size(); i += utf8::sequenceLength(shown, i)) starts.push_back(i);
    // The tail of length fits is known to fit (0 is the empty tail) and the one of length tooWide
    // is known not to; the loop narrows the gap to 1. With 10 code points of which 6 fit, it tries
    // 5 (fits), 7 (too wide) and 6 (fits), and stops with fits = 6.
    std::size_t fits = 0, tooWide = starts.size();  // tail lengths in code points
    while (tooWide - fits > 1) {
        const std::size_t mid = fits + (tooWide - fits) / 2;
        // Counting from the end of starts cuts at the first byte of a code point, so no character
        // is split.
        label_->setString(shown.substr(starts[starts.size() - mid]));
        if (label_->getContentSize().width <= room)
            fits = mid;
        else
            tooWide = mid;
    }
    // Set once more because the last length tried may have been a too wide one. When not even one
    // code point fits, the label is empty.
    label_->setString(fits ? shown.substr(starts[starts.size() - fits]) : std::string());
}

std::string EditBox::acceptable(const std::string& utf8Text) const {
    std::string out;
    // Text is appended to what is stored, so a point already there rules out another.
    bool hasPoint = text_.find('.') != std::string::npos;
    for (const std::string& cp : utf8::split(utf8Text)) {
        unsigned char first = static_cast<unsigned char>(cp[0]);
        if (cp.size() == 1 && first >= 0x80) continue;            // malformed byte
        if (cp.size() == 1 && (first < 0x20 || first == 0x7F)) {  // control character
            // A line break passes in Any mode only; the other control characters are dropped in
            // each mode.
            if (!(first == '\n' && inputMode_ == EditBoxInputMode::Any)) continue;
        }
        if (inputMode_ == EditBoxInputMode::Numeric || inputMode_ == EditBoxInputMode::PhoneNumber) {
            bool digit = cp.size() == 1 && first >= '0' && first <= '9';
            bool phone = inputMode_ == EditBoxInputMode::PhoneNumber && cp.size() == 1 &&
                         (first == '+' || first == '*' || first == '#' || first == ' ' || first == '-');
            if (!digit && !phone) continue;
        } else if (inputMode_ == EditBoxInputMode::Decimal) {
            bool digit = cp.size() == 1 && first >= '0' && first <= '9';
            // "1.2.3" typed into an empty Decimal box becomes "1.23", and "--5" becomes "-5": a
            // minus counts only as the very first character.
            bool point = cp == "." && !hasPoint;
            bool minus = cp == "-" && text_.empty() && out.empty();
            if (!digit && !point && !minus) continue;
            if (point) hasPoint = true;
        }
        out += cp;
    }
    return out;
}

EditBox* EditBox::focused() {
    return focusedBox();
}

void EditBox::setFocusListener(std::function<void(EditBox* focused)> listener) {
    focusListener() = std::move(listener);
}

bool EditBox::attachWithIME() {
    if (!enabled_ || !isRunning()) return false;
    if (focusedBox() == this) return true;
    // The old box finishes first, so its delegate hears the end before this one's hears the
    // beginning, and the focus listener gets null in between.
    if (EditBox* other = focusedBox()) other->detachWithIME();
    setFocusedBox(this);
    // The delegate may release the last outside reference to the box; this one keeps it alive
    // until the method returns.
    Ptr<EditBox> keepAlive(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
    return true;
}

void EditBox::detachWithIME() {
    if (focusedBox() == this) endEditing(false);
}

void EditBox::endEditing(bool returned) {
    // Cleared before the delegate is called, so a detachWithIME from inside the callback does
    // nothing and the end is reported once.
    setFocusedBox(nullptr);
    Ptr<EditBox> keepAlive(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // The delegate is tested again because the first callback may have removed it.
    if (returned && delegate_) delegate_->editBoxReturn(this);
}

bool EditBox::insertText(const std::string& utf8Text) {
    if (!isFocused()) return false;
    std::string accepted = acceptable(utf8Text);
    if (maxLength_ > 0) {
        std::size_t have = utf8::length(text_);
        // With a limit of 8 and 6 code points stored, 2 more are taken and the rest is cut. The
        // comparison comes first because the subtraction is unsigned and would wrap round below
        // zero.
        std::size_t room = have >= std::size_t(maxLength_) ? 0 : std::size_t(maxLength_) - have;
        accepted = utf8::truncate(accepted, room);
    }
    // Input that was filtered out entirely, or that met a full box, changes nothing and is not
    // reported.
    if (accepted.empty()) return false;
    text_ += accepted;
    refreshLabel();
    Ptr<EditBox> keepAlive(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    return true;
}

bool EditBox::deleteBackward() {
    if (!isFocused() || text_.empty()) return false;
    text_ = utf8::dropLast(text_);
    refreshLabel();
    Ptr<EditBox> keepAlive(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    return true;
}

void EditBox::returnPressed() {
    // Return ends the editing too: the delegate gets editBoxEditingDidEnd, then editBoxReturn. It
    // adds no text.
    if (isFocused()) endEditing(true);
}

bool EditBox::containsWorldPoint(const Vec2& point) const {
    // The point is taken into the box's own space, so the test also holds for a moved, scaled or
    // turned box.
    return Rect(Vec2(), getContentSize()).containsPoint(convertToNodeSpace(point));
}

bool EditBox::touchBegan(Touch* touch) {
    bool inside =
        enabled_ && isRunning() && isShownWithAncestors() && containsWorldPoint(touch->getLocation());
    // A touch that begins outside ends the editing, and false leaves that touch to others.
    if (!inside && isFocused()) detachWithIME();
    return inside;
}

void EditBox::touchEnded(Touch* touch) {
    // The position is tested again: a finger that slid off the box before lifting does not start
    // editing.
    if (enabled_ && isRunning() && containsWorldPoint(touch->getLocation())) attachWithIME();
}

void EditBox::onEnter() {
    Node::onEnter();
    // Not swallowing would let a tap meant for the box reach the game behind it.
    Director::shared().getTouchDispatcher().addTargetedDelegate(this, touchPriority_, true);
    registered_ = true;
}

void EditBox::onExit() {
    if (registered_) Director::shared().getTouchDispatcher().removeTargetedDelegate(this);
    registered_ = false;
    // Comes before Node::onExit, so a box that leaves the scene while focused still reports the
    // end of editing to its delegate.
    detachWithIME();
    Node::onExit();
}

void EditBox::setTouchPriority(int priority) {
    touchPriority_ = priority;
    // Outside the scene only the number is kept, and onEnter registers with it. While registered,
    // the box has to be removed and added again for the new priority to count.
    if (!registered_) return;
    Director::shared().getTouchDispatcher().removeTargetedDelegate(this);
    Director::shared().getTouchDispatcher().addTargetedDelegate(this, touchPriority_, true);
}

}  // namespace engine
