// Common: the small toolbox every screen uses: the design constants, the shared sound flag, the font of
// all labels, loading the shared atlases into a node, and the choice of resource set at start-up.
#pragma once

#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

class Common {
  public:
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 800;
    // Margin below the top edge (top navigator, battle panel, prepare scene).
    static constexpr float designTopPadding = 12.0f;
    // Margin at the left and right edges (top navigator, page control, battle panel).
    static constexpr float designLeftPadding = 20.0f;

    // The sound flag shared with the pause menu (refreshed from the saved switch when the menu is built).
    static bool soundOn;

    // Adds the frames of "ingame.plist" and a batch node on "ingame.png" to node, then the frames and a
    // batch node of the saved language's atlas, so that frames of both can be used by name.
    static void loadInGame(engine::Node* node);
    // "fonts/FreeSans.ttf" for Vietnamese (language 4), otherwise "fonts/bradybun.ttf".
    static const char* getFontName();

    struct ResourceSet {
        const char* directory;  // "512" or "1024"
        float contentScale;     // 0.5 or 1.0
    };
    // The small set when the maximum texture size is at most 2048 or the frame is less than 512 pixels
    // high; the large set otherwise.
    static ResourceSet resourceSetFor(const engine::Size& framePixels, float maxTextureSize);
    // Chooses the set as above, installs its look-up order ({set, ""}), logs "using 512" or "using 1024"
    // and sets the director's content scale factor. Start-up calls it once.
    static ResourceSet chooseResourceSet(const engine::Size& framePixels, float maxTextureSize);
};
