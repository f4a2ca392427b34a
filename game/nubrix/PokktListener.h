// The publisher library's receiver of rewarded-video events: a watched video becomes kVideoDoneNotification,
// coins reported with a transaction id become kCoinNotification (the coins as an int ValueObject).
#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace Nubrix {

class PokktListener : public engine::Ref {
  public:
    static constexpr const char* kVideoDoneNotification = "video_done";
    static constexpr const char* kCoinNotification = "pokkt_coin";

    // Once per process: makes the instance, registers it for "coinResponse", "coinResponseWithTrId" and
    // "videoGratified", and switches caching on, skipping off and plug-in logging off. Later calls do
    // nothing.
    static void init();
    static engine::Ptr<PokktListener> inst;

    void handleCoinResponse(const std::string& text);
    void handleCoinResponseWithTrId(const std::string& text);
    void handleVideoGratified(const std::string& text);
    void handleDownloadCompleted(const std::string& text);
};

}  // namespace Nubrix
