/*
 * Gathers small helpers that the rest of the library calls directly: thin wrappers over the
 * engine's director, armatures and animations, and self-contained arithmetic for chances,
 * durations, dates and encoding. The random picks share the process-wide lrand48 sequence, so each
 * call shifts what later ones draw, and one seed repeats them all. Time comes from the engine's
 * replaceable clock, so an installed clock moves these readings too.
 */
#include "nubrix/Utils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animate.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/Clock.h"

namespace Nubrix {

engine::Ptr<engine::Sprite> Utils::createSpriteFromData(const unsigned char* data, int length) {
    if (!data || length <= 0) return nullptr;
    engine::Ptr<engine::Texture> texture = engine::Texture::createWithImageData(
        data, static_cast<std::size_t>(length), engine::Director::shared().getContentScaleFactor(),
        "compiled-in image");
    if (!texture) return nullptr;
    return engine::Sprite::createWithTexture(texture);
}

engine::Size Utils::getFrameSize() {
    return engine::Director::shared().getFrameSize();
}
engine::Size Utils::getVisibleSize() {
    return engine::Director::shared().getVisibleSize();
}

engine::Vec2 Utils::getVisibleCenter() {
    engine::Size s = getVisibleSize();
    return engine::Vec2(s.width * 0.5f, s.height * 0.5f);
}

void Utils::exit() {
    engine::Director::shared().end();
}

engine::Ptr<engine::Armature> Utils::getArmature(const char* name) {
    return engine::Armature::create(name ? name : "");
}

engine::Ptr<engine::Armature> Utils::getArmature(const char* configFile, const char* name, bool play) {
    return getArmature(configFile, name, "ingame", play);
}

engine::Ptr<engine::Armature> Utils::getArmature(const char* configFile, const char* name,
                                                 const char* atlasBase, bool play) {
    std::string base = atlasBase ? atlasBase : "";
    engine::ArmatureDataManager::shared().addArmatureFileInfo(base + ".png", base + ".plist",
                                                              configFile ? configFile : "");
    engine::Ptr<engine::Armature> armature = engine::Armature::create(name ? name : "");
    if (!armature) return nullptr;
    if (play && armature->getAnimation()) armature->getAnimation()->playByIndex(0);
    armature->setScale(1.0f);
    return armature;
}

// The container comes back even when the animation is unknown; it then holds an empty sprite and a
// line is logged. Callers therefore cannot use a null test to detect a missing animation.
engine::Ptr<engine::Node> Utils::getAnimationSprite(const char* animationName, bool loop) {
    engine::Ptr<engine::Node> container = engine::Node::create();
    engine::Ptr<engine::Sprite> sprite = engine::Sprite::create();
    engine::Ptr<engine::Animation> animation =
        engine::AnimationCache::shared().getAnimation(animationName ? animationName : "");
    if (animation) {
        engine::Ptr<engine::Animate> animate = engine::Animate::create(animation);
        if (animate) {
            if (loop) {
                sprite->runAction(engine::RepeatForever::create(animate));
            } else {
                // Only the one-shot action gets this tag; the endless one is left without it.
                animate->setTag(99997);
                sprite->runAction(animate);
            }
        }
    } else {
        engine::log("Utils: no animation named %s", animationName ? animationName : "");
    }
    container->addChild(sprite, 0, 99998);
    return container;
}

// lrand48 gives 0 to 2147483647, so for a < b the result b needs the very highest draw. With a = 1
// and b = 6, a draw of 1073741824 gives 1 + 2 = 3, the fraction being dropped. The product needs
// 64 bits, as it soon passes the range of an int.
int Utils::randRangei(int a, int b) {
    int64_t r = lrand48();
    return static_cast<int>(a + (static_cast<int64_t>(b) - a) * r / 2147483647);
}

// The cast to float rounds the highest draws up to 2^31, so r can reach 1 and b itself can be
// returned.
float Utils::randRangef(float a, float b) {
    float r = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f);
    return a + (b - a) * r;
}

namespace {
// Appends one piece, formatted into a 52-byte scratch buffer as the callers' formats expect.
void appendPiece(char* out, const char* format, int value) {
    // Longer pieces are cut by snprintf. The format must take exactly one int, the value passed
    // here.
    char piece[52];
    std::snprintf(piece, sizeof piece, format, value);
    std::strcat(out, piece);
}
}  // namespace

void Utils::secondToString(int seconds, const char* hourFormat, const char* minuteFormat,
                           const char* secondFormat, char* out) {
    // appendPiece uses strcat, which needs a terminated string to append to. 3725 seconds give
    // pieces for 1, 2 and 5; without an hour format the hours stay in the minutes, giving 62 and
    // 5. Units that come to zero are left out, so 3600 yields the hour piece alone and 0 an empty
    // text.
    out[0] = '\0';
    if (hourFormat && seconds >= 3600) {
        appendPiece(out, hourFormat, seconds / 3600);
        seconds %= 3600;
    }
    if (minuteFormat && seconds >= 60) {
        appendPiece(out, minuteFormat, seconds / 60);
        seconds %= 60;
    }
    if (secondFormat && seconds > 0) appendPiece(out, secondFormat, seconds);
}

// 90000 seconds give 1 day and 1 hour. What is left below an hour is dropped, so a duration under
// 3600 produces an empty text.
void Utils::secondToString(int seconds, const char* dayFormat, const char* hourFormat, char* out) {
    out[0] = '\0';
    if (dayFormat && seconds >= 86400) {
        appendPiece(out, dayFormat, seconds / 86400);
        seconds %= 86400;
    }
    if (hourFormat && seconds >= 3600) appendPiece(out, hourFormat, seconds / 3600);
}

int Utils::getRandomIndex(const int* percentages, int count) {
    float draw = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f) * 100.0f;
    int a = static_cast<int>(draw);
    int start = 0;
    for (int i = 0; i < count; ++i) {
        // Each entry owns a half-open range that starts where the previous one ended. With 20, 30
        // and 50 the ranges begin at 0, 20 and 50, so a draw of 45 returns index 1. Percentages
        // that add up to less than 100 leave draws that match no entry.
        if (start <= a && a < start + percentages[i]) return i;
        start += percentages[i];
    }
    return -1;
}

int Utils::drawRandomIndex(const int* weights, int count) {
    // Summed in 64 bits, so that large int weights cannot overflow the total.
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += weights[i];
    // Weights that sum to nothing leave nothing to draw (a modulo by 0 would be undefined).
    if (sum <= 0) return -1;
    int64_t r = static_cast<int64_t>(lrand48()) % sum;
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += weights[i];
        if (total >= r) return i;
    }
    return -1;
}

int Utils::getDateTime() {
    std::tm reference{};
    reference.tm_year = 100;  // 2000
    reference.tm_mon = 0;
    reference.tm_mday = 1;
    reference.tm_isdst = -1;  // whatever daylight saving the local zone had then
    // mktime reads the fields as local time, so the same instant gives different results in
    // different time zones.
    std::time_t start = std::mktime(&reference);
    return static_cast<int>(engine::Clock::current().now() - static_cast<int64_t>(start));
}

double Utils::getTime() {
    // One reading of the replaceable clock: seconds and fraction taken apart could step back by a second.
    return engine::Clock::current().preciseNow();
}

// Whole days since 1970, with the fraction dropped: 172799 seconds are still day 1. The count
// changes at midnight UTC, not at local midnight.
int Utils::getDays() {
    return static_cast<int>(getTime() / 86400);
}

void Utils::urlEncode(const char* src, char* out) {
    std::string encoded = urlEncode(std::string(src ? src : ""));
    // The extra byte is the terminator, which the caller's buffer must have room for as well.
    std::memcpy(out, encoded.c_str(), encoded.size() + 1);
}

std::string Utils::urlEncode(const std::string& src) {
    std::string out;
    out.reserve(src.size() * 3);
    // Bytes are taken as unsigned: a negative char would widen to a negative int and print as
    // ffffff.. instead of two digits. The UTF-8 bytes C3 A9 become "%c3%a9".
    for (unsigned char c : src) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Exactly enough for the percent sign, two digits and the terminator.
            char piece[4];
            std::snprintf(piece, sizeof piece, "%%%02x", c);
            out += piece;
        }
    }
    return out;
}

}  // namespace Nubrix
