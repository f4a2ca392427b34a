// MXPopup: the "unlocked" show: a banner opens, a glow, a picture and a title pop in over it, hold, and
// shrink away, all inside the given parent, in 40/24 s; nothing is left behind and touches pass through.
//
// showStickerPopup picks the three pictures of sticker number index (0-based, the collection's order):
// 0..8 the first set ("collection_a_NN.png", glow "battle_win_tvl02.png", title "unlock_stickerA.png"),
// 9..17 the second ("collection_b_NN.png", glow "battle_fail_01.png", title "unlock_stickerB.png"), above
// 17 the last sticker of the second set; the title sits as a ribbon over the picture's lower edge; a negative
// index shows nothing. The sticker shows its unlocked picture (the collection's "...a.png" pictures are the
// locked looks). Main thread only.
#pragma once

#include <string>

#include "engine/scene/Node.h"

class MXPopup {
  public:
    // Depths of the four pieces inside the parent.
    static constexpr int kBannerDepth = 100;
    static constexpr int kGlowDepth = 101;
    static constexpr int kContentDepth = 102;
    static constexpr int kTitleDepth = 103;

    // Adds the banner and the three nodes to parent and runs the show. Null nodes are skipped.
    static void showpopup(engine::Node* parent, engine::Ptr<engine::Node> glow,
                          engine::Ptr<engine::Node> title, engine::Ptr<engine::Node> content);
    static void showStickerPopup(engine::Node* parent, int index);

    // The sticker picture showStickerPopup shows for index ("" for a negative one).
    static std::string stickerFrameName(int index);
};
