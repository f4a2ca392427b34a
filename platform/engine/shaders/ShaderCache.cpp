/*
 * Keeps shader programs as plain data (source texts, attribute indices, uniform values) and
 * carries out on the CPU the pixel effects that some of them stand for. No GPU call is made here.
 * convertPixels checks the buffer's size, asks softwareEffect which effect the key means, then
 * runs grayscale or outline over the buffer in place. Both look the key up in the one process-wide
 * cache, so what was added there earlier decides the result.
 */
#include "engine/shaders/ShaderCache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Ptr<ShaderProgram> ShaderProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    return makeRef<ShaderProgram>(vertexSource, fragmentSource);
}

bool ShaderProgram::init(const std::string& vertexSource, const std::string& fragmentSource) {
    vertex_ = vertexSource;
    fragment_ = fragmentSource;
    return true;
}

int ShaderProgram::attribLocation(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? -1 : it->second;
}

// A text search, not a compilation: each stage must contain "void main" with a single space. True
// therefore says nothing about the rest of the GLSL.
bool ShaderProgram::link() {
    auto hasMain = [](const std::string& s) { return s.find("void main") != std::string::npos; };
    linked_ = hasMain(vertex_) && hasMain(fragment_);
    if (!linked_) log("ShaderProgram: a stage has no main; not linked");
    return linked_;
}

void ShaderProgram::updateUniforms() {
    // Only absent uniforms get a default, so values set before this call survive. The default
    // matrix is the identity, which leaves positions unchanged.
    if (!hasUniform("u_MVPMatrix"))
        setUniform("u_MVPMatrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    if (!hasUniform("u_texture")) setUniformInt("u_texture", 0);
}

std::vector<float> ShaderProgram::uniform(const std::string& name) const {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? std::vector<float>() : it->second;
}

ShaderCache& ShaderCache::shared() {
    static ShaderCache cache;
    return cache;
}

// A null program is ignored and the key keeps what it had, so getProgram returns null only for a
// missing key.
void ShaderCache::addProgram(Ptr<ShaderProgram> program, const std::string& key) {
    if (program) programs_[key] = program;
}

// The cache keeps its reference; the caller gets a bare pointer and must hold its own Ptr to
// outlast a replacement or removeAll().
ShaderProgram* ShaderCache::getProgram(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

void ShaderCache::removeAll() {
    programs_.clear();
}

const char* ShaderCache::positionTextureVertex() {
    // GLSL allows only blanks and comments ahead of the version directive, so it has to stay
    // first.
    return "#version 100\n"
           "attribute vec4 a_position;\n"
           "attribute vec2 a_texCoord;\n"
           "uniform mat4 u_MVPMatrix;\n"
           "varying vec2 v_texCoord;\n"
           "void main() {\n"
           "    gl_Position = u_MVPMatrix * a_position;\n"
           "    v_texCoord = a_texCoord;\n"
           "}\n";
}

namespace {

void grayscale(std::vector<uint8_t>& p) {
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        float grey = 0.3f * p[i] + 0.59f * p[i + 1] + 0.11f * p[i + 2];
        // The weights add up to 1, so the cap only catches float rounding near white. (100, 100,
        // 200) gives 30 + 59 + 22 = 111; alpha is left alone.
        uint8_t g = static_cast<uint8_t>(std::lround(grey > 255 ? 255 : grey));
        p[i] = p[i + 1] = p[i + 2] = g;
    }
}

// A pixel below half alpha turns opaque black when a neighbour `step` texels away is above half alpha.
void outline(std::vector<uint8_t>& p, int w, int h, int stepX, int stepY) {
    // Neighbours are read from this copy. Reading p instead would count freshly blackened pixels
    // as opaque and spread the outline across the picture.
    const std::vector<uint8_t> src = p;
    auto alphaAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;  // outside the texture reads as transparent
        return src[(static_cast<std::size_t>(y) * w + x) * 4 + 3];
    };
    // Each offset is multiplied by the step, and texels in between are not tested: with stepX 3, a
    // lone opaque texel at x = 10 blackens 7 and 13 in its row, not 8 or 9.
    static const int offsets[8][2] = {{-1, 1}, {-1, 0}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (alphaAt(x, y) >= 128) continue;  // alpha 0.5 or more keeps its colour
            for (const auto& o : offsets) {
                if (alphaAt(x + o[0] * stepX, y + o[1] * stepY) >= 128) {
                    std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                    p[i] = p[i + 1] = p[i + 2] = 0;
                    p[i + 3] = 255;
                    break;
                }
            }
        }
    }
}

}  // namespace

ShaderProgram::Effect softwareEffect(const std::string& programKey) {
    // A cached program wins even when its effect is None, which switches off the built-in meaning
    // of a key such as "outline".
    if (ShaderProgram* program = ShaderCache::shared().getProgram(programKey)) return program->effect();
    if (programKey == "grayscale") return ShaderProgram::Effect::Grayscale;
    if (programKey == "outline") return ShaderProgram::Effect::Outline;
    return ShaderProgram::Effect::None;
}

bool convertPixels(const std::string& programKey, std::vector<uint8_t>& rgba, int width, int height) {
    // outline indexes by width and height alone, so the size must match exactly: 2 x 2 pixels need
    // 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    ShaderProgram* program = ShaderCache::shared().getProgram(programKey);

    switch (softwareEffect(programKey)) {
        case ShaderProgram::Effect::Grayscale:
            grayscale(rgba);
            return true;
        case ShaderProgram::Effect::Outline: {
            // The program's pixel_size is in texture coordinates; in texels it is the step of the outline.
            int stepX = 1, stepY = 1;
            std::vector<float> size = program ? program->uniform("pixel_size") : std::vector<float>();
            if (size.size() == 2) {
                // A pixel_size of 0.01 on a 200 texel width gives step 2. The minimum of 1 matters
                // for small values: step 0 would compare a pixel with itself and find no edge.
                stepX = std::max(1, static_cast<int>(std::lround(size[0] * width)));
                stepY = std::max(1, static_cast<int>(std::lround(size[1] * height)));
            }
            outline(rgba, width, height, stepX, stepY);
            return true;
        }
        case ShaderProgram::Effect::None:
            return false;
    }
    return false;
}

}  // namespace engine
