/*
 * Keeps a text's measured layout in step with its properties. Setters that affect measurement
 * ignore an unchanged value, otherwise store it and call updateLayout(), which asks the installed
 * FontMetrics for lines and sizes, sets the content size and raises the revision. lineOrigin()
 * then places each line from that stored layout, so it is only as fresh as the last measurement.
 */
#include "engine/nodes/Label.h"

namespace engine {

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Ptr<Label> Label::create() {
    return makeRef<Label>();
}

Ptr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return makeRef<Label>(text, fontName, fontSize, Size(), TextHAlignment::Center, TextVAlignment::Top);
}

Ptr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeRef<Label>(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                 TextHAlignment hAlignment, TextVAlignment vAlignment) {
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize > 0 ? fontSize : 0;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    updateLayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateLayout();
}

void Label::setFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    updateLayout();
}

void Label::setFontSize(float size) {
    // Clamped before the comparison, so a negative size on a label already at 0 returns without
    // measuring.
    size = size > 0 ? size : 0;
    if (size == fontSize_) return;
    fontSize_ = size;
    updateLayout();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    updateLayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == hAlignment_) return;
    hAlignment_ = alignment;
    updateLayout();
}

// Changes neither the lines nor the content size, so raising the revision is enough; lineOrigin()
// reads the new value on its next call.
void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    ++revision_;
}

void Label::enableShadow(const Vec2& offset, float opacity, float blur) {
    shadow_ = true;
    shadowOffset_ = offset;
    shadowOpacity_ = opacity < 0 ? 0 : opacity;
    shadowBlur_ = blur < 0 ? 0 : blur;
    ++revision_;
}

void Label::disableShadow() {
    shadow_ = false;
    ++revision_;
}

void Label::updateLayout() {
    TextStyle style;
    style.fontName = fontName_;
    style.fontSize = fontSize_;
    // A width of 0 or less turns wrapping off.
    style.wrapWidth = dimensions_.width > 0 ? dimensions_.width : 0;
    style.alignment = hAlignment_;
    layout_ = FontMetrics::current().measure(text_, style);
    Size size = layout_.size;
    // Each positive box dimension replaces the measured one independently: a box of 200 x 0 keeps
    // width 200 and takes the height of the wrapped text.
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    setContentSize(size);
    ++revision_;
}

Vec2 Label::lineOrigin(std::size_t line) const {
    if (line >= layout_.lines.size()) return Vec2();
    Size box = getContentSize();
    float width = line < layout_.lineWidths.size() ? layout_.lineWidths[line] : 0;
    float x = 0;
    // Goes negative when a line is wider than the box, so the overflow is shared by both sides.
    if (hAlignment_ == TextHAlignment::Center)
        x = (box.width - width) * 0.5f;
    else if (hAlignment_ == TextHAlignment::Right)
        x = box.width - width;
    float textHeight = layout_.lineHeight * float(layout_.lines.size());
    float top = box.height;  // Top alignment: the first line starts at the top of the box
    if (vAlignment_ == TextVAlignment::Center)
        top = (box.height + textHeight) * 0.5f;
    else if (vAlignment_ == TextVAlignment::Bottom)
        top = textHeight;
    // Node y grows upwards, so later lines sit lower. Box height 100, two lines of 24, centred:
    // top is (100 + 48) / 2 = 74, and the lines start at y 50 and 26.
    return Vec2(x, top - layout_.lineHeight * float(line + 1));
}

}  // namespace engine
