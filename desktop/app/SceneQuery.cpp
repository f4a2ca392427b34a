#include "desktop/app/SceneQuery.h"

#include <cxxabi.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Utf8.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/NodeClass.h"
#include "engine/scene/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"

namespace desktop {

using engine::Node;

std::string className(const Node* node) {
    return engine::classNameOf(node);
}

engine::Scene* currentScene() {
    return engine::shownScene();
}

std::string runningScreen() {
    return engine::runningScreen();
}

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Rounded so that dumps compare equal across runs and machines despite float noise. JSON has no infinity
// or NaN: those are written as null, so the dump stays valid whatever the store or a node holds.
void number(Writer& w, double v) {
    if (!std::isfinite(v)) {
        w.Null();
        return;
    }
    double r = std::round(v * 1000.0) / 1000.0;
    if (!std::isfinite(r)) r = v;  // near the top of the double range, where thousandths do not exist
    if (r == 0) r = 0;             // no "-0"
    if (r == std::floor(r) && std::fabs(r) < 1e15)
        w.Int64(static_cast<int64_t>(r));
    else
        w.Double(r);
}

void string(Writer& w, const std::string& raw) {
    // JSON text must be UTF-8: whatever a label or a setting holds, ill-formed bytes become U+FFFD.
    const std::string s = engine::utf8::sanitized(raw);
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

void value(Writer& w, const engine::Value& v) {
    using T = engine::Value::Type;
    switch (v.type()) {
        case T::Bool:
            w.Bool(v.asBool());
            break;
        case T::Integer:
            w.Int64(v.asInt64());
            break;
        case T::Real:
            number(w, v.asDouble());
            break;
        case T::String:
            string(w, v.asString());
            break;
        default:
            string(w, v.asString());
            break;
    }
}

void dumpNode(Writer& w, const Node* node) {
    w.StartObject();
    w.Key("class");
    string(w, className(node));
    w.Key("tag");
    w.Int(node->getTag());
    w.Key("z");
    w.Int(node->getLocalZOrder());
    w.Key("visible");
    w.Bool(node->isVisible());
    w.Key("x");
    number(w, node->getPositionX());
    w.Key("y");
    number(w, node->getPositionY());
    engine::Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    w.Key("world_x");
    number(w, world.x);
    w.Key("world_y");
    number(w, world.y);
    // The edges of the node's box on the screen, so a check can tell text that leaves its picture or the
    // screen.
    const engine::Vec2 lowerLeft = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 upperRight =
        node->convertToWorldSpace(engine::Vec2(node->getContentSize().width, node->getContentSize().height));
    w.Key("world_left");
    number(w, lowerLeft.x);
    w.Key("world_right");
    number(w, upperRight.x);
    w.Key("world_bottom");
    number(w, lowerLeft.y);
    w.Key("world_top");
    number(w, upperRight.y);
    w.Key("width");
    number(w, node->getContentSize().width);
    w.Key("height");
    number(w, node->getContentSize().height);
    w.Key("scale_x");
    number(w, node->getScaleX());
    w.Key("scale_y");
    number(w, node->getScaleY());
    w.Key("rotation");
    number(w, node->getRotation());
    w.Key("opacity");
    w.Int(node->getOpacity());
    // As drawn, after the parents' cascade: a panel fading out takes its texts with it.
    w.Key("displayed_opacity");
    w.Int(node->getDisplayedOpacity());
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        if (!sprite->getDisplayFrameName().empty()) {
            w.Key("frame");
            string(w, sprite->getDisplayFrameName());
            // The picture file the frame is cut from (its name only), so a check can tell the atlas.
            if (const engine::Texture* texture = sprite->getTexture()) {
                const std::string& key = texture->key();
                w.Key("texture");
                string(w, key.substr(key.find_last_of('/') == std::string::npos ? 0
                                                                                : key.find_last_of('/') + 1));
            }
        }
    }
    if (auto* label = dynamic_cast<const engine::Label*>(node)) {
        w.Key("text");
        string(w, label->getString());
        w.Key("font");
        string(w, label->getFontName());
        // The size the text is laid out in (before any scale), so a check can tell text drawn too small.
        w.Key("font_size");
        number(w, label->getFontSize());
    }
    w.Key("children");
    w.StartArray();
    for (const auto& child : node->getChildren()) dumpNode(w, child.get());
    w.EndArray();
    w.EndObject();
}

bool visitFrontToBack(Node* node, const std::function<bool(Node*)>& visit) {
    if (!node->isVisible()) return false;
    const auto& children = node->getChildren();
    std::size_t i = children.size();
    // Children with z >= 0 are in front of the node, those with z < 0 behind it.
    for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i)
        if (visitFrontToBack(children[i - 1].get(), visit)) return true;
    if (node->isRunning() && visit(node)) return true;
    for (; i > 0; --i)
        if (visitFrontToBack(children[i - 1].get(), visit)) return true;
    return false;
}

// The process's resident set in KiB (from /proc/self/statm), or -1 where that cannot be read.
long residentKiB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long total = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &total, &resident) == 2;
    std::fclose(f);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

std::string dumpJson(double gameSeconds) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("time");
    number(w, gameSeconds);
    w.Key("screen");
    string(w, runningScreen());
    w.Key("observers");
    w.Int(engine::NotificationCenter::shared().totalObserverCount());
    w.Key("settings");
    w.StartObject();
    for (const auto& entry : engine::SettingsStore::shared().snapshot()) {
        w.Key(entry.first.c_str(), static_cast<rapidjson::SizeType>(entry.first.size()));
        value(w, entry.second);
    }
    w.EndObject();
    w.Key("nodes");
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (scene)
        dumpNode(w, scene);
    else
        w.Null();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string processJson(double gameSeconds) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("time");
    number(w, gameSeconds);
    w.Key("resident_kib");
    w.Int64(residentKiB());
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

void forEachFrontToBack(Node* root, const std::function<bool(Node*)>& visit) {
    if (root) visitFrontToBack(root, visit);
}

Node* findNodeShowingFrame(Node* root, const std::string& name) {
    Node* found = nullptr;
    forEachFrontToBack(root, [&](Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (!sprite || sprite->getDisplayFrameName() != name) return false;
        // A picture shrunk to nothing (a hidden alert's button at scale 0) is not there for a player.
        const engine::Vec2 low = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 high = node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width, node->getContentSize().height));
        if (std::fabs(high.x - low.x) < 0.5f || std::fabs(high.y - low.y) < 0.5f) return false;
        found = node;
        return true;
    });
    return found;
}

engine::Vec2 worldCentre(const Node* node) {
    engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

}  // namespace desktop
