/*
 * Connects video playback to the engine: a scheduled update feeds frame time to
 * PokktManager::advance(), and OverlayPresenter draws the result. The manager calls begin(), then
 * progress() as time advances, then end(). Between those calls layer_ and bar_ hold the nodes, and
 * they are null when nothing is shown.
 */
#include "videoads/VideoOverlay.h"

#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace videoads {

namespace {
// The scheduler needs a target object; the plug-in's clock is a process-wide one.
class Clock : public engine::Ref {};
constexpr int kOverlayZ = 100000;
}  // namespace

void attachToDirector() {
    // The static pointer keeps the scheduler's target alive and also marks that the update is
    // already scheduled.
    static engine::Ptr<Clock> clock;
    if (clock) return;
    clock = engine::Ptr<Clock>(new Clock());
    engine::Director::shared().getScheduler().scheduleUpdate(
        clock.get(), 0, [](float dt) { PokktManager::shared().advance(dt); });
}

void OverlayPresenter::begin(const std::string& screenName, float) {
    end();
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    // Without a running scene the video still plays; layer_ and bar_ stay null, so progress() and
    // end() have no nodes to touch.
    if (!scene) return;
    engine::Size size = engine::Director::shared().getVisibleSize();
    engine::Ptr<engine::ColorLayer> layer = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 220));
    if (!layer) return;
    engine::Ptr<engine::Label> label = engine::Label::create("Video", font_, 48);
    if (label) {
        label->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.55f));
        layer->addChild(label);
    }
    barWidth_ = size.width * 0.6f;
    engine::Ptr<engine::ColorLayer> track =
        engine::ColorLayer::create(engine::Color4B(90, 90, 90, 255), barWidth_, 16);
    engine::Ptr<engine::ColorLayer> bar =
        engine::ColorLayer::create(engine::Color4B(43, 182, 115, 255), 1, 16);
    if (track && bar) {
        track->setPosition(engine::Vec2(size.width * 0.2f, size.height * 0.4f));
        bar->setPosition(track->getPosition());
        layer->addChild(track);
        layer->addChild(bar);
        bar_ = bar;
    }
    scene->addChild(layer, kOverlayZ);
    layer_ = layer;
}

void OverlayPresenter::progress(float fraction) {
    // With a visible width of 1000, barWidth_ is 600, so a fraction of 0.5 makes the bar 300 wide.
    if (bar_) bar_->setContentSize(engine::Size(barWidth_ * fraction, 16));
}

void OverlayPresenter::end() {
    if (layer_) layer_->removeFromParent();
    layer_.reset();
    bar_.reset();
}

}  // namespace videoads
