// FirstPictures: the picture files that the first screen of a launch (`--start SCREEN`) decoded ahead,
// remembered in the data directory ("first-pictures") when the game ends, so that the next launch with the
// same first screen begins decoding them before the game's libraries are loaded (desktop/main.cpp).
//
// The note is a hint, never trusted: it is read from outside the game, so only a short file for this screen,
// naming regular ".png" files inside this launch's resources folder, is taken; anything else is ignored.
// The game decides again which pictures it shows (TextureCache::adoptAhead takes only decodes of the files it
// names), so a stale note costs one wasted decode and nothing else. No engine here: the launcher runs this
// before the engine is in the process.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// The note's file in a data directory.
std::string firstPicturesFile(const std::string& dataDir);
// The note's text in *text, when the note is a regular file (opened without waiting: never a FIFO's
// writer) of at most 4 KB; false otherwise.
bool readFirstPicturesNote(const std::string& file, std::string* text);
// The note's text: the screen on its first line, then one full path a line.
std::string firstPicturesText(const std::string& screen, const std::vector<std::string>& paths);
// The paths of a note's text that may be decoded for `screen`: none when the note is for another screen or
// too long; each path only when it is absolute, ends in ".png" and resolves to a regular file inside
// `resources` (symbolic links followed). At most kMaxFirstPictures.
constexpr std::size_t kMaxFirstPictures = 4;
std::vector<std::string> acceptedFirstPictures(const std::string& text, const std::string& screen,
                                               const std::string& resources);

}  // namespace desktop
