/*
 * Opens fonts through SDL2_ttf on demand, measures and wraps label text with them, and draws
 * laid-out lines into white pictures that can be blurred for shadows. Measuring and drawing share
 * one font library and set the shaping script the same way, so widths are taken under the script
 * the glyphs are drawn with. Measuring opens a font at its rounded point size and drawing at that
 * size times the scale, so one label can hold two sizes open. A purge handler closes every size
 * the running scene's text is not measured at.
 */
#include "engine/render/TtfText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/PurgeHandlers.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {

bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        log("fonts: SDL2_ttf does not start: %s", TTF_GetError());
        return false;
    }
    return true;
}

// Thai letters are U+0E00..U+0E7F: E0 B8 80 .. E0 B9 BF in UTF-8.
bool hasThai(const std::string& text) {
    // Writing the bound as i + 1 < size keeps an empty string out of the loop; size() - 1 would
    // wrap round. Stepping by single bytes is enough, as E0 is only a lead byte in valid UTF-8.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        if (a == 0xE0 && (b == 0xB8 || b == 0xB9)) return true;
    }
    return false;
}

}  // namespace

namespace {

// Walks the whole subtree, hidden nodes included. The keys come from measuredAt, so they equal the
// ones font() stores and closeAllBut compares.
void collectFontsInUse(Node* node, std::set<FontLibrary::SizedFont>& fonts) {
    if (auto* label = dynamic_cast<Label*>(node))
        fonts.insert(FontLibrary::measuredAt(label->getFontName(), label->getFontSize()));
    if (auto* box = dynamic_cast<EditBox*>(node))
        fonts.insert(FontLibrary::measuredAt(box->getFontName(), box->getFontSize()));
    for (const Ptr<Node>& child : node->getChildren()) collectFontsInUse(child.get(), fonts);
}

int clampedPixelSize(int pixelSize) {
    return std::max(1, std::min(512, pixelSize));
}

}  // namespace

FontLibrary& FontLibrary::shared() {
    // The initialiser runs once, so the purge handler is added once. The library is never deleted,
    // which keeps the captured pointer valid for as long as handlers can run.
    static FontLibrary* library = [] {
        auto* made = new FontLibrary();  // lives to the end: fonts may be asked for at exit
        purge_handlers::add([made] {
            std::set<SizedFont> inUse;
            // With no running scene the set stays empty and the purge closes every font.
            if (Scene* scene = Director::shared().getRunningScene()) collectFontsInUse(scene, inUse);
            made->closeAllBut(inUse);
        });
        return made;
    }();
    return *library;
}

FontLibrary::SizedFont FontLibrary::measuredAt(const std::string& name, float pointSize) {
    // As TtfFontMetrics::measure asks for it, clamped as font() opens it.
    return SizedFont(name, clampedPixelSize(int(std::lround(std::max(1.0f, pointSize)))));
}

// Fonts are closed before any bytes are erased, because an open font still reads from its file's
// buffer. A file keeps its bytes while at least one of its sizes is kept: keeping size 24 of a
// font closes its size 36 but leaves the buffer.
void FontLibrary::closeAllBut(const std::set<SizedFont>& keep) {
    std::set<std::string> stillOpen;
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (keep.count(it->first)) {
            stillOpen.insert(it->first.first);
            ++it;
            continue;
        }
        TTF_CloseFont(it->second);
        it = fonts_.erase(it);
    }
    for (auto it = files_.begin(); it != files_.end();) {
        // A file found unusable stays known as such, so that it is not read and reported again.
        if (stillOpen.count(it->first) || it->second.unusable)
            ++it;
        else
            it = files_.erase(it);
    }
}

FontLibrary::~FontLibrary() {
    clear();
}

// Forgets the unusable marks too, so a file that failed before is tried again on the next request.
void FontLibrary::clear() {
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    fonts_.clear();
    files_.clear();
}

// The library owns the returned font. Callers use it at once and do not keep it, since a purge or
// clear() closes it.
TTF_Font* FontLibrary::font(const std::string& name, int pixelSize) {
    // Clamping before the key is built makes sizes 600 and 512 share one entry instead of opening
    // the same font twice.
    pixelSize = clampedPixelSize(pixelSize);
    const SizedFont key(name, pixelSize);
    auto open = fonts_.find(key);
    if (open != fonts_.end()) return open->second;
    if (name.empty()) return nullptr;  // a label given no font yet: nothing to draw, nothing to report
    FontFile& file = files_[name];
    if (file.unusable) return nullptr;
    if (!ensureTtf()) {
        file.unusable = true;
        return nullptr;
    }
    // The bytes are shared by all sizes of a file, so a second size opens without reading it
    // again.
    if (file.bytes.empty()) {
        file.bytes = FileUtils::shared().getFileData(name);
        if (file.bytes.empty()) {
            log("fonts: font file %s is missing or empty", name.c_str());
            file.unusable = true;
            return nullptr;
        }
    }
    // SDL does not copy this memory, so the buffer must outlive the font. Map entries do not move
    // when others are added, so the pointer stays good. The 1 passed below hands the stream to
    // SDL2_ttf, which closes it even when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), int(file.bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        log("fonts: font file %s does not open: %s", name.c_str(), TTF_GetError());
        file.unusable = true;
        file.bytes.clear();
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

// Direction and script stay set on the font, which all texts of that size share, so this must run
// before each measuring or drawing call. One Thai letter puts the whole text under the Thai
// script.
void prepareShaping(TTF_Font* font, const std::string& text) {
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, hasThai(text) ? "Thai" : "Latn");
}

int FontLibrary::lineWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    prepareShaping(font, text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

TextLayout TtfFontMetrics::measure(const std::string& text, const TextStyle& style) const {
    // Measured at the point size itself: a point is a pixel at content scale 1, and the renderer scales.
    // The purge keeps the sizes of the running scene's labels by the same rule (FontLibrary::measuredAt).
    int size = std::max(1, int(std::lround(style.fontSize)));
    TTF_Font* font = FontLibrary::shared().font(style.fontName, size);
    if (!font) return FixedAdvanceMetrics().measure(text, style);
    const float ratio = style.fontSize / float(size);
    auto widthOf = [&](const std::string& line) {
        return float(FontLibrary::shared().lineWidth(font, line)) * ratio;
    };
    TextLayout layout;
    layout.lines = layoutLines(text, style.wrapWidth, widthOf);
    layout.lineHeight = float(std::max(TTF_FontLineSkip(font), TTF_FontHeight(font))) * ratio;
    float widest = 0;
    for (const std::string& line : layout.lines) {
        float w = widthOf(line);
        layout.lineWidths.push_back(w);
        widest = std::max(widest, w);
    }
    layout.size = Size(widest, layout.lineHeight * float(layout.lines.size()));
    return layout;
}

// The box average is a sliding sum, so the cost per pixel does not grow with the radius. Other
// pixel depths are left untouched, as the code reads each pixel as one 32-bit value with alpha on
// top.
void blurSurface(SDL_Surface* surface, int radius) {
    if (!surface || radius <= 0 || surface->format->BytesPerPixel != 4) return;
    const int w = surface->w, h = surface->h;
    std::vector<uint32_t> a(std::size_t(w) * h), b(a.size());
    SDL_LockSurface(surface);
    // Copied row by row because the surface's pitch may be larger than its width in bytes.
    for (int y = 0; y < h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        std::copy(row, row + w, a.begin() + std::size_t(y) * w);
    }
    // Shadows are drawn in one colour, so only alpha needs blurring; colour is set to white.
    auto pass = [&](std::vector<uint32_t>& src, std::vector<uint32_t>& dst, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](std::vector<uint32_t>& v, int i) -> uint32_t& {
                return horizontal ? v[std::size_t(l) * w + i] : v[std::size_t(i) * w + l];
            };
            // The window starts centred on pixel 0, with indexes past either end repeating the
            // edge pixel. With radius 2 it holds 5 samples, so a lone alpha of 255 spreads as 51
            // over 5 pixels.
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += int(at(src, std::max(0, std::min(n - 1, i))) >> 24);
            for (int i = 0; i < n; ++i) {
                uint32_t alpha = uint32_t(sum / (2 * radius + 1));
                at(dst, i) = (alpha << 24) | 0x00FFFFFFu;
                // Moving from i to i + 1 drops the sample at i - radius and takes in the one at i
                // + radius + 1, both clamped like the first window.
                int out = std::max(0, i - radius), in = std::min(n - 1, i + radius + 1);
                sum += int(at(src, in) >> 24) - int(at(src, out) >> 24);
            }
        }
    };
    // Each round goes from a to b and back, so the result ends in a, which is what gets copied
    // out.
    for (int k = 0; k < 3; ++k) {
        pass(a, b, true);
        pass(b, a, false);
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        std::copy(a.begin() + std::size_t(y) * w, a.begin() + std::size_t(y + 1) * w, row);
    }
    SDL_UnlockSurface(surface);
}

SDL_Surface* renderTextLines(const std::string& fontName, float fontSize, float scale, const Size& box,
                             const std::vector<std::string>& lines, const std::vector<Vec2>& origins,
                             float lineHeight, float blurRadius, int* paddingPixels) {
    int pixelSize = std::max(1, int(std::lround(fontSize * scale)));
    TTF_Font* font = FontLibrary::shared().font(fontName, pixelSize);
    if (!font) return nullptr;
    // With a blur of 3 points at scale 1.5, 4.5 rounds up to 5 and the padding is 10 pixels a
    // side; a box 100 points wide then gives a picture of 170 pixels.
    int pad = blurRadius > 0 ? int(std::ceil(blurRadius * scale)) * 2 : 0;
    if (paddingPixels) *paddingPixels = pad;
    int width = int(std::ceil(box.width * scale)) + 2 * pad;
    int height = int(std::ceil(box.height * scale)) + 2 * pad;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return nullptr;
    // Transparent white, so that filtering at glyph edges mixes in no dark colour.
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 255, 255, 255, 0));
    bool drewAnything = false;
    const SDL_Color white = {255, 255, 255, 255};
    for (std::size_t i = 0; i < lines.size() && i < origins.size(); ++i) {
        if (lines[i].empty()) continue;
        prepareShaping(font, lines[i]);
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
        // A line that fails to render is skipped and the others are still drawn.
        if (!line) continue;
        // The glyph box of the font sits centred in the line box the metrics gave.
        float top = box.height - (origins[i].y + lineHeight);
        // At scale 2 that top is 20 pixels; a glyph surface 36 high in a 40-pixel line box moves
        // down 2 more, to 22 plus the padding.
        int y = pad + int(std::lround(top * scale + (lineHeight * scale - float(line->h)) * 0.5f));
        SDL_Rect to = {pad + int(std::lround(origins[i].x * scale)), y, line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);  // lines do not overlap: copy straight alpha
        // Hinting at a scaled pixel size can draw a line a few pixels wider than the metrics measured it:
        // such a line is narrowed to the box rather than losing its last letter at the box's edge.
        const int room = width - pad - to.x;
        if (line->w > room && room > 0) {
            to.w = room;
            SDL_BlitScaled(line, nullptr, picture, &to);
        } else {
            SDL_BlitSurface(line, nullptr, picture, &to);
        }
        SDL_FreeSurface(line);
        drewAnything = true;
    }
    if (!drewAnything) {
        SDL_FreeSurface(picture);
        return nullptr;
    }
    // At least 1, so a blur that rounds to 0 pixels still softens the picture.
    if (blurRadius > 0) blurSurface(picture, std::max(1, int(std::lround(blurRadius * scale))));
    return picture;
}

}  // namespace engine
