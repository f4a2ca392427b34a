// The publisher library's compiled-in PNG pictures (built from assets/embedded): the splash logos in
// landscape and portrait (portrait ones are laid out 287 units wide), the promotion layer's close button and
// spinner.
#pragma once

#include <cstddef>

namespace NubrixImages {

#define NUBRIX_IMAGE(name)             \
    extern const unsigned char name[]; \
    extern const std::size_t name##_size;

NUBRIX_IMAGE(studio_landscape)
NUBRIX_IMAGE(studio_portrait)
NUBRIX_IMAGE(publisher_landscape)
NUBRIX_IMAGE(publisher_portrait)
NUBRIX_IMAGE(close_normal)
NUBRIX_IMAGE(close_pressed)
NUBRIX_IMAGE(spinner)

#undef NUBRIX_IMAGE

}  // namespace NubrixImages
