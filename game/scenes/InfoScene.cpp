/*
 * Runs the hero screen, where the player pages through panels, picks a hero or unlocks one for
 * cocoa. init builds a hidden panel per hero, onEnter finds the stored hero's panel, and
 * showCharacter switches panels from then on. Two indices carry the state: current is the panel on
 * view, selected the hero to be played, and paging moves just the first. A panel copies its hero's
 * figures into labels in setCharacter, so a changed hero shows after another call. Buying runs
 * from onUnlock through the alert to onAlert, which pays, saves and refreshes the panel.
 */
#include "scenes/InfoScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/Common.h"
#include "app/SceneFlow.h"
#include "data/GameData.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "nubrix/NativeBridge.h"
#include "state/MXAchievements.h"
#include "state/MXGameConfig.h"
#include "state/MXSkill.h"
#include "state/Sound.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextAlertLayer.h"
#include "widgets/MXTextFormat.h"
#include "widgets/MXTopNavigator.h"

namespace {

const char* text(const char* key) {
    return MXGameConfig::localizedText(key, key);
}

// Ids count from 1 and have at least two digits: index 0 gives "01" and index 9 gives "10".
// indexForId is the way back.
std::string characterIdFor(int index) {
    char id[16];
    std::snprintf(id, sizeof id, "%.02i", index + 1);
    return id;
}

// The panel index of a stored hero id ("01" -> 0); -1 for an id that is not a number in 1..count.
int indexForId(const std::string& id, int count) {
    // Four digits at most keep atoi far from overflow. With a count of 4, "03" gives 2, while "00"
    // and "05" pass the digit test and fail the range test below.
    if (id.empty() || id.size() > 4) return -1;
    for (char digit : id) {
        if (digit < '0' || digit > '9') return -1;
    }
    int n = std::atoi(id.c_str());
    return n >= 1 && n <= count ? n - 1 : -1;
}

engine::Ptr<engine::Sprite> frameSprite(const char* frame) {
    return engine::Sprite::createWithSpriteFrameName(frame);
}

}  // namespace

// ---- MXExpInfo ----

engine::Ptr<MXExpInfo> MXExpInfo::create() {
    return engine::makeRef<MXExpInfo>();
}

bool MXExpInfo::init() {
    Common::loadInGame(this);
    // Without the frame picture the bar goes on as an empty sprite; init fails only if that cannot
    // be made either.
    if (!initWithSpriteFrameName("exp_bar01d.png") && !Sprite::init()) return false;
    setCascadeOpacityEnabled(true);
    const engine::Size& frame = getContentSize();

    // The stencil works inverted: the fill is drawn where the stencil does not cover it. Both hang
    // from the same top left corner, so at x = 0 the stencil lies over the fill, and moving it
    // right uncovers the fill from its left end.
    stencil = frameSprite("exp_bar01da.png");
    stencil->setAnchorPoint(engine::Vec2(0, 1));
    engine::Ptr<engine::Sprite> fill = frameSprite("exp_bar01b.png");
    fill->setAnchorPoint(engine::Vec2(0, 1));
    clipping = engine::ClippingNode::create(stencil);
    clipping->setInverted(true);
    clipping->setAlphaThreshold(0.7f);
    clipping->setAnchorPoint(engine::Vec2(0, 1));
    clipping->setPosition(0, frame.height);
    clipping->addChild(fill);
    addChild(clipping);

    label = engine::Label::create("0/0", Common::getFontName(), 0.8f * frame.height);
    label->enableShadow(engine::Vec2(3, -3), 1, 8);
    // Anchored at its right end, the text grows to the left and stays against the bar's right edge
    // however long the numbers get.
    label->setAnchorPoint(engine::Vec2(1, 0.5f));
    label->setPosition(frame.width, frame.height / 2);
    addChild(label, 1);
    return true;
}

// Both setters redraw at once, so between two calls the bar pairs a new need with the old
// progress; a new hero needs both calls before the next frame.
void MXExpInfo::setNextExp(long next) {
    nextExp = next;
    updateUI();
}

void MXExpInfo::setCurrentExp(long current) {
    currentExp = current;
    updateUI();
}

void MXExpInfo::updateUI() {
    // The stored value itself is raised to 0, so the text below cannot show a negative progress
    // either.
    if (currentExp <= 0) currentExp = 0;
    // The top level reports a progress of INT_MAX against a need of 1, and a need of 0 must not divide:
    // the fill is kept between empty and full.
    float fraction = nextExp > 0 ? static_cast<float>(static_cast<double>(currentExp) / nextExp) : 0.0f;
    fraction = std::min(1.0f, std::max(0.0f, fraction));
    // For 50 of 200 the fraction is 0.25: the stencil moves right by a quarter of its width and
    // the left quarter of the fill shows.
    stencil->setPositionX(fraction * stencil->getContentSize().width);
    // A need of exactly 1 is the mark of the top level, where a word replaces the meaningless
    // numbers.
    if (nextExp == 1) {
        label->setString(text("max"));
    } else {
        // Two 64-bit values take at most 20 characters each, so with the slash and the end mark 42
        // of the 48 are used.
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, "%ld/%ld", currentExp, nextExp);
        label->setString(numbers);
    }
    const engine::Size& frame = getContentSize();
    label->setPosition(frame.width, frame.height / 2);
}

// Switches the fill alone; the bar's frame and its numbers follow the panel.
void MXExpInfo::showClipping() {
    clipping->setVisible(true);
}

void MXExpInfo::hideClipping() {
    clipping->setVisible(false);
}

// ---- MXCharacterInfo ----

engine::Ptr<MXCharacterInfo> MXCharacterInfo::create(float height) {
    return engine::makeRef<MXCharacterInfo>(height);
}

engine::Ptr<engine::Label> MXCharacterInfo::makeLabel(const std::string& initial, float size, bool shadowed) {
    engine::Ptr<engine::Label> label = engine::Label::create(initial, Common::getFontName(), size);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    if (shadowed) label->enableShadow(engine::Vec2(3, -3), 1, 0);
    addChild(label);
    return label;
}

// The size goes back to full before fitting, because an earlier, longer text may have shrunk the
// label and a short one would otherwise stay small. The room runs from the label's left edge to
// rightLimit, so the label must have its position before this is called.
void MXCharacterInfo::setText(engine::Label* label, const std::string& value, float rightLimit) {
    label->setString(value);
    label->setFontSize(label == nameLabel.get() ? 1.4f * rowSize : rowSize);
    fitLabelToWidth(label, rightLimit - label->getPositionX(), kReadableShare * baseSize);
}

// Measures the font with a throwaway label that never joins the scene. init asks for size 100 and
// divides by 100, which gives the line height per point of size.
float MXCharacterInfo::lineHeight(float size) const {
    engine::Ptr<engine::Label> probe = engine::Label::create("Ag", Common::getFontName(), size);
    return probe->getLayout().lineHeight;
}

bool MXCharacterInfo::init(float height) {
    if (!engine::Node::init()) return false;
    Common::loadInGame(this);
    // kHeight is the least height; a taller request gives the rows more room.
    panelHeight = std::max(height, kHeight);
    setContentSize(engine::Size(kWidth, panelHeight));
    // The slides fade the panel node alone, and this passes its opacity on to the pictures and
    // labels.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(false);

    const float cx = kWidth / 2;
    const float cy = panelHeight / 2;
    // Language 4 starts from 30 instead of 40. The readable floors are shares of this size, so
    // they drop with it.
    baseSize = MXGameConfig::getCurrentLanguage() == 4 ? 30 : 40;

    // The shadow is the same picture in black, a little larger, half transparent and shifted by
    // (3, -3). It is added before the picture so that it lies behind. The frame named here only
    // stands in until setCharacter sets the hero's own on both.
    shadow = frameSprite("img_char_02.png");
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setScale(1.15f);
    shadow->setOpacity(120);
    shadow->setPosition(cx / 2 + 3, cy - 3);
    addChild(shadow);
    picture = frameSprite("img_char_02.png");
    picture->setPosition(cx / 2, cy);
    addChild(picture);

    // Seven lines (the name at 1.4, five rows, the description at 0.8), each of its font's own height,
    // between the plate's upper and lower edges: the size is the largest that fits, down to the readable
    // share of the base size.
    const float top = panelHeight * (1 - kPlateTop) - kTextInset;
    const float bottom = panelHeight * kPlateBottom + kTextInset;
    const float room = top - bottom;
    const float unit = lineHeight(100) / 100;  // a line's height per point of size
    // The lines add up to 1.4 + 5 + 0.8 = 7.2 row heights. With a room of 288 and a unit of 1.25
    // the size is 288 / (1.25 * 7.2) = 32, below a base of 40.
    rowSize = std::min(baseSize, room / (unit * (1.4f + 5 + 0.8f)));
    // The readable floor wins over the room: on a very low panel the lines may take more than the
    // plate offers.
    rowSize = std::max(rowSize, kReadableShare * baseSize);
    const float line = unit * rowSize;

    // Labels are anchored at mid-height, so the name's centre lies half of its own line below the
    // top.
    const float y0 = top - 1.4f * line / 2;
    nameLabel = makeLabel(text("name"), 1.4f * rowSize, true);
    nameLabel->setPosition(cx, y0);

    // Each row's left edge is where its first text ends at cx + 100; it stays there as the text changes.
    float y = y0 - 1.4f * line / 2 - line / 2;
    // Each call places one row and moves y down a line, so the order of the calls below is the
    // order on screen. A first text 160 wide starts at cx - 60.
    auto row = [&](const std::string& initial) {
        engine::Ptr<engine::Label> label = makeLabel(initial, rowSize, true);
        label->setPosition(cx + 100 - label->getContentSize().width, y);
        y -= line;
        return label;
    };
    levelLabel = row(formatText(text("level"), {0}));
    expLabel = row(text("exp3"));
    // The row was placed by the width of "exp3"; the caption shown is "exp2", set afterwards so
    // that it keeps that left edge.
    setText(expLabel.get(), text("exp2"));
    skillLabel = row(formatText(text("skill_2"), {"0"}));
    attackLabel = row(formatText(text("cooldown2"), {0}));
    superLabel = row(formatText(text("super_2"), {"0"}));

    // Health shares the level's row, which is why setCharacter makes the level text end 10 before
    // this label.
    hpLabel = makeLabel(formatText(text("hp_2"), {0}), rowSize, true);
    hpLabel->setPosition(cx + 150, levelLabel->getPositionY());

    expInfo = MXExpInfo::create();
    expInfo->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The content width leaves out the label's own scale, so it is multiplied in to find where the
    // caption really ends.
    const float barX =
        expLabel->getPositionX() + expLabel->getContentSize().width * expLabel->getScaleX() + 10;
    expInfo->setPosition(barX, expLabel->getPositionY());
    // A long caption leaves less room than the bar's width: the bar shrinks to end inside the panel.
    const float barWidth = expInfo->getContentSize().width;
    // A bar 300 wide with 240 left is scaled to 0.8; its anchor at the left keeps it beside the
    // caption. A room of 0 or less is passed over, as it would make the bar vanish or mirror it.
    const float barRoom = kWidth - kMargin - barX;
    if (barWidth > barRoom && barRoom > 0) expInfo->setScale(barRoom / barWidth);
    addChild(expInfo);

    skillIcon = engine::Sprite::create();
    skillIcon->setAnchorPoint(engine::Vec2(0, 0.5f));
    skillIcon->setPosition(cx + 300, skillLabel->getPositionY());
    addChild(skillIcon);

    // The description starts under the super row's text, a little in, and wraps in what is left of the
    // plate's width rather than shrinking below the readable size.
    superDescription = makeLabel(text("super_desc"), 0.8f * rowSize, false);
    superDescription->setAnchorPoint(engine::Vec2(0, 1));
    superDescription->setPosition(superLabel->getPositionX() + 40, superLabel->getPositionY() - line / 2);
    descriptionBottom = bottom;

    // The price picture may fail to load, so each later use tests the pointer. It stays hidden
    // until setCharacter meets a locked hero.
    priceLabel = ImageLabel::create("shop_item_cocoa.png");
    if (priceLabel) {
        priceLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
        priceLabel->setPosition(cx, cy);
        priceLabel->setVisible(false);
        addChild(priceLabel);
    }
    return true;
}

// Fills the panel from the hero's present state. init calls it once per panel, and onAlert again
// after a purchase, when the price gives way to the figures. A null hero leaves the panel as it
// was.
void MXCharacterInfo::setCharacter(MXCharacter* hero) {
    if (!hero) return;
    character = hero;
    const bool unlocked = hero->isUnlocked();
    picture->setVisible(true);
    shadow->setVisible(true);
    // A locked hero shows just its picture, shadow and price; everything in this list needs the
    // hero to be unlocked.
    for (engine::Node* node : std::initializer_list<engine::Node*>{
             nameLabel.get(), levelLabel.get(), hpLabel.get(), expLabel.get(), expInfo.get(),
             skillLabel.get(), skillIcon.get(), attackLabel.get(), superLabel.get(),
             superDescription.get()}) {
        node->setVisible(unlocked);
    }
    if (priceLabel) priceLabel->setVisible(!unlocked);

    char frame[64];
    std::snprintf(frame, sizeof frame, "img_char_%s.png", hero->getId().c_str());
    picture->setSpriteFrame(frame);
    shadow->setSpriteFrame(frame);

    setText(nameLabel.get(), hero->getName());
    setText(levelLabel.get(), formatText(text("level"), {hero->getLevel()}), hpLabel->getPositionX() - 10);
    setText(hpLabel.get(), formatText(text("hp_2"), {hero->getHpMax()}));
    expInfo->setNextExp(hero->getNextLvExp());
    expInfo->setCurrentExp(hero->getExpAtCurrentLevel());

    if (MXSkill* skill = hero->getSkill()) {
        const std::string skillName = skill->getName();
        // The skill's name has to end 10 before the icon, which stands at a fixed place in the
        // same row.
        setText(skillLabel.get(), formatText(text("skill_2"), {skillName}), skillIcon->getPositionX() - 10);
        std::snprintf(frame, sizeof frame, "atk_skill_%s_small.png", skill->getId().c_str());
        skillIcon->setSpriteFrame(frame);
        setText(attackLabel.get(), formatText(text("cooldown"), {hero->getAttackPower(),
                                                                 static_cast<double>(skill->getCooldown())}));
    }
    const std::string superName = hero->getSuperName();
    setText(superLabel.get(), formatText(text("super_2"), {superName}));
    setDescription(hero->getSuperDescription());
    if (priceLabel) {
        char price[32];
        std::snprintf(price, sizeof price, "X %i", hero->getPrice());
        priceLabel->setText(price);
    }
}

// Tries one line first and wraps only when that is not enough. The label is anchored at its top
// left, so wrapped lines grow downwards from the same start.
void MXCharacterInfo::setDescription(const std::string& value) {
    engine::Label* label = superDescription.get();
    label->setString(value);
    // An empty size lifts the wrapping left by an earlier text; without it the width measured
    // below would be that of the old box, not of the text.
    label->setDimensions(engine::Size());
    label->setFontSize(0.8f * rowSize);
    const float width = kWidth - kMargin - label->getPositionX();
    const float floor = kReadableShare * 0.8f * baseSize;
    fitLabelToWidth(label, width, floor);
    // The half unit absorbs rounding, so a text that just fits is not wrapped.
    if (label->getContentSize().width > width + 0.5f) {
        // Too long for one line even at the readable size: wrapped in the room down to the plate's edge.
        fitLabelToBox(label, engine::Size(width, label->getPositionY() - descriptionBottom), floor);
        label->setHorizontalAlignment(engine::TextHAlignment::Left);
    }
}

// Brings the panel in from one screen width away. On a screen 960 wide it starts at 960 or -960
// and moves by the same amount the other way, ending at x = 0.
void MXCharacterInfo::fadeIn(float fromX) {
    const float w = engine::Director::shared().getVisibleSize().width;
    // A fade-out still running ends in a Hide, which would make the returning panel disappear; it
    // has to stop before the panel is shown again.
    stopAllActions();
    setVisible(true);
    setOpacity(0);
    setPositionX(fromX);
    runAction(
        engine::Spawn::create({engine::MoveBy::create(kFadeSeconds, engine::Vec2(fromX < 0 ? w : -w, 0)),
                               engine::FadeTo::create(kFadeSeconds, 255)}));
    expInfo->showClipping();
}

void MXCharacterInfo::fadeInFromLeft() {
    fadeIn(-engine::Director::shared().getVisibleSize().width);
}

void MXCharacterInfo::fadeInFromRight() {
    fadeIn(engine::Director::shared().getVisibleSize().width);
}

void MXCharacterInfo::fadeOut() {
    stopAllActions();
    // A panel stopped halfway through its slide goes back to its place before it fades.
    setPositionX(0);
    // Faded out, the panel is hidden too, so that nothing draws or answers for a panel nobody sees.
    runAction(engine::Sequence::create(engine::FadeTo::create(kFadeSeconds, 0), engine::Hide::create()));
    // The fill goes at once while the rest of the panel fades; fadeIn brings it back.
    expInfo->hideClipping();
}

// ---- InfoScene ----

engine::Ptr<engine::Scene> InfoScene::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<InfoScene> layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

engine::Ptr<InfoScene> InfoScene::create() {
    return engine::makeRef<InfoScene>();
}

bool InfoScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size size = engine::Director::shared().getVisibleSize();
    const float w = size.width;
    const float h = size.height;
    const engine::Vec2 centre(w / 2, h / 2);

    engine::Ptr<engine::Sprite> background = engine::Sprite::create("menu_bg01a.jpg");
    if (background) {
        background->setPosition(centre);
        addChild(background, 0);
    }
    Common::loadInGame(this);

    if (engine::Ptr<MXTopNavigator> navigator = MXTopNavigator::create(
            "infochar_title.png", this, [this](engine::Ref* sender) { onBackButton(sender); })) {
        navigator->setPosition(-w / 2, h / 2);
        addChild(navigator, kNavigatorDepth);
    }

    static const char* const kRings[] = {"menu_circle01a.png", "menu_circle01b.png", "menu_circle01c.png"};
    const engine::Vec2 ringPoint(w / 4, h / 2 - 20);
    for (const char* ring : kRings) {
        rings.push_back(frameSprite(ring));
        rings.back()->setPosition(ringPoint);
        addChild(rings.back(), kRingDepth);
    }
    // The panel is as tall as the room between the top bar and the buttons allows (up to kPanelMost), so
    // that its texts get their fonts' line heights; the plate stretches to it.
    const float panelRoom = h - kTopBarRoom - kButtonRoom - 2 * kGap;
    // The panel takes the free room up to kPanelMost but never less than kHeight, even where the
    // room is smaller.
    panelHeight = std::max(MXCharacterInfo::kHeight, std::min(kPanelMost, panelRoom));
    // Half of the spare height goes below the panel: a room of 500 and a panel of 440 raise it by
    // 30. Without spare height it stands right on the margin above the buttons.
    panelBottom = kButtonRoom + kGap + std::max(0.0f, (panelRoom - panelHeight) / 2);
    panelBottom = std::min(panelBottom, h / 2 - 150);  // never above where the design has it
    engine::Ptr<engine::Sprite> base = frameSprite("charinfo_base.png");
    base->setPosition(w / 2, panelBottom + panelHeight / 2);
    // A plate 300 high under a panel of 420 is stretched by 1.4, in height only. The test keeps an
    // empty picture from causing a division by zero.
    if (base->getContentSize().height > 0) base->setScaleY(panelHeight / base->getContentSize().height);
    addChild(base, kRingDepth);
    // The same three rings again, faint and added after the plate, so that they shimmer through
    // it. They join the same list, where entries 3 to 5 repeat the pictures of 0 to 2.
    for (const char* ring : kRings) {
        rings.push_back(frameSprite(ring));
        rings.back()->setPosition(ringPoint);
        rings.back()->setOpacity(50);
        addChild(rings.back(), kRingDepth);
    }

    // Panels are made in id order, "01" first. The rest of the scene turns a panel index back into
    // an id with characterIdFor, so both must count alike.
    const int count = GameData::sharedGameData()->getCharactersCount();
    for (int i = 0; i < count; ++i) {
        engine::Ptr<MXCharacterInfo> panel = MXCharacterInfo::create(panelHeight);
        engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter(characterIdFor(i));
        if (!panel || !hero) {
            engine::log("info: no panel for hero %s", characterIdFor(i).c_str());
            continue;
        }
        panel->setPosition(0, panelBottom);
        panel->setCharacter(hero.get());
        // Panels wait transparent and hidden; showCharacter brings in the one that is wanted.
        panel->setOpacity(0);
        panel->setVisible(false);
        addChild(panel, kPanelDepth);
        panels.push_back(panel);
    }

    auto button = [](const char* normal, const char* pressed, engine::MenuItem::Callback callback) {
        return engine::MenuItemSprite::create(frameSprite(normal), pressed ? frameSprite(pressed) : nullptr,
                                              std::move(callback));
    };
    nextButton = button("btn_next.png", nullptr, [this](engine::Ref* sender) { onNext(sender); });
    nextButton->setAnchorPoint(engine::Vec2(1, 0.5f));
    // The buttons sit under the panel: 200 below the centre where there is room, else lower.
    const float buttonsY = std::min(-200.0f, panelBottom - kGap - kButtonHalf - h / 2);
    // Menu positions count from the screen's centre, hence the h / 2 taken off above: if the room
    // under the panel puts the buttons at 80 on a screen 640 high, they go to 80 - 320 = -240
    // rather than -200. Anchored at its right edge, this arrow keeps 20 from the side.
    nextButton->setPosition(w / 2 - 20, buttonsY);
    previousButton = button("btn_back.png", nullptr, [this](engine::Ref* sender) { onPrevious(sender); });
    previousButton->setAnchorPoint(engine::Vec2(0, 0.5f));
    previousButton->setPosition(20 - w / 2, buttonsY);
    selectButton =
        button("btn_select.png", "btn_select_a.png", [this](engine::Ref* sender) { onSelect(sender); });
    selectButton->setPosition(0, buttonsY);
    // Unlock and select share one place; showCharacter shows one and hides the other.
    unlockButton = button("btn_unlock.png", nullptr, [this](engine::Ref* sender) { onUnlock(sender); });
    unlockButton->setAnchorPoint(selectButton->getAnchorPoint());
    unlockButton->setPosition(0, buttonsY);
    engine::Ptr<engine::Menu> menu =
        engine::Menu::create({nextButton, previousButton, selectButton, unlockButton});
    addChild(menu, kMenuDepth);
    return true;
}

void InfoScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    // Touches on the screen itself do nothing: paging is by the arrows.
    setTouchEnabled(true);

    const int count = static_cast<int>(panels.size());
    const std::string id = MXGameConfig::getCurrentCharacterId();
    int index = indexForId(id, count);
    if (index < 0) {
        // A stored id outside the table (an edited file) would page past the panels: the starter is shown.
        engine::log("info: no hero \"%.8s\"; showing the starter", id.c_str());
        // The starter is index 1, hero "02". With a single panel this gives 0, and with none it
        // gives -1, which skips showCharacter below.
        index = std::min(1, count - 1);
    }
    // selected has to be set before showCharacter, which compares it with current to choose the
    // select button's picture.
    selected = index;
    if (index >= 0) showCharacter(index);
    Sound::changeTo(Sound::BGM_UI);

    // Each ring makes half a turn in its time, so full turns take 20, 12 and 30 seconds, the
    // second ring against the others. The remainder by 3 gives each faint copy the spin of its
    // original, which keeps the two aligned.
    static const float kSeconds[] = {10, 6, 15};
    static const float kAngles[] = {-180, 180, -180};
    for (size_t i = 0; i < rings.size(); ++i) {
        // Entering again (after a transition) must not stack a second spin on a ring.
        rings[i]->stopAllActions();
        rings[i]->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(kSeconds[i % 3], kAngles[i % 3])));
    }
}

void InfoScene::onExit() {
    setKeypadEnabled(false);
    setTouchEnabled(false);
    engine::Layer::onExit();
}

// Null when no panel is on view, for example when the hero table is empty; callers test for it.
MXCharacter* InfoScene::currentCharacter() const {
    if (current < 0 || current >= static_cast<int>(panels.size())) return nullptr;
    return panels[current]->getCharacter();
}

// The pressed picture in the normal state marks the hero already chosen, so the button changes as
// the player pages to and from it.
void InfoScene::refreshSelectPicture() {
    selectButton->setNormalImage(frameSprite(selected == current ? "btn_select_a.png" : "btn_select.png"));
}

// Switches to one panel and sets the buttons to match. An index past either end changes nothing,
// so the arrows can ask for current + 1 or current - 1 unchecked.
void InfoScene::showCharacter(int index) {
    const int count = static_cast<int>(panels.size());
    if (index < 0 || index >= count) return;
    for (int i = 0; i < count; ++i) {
        // current still holds the old index during the loop and decides the side: going from 2 to
        // 3 slides in from the right, from 3 to 2 from the left. It must not be updated before the
        // loop ends.
        if (i != index) {
            panels[i]->fadeOut();
        } else if (current < i) {
            panels[i]->fadeInFromRight();
        } else {
            panels[i]->fadeInFromLeft();
        }
    }
    current = index;
    const MXCharacter* hero = currentCharacter();
    const bool unlocked = hero && hero->isUnlocked();
    // A missing hero counts as locked here; pressing unlock then does nothing, as onUnlock returns
    // on null.
    selectButton->setVisible(unlocked);
    unlockButton->setVisible(!unlocked);
    nextButton->setVisible(current < count - 1);
    previousButton->setVisible(current > 0);
    refreshSelectPicture();
}

void InfoScene::onNext(engine::Ref*) {
    showCharacter(current + 1);
}

void InfoScene::onPrevious(engine::Ref*) {
    showCharacter(current - 1);
}

// The only button that makes the hero on view the chosen one; it is visible for unlocked heroes
// alone.
void InfoScene::onSelect(engine::Ref*) {
    selected = current;
    refreshSelectPicture();
    MXGameConfig::setCurrentCharacterId(characterIdFor(selected));
    SceneFlow::replaceWith(SceneFlow::kPrepare);
}

// Stores selected, not current, so a hero merely looked at is not taken. If the stored id was
// unusable on entry, this replaces it with the starter's.
void InfoScene::onBackButton(engine::Ref*) {
    Sound::playSFX(Sound::SFX_BUTTON);
    MXGameConfig::setCurrentCharacterId(characterIdFor(selected));
    SceneFlow::replaceWith(SceneFlow::kPrepare);
}

// The key leaves without writing an id, so the stored one stays as it is.
void InfoScene::keyBackClicked() {
    SceneFlow::replaceWith(SceneFlow::kPrepare);
}

// Nothing is paid here. With too little cocoa the alert only informs and has no callback;
// otherwise it asks, and onAlert does the rest. Having exactly the price is enough.
void InfoScene::onUnlock(engine::Ref*) {
    MXCharacter* hero = currentCharacter();
    if (!hero) return;
    const int price = std::max(0, hero->getPrice());
    engine::Ptr<MXTextAlertLayer> alert;
    if (MXGameConfig::getCocoaCount() < price) {
        alert = MXTextAlertLayer::create(text("no_cocoa"), nullptr, nullptr);
    } else {
        const std::string name = hero->getName();
        alert = MXTextAlertLayer::create(formatText(text("confirm"), {name, price}), this,
                                         [this](engine::MenuItem* pressed) { onAlert(pressed); });
    }
    if (!alert) return;
    addChild(alert, kAlertDepth);
    alert->show();
}

void InfoScene::onAlert(engine::MenuItem* button) {
    // Any button but OK closes the matter without a purchase.
    if (!button || button->getTag() != MXTextAlertLayer::kOkTag) return;
    MXCharacter* hero = currentCharacter();
    // A hero that is already unlocked is never paid for twice.
    if (!hero || hero->isUnlocked()) return;
    // A negative price in the table would pay the player for unlocking: it counts as free.
    const int price = std::max(0, hero->getPrice());
    // The balance is read again, since the check in onUnlock was made before the alert opened.
    // With 500 cocoa and a price of 300, 200 are left.
    const int cocoa = MXGameConfig::getCocoaCount();
    if (cocoa < price) return;

    MXGameConfig::setCocoaCount(cocoa - price);
    hero->setUnlocked(true);
    MXGameConfig::updateAndSaveCharacter(hero);
    // The id is copied because it is still needed for the report after the panel has changed to
    // the saved hero.
    const std::string id = hero->getId();
    if (engine::Ptr<MXCharacter> saved = MXGameConfig::getCharacter(id))
        panels[current]->setCharacter(saved.get());
    // The two buttons are swapped directly; calling showCharacter for this would slide the panel
    // in again.
    selectButton->setVisible(true);
    unlockButton->setVisible(false);
    reportUnlock(id);
}

// Sends an event and an achievement for the heroes in the table; another id matches no row and
// reports nothing.
void InfoScene::reportUnlock(const std::string& id) {
    static const struct {
        const char* id;
        const char* element;
        const char* achievement;
    } kReports[] = {
        {"01", "thunderstorm", MXAchievements::kUnlockCharacter01},
        {"03", "wind", MXAchievements::kUnlockCharacter03},
        {"04", "earth", MXAchievements::kUnlockCharacter04},
    };
    for (const auto& report : kReports) {
        if (id != report.id) continue;
        Nubrix::logEvent(kUnlockEvent, report.element);
        Nubrix::unlockAchievement(report.achievement);
    }
}
