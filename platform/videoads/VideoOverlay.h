// Playback in the running game: the plug-in's clock on the director's scheduler (game time, so headless runs
// and scripts see the same video length as a player), and a window overlay that shows the video playing.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/ColorLayer.h"
#include "videoads/PokktManager.h"

namespace videoads {

// Advances PokktManager::shared() every frame through the director's scheduler. Once per process; repeat
// calls do nothing.
void attachToDirector();

// A dark layer over the running scene with a label and a progress bar, for the video's length.
class OverlayPresenter : public VideoPresenter {
  public:
    explicit OverlayPresenter(std::string fontFile = "fonts/FreeSans.ttf") : font_(std::move(fontFile)) {}
    void begin(const std::string& screenName, float seconds) override;
    void progress(float fraction) override;
    void end() override;

  private:
    std::string font_;
    engine::Ptr<engine::ColorLayer> layer_;  // the overlay while it is shown
    engine::Ptr<engine::ColorLayer> bar_;
    float barWidth_ = 0;
};

}  // namespace videoads
