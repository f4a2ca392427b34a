// FontMetrics: how big a text is in a font, so labels know their content size without drawing.
//
// One implementation is installed process-wide. The default is a fixed-advance stand-in (every UTF-8 code
// point 0.6 x size wide, lines 1.2 x size high) that tests rely on; the presentation layer installs metrics
// from the real fonts. Both wrap the same way (layoutLines): explicit "\n" breaks; with a wrap width > 0,
// words move to the next line when they do not fit (Thai, written without spaces, breaks between the words
// of libthai's dictionary: LineBreaks.h), and a word wider than the box breaks between letters.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/nodes/LineBreaks.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextStyle {
    std::string fontName;
    float fontSize = 12;
    float wrapWidth = 0;  // 0: no wrapping
    TextHAlignment alignment = TextHAlignment::Left;
};

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float lineHeight = 0;
    Size size;  // widest line x (lines x lineHeight)
};

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    virtual TextLayout measure(const std::string& text, const TextStyle& style) const = 0;

    // Installs the process-wide metrics; nullptr restores the fixed-advance default.
    static void install(std::shared_ptr<const FontMetrics> metrics);
    static const FontMetrics& current();
};

class FixedAdvanceMetrics : public FontMetrics {
  public:
    TextLayout measure(const std::string& text, const TextStyle& style) const override;
};

// Splits text into lines as described above; widthOf measures one candidate line, thai finds the words
// of Thai runs.
std::vector<std::string> layoutLines(const std::string& text, float wrapWidth,
                                     const std::function<float(const std::string&)>& widthOf,
                                     const ThaiWordBreaker& thai = ThaiWordBreaker::shared());

}  // namespace engine
