/*
 * Posts made-up answers of the redeem and leaderboard services through the notification centre and
 * checks what the shop and leaderboard screens do with them, so no network is involved. The
 * screens register themselves as observers, and the assertions straight after a post rely on the
 * observers having run before the post returns. Further tests cover the layout with very long
 * values, the picture shown for an unknown hero and the text handed to the host for sharing.
 * Cocoa, record, name and hero id live in the shared game settings, so tests set what they need
 * before building a screen.
 */
#include <climits>

#include "ScreenFixture.h"
#include "engine/core/RefArray.h"
#include "engine/core/Value.h"
#include "engine/services/NotificationCenter.h"
#include "nubrix/LeaderboardHelper.h"
#include "nubrix/RedeemCodeHelper.h"
#include "scenes/LeaderboardScene.h"
#include "scenes/ShopScene.h"

namespace {

using AnswersTest = ScreenTest;
using Nubrix::RedeemCodeResponse;

// Stands in for the redeem service: wraps the code and its parameter in a response and sends it
// under the name the shop listens to.
void postRedeem(RedeemCodeResponse::ErrorCode code, const char* parameter) {
    engine::Ptr<RedeemCodeResponse> response = RedeemCodeResponse::create(code, parameter);
    engine::NotificationCenter::shared().postNotification(Nubrix::RedeemCodeHelper::kRedeemNotification,
                                                          response.get());
}

// Cocoa is added on success alone, and only for a parameter starting with "give:cocoa_". The
// leading digits count: 7 and "150" make 157, "12abc" gives 12, and no digits give nothing.
// REDEEM_ERROR_0002 carries "give:cocoa_5" and still leaves the balance at 7.
TEST_F(AnswersTest, EachRedeemAnswerCreditsOrShowsWhatItShould) {
    struct Case {
        RedeemCodeResponse::ErrorCode code;
        const char* parameter;
        // The balance stored before the shop is built, followed by the one expected after the
        // answer.
        int cocoaBefore;
        int cocoaAfter;
        const char* message;  // the logged message box, "" for none
    } cases[] = {
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_150", 7, 157, "message box: Code accepted!"},
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_", 7, 7, "message box: Code accepted!"},
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_12abc", 0, 12, "message box: Code accepted!"},
        // A number past the range, or a count near the top, saturates instead of wrapping negative.
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_99999999999999999999", 5, INT_MAX,
         "message box: Code"},
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_10", INT_MAX - 3, INT_MAX, "message box: Code"},
        {RedeemCodeResponse::REDEEM_SUCCESS, "give:stamina_1", 7, 7, ""},
        {RedeemCodeResponse::REDEEM_ALREADY_USED, "", 7, 7, "message box: This code has already been used."},
        {RedeemCodeResponse::REDEEM_ERROR_0001, "", 7, 7, "message box: Invalid code."},
        {RedeemCodeResponse::REDEEM_ERROR_0002, "give:cocoa_5", 7, 7, "message box: Invalid code."},
        {RedeemCodeResponse::REDEEM_NETWORK_ERROR, "", 7, 7, "message box: Invalid code."},
        // An expired code ("0003") says so, not that the service could not be reached.
        {RedeemCodeResponse::REDEEM_ERROR_0003, "", 7, 7,
         "message box: Code expired: This code has expired and can no longer be redeemed."},
    };
    for (const Case& c : cases) {
        MXGameConfig::setCocoaCount(c.cocoaBefore);
        // Each case gets a shop of its own, built after the balance is set, so the figure it shows
        // starts from cocoaBefore.
        engine::Ptr<ShopScene> shop = ShopScene::create();
        ASSERT_TRUE(shop);
        root->addChild(shop);
        // Message boxes are recognised by their log lines, so lines left from an earlier case or
        // from opening the shop must not count.
        logLines.clear();
        postRedeem(c.code, c.parameter);
        EXPECT_EQ(MXGameConfig::getCocoaCount(), c.cocoaAfter) << c.parameter;
        // The label is compared as well as the stored balance, because the stored value could be
        // right while the screen still shows the old one.
        EXPECT_EQ(shop->getShownCocoa(), c.cocoaAfter) << c.parameter;
        // An empty expected text means that no message box may appear, as for the stamina gift,
        // which the shop neither credits nor announces.
        if (*c.message)
            EXPECT_TRUE(logged(c.message)) << c.code << " " << c.parameter;
        else
            EXPECT_FALSE(logged("message box")) << c.parameter;
        // Has to happen before the next case: a shop still listening would credit the next answer
        // a second time.
        shop->removeFromParent();
    }
    // A shop that has gone hears nothing.
    MXGameConfig::setCocoaCount(1);
    // A listening shop would turn the balance of 1 into 151.
    postRedeem(RedeemCodeResponse::REDEEM_SUCCESS, "give:cocoa_150");
    EXPECT_EQ(MXGameConfig::getCocoaCount(), 1);
}

// The same for the leaderboard service. The name chooses between the high score table and the
// player's own rank, and data may be null for an answer that carries nothing.
void postBoard(const char* name, Nubrix::NVCSResponse::eErrorCode code, engine::Ref* data) {
    engine::Ptr<Nubrix::NVCSResponse> response = Nubrix::NVCSResponse::create("", code);
    response->setData(data);
    engine::NotificationCenter::shared().postNotification(name, response.get());
}

// Follows one board through a series of answers: failed table, good table of three, good table of
// seven, then failed, good and empty rank. The order matters, since several steps check that an
// answer replaces what the one before it left on the screen.
TEST_F(AnswersTest, TheTopFiveAndTheRankShowOnlyWhatASuccessfulAnswerCarries) {
    Nubrix::LeaderboardHelper::sharedHelper(LeaderboardScene::kGameId);
    engine::Ptr<LeaderboardScene> board = LeaderboardScene::create();
    ASSERT_TRUE(board);
    root->addChild(board);
    const auto& rows = board->getRows();
    ASSERT_EQ(rows.size(), 5u);

    // The same three entries are sent first with a failure and then with a success, so the result
    // code is the only thing that can make the difference.
    engine::Ptr<engine::RefArray> three = engine::RefArray::create();
    three->add(Nubrix::Rank::create(1, 900, "Ann"));
    three->add(Nubrix::Rank::create(2, 700, "Bob"));
    three->add(Nubrix::Rank::create(3, 500, "Cleo"));
    // A failed answer shows no rows, even one that carries some: it says the table could not be loaded and
    // offers to try again; the next good answer takes the message away.
    EXPECT_FALSE(board->getOfflineLabel()->isVisible());
    postBoard(Nubrix::LeaderboardHelper::kHighScoreNotification, Nubrix::NVCSResponse::NVCS_REQUEST_FAILED,
              three.get());
    // A scale of 0 is how a row is hidden, so the scale is read here and not the visible flag.
    for (const auto& row : rows) EXPECT_EQ(row->getScale(), 0);
    EXPECT_TRUE(board->getOfflineLabel()->isVisible());
    ASSERT_TRUE(board->getRetryButton());
    // The button is shown and hidden through its parent, so that is where visibility has to be
    // checked.
    EXPECT_TRUE(board->getRetryButton()->getParent()->isVisible());
    postBoard(Nubrix::LeaderboardHelper::kHighScoreNotification, Nubrix::NVCSResponse::NVCS_SUCCESS,
              three.get());
    EXPECT_FALSE(board->getOfflineLabel()->isVisible());
    // Shown rows are drawn at the scale that fits five in the band; the others stay at 0.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->getScale() > 0, i < 3) << i;
    // The rows count from 0, so index 1 is the second place: Bob with 700 points.
    EXPECT_EQ(rows[1]->getNameLabel()->getString(), "Bob");
    EXPECT_EQ(rows[1]->getScoreLabel()->getString(), "700");
    EXPECT_EQ(rows[1]->getPositionLabel()->getString(), "2");
    EXPECT_GT(rows[0]->getPositionY(), rows[1]->getPositionY()) << "best first, top down";

    // Seven entries fill the five rows.
    engine::Ptr<engine::RefArray> seven = engine::RefArray::create();
    // The scores fall from 999 to 993, so the entries are already ordered best first. P1 to P5
    // take the rows, and P6 and P7 have no place.
    for (int i = 1; i <= 7; ++i) seven->add(Nubrix::Rank::create(i, 1000 - i, "P" + std::to_string(i)));
    postBoard(Nubrix::LeaderboardHelper::kHighScoreNotification, Nubrix::NVCSResponse::NVCS_SUCCESS,
              seven.get());
    for (const auto& row : rows) EXPECT_GT(row->getScale(), 0);
    EXPECT_EQ(rows[4]->getNameLabel()->getString(), "P5");

    MXMyRankPiece* own = board->getMyRankPiece();
    EXPECT_EQ(own->getBadgeLabel()->getString(), "");
    // The rank travels as a number wrapped in an object, because a notification carries an object
    // and not a bare int.
    engine::Ptr<engine::ValueObject> twelve = engine::ValueObject::create(engine::Value(12));
    postBoard(Nubrix::LeaderboardHelper::kRankNotification, Nubrix::NVCSResponse::NVCS_NETWORK_ERROR,
              twelve.get());
    // The failed answer does carry 12, and still the badge stays blank.
    EXPECT_EQ(own->getBadgeLabel()->getString(), "");
    postBoard(Nubrix::LeaderboardHelper::kRankNotification, Nubrix::NVCSResponse::NVCS_SUCCESS, twelve.get());
    EXPECT_EQ(own->getBadgeLabel()->getString(), "12");
    // A rank answer without a number is no position.
    postBoard(Nubrix::LeaderboardHelper::kRankNotification, Nubrix::NVCSResponse::NVCS_SUCCESS, nullptr);
    // The badge showed 12 a moment ago, so this proves that the old rank is wiped and not merely
    // left unset.
    EXPECT_EQ(own->getBadgeLabel()->getString(), "");

    // Once the screen has gone, late answers reach nobody.
    board->removeFromParent();
    EXPECT_EQ(
        engine::NotificationCenter::shared().observerCount(Nubrix::LeaderboardHelper::kRankNotification), 0);
}

// A node's bounding box is given in its parent's space, so boxes from different parents cannot be
// compared directly. Converting two opposite corners carries the scale of the parents into the
// size; converting the origin alone would leave the width in local units. The result fits nodes
// that are not rotated.
engine::Rect worldBox(engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    engine::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
    engine::Vec2 high = node->getParent()->convertToWorldSpace(
        engine::Vec2(box.origin.x + box.size.width, box.origin.y + box.size.height));
    return engine::Rect(low, engine::Size(high.x - low.x, high.y - low.y));
}

// Fills the board with very wide content: a seven-digit position, eight wide letters and the
// largest int as score. From left to right the order must stay position, avatar, name, score, own
// row, with no box reaching into the next.
TEST_F(AnswersTest, LongPositionsNamesAndScoresKeepToTheirColumns) {
    MXGameConfig::setUserName("Annabell");
    MXGameConfig::setRecord(INT_MAX);
    engine::Ptr<LeaderboardScene> board = LeaderboardScene::create();
    ASSERT_TRUE(board);
    root->addChild(board);
    engine::Ptr<engine::RefArray> ranks = engine::RefArray::create();
    ranks->add(Nubrix::Rank::create(1234567, INT_MAX, "WWWWWWWW"));
    // The table has to be filled before anything is measured, because the boxes follow the text of
    // the labels.
    postBoard(Nubrix::LeaderboardHelper::kHighScoreNotification, Nubrix::NVCSResponse::NVCS_SUCCESS,
              ranks.get());
    MXRankPiece* row = board->getRows()[0].get();
    const engine::Rect position = worldBox(row->getPositionLabel());
    const engine::Rect name = worldBox(row->getNameLabel());
    const engine::Rect score = worldBox(row->getScoreLabel());
    // The row node is itself the avatar picture, and the labels hang on it, so its own box gives
    // the avatar's edges.
    const engine::Rect avatar = worldBox(row);
    MXMyRankPiece* own = board->getMyRankPiece();
    const engine::Rect ownName = worldBox(own->getNameLabel());
    // The left edge is 0 and the right limit used below is 1024; the outermost texts are the ones
    // that could cross them.
    EXPECT_GE(position.origin.x, 0) << "on the screen";
    EXPECT_LE(position.origin.x + position.size.width, avatar.origin.x);
    EXPECT_LE(name.origin.x + name.size.width, score.origin.x);
    EXPECT_LE(score.origin.x + score.size.width, worldBox(own).origin.x);
    // The own name and score are measured as well as the own picture, since a label's box can
    // reach further left or right than the node it hangs on.
    EXPECT_GE(ownName.origin.x, score.origin.x + score.size.width);
    EXPECT_LE(ownName.origin.x + ownName.size.width, 1024);
    const engine::Rect ownScore = worldBox(own->getScoreLabel());
    // All ten digits must be there: fitting the column by cutting the number would pass the
    // position checks and show a wrong score.
    EXPECT_EQ(own->getScoreLabel()->getString(), "2147483647");
    EXPECT_GE(ownScore.origin.x, score.origin.x + score.size.width);
    EXPECT_LE(ownScore.origin.x + ownScore.size.width, 1024);
}

// Id "03" is in the table and keeps its own picture, which shows that the fallback to "02" is not
// simply used for everyone. The board is not added to the root here, so the picture must already
// be chosen when it is created.
TEST_F(AnswersTest, TheOwnRowShowsTheStarterForAStoredHeroOutsideTheTable) {
    for (const char* id : {"03", "07", ""}) {
        MXGameConfig::setCurrentCharacterId(id);
        engine::Ptr<LeaderboardScene> board = LeaderboardScene::create();
        ASSERT_TRUE(board) << id;
        const std::string shown = std::string(id) == "03" ? "avatar_03_big2.png" : "avatar_02_big2.png";
        EXPECT_EQ(board->getMyRankPiece()->getDisplayFrameName(), shown) << id;
        // The frame name alone does not prove that there is a picture; a width above 0 does.
        EXPECT_GT(board->getMyRankPiece()->getContentSize().width, 0) << id;
    }
}

// The item handler is called directly with a loose menu item, since its tag is what decides. The
// next tag up must do nothing, which leaves exactly one share call.
TEST_F(AnswersTest, TheShareCarriesTheRecordInFourFields) {
    MXGameConfig::setRecord(4321);
    engine::Ptr<LeaderboardScene> board = LeaderboardScene::create();
    ASSERT_TRUE(board);
    engine::Ptr<engine::MenuItem> item = engine::MenuItem::create();
    item->setTag(LeaderboardScene::kShareTag);
    board->onItemClicked(item.get());
    item->setTag(LeaderboardScene::kShareTag + 1);
    board->onItemClicked(item.get());
    const std::vector<std::string> shares = hostArgs("share_facebook");
    ASSERT_EQ(shares.size(), 1u) << "only the share button shares";
    const std::string& share = shares[0];
    // A find result of 0 means the text starts with this sentence, so the record comes first.
    EXPECT_EQ(share.find("My best score in Zilvo Attack is 4321!"), 0u) << share;
    // Three separators make four fields. A missing or extra one would shift the fields that
    // follow.
    EXPECT_EQ(std::count(share.begin(), share.end(), '|'), 3) << share;
    EXPECT_NE(share.find("/ziredivizad/banner/tvlmx/icon.jpg,"), std::string::npos) << share;
    EXPECT_NE(share.find("id=com.brightmoor.nubrix.zilvoattack"), std::string::npos) << share;
}

}  // namespace
