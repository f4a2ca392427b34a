#include "desktop/languages/LanguageScreen.h"

#include <algorithm>
#include <vector>

#include "data/Languages.h"
#include "desktop/languages/SampleTexts.h"
#include "engine/core/Log.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/Texture.h"
#include "engine/nodes/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/PropertyList.h"
#include "state/MXGameConfig.h"

namespace desktop {

using namespace engine;

namespace {

// Each language's name as its speakers write it (the title bar shows it in the language's own font).
const char* const kLanguageNames[kLanguageCount] = {"English", "Bahasa Melayu", "ภาษาไทย", "Bahasa Indonesia",
                                                    "Tiếng Việt"};

// Key names and captions are the screen's own, in one font that every language's screen shares.
const char* const kCaptionFont = "fonts/FreeSans.ttf";

const Color3B kInk(52, 40, 74);
const Color3B kKeyInk(120, 110, 140);
const Color4B kPanel(255, 252, 244, 228);
const Color4B kPanelEdge(90, 70, 130, 255);

// The strip of word pictures along the bottom edge.
constexpr float kStripBottom = 16, kStripHeight = 172;

// Word pictures of the language atlas, by row: title pictures, then buttons and banners.
const char* const kTitlePictures[] = {"Help_title.png", "shop_title.png", "setting_title.png",
                                      "collection_title.png", "infochar_title.png"};
const char* const kButtonPictures[] = {
    "btn_gogame01a.png",      "btn_gogame01b.png",    "btn_select.png",       "btn_unlock.png",
    "battle_win_levelup.png", "battle_win_share.png", "battle_bar_font02.png"};
const char* const kBannerPictures[] = {"battle_win_gameend.png", "unlock_stickerA.png",
                                       "item_title_roll.png"};

Ptr<Label> makeLabel(const std::string& text, const std::string& font, float size, const Color3B& color,
                     float width = 0, TextHAlignment align = TextHAlignment::Left) {
    auto label = Label::create(text, font, size, Size(width, 0), align);
    if (!label) return nullptr;
    label->setColor(color);
    return label;
}

// A rectangle panel with a thin darker frame: a light fill on a slightly larger edge colour.
Ptr<Node> makePanel(float width, float height, const Color4B& fill) {
    auto panel = Node::create();
    panel->setContentSize(Size(width, height));
    auto edge = ColorLayer::create(kPanelEdge, width + 4, height + 4);
    edge->setPosition(-2, -2);
    edge->setOpacity(150);
    panel->addChild(edge);
    panel->addChild(ColorLayer::create(fill, width, height));
    return panel;
}

// Lays sprites of the given frames out in one row centred on centreX at height y (their centres), all at
// one scale: the largest that keeps the row within width and each picture within maxHeight.
void layoutRow(Node* parent, int language, const std::vector<const char*>& frames, float centreX, float y,
               float width, float maxHeight, float gap) {
    std::vector<Ptr<Sprite>> sprites;
    float total = 0, tallest = 0;
    for (const char* name : frames) {
        Ptr<SpriteFrame> frame =
            SpriteFrameCache::shared().findSpriteFrame(languageFrameName(language, name));
        if (!frame) {
            log("languages: word picture %s is missing from %s", name, languageFiles(language).atlasPlist);
            continue;
        }
        auto sprite = Sprite::createWithSpriteFrame(frame);
        if (!sprite) continue;
        total += sprite->getContentSize().width;
        tallest = std::max(tallest, sprite->getContentSize().height);
        sprites.push_back(sprite);
    }
    if (sprites.empty() || total <= 0 || tallest <= 0) return;
    const float gaps = gap * float(sprites.size() - 1);
    const float scale = std::min({1.0f, (width - gaps) / total, maxHeight / tallest});
    float x = centreX - (total * scale + gaps) / 2;
    for (auto& sprite : sprites) {
        const float w = sprite->getContentSize().width * scale;
        sprite->setScale(scale);
        sprite->setPosition(x + w / 2, y);
        parent->addChild(sprite);
        x += w + gap;
    }
}

}  // namespace

std::string languageFrameName(int language, const std::string& frame) {
    return std::string("languages/") + languageFiles(language).code + "/" + frame;
}

bool loadLanguageFrames(int language) {
    SpriteFrameCache& cache = SpriteFrameCache::shared();
    const LanguageFiles& files = languageFiles(language);
    const std::string path = FileUtils::shared().fullPathForFilename(files.atlasPlist);
    if (path.empty()) {
        log("languages: atlas %s not found", files.atlasPlist);
        return false;
    }
    const Value atlas = plist::readFile(path);
    if (!atlas["frames"].isDict()) {
        log("languages: %s is not an atlas", files.atlasPlist);
        return false;
    }
    // The texture as the frame cache finds it: named by the metadata, beside the plist.
    std::string textureFile = atlas["metadata"]["realTextureFileName"].asString();
    if (textureFile.empty()) textureFile = atlas["metadata"]["textureFileName"].asString();
    if (textureFile.empty()) textureFile = files.atlasTexture;
    const std::size_t slash = path.rfind('/');
    const std::string beside =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + textureFile;
    Ptr<Texture> texture =
        TextureCache::shared().addImage(FileUtils::shared().isFileExist(beside) ? beside : textureFile);
    if (!texture) {
        log("languages: texture of %s not loaded", files.atlasPlist);
        return false;
    }
    Value renamed = atlas;
    ValueDict frames;
    for (const auto& entry : atlas["frames"].asDict())
        frames.set(languageFrameName(language, entry.first), entry.second);
    renamed.dict().set("frames", Value(std::move(frames)));
    // Frames already there from an earlier visit keep their place; the texture comes from the cache.
    cache.addSpriteFramesWithDictionary(renamed, texture, files.atlasPlist);
    return true;
}

Ptr<Scene> LanguageScreen::scene() {
    auto scene = Scene::create();
    auto layer = makeRef<LanguageScreen>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool LanguageScreen::init() {
    if (!Layer::init()) return false;
    const Size size = Director::shared().getVisibleSize();
    SpriteFrameCache::shared().addSpriteFramesWithFile("ingame.plist");

    // Background: the menu's sky, dimmed a little so the panels read as the foreground.
    auto sky = GradientLayer::create(Color4B(126, 200, 255, 255), Color4B(255, 236, 196, 255));
    sky->changeWidthAndHeight(size.width, size.height);
    addChild(sky, -20);
    if (auto picture = Sprite::create("menu_bg02.jpg")) {
        const Size s = picture->getContentSize();
        if (s.width > 0 && s.height > 0) {
            picture->setScale(std::max(size.width / s.width, size.height / s.height));
            picture->setPosition(size.width / 2, size.height / 2);
            picture->setOpacity(235);
            addChild(picture, -19);
        }
    }

    // The title bar and its Next button stay; the page under them is rebuilt for every language.
    auto bar = Sprite::createWithSpriteFrameName("title_bar.png");
    bar->setAnchorPoint(Vec2(0.5f, 1));
    bar->setPosition(size.width / 2, size.height);
    if (bar->getContentSize().width > 0) bar->setScaleX(size.width / bar->getContentSize().width);
    addChild(bar, 1);

    auto normal = Sprite::createWithSpriteFrameName("btn_next.png");
    auto pressed = Sprite::createWithSpriteFrameName("btn_next.png");
    pressed->setColor(Color3B(190, 190, 210));
    auto next = MenuItemSprite::create(normal, pressed, [this](Ref*) { showNextLanguage(); });
    next->setScale(0.72f);
    auto menu = Menu::create({next});
    menu->setPosition(size.width - 72, size.height - 44);
    addChild(menu, 3);

    lastSaved_ = MXGameConfig::getCurrentLanguage();
    showLanguage(lastSaved_);
    scheduleUpdate();
    return true;
}

void LanguageScreen::update(float) {
    const int saved = MXGameConfig::getCurrentLanguage();
    if (saved == lastSaved_) return;
    lastSaved_ = saved;
    showLanguage(saved);
}

void LanguageScreen::showNextLanguage() {
    const int from = shown_ >= 0 && shown_ < kLanguageCount ? shown_ : -1;
    showLanguage((from + 1) % kLanguageCount);
}

void LanguageScreen::showLanguage(int language) {
    shown_ = language;
    const LanguageFiles& files = languageFiles(language);
    table_ = loadTextTable(language);
    if (!table_) log("languages: no text table for language %d, showing key names", language);
    font_ = files.font;
    loadLanguageFrames(language);
    buildPage();
}

std::string LanguageScreen::text(const char* key) const {
    const char* value = Nubrix::textOr(table_.get(), key, nullptr);
    if (value) return value;
    return std::string("[") + key + "]";  // a missing text shows as its key, so the gap is visible
}

void LanguageScreen::buildPage() {
    if (page_) page_->removeFromParent();
    auto page = Node::create();
    page_ = page.get();
    addChild(page, 2);
    const Size size = Director::shared().getVisibleSize();

    // Title: the language's own name in its font, and the position in the cycle with the file code.
    const bool known = shown_ >= 0 && shown_ < kLanguageCount;
    const LanguageFiles& files = languageFiles(shown_);
    auto title =
        makeLabel(known ? kLanguageNames[shown_] : "Unknown language", font_, 44, Color3B(255, 255, 255));
    title->enableShadow(Vec2(2, -2), 0.55f, 2);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(36, size.height - 42);
    page_->addChild(title);
    const std::string place = known ? std::to_string(shown_ + 1) : "?";
    auto where =
        makeLabel(format("%s / %d   %s   %s", place.c_str(), kLanguageCount, files.code, font_.c_str()),
                  kCaptionFont, 18, Color3B(255, 250, 230));
    where->setAnchorPoint(Vec2(1, 0.5f));
    where->setPosition(size.width - 150, size.height - 44);
    page_->addChild(where);

    const float top = size.height - 100;
    buildTextRows(24, top, 520, kStripBottom + kStripHeight + 8);
    buildRightColumn(568, top, 432, kStripBottom + kStripHeight + 8);
    buildWordPictures();
}

Ptr<Node> LanguageScreen::makeTextRows(float width, float fontSize, float* usedHeight) const {
    // Two aligned columns: the key (small, grey, the shared caption font) and the value in the language's
    // font, wrapped within its column; each row is as tall as its taller side. Built downwards from 0.
    const float keyWidth = 132, pad = 10, valueWidth = width - keyWidth - 5 * pad;
    auto column = Node::create();
    float y = -pad;
    bool shaded = false;
    for (const SampleText& entry : sampleRows()) {
        std::string value = text(entry.key);
        if (!entry.args.empty()) {
            std::vector<TextArg> args = entry.args;
            if (entry.textArgKey) {
                for (TextArg& arg : args)
                    if (arg.kind == 's') {
                        arg.text = text(entry.textArgKey);
                        break;
                    }
            }
            bool matched = true;
            std::string filled = formatText(value, args, &matched);
            if (!matched && table_)
                log("languages: text %s does not take the values its screen passes: %s", entry.key,
                    value.c_str());
            value = filled;
        }
        auto key = makeLabel(entry.key, kCaptionFont, 15, kKeyInk, keyWidth);
        auto shown = makeLabel(value, font_, fontSize, kInk, valueWidth);
        const float rowHeight = std::max(key->getContentSize().height, shown->getContentSize().height) + 6;
        if (shaded) {
            auto stripe = ColorLayer::create(Color4B(235, 225, 250, 255), width - 2 * pad, rowHeight);
            stripe->setPosition(pad, y - rowHeight);
            column->addChild(stripe);
        }
        shaded = !shaded;
        key->setAnchorPoint(Vec2(0, 0.5f));
        key->setPosition(2 * pad, y - rowHeight / 2);
        shown->setAnchorPoint(Vec2(0, 0.5f));
        shown->setPosition(2 * pad + keyWidth + pad, y - rowHeight / 2);
        column->addChild(key);
        column->addChild(shown);
        y -= rowHeight;
    }
    *usedHeight = pad - y;
    auto panel = makePanel(width, *usedHeight, kPanel);
    panel->setPosition(0, -*usedHeight);
    column->addChild(panel, -1);
    return column;
}

void LanguageScreen::placeFitted(float left, float top, float bottom, float largest, float smallest,
                                 const std::function<Ptr<Node>(float fontSize, float* usedHeight)>& make,
                                 const char* tooTall) {
    float height = 0;
    Ptr<Node> column;
    for (float size = largest; size >= smallest; size -= 1) {
        column = make(size, &height);
        if (top - height >= bottom) break;
    }
    if (top - height < bottom) log(tooTall, shown_);
    column->setPosition(left, top);
    page_->addChild(column);
}

void LanguageScreen::buildTextRows(float left, float top, float width, float bottom) {
    // One size for every value, as large as lets the longest language's rows fit above the word pictures;
    // languages whose words run long wrap more and step down a point or two.
    placeFitted(
        left, top, bottom, 21, 14,
        [&](float size, float* height) { return makeTextRows(width, size, height); },
        "languages: the texts of language %d do not fit their column");
}

Ptr<Node> LanguageScreen::makeRightColumn(float width, float fontSize, float* usedHeight) const {
    // Built downwards from 0 like the rows; fontSize is the paragraph's size, the others keep to it.
    const float pad = 16, left = 0, k = fontSize / 19;
    auto column = Node::create();
    float y = 0;

    // The daily reward as the menu shows it: a banner-size line with the number filled in.
    {
        std::string daily = formatText(text("daily_cocoa"), {TextArg::integer(50)});
        auto banner =
            makeLabel(daily, font_, 26 * k, Color3B(255, 246, 214), width - 2 * pad, TextHAlignment::Center);
        banner->enableShadow(Vec2(2, -2), 0.6f, 2);
        const float height = banner->getContentSize().height + pad;
        auto back = ColorLayer::create(Color4B(236, 120, 64, 240), width, height);
        back->setPosition(left, y - height);
        column->addChild(back);
        banner->setPosition(left + width / 2, y - height / 2);
        column->addChild(banner);
        y -= height + pad;
    }

    // A help paragraph in a fixed-width wrapping box: the share message, then the warning and the redeem
    // message, as one block of running text.
    {
        auto caption = makeLabel("share2 · warning · redeem_fail", kCaptionFont, 15, kKeyInk);
        std::string paragraph = formatText(text("share2"), {TextArg::integer(12), TextArg::integer(4800)}) +
                                " " + text("warning") + " " + text("redeem_fail");
        auto body = makeLabel(paragraph, font_, fontSize, kInk, width - 2 * pad);
        const float height = caption->getContentSize().height + body->getContentSize().height + 3 * pad;
        auto panel = makePanel(width, height, kPanel);
        panel->setPosition(left, y - height);
        column->addChild(panel);
        caption->setAnchorPoint(Vec2(0, 1));
        caption->setPosition(left + pad, y - pad);
        column->addChild(caption);
        body->setAnchorPoint(Vec2(0, 1));
        body->setPosition(left + pad, y - 2 * pad - caption->getContentSize().height);
        column->addChild(body);
        y -= height + pad;
    }

    // Button words on the game's board pictures, two by two.
    {
        const char* const words[] = {"name", "rank", "score2", "max"};
        const float boardWidth = (width - pad) / 2, boardHeight = 46;
        for (int i = 0; i < 4; ++i) {
            const float x = left + (i % 2) * (boardWidth + pad),
                        rowTop = y - (i / 2) * (boardHeight + pad / 2);
            auto board = Sprite::createWithSpriteFrameName("menu_board01b.png");
            const Size s = board->getContentSize();
            if (s.width > 0 && s.height > 0) {
                board->setScaleX(boardWidth / s.width);
                board->setScaleY(boardHeight / s.height);
            }
            board->setPosition(x + boardWidth / 2, rowTop - boardHeight / 2);
            column->addChild(board);
            auto word = makeLabel(text(words[i]), font_, 23 * k, Color3B(255, 255, 255), boardWidth - 20,
                                  TextHAlignment::Center);
            word->enableShadow(Vec2(1, -1), 0.5f, 1);
            word->setPosition(x + boardWidth / 2, rowTop - boardHeight / 2);
            column->addChild(word);
        }
        y -= 2 * boardHeight + pad / 2 + pad;
    }

    // Item cards as an item offer shows them: the icon and its description in a narrow box, where a long
    // word (a Thai phrase is written without spaces) has to break inside.
    {
        const char* const items[][2] = {{"item_01_icon.png", "item_desc_01"},
                                        {"item_02_icon.png", "item_desc_02"}};
        const float cardWidth = (width - pad) / 2, iconWidth = 52,
                    textWidth = cardWidth - iconWidth - 3 * pad / 2;
        Ptr<Label> bodies[2];
        float height = 60;  // both cards as tall as the taller text
        for (int i = 0; i < 2; ++i) {
            bodies[i] = makeLabel(text(items[i][1]), font_, 18 * k, kInk, textWidth);
            height = std::max(height, bodies[i]->getContentSize().height);
        }
        height += pad;
        for (int i = 0; i < 2; ++i) {
            const float x = left + i * (cardWidth + pad);
            auto card = makePanel(cardWidth, height, kPanel);
            card->setPosition(x, y - height);
            column->addChild(card);
            auto icon = Sprite::createWithSpriteFrameName(items[i][0]);
            if (icon->getContentSize().height > 0) icon->setScale(56 / icon->getContentSize().height);
            icon->setPosition(x + pad / 2 + iconWidth / 2, y - height / 2);
            column->addChild(icon);
            bodies[i]->setAnchorPoint(Vec2(0, 0.5f));
            bodies[i]->setPosition(x + iconWidth + pad, y - height / 2);
            column->addChild(bodies[i]);
        }
        y -= height;
    }
    *usedHeight = -y;
    return column;
}

void LanguageScreen::buildRightColumn(float left, float top, float width, float bottom) {
    placeFitted(
        left, top, bottom, 19, 13,
        [&](float size, float* height) { return makeRightColumn(width, size, height); },
        "languages: the right column of language %d does not fit");
}

void LanguageScreen::buildWordPictures() {
    const Size size = Director::shared().getVisibleSize();
    const float bottom = kStripBottom, height = kStripHeight;
    auto strip = makePanel(size.width - 32, height, Color4B(60, 48, 96, 200));
    strip->setPosition(16, bottom);
    page_->addChild(strip);
    const float centre = size.width / 2, width = size.width - 64;
    using Frames = std::vector<const char*>;
    const Frames titles(std::begin(kTitlePictures), std::end(kTitlePictures));
    const Frames buttons(std::begin(kButtonPictures), std::end(kButtonPictures));
    const Frames banners(std::begin(kBannerPictures), std::end(kBannerPictures));
    layoutRow(page_, shown_, titles, centre, bottom + height - 28, width, 42, 12);
    layoutRow(page_, shown_, buttons, centre, bottom + height - 86, width, 56, 12);
    layoutRow(page_, shown_, banners, centre, bottom + 28, width, 40, 16);
}

}  // namespace desktop
