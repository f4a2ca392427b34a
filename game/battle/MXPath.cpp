/*
 * Copies a path record into fields of its own, repairs its speed and peak on entry, then derives
 * from them a level-scaled speed and random heights.
 */
#include "battle/MXPath.h"

#include <cstdlib>

#include "engine/core/Log.h"

engine::Ptr<MXPath> MXPath::create(const PathData* data) {
    return engine::makeRef<MXPath>(data);
}

bool MXPath::init(const PathData* data) {
    if (!data) return false;
    id = data->id;
    peak = data->peak;
    type = data->type;
    speed = data->speed;
    y2 = data->y2;
    y1 = data->y1;
    if (speed < 1) {
        // Logged before the repair, so the message shows the record's own speed.
        engine::log("path %s: speed %d raised to 1", id.c_str(), speed);
        speed = 1;
    }
    if ((type == 2 || type == 3) && peak < 1) {
        engine::log("path %s: a hop or jump without a positive peak travels flat", id.c_str());
        peak = 0;
    }
    return true;
}

void MXPath::setLevel(int value) {
    level = value;
    speed += speedBonusForLevel(value);
}

int MXPath::speedBonusForLevel(int value) {
    float square = static_cast<float>(value) * static_cast<float>(value);
    // At level 5 this is 25 / 65 = 0.385, and times 150 gives 57; the bonus levels off towards
    // 150.
    float q = square / (square + 40.0f);
    return static_cast<int>(q * 150.0f);
}

float MXPath::randomHeight(float visibleHeight) const {
    double r = static_cast<double>(lrand48()) / 2147483648.0;
    return static_cast<float>(y1 * visibleHeight * 0.1 + (y2 - y1) * visibleHeight * 0.1 * r);
}
