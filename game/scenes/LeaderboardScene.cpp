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

void MXRankPiece::updateUI() {
    if (!rank_) {
        setScale(0);
        return;
    }
    setScale(1);
    if (rank_->avatar) setSpriteFrame(rank_->avatar);
    const float a = getContentSize().width / 2;
    const float b = getContentSize().height / 2;
    // Each text keeps to its column: a long position would leave the screen on the left, a long name run
    // into the score, a long score into the player's own row.
    if (rank_->position >= 0) {
        positionLabel_->setString(std::to_string(rank_->position));
        // Its right edge is a + 50 left of the avatar's left edge; it may reach the screen's margin.
        const float room = getPositionX() - 2 * a - 50 - Common::designLeftPadding;
        shrinkToWidth(positionLabel_.get(), room > 0 ? std::min(room, kPositionWidth) : kPositionWidth);
        positionLabel_->setPosition(-a - positionLabel_->getBoundingBox().size.width / 2 - 50, b);
    }
    nameLabel_->setString(rank_->displayName);
    shrinkToWidth(nameLabel_.get(), 320 - (a + 50) - 10);
    nameLabel_->setPosition(a + 50, b);
    if (rank_->score >= 0) {
        scoreLabel_->setString(std::to_string(rank_->score));
        shrinkToWidth(scoreLabel_.get(), kScoreWidth);
        scoreLabel_->setPosition(320, b);
    }
}

// ---- MXMyRankPiece ----

engine::Ptr<MXMyRankPiece> MXMyRankPiece::create() {
    engine::Ptr<MXMyRankPiece> piece(new MXMyRankPiece());
    return piece->init() ? piece : nullptr;
}

bool MXMyRankPiece::init() {
    const std::string avatar = "avatar_" + MXGameConfig::getCurrentCharacterId() + "_big2.png";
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

    // On the band's top edge, but never under the top bar.
    const float headerY = std::min(bandTop_ - (MXGameConfig::getCurrentLanguage() == 4 ? 20 : 0),
                                   visible.height - kTopBarHeight - 30 * f);
    engine::Ptr<engine::Label> rank =
        makeLabel(MXGameConfig::localizedText("rank"), 60 * f, engine::Vec2(0.5f, 0.5f));
    rank->setPosition(130, headerY);
    engine::Ptr<engine::Label> name =
        makeLabel(MXGameConfig::localizedText("name"), 60 * f, engine::Vec2(0, 0.5f));
    name->setPosition(250, headerY);
    engine::Ptr<engine::Label> score =
        makeLabel(MXGameConfig::localizedText("score2"), 60 * f, engine::Vec2(0, 0.5f));
    score->setPosition(500, headerY);
    // Each header keeps to its column (the rank's is centred on 130 with the names from 250, the score's ends
    // before the player's medal): a long word in some languages would cross the screen's edge or its
    // neighbour.
    fitLabelToWidth(rank.get(), 230);
    fitLabelToWidth(name.get(), 240);
    fitLabelToWidth(score.get(), 210);
    addChild(rank, 2);
    addChild(name, 2);
    addChild(score, 2);

    for (int i = 0; i < kTopCount; ++i) {
        engine::Ptr<MXRankPiece> row = MXRankPiece::create();
        if (!row) return false;
        addChild(row, 2);
        rows_.push_back(row);
    }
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

void LeaderboardScene::updateUI() {
    const float width = engine::Director::shared().getVisibleSize().width;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setPosition(0.2f * width, bandTop_ - 80 - 56 * static_cast<float>(i));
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
    alert->addChild(field);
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
}

void LeaderboardScene::onGetHighScore(engine::Ref* object) {
    auto* response = dynamic_cast<Nubrix::NVCSResponse*>(object);
    if (!response || response->getErrorCode() != Nubrix::NVCSResponse::NVCS_SUCCESS) return;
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
