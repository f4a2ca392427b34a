// HelpScene: five pages of a title and a text (the help keys of MXStaticData), paged with the page arrows;
// the back button and the back key return to the title screen. No screen opens it; `--start help` does.
//
// Layout, with (w, h) the visible size and c its centre: "menu_bg03.jpg" and the band "battle_bar_bg01.png"
// at c; the top navigator ("Help_title.png") at (-w/2, h/2); the page title (size 60, colour (242, 192, 15))
// at (w/2, 0.8 h); the page text (size 35, the same colour, left-aligned and vertically centred in a box of
// 0.7 x the band's size) at c; the page arrows at the origin. The texts are the language's own (MXStaticData
// reads the saved language's help table), so both labels use the language's font (Common::getFontName:
// FreeSans for Vietnamese). A page text too long for its box is set smaller until it fits.
//
// setPage(p) for p outside 0..4 changes nothing; otherwise the previous arrow shows for p > 0 and the next
// arrow for p <= 3. Entering shows page 0. Main thread only.
#pragma once

#include "engine/nodes/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class MXPageControl;

class HelpScene : public engine::Layer {
  public:
    static constexpr int kPageCount = 5;
    static constexpr float kTitleFontSize = 60;
    static constexpr float kTextFontSize = 35;

    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<HelpScene> create();
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    void backButtonPress(engine::Ref* sender);
    void pageControlNext(engine::Ref* sender);
    void pageControlBack(engine::Ref* sender);
    void setPage(int page);

    int getPage() const { return page; }
    engine::Label* getTitleLabel() const { return titleLabel.get(); }
    engine::Label* getTextLabel() const { return textLabel.get(); }
    MXPageControl* getPageControl() const { return pageControl.get(); }

  private:
    void placeInBand();

    engine::Size bandSize;
    engine::Ptr<MXPageControl> pageControl;
    engine::Ptr<engine::Label> titleLabel;
    engine::Ptr<engine::Label> textLabel;
    int page = 0;
};
