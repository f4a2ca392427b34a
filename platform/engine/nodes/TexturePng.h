// TexturePng: the plain PNG read of Texture's decoder, libpng straight into RGBA8 rows, for the pictures
// SDL_image would give unchanged (8 bits a channel, RGB or RGBA, no transparency chunk: every picture of
// ours). Others are "not for us" and go through SDL_image in Texture::decodeImage.
//
// Depends on libpng, ImageHeader and the standard library alone, and logs nothing (a failure is described
// in the result), so that it runs on any thread and in a process where the engine is not loaded yet (the
// desktop launcher starts the title's decode before the game's libraries are mapped; TextureAhead.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/nodes/ImageHeader.h"

namespace engine {

enum class PngResult { Decoded, Failed, NotForUs };

struct PngOutcome {
    PngResult result = PngResult::Failed;
    // When Failed: what went wrong, as the log line's tail says it.
    enum class Failure { None, NoMemory, Libpng, SizeMismatch } failure = Failure::None;
    char message[160] = {};                   // libpng's message (Failure::Libpng)
    int decodedWidth = 0, decodedHeight = 0;  // the IHDR's size (Failure::SizeMismatch)
};

// Decodes `bytes`, whose header has been read into `header`, into *rgba (replaced). A PNG whose IHDR size is
// not the header's fails.
PngOutcome decodePlainPngRows(const unsigned char* bytes, std::size_t length, const ImageHeader& header,
                              std::vector<uint8_t>* rgba);

// The whole check and decode for a worker: true with the rows and their size when `bytes` are a PNG no wider
// or higher than `maxSide` that decodePlainPngRows reads; false for anything else (the caller's main thread
// then decodes it again through Texture::decodeImage, which says why).
bool decodePlainPngQuietly(const unsigned char* bytes, std::size_t length, int maxSide,
                           std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace engine
