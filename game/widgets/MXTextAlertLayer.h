// MXTextAlertLayer: a message in a dark band with an OK button, and a Cancel button when somebody listens.
// Shown once: a press calls the callback (if any) with the pressed button (tag 1 OK, 2 Cancel) and then the
// alert removes itself from its parent; the owner builds a new one each time.
//
// Layout, with (w, h) the visible size: the band (1024 x 385, colour (3, 3, 3), opacity 153) at the centre,
// depth 0; the text (size 40, wrapped to 0.4 w, centred) at (w/4, h/2), depth 1; the buttons side by side
// with a gap of 20 at (3w/4, h/2). Built at scale 0; show() grows it to 1.2 and back to 1 in 0.2 s.
// The band takes every touch while the alert is up, so nothing under it reacts.
// setBoard puts the message on a framed board instead (the daily reward's): the board centred on the screen
// over the dimmed band, the text wrapped in the board's left part, the buttons on its right part.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

class MXTextAlertLayer : public engine::Layer {
  public:
    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;
    // Takes the pressed button.
    using Callback = std::function<void(engine::MenuItem*)>;

    // target may be null; without a callback only OK is shown and a press only removes the alert.
    static engine::Ptr<MXTextAlertLayer> create(const std::string& text, engine::Ref* target,
                                                Callback callback);
    bool init(const std::string& text, engine::Ref* target, Callback callback);

    // A picture (a stand-alone file) to frame the message; false, with the band kept, when there is none.
    bool setBoard(const std::string& picture);
    void show();
    void buttonPress(engine::MenuItem* sender);

    engine::Menu* getMenu() const { return menu.get(); }
    engine::Label* getLabel() const { return label.get(); }

    bool touchBegan(engine::Touch* touch) override;

  private:
    engine::Ref* target = nullptr;
    Callback callback;
    engine::Ptr<engine::Menu> menu;
    engine::Ptr<engine::Label> label;
    engine::Ptr<engine::Sprite> band;
};
