// One finger on the screen, as the touch dispatcher sees it.
//
// Locations are in design points with the origin at the bottom left (the director converts frame pixels
// before dispatch). A Touch lives from its began event to its ended or cancelled event; the dispatcher owns
// it and updates it in place, so a delegate may keep the pointer while it has claimed the touch.
// It does not know which delegate claimed it: that is the dispatcher's business.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch() = default;
    bool init(int id, const Vec2& location) {
        id_ = id;
        location_ = previous_ = start_ = location;
        return true;
    }

    int getId() const { return id_; }
    // Where the finger is now.
    Vec2 getLocation() const { return location_; }
    // Where it was at the event before this one (equal to the location on the began event).
    Vec2 getPreviousLocation() const { return previous_; }
    // Where it went down.
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Moves the touch: the current location becomes the previous one. Used by the dispatcher.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

}  // namespace engine
