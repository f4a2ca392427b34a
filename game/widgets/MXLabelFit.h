// MXLabelFit: keeps a label's text inside the box it is drawn in, whatever the language, by lowering its
// font size (never raising it, never below minSize). Texts come from the text tables and from the player's
// figures, so their width is not known when a screen is laid out.
// Main thread only.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/nodes/Label.h"

// A one-line label: at most maxWidth wide.
void fitLabelToWidth(engine::Label* label, float maxWidth, float minSize = 8);
// A label wrapped in box.width: its wrapped text at most box.height high (and no word wider than the box).
// The label keeps box as its dimensions.
void fitLabelToBox(engine::Label* label, const engine::Size& box, float minSize = 8);
