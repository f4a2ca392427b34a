// LeaderboardScene: the top five of the online leaderboard, the player's own row (avatar of the current
// hero, name, best score, rank badge) and a share button. All network work goes through
// Nubrix::LeaderboardHelper; the screen starts requests and listens for the top-five and rank answers.
//
// Entering: back key on, the two answers observed. A registered device (the helper has a device name)
// sends at once, without waiting: the record submitted, the top five asked for, the record's rank asked
// for. An unregistered one first gets the name alert (an edit box of at most 8 code points); its OK sends
// the same three requests with the name typed, Cancel sends nothing. The name is saved as typed when the
// editing ends; only the client judges it (a name it refuses is not registered, the other requests still
// go out, and the alert comes back on the next visit).
// Answers: a failed one (any code but 0) changes nothing on screen. Rows without a rank stay hidden (scale
// 0); the own row shows "----" for a record of 0 and no badge number until a rank arrives.
// Leaving (back button or back key): the prepare scene sliding in from the top over 0.2 s. Exiting drops
// every observer (a late answer is not delivered) and the back key.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "widgets/MXTextAlertLayer.h"

// One leaderboard entry as the screen shows it.
class MXRank : public engine::Ref {
  public:
    static engine::Ptr<MXRank> create(const std::string& displayName, int position, int score);

    engine::Ptr<engine::SpriteFrame> avatar;  // none unless set
    std::string displayName;
    int position = 0;
    int score = 0;
};

// A row of the top five: a small avatar with the position left of it, the name and the score right of it.
class MXRankPiece : public engine::Sprite {
  public:
    static engine::Ptr<MXRankPiece> create();
    bool init() override;
    // Holds rank (null hides the row) and lays the row out.
    void setRank(engine::Ptr<MXRank> rank);
    void updateUI();
    // The scale a shown row is drawn at (1 on the design), so that five rows fit the band.
    void setShownScale(float scale);

    MXRank* getRank() const { return rank_.get(); }
    engine::Label* getPositionLabel() const { return positionLabel_.get(); }
    engine::Label* getNameLabel() const { return nameLabel_.get(); }
    engine::Label* getScoreLabel() const { return scoreLabel_.get(); }

  private:
    engine::Ptr<MXRank> rank_;
    engine::Ptr<engine::Label> positionLabel_;
    engine::Ptr<engine::Label> nameLabel_;
    engine::Ptr<engine::Label> scoreLabel_;
    float shownScale_ = 1;
};

// The player's own row: the current hero's large avatar, the rank badge on its top-left corner, the name
// and the best score under it. Shown 200 points wide.
class MXMyRankPiece : public engine::Sprite {
  public:
    static constexpr float kShownWidth = 200;

    static engine::Ptr<MXMyRankPiece> create();
    bool init() override;
    // Shows rank's values (null hides the piece); the rank is not kept.
    void setRank(MXRank* rank);
    void updateUI();

    engine::Label* getBadgeLabel() const { return badgeLabel_.get(); }
    // How far the score text reaches below the piece's centre, at its current scale.
    float getExtentBelowCentre() const;
    // Shrinks the piece to fit (0 < fit <= 1) of its shown width; kept across setRank.
    void setFit(float fit);
    float getFit() const { return fit_; }
    float getBadgeHeight() const { return badge_ ? badge_->getContentSize().height : 0; }
    engine::Label* getNameLabel() const { return nameLabel_.get(); }
    engine::Label* getScoreLabel() const { return scoreLabel_.get(); }

  private:
    bool hasRank_ = false;
    float fit_ = 1;
    std::string name_;
    int position_ = 0;
    int score_ = 0;
    engine::Ptr<engine::Sprite> badge_;
    engine::Ptr<engine::Label> badgeLabel_;
    engine::Ptr<engine::Label> nameLabel_;
    engine::Ptr<engine::Label> scoreLabel_;
};

class LeaderboardScene : public engine::Layer, public engine::EditBoxDelegate {
  public:
    static constexpr const char* kGameId = "com.brightmoor.zilvoattack";
    static constexpr const char* kLeaderboardName = "zilvoattack_lb";
    static constexpr int kTopCount = 5;
    static constexpr bool kHighToLow = true;
    static constexpr int kMaxNameLength = 8;
    static constexpr int kShareTag = 1;
    static constexpr const char* kStorePageUrl =
        "https://zilvo.example/store/details?id=com.brightmoor.nubrix.zilvoattack";

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<LeaderboardScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void onBackClicked(engine::Ref* sender);
    void onAlert(engine::MenuItem* button);
    void onItemClicked(engine::Ref* sender);
    void onGetHighScore(engine::Ref* response);
    void onGetMyRank(engine::Ref* response);
    void updateUI();

    void editBoxEditingDidEnd(engine::EditBox* box) override;

    // The share's picture: the icon on the publisher's banner server (the redeem service's host and port).
    static std::string shareIconUrl();

    const std::vector<engine::Ptr<MXRankPiece>>& getRows() const { return rows_; }
    MXMyRankPiece* getMyRankPiece() const { return myRank_.get(); }
    MXTextAlertLayer* getNameAlert() const { return nameAlert_; }
    engine::EditBox* getNameField() const { return nameField_; }
    // The message shown in the band when the table could not be loaded, and its try-again button.
    engine::Label* getOfflineLabel() const { return offlineLabel_.get(); }
    engine::MenuItem* getRetryButton() const { return retryButton_.get(); }

  private:
    void sendRequests();
    void openNameAlert();
    void layOutTable(float languageFactor);
    void showOffline(bool offline);
    void onRetry();

    float bandTop_ = 0;
    float bandBottom_ = 0;
    float rowPitch_ = 56;
    float rowScale_ = 1;
    float firstRowY_ = 0;
    std::vector<engine::Ptr<engine::Label>> headers_;
    engine::Ptr<engine::Label> offlineLabel_;
    engine::Ptr<engine::MenuItem> retryButton_;
    engine::Ptr<engine::Menu> retryMenu_;
    std::vector<engine::Ptr<MXRankPiece>> rows_;
    engine::Ptr<engine::Sprite> band_;
    engine::Ptr<MXMyRankPiece> myRank_;
    MXTextAlertLayer* nameAlert_ = nullptr;  // a child while open; it removes itself
    engine::EditBox* nameField_ = nullptr;   // a child of the alert
};
