/*
 * Both fitters lower the font size by trial and let the label measure itself after each change:
 * the one-line fitter jumps by the ratio of widths, the box fitter steps down 8 percent at a time
 * because rewrapping changes the height in jumps.
 */
#include "widgets/MXLabelFit.h"

namespace {

constexpr int kMaxSteps = 40;

float widestLine(const engine::Label* label) {
    return label->getLayout().size.width;
}

}  // namespace

void fitLabelToWidth(engine::Label* label, float maxWidth, float minSize) {
    if (!label || maxWidth <= 0) return;
    for (int step = 0; step < kMaxSteps; ++step) {
        const float width = label->getContentSize().width;
        const float size = label->getFontSize();
        if (width <= maxWidth || size <= minSize) return;
        // Width grows about linearly with the size; the loop corrects what rounding leaves.
        float next = size * maxWidth / width;
        // At least half a point comes off each round, so rounding cannot stall the loop: size 40
        // at width 201 for 200 gives 39.8, taken down to 39.5.
        if (next > size - 0.5f) next = size - 0.5f;
        label->setFontSize(next < minSize ? minSize : next);
    }
}

void fitLabelToBox(engine::Label* label, const engine::Size& box, float minSize) {
    if (!label || box.width <= 0 || box.height <= 0) return;
    label->setDimensions(engine::Size(box.width, 0));  // measures the wrapped height
    for (int step = 0; step < kMaxSteps; ++step) {
        const float size = label->getFontSize();
        const bool fits = label->getContentSize().height <= box.height && widestLine(label) <= box.width;
        if (fits || size <= minSize) break;
        const float next = size * 0.92f;
        label->setFontSize(next < minSize ? minSize : next);
    }
    label->setDimensions(box);
}
