// The language screen (`--start languages`): one language at a time, with its title in the title
// bar, a dozen of its text-table values in its font (plain words, formats filled with sample numbers, a
// wrapped paragraph, button words) and rows of its atlas's word pictures.
//
// The first language shown is the saved one ("MXGameLanguageKey", through MXGameConfig); the Next button
// steps to the following one, and a change of the saved number (a script's `setting int`) is picked up on
// the next frame. The screen reads its own copy of each text table and never writes the saved language.
// Every language atlas uses the same frame names, so the screen keeps each language's frames under names of
// its own (below) and never touches the frames the rest of the game loaded.
#pragma once

#include <functional>
#include <string>

#include "data/StaticText.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace desktop {

class LanguageScreen : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> scene();
    bool init() override;
    void update(float dt) override;

    // Shows language (any number: one outside 0..4 shows the fall-back English files without a table).
    void showLanguage(int language);
    void showNextLanguage();
    int shownLanguage() const { return shown_; }

  private:
    void buildPage();
    // Adds the column make() builds at the largest font size (points, stepping down one at a time to
    // smallest) that keeps it between top and bottom; the smallest, logging tooTall (with the language),
    // when none does.
    void placeFitted(float left, float top, float bottom, float largest, float smallest,
                     const std::function<engine::Ptr<engine::Node>(float fontSize, float* usedHeight)>& make,
                     const char* tooTall);
    engine::Ptr<engine::Node> makeTextRows(float width, float fontSize, float* usedHeight) const;
    void buildTextRows(float left, float top, float width, float bottom);
    engine::Ptr<engine::Node> makeRightColumn(float width, float fontSize, float* usedHeight) const;
    void buildRightColumn(float left, float top, float width, float bottom);
    void buildWordPictures();
    std::string text(const char* key) const;

    int shown_ = -1;
    int lastSaved_ = -1;
    engine::Ptr<Nubrix::StaticText> table_;
    std::string font_;
    engine::Node* page_ = nullptr;  // everything that changes with the language
};

// The name under which the screen keeps a frame of a language's atlas ("languages/th/shop_title.png").
std::string languageFrameName(int language, const std::string& frame);
// Adds the frames of a language's atlas to the sprite frame cache under those names (those already there
// stay), so the game's own frames under the shared names stay as they were; false with a log line when
// the atlas or its texture cannot be read.
bool loadLanguageFrames(int language);

}  // namespace desktop
