// EditBox: a one-field text input on a nine-slice background, with a Label child that shows the text
// (or the placeholder while the text is empty).
//
// Focus: at most one edit box is focused (EditBox::focused()). A tap that begins and ends inside a box
// focuses it; a tap that begins outside the focused box ends its editing. The box takes touches as a
// targeted, swallowing delegate with Menu's priority (-128) while it is running, visible and enabled.
// A box that leaves the scene loses focus.
//
// Text arrives from the platform (the desktop window's text input, the script driver's "type" and
// "key return") through the focused box: insertText(utf8), deleteBackward(), returnPressed().
// A text wider than the box shows its end (the part being typed): the longest tail of whole code points
// that fits between the paddings; getText() is always the whole text.
// The maximum length counts UTF-8 code points (a Thai character with its marks is several): input past it
// is cut off at a code point; ill-formed UTF-8 (judged by engine/core/Utf8.h) and control characters are
// dropped. Numeric and decimal modes accept only digits (and one '.', one leading '-' for decimal).
//
// Delegate order: editBoxEditingDidBegin when focused; editBoxTextChanged after each change made by input
// (not by setText); on return editBoxEditingDidEnd then editBoxReturn, and the box loses focus. Losing focus
// any other way sends editBoxEditingDidEnd only. The delegate is not owned.
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

enum class KeyboardReturnType { Default, Done, Send, Search, Go };
enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxInputFlag {
    Password,
    Sensitive,
    InitialCapsWord,
    InitialCapsSentence,
    InitialCapsAllCharacters
};

class EditBox : public Node, public TargetedTouchDelegate {
  public:
    static constexpr int kDefaultTouchPriority = -128;

    // background: a nine-slice sprite (made with NineSliceSprite::create) or null for none.
    static Ptr<EditBox> create(const Size& size, Ptr<NineSliceSprite> background);
    // The background by name (a sprite frame, else an image file) with its cap insets; a background that
    // cannot be found leaves the box without one (the caches log the name).
    static Ptr<EditBox> create(const Size& size, const std::string& backgroundName,
                               const Rect& capInsets = Rect());
    EditBox();
    ~EditBox() override;
    using Node::init;
    bool init(const Size& size, Ptr<NineSliceSprite> background);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName) { setFont(fontName, fontSize_); }
    void setFontSize(float fontSize) { setFont(fontName_, fontSize); }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFontColor(const Color3B& color);
    // 0 or less: no limit.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    // Lower numbers are served first (default kDefaultTouchPriority); a box on an alert that swallows
    // touches is given a lower number than the alert. Takes effect at once while the box is running.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    NineSliceSprite* getBackground() const { return background_.get(); }
    // The child that shows the text or the placeholder.
    Label* getLabel() const { return label_.get(); }

    // ---- focus and input ----
    static EditBox* focused();
    // Told every time the focus moves: the newly focused box, or null when no box has it any more (a
    // phone's view shows and hides its soft keyboard by it). A move from one box to another tells null,
    // then the new box. One listener; an empty function removes it.
    static void setFocusListener(std::function<void(EditBox* focused)> listener);
    // Focuses this box (ending another's editing first). False when disabled or not running.
    bool attachWithIME();
    // Ends editing when this box is focused.
    void detachWithIME();
    bool isFocused() const { return focused() == this; }
    // Appends text to the focused box, within the maximum length. Returns whether the text changed.
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    void returnPressed();

    // ---- touches ----
    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void onEnter() override;
    void onExit() override;
    void setContentSize(const Size& size) override;

  private:
    bool containsWorldPoint(const Vec2& point) const;
    std::string acceptable(const std::string& utf8) const;
    void refreshLabel();
    void endEditing(bool returned);

    Ptr<NineSliceSprite> background_;
    Ptr<Label> label_;
    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_ = 20;
    Color3B fontColor_ = Color3B::white();
    Color3B placeholderColor_{180, 180, 180};
    int maxLength_ = 0;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxInputMode inputMode_ = EditBoxInputMode::SingleLine;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::InitialCapsAllCharacters;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
    int touchPriority_ = kDefaultTouchPriority;
};

}  // namespace engine
