/*
 * Builds a static page of centred labels from the host's bundle settings and the service URLs.
 * init() picks a font size that fits the visible height, derives the line unit from it and places
 * each line as a multiple of that unit below the top edge. Fitting and layout both measure through
 * lineUnit(), so the size that was tested is the size that is drawn.
 */
#include "nubrix/SdkInfoLayer.h"

#include "engine/nodes/FontMetrics.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "nubrix/LeaderboardHelper.h"
#include "nubrix/NativeBridge.h"
#include "nubrix/NubrixEvent.h"
#include "nubrix/RedeemCodeHelper.h"

namespace Nubrix {

namespace {

struct Row {
    int kind;  // 0: yes/no, 1: text
    const char* key;
    const char* label;
};

// Eleven rows put the last value at H - 34h, just above the URL block at H - 36h. A twelfth row
// would put its value at H - 37h, on top of the leaderboard URL, so a new row means moving that
// block and kLowestLineUnits.
const Row kRows[] = {
    {0, "IAP", "IAP"},
    {0, "FbLogger", "Facebook Logger"},
    {1, "com.facebook.sdk.ApplicationId", "Facebook App ID"},
    {1, "PushId", "Push Notification ID"},
    {1, "CbId", "Chartboost ID"},
    {1, "CbSign", "Chartboost Sign"},
    {1, "FlurryId", "Flurry ID"},
    {1, "AdMobId", "AdMob Banner ID"},
    {1, "AdMobFsId", "AdMob Fullscreen ID"},
    {1, "RedeemCodeVersion", "RedeemCode build version"},
    {1, "EventVersion", "Promotion event build version"},
};

// The lowest line sits at H - 43h; with its half height below it, it stays on screen while 43.5h <= H.
constexpr float kLowestLineUnits = 43.5f;

const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kGreen(0, 255, 0);
const engine::Color3B kRed(255, 0, 0);

}  // namespace

engine::Ptr<engine::Scene> SdkInfoLayer::scene() {
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<SdkInfoLayer> layer = create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

engine::Ptr<SdkInfoLayer> SdkInfoLayer::create() {
    return engine::makeRef<SdkInfoLayer>();
}

int SdkInfoLayer::lineUnit(int fontSize) {
    engine::TextStyle style;
    style.fontName = kFontFile;
    style.fontSize = static_cast<float>(fontSize);
    return static_cast<int>(engine::FontMetrics::current().measure("ABCDE", style).size.height);
}

int SdkInfoLayer::fontSizeFor(float visibleHeight) {
    // At a height of 640 the unit must come down to 14, as 43.5 * 14 = 609 fits and 43.5 * 15 =
    // 652.5 does not. The search ends at size 6 even if that is still too tall.
    int size = visibleHeight > 1024 ? 30 : 60;
    while (size > 6 && kLowestLineUnits * static_cast<float>(lineUnit(size)) > visibleHeight) --size;
    return size;
}

bool SdkInfoLayer::init() {
    if (!engine::ColorLayer::init(engine::Color4B(0, 0, 0, 200))) return false;
    engine::Size visible = engine::Director::shared().getVisibleSize();
    const float W = visible.width, H = visible.height;
    const int size = fontSizeFor(H);
    const float h = static_cast<float>(lineUnit(size));

    auto line = [&](const std::string& text, float y, const engine::Color3B& color) {
        engine::Ptr<engine::Label> label = engine::Label::create(text, kFontFile, static_cast<float>(size));
        if (!label) return;
        label->setColor(color);
        label->setPosition(engine::Vec2(W / 2, y));
        addChild(label);
    };

    int i = 0;
    for (const Row& row : kRows) {
        // y is the distance of the value line from the top: row 0 has its label at H - 3h and its
        // value at H - 4h, row 1 at H - 6h and H - 7h.
        float y = 4 * h + 3 * h * static_cast<float>(i++);
        line(row.label, H - (y - h), kWhite);
        if (row.kind == 0) {
            bool supported = getBundleBoolean(row.key);
            line(supported ? "Supported" : "Unsupported", H - y, supported ? kGreen : kRed);
        } else {
            char value[500] = "";
            bool set = getBundleString(row.key, value, sizeof value);
            // A key that is present but empty shows as "---", the same as a missing one.
            line(set && value[0] != '\0' ? value : "---", H - y, kWhite);
        }
    }

    char url[500] = "";
    LeaderboardHelper::getURL(url, sizeof url);
    line("Leaderboard URL", H - 36 * h, kWhite);
    line(url, H - 37 * h, kWhite);
    RedeemCodeHelper::getURL(url, sizeof url);
    line("RedeemCode URL", H - 39 * h, kWhite);
    line(url, H - 40 * h, kWhite);
    NubrixEvent::getURL(url, sizeof url);
    line("Promotion Event", H - 42 * h, kWhite);
    line(url, H - 43 * h, kWhite);
    return true;
}

}  // namespace Nubrix
