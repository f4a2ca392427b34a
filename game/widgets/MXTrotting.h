// MXTrotting: a picture strip that drifts left and right forever: three copies of one sprite frame, 60
// points apart (the first at the origin, one to its right, one to its left), swaying by a third of the
// strip's width with 2 s rests. Its content size is the strip's own size, not the engine's.
// Owners place it and call trotting() once. Main thread only.
#pragma once

#include <string>

#include "engine/scene/Node.h"

class MXTrotting : public engine::Node {
  public:
    static engine::Ptr<MXTrotting> create(const std::string& frameName);
    bool init(const std::string& frameName);

    // Starts the endless drift.
    void trotting();

    // The strip's size: from the left copy's left edge to the right copy's right edge, one picture high.
    const engine::Size& getTrottingSize() const { return size; }

  private:
    engine::Size size;
};
