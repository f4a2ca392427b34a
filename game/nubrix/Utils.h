// The publisher library's toolbox: sprites from in-memory images, screen metrics, armatures, weighted random
// picks on lrand48, clock readings, duration texts and URL encoding. Static functions, no state.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
class Node;
class Armature;
}  // namespace engine

namespace Nubrix {

class Utils {
  public:
    // A sprite showing the whole of an encoded image (PNG or JPEG); null when the bytes do not decode.
    static engine::Ptr<engine::Sprite> createSpriteFromData(const unsigned char* data, int length);

    static engine::Size getFrameSize();
    static engine::Size getVisibleSize();
    // Half the visible size; the visible origin is not added.
    static engine::Vec2 getVisibleCenter();
    static void exit();

    // An armature whose data is already registered.
    static engine::Ptr<engine::Armature> getArmature(const char* name);
    // Registers configFile with the atlas "ingame.png"/"ingame.plist", creates the armature, plays it if
    // asked.
    static engine::Ptr<engine::Armature> getArmature(const char* configFile, const char* name, bool play);
    // As above with the atlas "<atlasBase>.png"/"<atlasBase>.plist".
    static engine::Ptr<engine::Armature> getArmature(const char* configFile, const char* name,
                                                     const char* atlasBase, bool play);
    // A container node (tag 99998) holding a sprite that plays the named cached animation, looping or once
    // (action tag 99997).
    static engine::Ptr<engine::Node> getAnimationSprite(const char* animationName, bool loop);

    // a + (b - a) * r / 2147483647 with r = lrand48(), in 64-bit arithmetic.
    static int randRangei(int a, int b);
    // a + (b - a) * r * 2^-31 in single precision.
    static float randRangef(float a, float b);

    // Duration texts appended to out (which starts empty); a null format skips its unit. Each piece is at
    // most 51 characters. out must hold every piece the formats produce.
    static void secondToString(int seconds, const char* hourFormat, const char* minuteFormat,
                               const char* secondFormat, char* out);
    static void secondToString(int seconds, const char* dayFormat, const char* hourFormat, char* out);

    // Index i with s <= a < s + percentages[i] for a whole a from 0 to 99 drawn on lrand48; -1 when none.
    static int getRandomIndex(const int* percentages, int count);
    // Index of the first running total >= lrand48() % sum; -1 when none (or when the weights sum to 0 or
    // less).
    static int drawRandomIndex(const int* weights, int count);

    // Whole seconds from 1 January 2000, 00:00:00 local time, to the wall clock's now.
    static int getDateTime();
    // Wall-clock seconds since 1970 with a microsecond fraction.
    static double getTime();
    static int getDays();

    // Percent-encodes src into out (all but A-Z a-z 0-9 - . _ ~ become %xx, lower-case). out must hold
    // 3 * strlen(src) + 1 bytes.
    static void urlEncode(const char* src, char* out);
    static std::string urlEncode(const std::string& src);
};

}  // namespace Nubrix
