// A diagnostic overlay of the publisher library: the host configuration values the library depends on
// (whether each is set, and its value) and the three service URLs, in white on a dark veil. Static once
// built; the game itself never shows it (the desktop game does with --start sdkinfo).
//
// Layout: a line unit h (the height of "ABCDE" in the overlay's font); row i's label at H - (4h + 3h i - h)
// and its value h below; the URLs from H - 36h down to H - 43h. The font size is 30 above a visible height of
// 1024 and 60 otherwise, stepped down where that would put the lowest line off the screen.
#pragma once

#include "engine/nodes/ColorLayer.h"
#include "engine/scene/Scene.h"

namespace Nubrix {

class SdkInfoLayer : public engine::ColorLayer {
  public:
    // "Arial" as the overlay names it, resolved to a shipped metric-compatible font.
    static constexpr const char* kFontFile = "fonts/LiberationSans.ttf";

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<SdkInfoLayer> create();
    bool init() override;

    // The font size for a visible height: the layout's own choice, then the largest size that keeps the
    // lowest line on screen.
    static int fontSizeFor(float visibleHeight);
    // The line unit at a font size: the height of "ABCDE", truncated.
    static int lineUnit(int fontSize);
};

}  // namespace Nubrix
