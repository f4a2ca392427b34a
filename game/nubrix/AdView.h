// The banner ad view: a node whose life drives the host's banner class (registered by its initJNI). Made,
// destroyed, attached to a parent, detached from it, shown, hidden, aligned, told to load: each is one
// static call on the banner class. Attachment follows the parent, not the running scene: a scene replaced
// under the banner's parent changes nothing. Without a registered banner class the calls do nothing.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace Nubrix {

class AdView : public engine::Node {
  public:
    static engine::Ptr<AdView> create(int bannerSize, const std::string& unitId);
    bool init(int bannerSize, const std::string& unitId);
    ~AdView() override;

    void setVisible(bool visible) override;

    void setAlignment(int horizontal, int vertical);
    void loadAd();
    void useLocation(int mode);
    int getHorizontalAlignment() const { return horizontal_; }
    int getVerticalAlignment() const { return vertical_; }
    int getUsedLocation() const { return location_; }

  protected:
    void setParent(engine::Node* parent) override;

  private:
    int horizontal_ = -1;
    int vertical_ = 1;
    int location_ = 0;
};

}  // namespace Nubrix
