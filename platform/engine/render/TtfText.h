// Text through SDL2_ttf (HarfBuzz shaping): font files opened once per size, metrics for label layout,
// and label pictures.
//
// Fonts are resource names looked up through FileUtils; the bytes stay in memory while the font is open.
// A font that is missing or does not open logs one line (once per file): its metrics fall back to the
// fixed-advance stand-in so layout stays sane, and its labels draw nothing.
//
// Shaping: each text is shaped with the script its letters need (Thai for Thai letters, Latin otherwise,
// which covers Vietnamese with its stacked marks), left to right.
//
// Does not know about renderers: pictures are SDL surfaces (ARGB8888, straight alpha, white glyphs that the
// renderer tints with the label colour). Main thread only.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/FontMetrics.h"

namespace engine {

class FontLibrary {
  public:
    static FontLibrary& shared();
    ~FontLibrary();

    // A font file at one pixel size.
    using SizedFont = std::pair<std::string, int>;

    // The font at a pixel size (clamped to 1..512), or null (logged once per file) when unusable.
    TTF_Font* font(const std::string& name, int pixelSize);
    // Width in pixels of one line of text, shaped as it will be drawn.
    int lineWidth(TTF_Font* font, const std::string& text);
    // Closes every font (tests, and before the TTF library shuts down).
    void clear();
    // Closes every font but those named at their pixel sizes, and lets go the bytes of every file left with
    // no open font; a closed font opens again when asked for. Each open size holds its own faces, glyph
    // cache and shaping plans (about 100 KB), and labels fitted to their texts come in many sizes, so the
    // director's picture purge keeps only the sizes the running scene's labels are measured at
    // (Director::purgeUnusedPictures): the sizes of screens and languages left behind do not stay. A
    // label's picture is drawn at its size times the frame's scale, which opens again when next needed.
    void closeAllBut(const std::set<SizedFont>& keep);
    std::size_t openFontCount() const { return fonts_.size(); }
    // The font and pixel size that text of `name` at `pointSize` is measured with (TtfFontMetrics).
    static SizedFont measuredAt(const std::string& name, float pointSize);

  private:
    FontLibrary() = default;
    struct FontFile {
        std::vector<unsigned char> bytes;
        bool unusable = false;
    };
    std::map<std::string, FontFile> files_;
    std::map<SizedFont, TTF_Font*> fonts_;
};

// Sets the HarfBuzz script for a text before measuring or drawing it.
void prepareShaping(TTF_Font* font, const std::string& text);

// Label layout that matches what the renderer draws: widths and line heights from the real font.
class TtfFontMetrics : public FontMetrics {
  public:
    TextLayout measure(const std::string& text, const TextStyle& style) const override;
};

// A picture of laid-out lines: the picture is ceil(box * scale) pixels; each line is drawn at
// origins[i] (points, node space, bottom-left of the line box, y up) scaled to pixels. Null when the font
// is unusable or there is nothing to draw. With blurRadius > 0 the picture is blurred (for shadows) and
// grows by *paddingPixels on every side so the blur is not cut off (0 otherwise).
SDL_Surface* renderTextLines(const std::string& fontName, float fontSize, float scale, const Size& box,
                             const std::vector<std::string>& lines, const std::vector<Vec2>& origins,
                             float lineHeight, float blurRadius, int* paddingPixels);

// Blurs an ARGB8888 surface in place (three box passes per axis, close to a Gaussian).
void blurSurface(SDL_Surface* surface, int radius);

}  // namespace engine
