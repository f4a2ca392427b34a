#include "scenes/LeaderboardScene.h"

#include <algorithm>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "battle/MXResultLayer.h"
#include "engine/core/Log.h"
#include "engine/core/RefArray.h"
#include "engine/core/Value.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/LeaderboardHelper.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/ServiceUrls.h"
#include "state/MXGameConfig.h"
#include "state/Sound.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextFormat.h"
#include "widgets/MXTopNavigator.h"

namespace {

const engine::Color3B kNameFieldColor{242, 192, 15};
constexpr int kAlertDepth = 4;
// The widest a row's position and score may be (the position ends 50 left of the avatar; the score ends
// before the player's own row).
constexpr float kPositionWidth = 90;
constexpr float kScoreWidth = 230;
// The top navigator's strip and its margin.
constexpr float kTopBarHeight = 100;
// The table's headers and the offline message (design sizes), and how far the table keeps in from the
// band's edges.
constexpr float kHeaderSize = 48;
constexpr float kOfflineSize = 40;
constexpr float kBandInset = 10;
// How far left of the player's piece its rank badge reaches, with a gap.
constexpr float kBadgeReach = 90;

// Smaller words for Vietnamese, whose font runs wider.
float languageFactor() {
    return MXGameConfig::getCurrentLanguage() == 4 ? 0.6f : 1.0f;
}

engine::Ptr<engine::Label> makeLabel(const std::string& text, float size, const engine::Vec2& anchor) {
    engine::Ptr<engine::Label> label = engine::Label::create(text, Common::getFontName(), size);
    label->setAnchorPoint(anchor);
    return label;
}

bool initWithFrame(engine::Sprite* sprite, const std::string& frame) {
    return sprite->initWithSpriteFrameName(frame) || sprite->engine::Sprite::init();
}

// Scales a label down (never up) so that it is at most maxWidth wide in its parent's units.
void shrinkToWidth(engine::Label* label, float maxWidth) {
    const float width = label->getContentSize().width;
    label->setScale(width > maxWidth && width > 0 ? maxWidth / width : 1);
}

Nubrix::LeaderboardHelper* board() {
    return Nubrix::LeaderboardHelper::sharedHelper(LeaderboardScene::kGameId);
}

}  // namespace

// ---- MXRank ----

engine::Ptr<MXRank> MXRank::create(const std::string& displayName, int position, int score) {
    engine::Ptr<MXRank> rank(new MXRank());
    rank->displayName = displayName;
    rank->position = position;
    rank->score = score;
    return rank;
}

// ---- MXRankPiece ----

engine::Ptr<MXRankPiece> MXRankPiece::create() {
    engine::Ptr<MXRankPiece> piece(new MXRankPiece());
    return piece->init() ? piece : nullptr;
}

bool MXRankPiece::init() {
    if (!initWithFrame(this, "avatar_01_small.png")) return false;
    positionLabel_ = makeLabel("RANK", 60, engine::Vec2(0.5f, 0.5f));
    nameLabel_ = makeLabel(MXGameConfig::localizedText("name"), 36, engine::Vec2(0, 0.5f));
    scoreLabel_ = makeLabel("SCORE", 60, engine::Vec2(0, 0.5f));
    addChild(positionLabel_);
    addChild(nameLabel_);
    addChild(scoreLabel_);
    updateUI();
    return true;
}

void MXRankPiece::setRank(engine::Ptr<MXRank> rank) {
    rank_ = std::move(rank);
    updateUI();
}

void MXRankPiece::setShownScale(float scale) {
    shownScale_ = scale > 0 ? scale : 1;
    updateUI();
}

void MXRankPiece::updateUI() {
    if (!rank_) {
        setScale(0);
        return;
    }
    setScale(shownScale_);
    if (rank_->avatar) setSpriteFrame(rank_->avatar);
    const float a = getContentSize().width / 2;
    const float b = getContentSize().height / 2;
    // Each text keeps to its column: a long position would leave the screen on the left, a long name run
    // into the score, a long score into the player's own row.
    if (rank_->position >= 0) {
        positionLabel_->setString(std::to_string(rank_->position));
        // Its right edge is a + 50 left of the avatar's left edge; it may reach the screen's margin.
        const float room =
            getPositionX() / shownScale_ - 2 * a - 50 - Common::designLeftPadding / shownScale_;
        shrinkToWidth(positionLabel_.get(), room > 0 ? std::min(room, kPositionWidth) : kPositionWidth);
        positionLabel_->setPosition(-a - positionLabel_->getBoundingBox().size.width / 2 - 50, b);
    }
    // The score's column stays 320 design points from the avatar's left edge however small the row is
    // drawn, so that names keep their room.
    const float scoreX = 320 / shownScale_;
    nameLabel_->setString(rank_->displayName);
    shrinkToWidth(nameLabel_.get(), scoreX - (a + 50) - 10);
    nameLabel_->setPosition(a + 50, b);
    if (rank_->score >= 0) {
        scoreLabel_->setString(std::to_string(rank_->score));
        shrinkToWidth(scoreLabel_.get(), kScoreWidth / shownScale_);
        scoreLabel_->setPosition(scoreX, b);
    }
}

// ---- MXMyRankPiece ----

engine::Ptr<MXMyRankPiece> MXMyRankPiece::create() {
    engine::Ptr<MXMyRankPiece> piece(new MXMyRankPiece());
    return piece->init() ? piece : nullptr;
}

bool MXMyRankPiece::init() {
    std::string id = MXGameConfig::getCurrentCharacterId();
    if (!MXGameConfig::getCharacter(id)) {
        // A stored id outside the table (an edited file) has no avatar: the starter, as the other screens.
        engine::log("leaderboard: no hero \"%.8s\"; showing the starter", id.c_str());
        id = "02";
    }
    const std::string avatar = "avatar_" + id + "_big2.png";
    if (!initWithFrame(this, avatar)) return false;
    const float f = languageFactor();
    const engine::Size size = getContentSize();
    badge_ = engine::Sprite::createWithSpriteFrameName("rank.png");
    badge_->setPosition(0, size.height);
    addChild(badge_);
    const engine::Size badge = badge_->getContentSize();
    badgeLabel_ =
        makeLabel(MXGameConfig::localizedText("rank"), 0.8f * badge.height * f, engine::Vec2(0.5f, 0.5f));
    badgeLabel_->setPosition(badge.width / 2, badge.height / 2);
    badge_->addChild(badgeLabel_);
    nameLabel_ = makeLabel(MXGameConfig::localizedText("name"), 60 * f, engine::Vec2(0.5f, 0.8f));
    scoreLabel_ = makeLabel(MXGameConfig::localizedText("score2"), 50 * f, engine::Vec2(0.5f, 1));
    addChild(nameLabel_);
    addChild(scoreLabel_);
    updateUI();
    return true;
}

void MXMyRankPiece::setRank(MXRank* rank) {
    hasRank_ = rank != nullptr;
    if (rank) {
        name_ = rank->displayName;
        position_ = rank->position;
        score_ = rank->score;
    }
    updateUI();
}

float MXMyRankPiece::getExtentBelowCentre() const {
    const float scale = getScale();
    return (getContentSize().height / 2 + 30 + scoreLabel_->getContentSize().height) * scale;
}

void MXMyRankPiece::setFit(float fit) {
    fit_ = fit > 0 && fit < 1 ? fit : 1;
    updateUI();
}

void MXMyRankPiece::updateUI() {
    const engine::Size size = getContentSize();
    if (!hasRank_ || size.width <= 0) {
        setScale(0);
        return;
    }
    setScale(fit_ * kShownWidth / size.width);
    nameLabel_->setPosition(size.width / 2, 0);
    nameLabel_->setString(name_);
    // A long name or score stays within a little more than the piece's shown width.
    const float textWidth = (kShownWidth + 40) / (fit_ * kShownWidth / size.width);
    shrinkToWidth(nameLabel_.get(), textWidth);
    scoreLabel_->setPosition(size.width / 2, -30);
    scoreLabel_->setString(score_ > 0 ? std::to_string(score_) : "----");
    shrinkToWidth(scoreLabel_.get(), textWidth);
    badgeLabel_->setString(position_ > 0 ? std::to_string(position_) : "");
}

// ---- LeaderboardScene ----

engine::Ptr<engine::Scene> LeaderboardScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<LeaderboardScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<LeaderboardScene> LeaderboardScene::create() {
    engine::Ptr<LeaderboardScene> layer(new LeaderboardScene());
    return layer->init() ? layer : nullptr;
}

bool LeaderboardScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const engine::Vec2 centre(visible.width / 2, visible.height / 2);
    const float f = languageFactor();
    setKeypadEnabled(true);
    Common::loadInGame(this);

    if (engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg04.jpg")) {
        background->setPosition(centre);
        addChild(background, 0);
    }
    band_ = engine::Sprite::createColorRect(engine::Size(1, 1), engine::Color3B(3, 3, 3));
    band_->setScaleX(1024);
    band_->setScaleY(385);
    band_->setOpacity(153);
    band_->setPosition(visible.width / 2, visible.height / 2 - 20);
    addChild(band_, 1);
    bandTop_ = band_->getPositionY() + band_->getContentSize().height * band_->getScaleY() / 2;

    engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
        "leaderboard_friend02a.png", this, [this](engine::Ref* sender) { onBackClicked(sender); });
    if (navigator) {
        navigator->setPosition(-visible.width / 2, visible.height / 2);
        addChild(navigator, 3);
    }

    for (int i = 0; i < kTopCount; ++i) {
        engine::Ptr<MXRankPiece> row = MXRankPiece::create();
        if (!row) return false;
        addChild(row, 2);
        rows_.push_back(row);
    }
    layOutTable(f);
    updateUI();

    engine::Ptr<engine::Sprite> shareLook = engine::Sprite::createWithSpriteFrameName("battle_win_share.png");
    engine::Ptr<engine::Sprite> sharePressed =
        engine::Sprite::createWithSpriteFrameName("battle_win_share.png");
    engine::Ptr<engine::MenuItemSprite> share = engine::MenuItemSprite::create(
        shareLook, sharePressed, [this](engine::Ref* sender) { onItemClicked(sender); });
    share->setTag(kShareTag);
    share->setPosition(0.7f * visible.width / 2, -0.6f * visible.height / 2);
    addChild(engine::Menu::create({share}), 2);

    myRank_ = MXMyRankPiece::create();
    if (!myRank_) return false;
    addChild(myRank_, 2);
    engine::Ptr<MXRank> own = MXRank::create(MXGameConfig::getUserName(), 0, MXGameConfig::getRecord());
    myRank_->setRank(own.get());
    // On a wide screen (a short visible height) the piece, badge on top and texts below, would reach under
    // the top bar and over the share button: shrink it into the room between them and keep it there.
    const float shareTop =
        visible.height / 2 - 0.6f * visible.height / 2 + share->getContentSize().height / 2;
    const float room = visible.height - kTopBarHeight - shareTop - 10;
    const float scale = myRank_->getScale();
    const float above = (myRank_->getContentSize().height / 2 + myRank_->getBadgeHeight() / 2) * scale;
    const float below = myRank_->getExtentBelowCentre();
    if (above + below > room && above + below > 0) myRank_->setFit(room / (above + below));
    const float fit = myRank_->getFit();
    const float highest = visible.height - kTopBarHeight - above * fit;
    myRank_->setPosition(1.7f * visible.width / 2, std::min(1.2f * visible.height / 2, highest));

    return true;
}

// The table inside the band: the column headers in its top line (not on its edge, where the band's border
// would slice them), then five rows at a pitch that fits what is left, their avatars and texts scaled to it;
// the headers stand over their columns. The message for a table that could not be loaded, and the button
// to try again, take the rows' place.
void LeaderboardScene::layOutTable(float f) {
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    bandBottom_ = bandTop_ - band_->getContentSize().height * band_->getScaleY();
    engine::Ptr<engine::Label> rank =
        makeLabel(MXGameConfig::localizedText("rank"), kHeaderSize * f, engine::Vec2(0.5f, 0.5f));
    engine::Ptr<engine::Label> name =
        makeLabel(MXGameConfig::localizedText("name"), kHeaderSize * f, engine::Vec2(0, 0.5f));
    engine::Ptr<engine::Label> score =
        makeLabel(MXGameConfig::localizedText("score2"), kHeaderSize * f, engine::Vec2(0, 0.5f));
    const float headerLine = rank->getContentSize().height;
    const float headerY = bandTop_ - kBandInset - headerLine / 2;

    const float avatar = rows_.empty() ? 80 : std::max(1.0f, rows_[0]->getContentSize().height);
    rowPitch_ = (headerY - headerLine / 2 - bandBottom_ - kBandInset) / kTopCount;
    rowScale_ = std::min(1.0f, (rowPitch_ - 4) / avatar);
    firstRowY_ = headerY - headerLine / 2 - rowPitch_ / 2;
    for (const engine::Ptr<MXRankPiece>& row : rows_) row->setShownScale(rowScale_);

    // Where the rows' columns fall on the screen (MXRankPiece: the position ends 50 left of the avatar,
    // the name starts 50 right of its centre, the score 320 from its left edge).
    const float pieceLeft = 0.2f * visible.width - avatar / 2 * rowScale_;
    const float positionEnd = pieceLeft - 50 * rowScale_;
    rank->setPosition(std::max(positionEnd - 20, Common::designLeftPadding + 60), headerY);
    name->setPosition(pieceLeft + (avatar + 50) * rowScale_, headerY);
    score->setPosition(pieceLeft + 320, headerY);
    fitLabelToWidth(rank.get(), 2 * (rank->getPositionX() - Common::designLeftPadding),
                    0.6f * kHeaderSize * f);
    fitLabelToWidth(name.get(), score->getPositionX() - name->getPositionX() - 10, 0.6f * kHeaderSize * f);
    fitLabelToWidth(score.get(),
                    1.7f * visible.width / 2 - MXMyRankPiece::kShownWidth / 2 - score->getPositionX(),
                    0.6f * kHeaderSize * f);
    for (const engine::Ptr<engine::Label>& header : {rank, name, score}) {
        addChild(header, 2);
        headers_.push_back(header);
    }
    updateUI();

    // Offline: the message wrapped in the table's place, the try-again button under it.
    // It ends clear of the player's own piece and the rank badge on its corner.
    const float tableWidth = 1.7f * visible.width / 2 - MXMyRankPiece::kShownWidth / 2 - kBadgeReach -
                             Common::designLeftPadding - 20;
    offlineLabel_ = engine::Label::create(MXGameConfig::localizedText("leaderboard_offline"),
                                          Common::getFontName(), kOfflineSize);
    offlineLabel_->setHorizontalAlignment(engine::TextHAlignment::Center);
    engine::Ptr<engine::Sprite> retryLook = engine::Sprite::create("btn_retry.png");
    engine::Ptr<engine::Sprite> retryPressed = engine::Sprite::create("btn_retry_a.png");
    const float buttonHeight = retryLook ? retryLook->getContentSize().height : 0;
    const float textRoom = bandTop_ - bandBottom_ - 2 * kBandInset - buttonHeight - 10;
    fitLabelToBox(offlineLabel_.get(), engine::Size(tableWidth, textRoom), 0.6f * kOfflineSize);
    offlineLabel_->setVerticalAlignment(engine::TextVAlignment::Center);
    const float tableCentre = Common::designLeftPadding + 20 + tableWidth / 2;
    offlineLabel_->setPosition(tableCentre, bandTop_ - kBandInset - textRoom / 2);
    offlineLabel_->setVisible(false);
    addChild(offlineLabel_, 2);
    if (retryLook) {
        retryButton_ =
            engine::MenuItemSprite::create(retryLook, retryPressed, [this](engine::Ref*) { onRetry(); });
        retryButton_->setPosition(tableCentre - visible.width / 2,
                                  bandBottom_ + kBandInset + buttonHeight / 2 - visible.height / 2);
        retryMenu_ = engine::Menu::create({retryButton_});
        retryMenu_->setVisible(false);
        addChild(retryMenu_, 2);
    }
}

void LeaderboardScene::updateUI() {
    const float width = engine::Director::shared().getVisibleSize().width;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setPosition(0.2f * width, firstRowY_ - rowPitch_ * static_cast<float>(i));
}

void LeaderboardScene::showOffline(bool offline) {
    // The message takes the table's place, headers and all.
    for (const engine::Ptr<engine::Label>& header : headers_) header->setVisible(!offline);
    if (offlineLabel_) offlineLabel_->setVisible(offline);
    if (retryMenu_) retryMenu_->setVisible(offline);
}

void LeaderboardScene::onRetry() {
    Sound::playSFX(Sound::SFX_BUTTON);
    showOffline(false);
    sendRequests();
}

void LeaderboardScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    engine::NotificationCenter& center = engine::NotificationCenter::shared();
    center.addObserver(this, Nubrix::LeaderboardHelper::kHighScoreNotification,
                       [this](engine::Ref* o) { onGetHighScore(o); });
    center.addObserver(this, Nubrix::LeaderboardHelper::kRankNotification,
                       [this](engine::Ref* o) { onGetMyRank(o); });
    const char* device = board()->getDeviceName();
    engine::log("device name >%s<", device);
    if (*device) {
        sendRequests();
    } else {
        openNameAlert();
    }
}

void LeaderboardScene::onExit() {
    engine::NotificationCenter::shared().removeAllObservers(this);
    setKeypadEnabled(false);
    engine::Layer::onExit();
}

void LeaderboardScene::keyBackClicked() {
    onBackClicked(nullptr);
}

void LeaderboardScene::onBackClicked(engine::Ref*) {
    SceneFlow::replaceWith(SceneFlow::kPrepare,
                           [](engine::Ptr<engine::Scene> next) -> engine::Ptr<engine::Scene> {
                               return engine::TransitionSlideInT::create(0.2f, next);
                           });
}

void LeaderboardScene::sendRequests() {
    const int record = MXGameConfig::getRecord();
    const std::string name = MXGameConfig::getUserName();
    Nubrix::LeaderboardHelper* helper = board();
    helper->submitScore(kLeaderboardName, record, name.c_str(), nullptr, kHighToLow);
    helper->getHighScore(kLeaderboardName, kTopCount, kHighToLow, nullptr);
    helper->getRank(kLeaderboardName, record, kHighToLow);
}

void LeaderboardScene::openNameAlert() {
    if (nameAlert_) return;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const std::string prompt = MXGameConfig::localizedText("input_name");
    // Measured only: the box is as wide as the prompt.
    engine::Ptr<engine::Label> measure = engine::Label::create(prompt, Common::getFontName(), 60);
    const engine::Size promptSize = measure->getContentSize();

    // As wide as the prompt, but within the banner's left half, where the alert's text sits.
    const float width = std::min(promptSize.width, 0.45f * visible.width);
    engine::Ptr<engine::EditBox> field =
        engine::EditBox::create(engine::Size(width, 70), "text_bar.png", engine::Rect(0, 0, 520, 81));
    field->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    field->setFont(Common::getFontName(), 50);
    field->setFontColor(kNameFieldColor);
    field->setReturnType(engine::KeyboardReturnType::Done);
    field->setInputMode(engine::EditBoxInputMode::Any);
    field->setDelegate(this);
    field->setPosition(visible.width / 4, visible.height / 2 - promptSize.height - 10);
    field->setMaxLength(kMaxNameLength);
    // Served before the alert's band, which takes every other touch.
    field->setTouchPriority(-131);

    engine::Ptr<MXTextAlertLayer> alert =
        MXTextAlertLayer::create(prompt, this, [this](engine::MenuItem* button) { onAlert(button); });
    if (!alert) return;
    // On a framed board, so that the prompt looks part of the game: the field under the prompt's text,
    // within the board's text part.
    if (alert->setBoard("name_board.png")) {
        engine::Label* text = alert->getLabel();
        const float textWidth = text->getContentSize().width;
        field->setContentSize(engine::Size(std::min(width, textWidth), 70));
        const float lines = static_cast<float>(std::max<std::size_t>(1, text->getLayout().lines.size()));
        const float textHalf = text->getLayout().lineHeight * lines / 2;
        text->setPositionY(text->getPositionY() + 4);
        field->setPosition(text->getPositionX(), text->getPositionY() - textHalf - 10 - 35);
    }
    alert->addChild(field);
    // The table's headers wait under the board until the prompt is answered.
    for (const engine::Ptr<engine::Label>& header : headers_) header->setVisible(false);
    addChild(alert, kAlertDepth);
    alert->show();
    nameAlert_ = alert.get();
    nameField_ = field.get();
}

void LeaderboardScene::editBoxEditingDidEnd(engine::EditBox* box) {
    if (box) MXGameConfig::setUserName(box->getText());
}

void LeaderboardScene::onAlert(engine::MenuItem* button) {
    // The last typed text counts even when OK comes before the editing's end.
    if (nameField_) {
        nameField_->detachWithIME();
        MXGameConfig::setUserName(nameField_->getText());
    }
    if (button && button->getTag() == MXTextAlertLayer::kOkTag) {
        Nubrix::logEvent("register_leaderboard");
        sendRequests();
    }
    nameAlert_ = nullptr;
    nameField_ = nullptr;
    for (const engine::Ptr<engine::Label>& header : headers_) header->setVisible(true);
}

void LeaderboardScene::onGetHighScore(engine::Ref* object) {
    auto* response = dynamic_cast<Nubrix::NVCSResponse*>(object);
    if (!response) return;
    // The player is told when the table cannot be had, and may try again, instead of an empty band.
    if (response->getErrorCode() != Nubrix::NVCSResponse::NVCS_SUCCESS) {
        bool shown = false;
        for (const engine::Ptr<MXRankPiece>& row : rows_) shown = shown || row->getRank();
        if (!shown) showOffline(true);
        return;
    }
    showOffline(false);
    engine::log("Did");
    auto* ranks = dynamic_cast<engine::RefArray*>(response->getData());
    std::size_t row = 0;
    for (std::size_t i = 0; ranks && i < ranks->count() && row < rows_.size(); ++i) {
        auto* entry = dynamic_cast<Nubrix::Rank*>(ranks->at(i));
        if (!entry) continue;
        engine::Ptr<MXRank> rank =
            MXRank::create(entry->getDisplayName(), entry->getPosition(), entry->getScore());
        engine::log("Rank object %i = %i, %ld, %s", static_cast<int>(row), rank->position,
                    static_cast<long>(rank->score), rank->displayName.c_str());
        rows_[row++]->setRank(rank);
    }
    updateUI();
}

void LeaderboardScene::onGetMyRank(engine::Ref* object) {
    auto* response = dynamic_cast<Nubrix::NVCSResponse*>(object);
    if (!response || response->getErrorCode() != Nubrix::NVCSResponse::NVCS_SUCCESS) return;
    auto* value = dynamic_cast<engine::ValueObject*>(response->getData());
    const int position = value ? static_cast<int>(value->value.asInt()) : 0;
    engine::log("LeaderboardScene::onGetMyRank rank = %i", position);
    engine::Ptr<MXRank> own =
        MXRank::create(MXGameConfig::getUserName(), position, MXGameConfig::getRecord());
    myRank_->setRank(own.get());
    updateUI();
}

void LeaderboardScene::onItemClicked(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kShareTag) return;
    const std::string message =
        formatNumbers(MXGameConfig::localizedText("share"), {MXGameConfig::getRecord()});
    Nubrix::logEvent("facebook", "leaderboard");
    const std::string record = message + "|" + MXResultLayer::kShareTitle + "|" +
                               MXResultLayer::kShareDescription + "|" + shareIconUrl();
    Nubrix::share_facebook(record.c_str(), kStorePageUrl);
}

std::string LeaderboardScene::shareIconUrl() {
    // The banner server shares the redeem service's scheme, host and port.
    const std::string redeem = Nubrix::ServiceUrls::get(Nubrix::ServiceUrls::Service::Redeem);
    const std::size_t scheme = redeem.find("://");
    const std::size_t path = redeem.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return redeem.substr(0, path) + "/ziredivizad/banner/tvlmx/icon.jpg";
}
