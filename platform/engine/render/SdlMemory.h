// SdlMemory: SDL's allocations (SDL_SetMemoryFunctions) through the C library as before, but for blocks of
// 2 MB and more, whose 2 MB-aligned middle is asked for as huge pages before anything touches it. Those are
// the pictures: a software texture's surface and the scratch surfaces the software renderer scales a large
// picture through, which are new memory each time, so that each was some thousand page faults (the title's
// atlas, 6.8 MB, about 5 ms of them at start-up). What SDL stores and draws is unchanged.
//
// Install before SDL allocates anything (before SDL_Init): SDL frees a block with the functions it was
// allocated with. A second call does nothing; false when SDL refuses (the functions stay SDL's own).
#pragma once

namespace engine {

bool installSdlMemoryFunctions();

}  // namespace engine
