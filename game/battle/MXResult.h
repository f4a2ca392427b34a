// MXResult: the record of one finished battle, built by the battle scene and shown by MXResultLayer; and
// the scoring rules that fill it.
//
// Scoring: every destroyed enemy adds its score; the battle's experience becomes the truncation of
// (experience + score x 0.5) in double precision, so an odd score loses its half point at each kill.
// fromBattle reads the stored record, fills best and isNewRecord, and stores best as the new record.
// unlockSticker unlocks at most one sticker per battle, only when the wave reached exceeds the stickers
// already unlocked, and never counts past 18; it shows the popup for sticker n even when the count stays.
// Main thread only.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class MXResult : public engine::Ref {
  public:
    static constexpr int kStickers = 18;

    static engine::Ptr<MXResult> create();
    bool init() { return true; }

    // The result of a battle with this score, experience and wave; stores the new best score.
    static engine::Ptr<MXResult> fromBattle(int score, int exp, int wave, bool isGameEnd);
    // The battle's experience after a kill worth enemyScore.
    static int addKillExp(int exp, int enemyScore);
    // Unlocks the next sticker when wave exceeds the stickers unlocked so far, and shows its popup in
    // parent. Returns the sticker index shown, or -1 when none was.
    static int unlockSticker(engine::Node* parent, int wave);

    int score = 0;
    int best = 0;
    int exp = 0;
    int wave = 0;
    bool isNewRecord = false;
    bool isGameEnd = false;
};
