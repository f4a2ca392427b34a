/*
 * Supplies sprite effects as shader programs that are built on first use and then shared through
 * the engine's ShaderCache. Each builder looks up its key, and on a miss compiles, binds
 * attributes, links and caches the program. getShader() hands out the program itself, while
 * setShader() makes sure that it is cached and gives the sprite its key. Uniforms belong to the
 * shared program, not to a sprite, so setting one affects all sprites drawn with that program.
 */
#include "nubrix/Shader.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/shaders/ShaderCache.h"

namespace Nubrix {

// The weights add up to 1, so white stays white and brightness is kept; pure red becomes a grey of
// 0.3. Alpha passes through, and the vertex colour is not read.
const char* const Shader::frag_grayscale =
    "#version 100\n"
    "precision lowp float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    vec4 color = texture2D(u_texture, v_texCoord);\n"
    "    float grey = 0.3 * color.r + 0.59 * color.g + 0.11 * color.b;\n"
    "    gl_FragColor = vec4(grey, grey, grey, color.a);\n"
    "}\n";

// Paints a texel black when its own alpha is below 0.5 and one of its eight neighbours is above
// 0.5; other texels pass unchanged. pixel_size is the step of one texel in texture coordinates.
// mediump matters here: a step of 1/1024 is finer than the 1/256 that lowp guarantees. The outline
// is drawn inside the sprite's own quad, so artwork that touches the texture's border gets none
// beyond it.
const char* const Shader::frag_outline =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec2 pixel_size;\n"
    "void main() {\n"
    "    vec4 base = texture2D(u_texture, v_texCoord);\n"
    "    if (base.a < 0.5) {\n"
    "        float x = pixel_size.x;\n"
    "        float y = pixel_size.y;\n"
    "        bool edge = texture2D(u_texture, v_texCoord + vec2(-x, y)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(-x, 0.0)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(-x, -y)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(0.0, y)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(0.0, -y)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(x, y)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(x, 0.0)).a > 0.5 ||\n"
    "                    texture2D(u_texture, v_texCoord + vec2(x, -y)).a > 0.5;\n"
    "        gl_FragColor = edge ? vec4(0.0, 0.0, 0.0, 1.0) : base;\n"
    "    } else {\n"
    "        gl_FragColor = base;\n"
    "    }\n"
    "}\n";

const char* const Shader::frag_multitexture =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec2 v_texCoord2;\n"
    "uniform sampler2D u_texture;\n"
    "uniform sampler2D u_texture2;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

const char* const Shader::vert_multitexture =
    "#version 100\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec2 a_texCoord2;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec2 v_texCoord2;\n"
    "varying vec4 v_fragmentColor;\n"
    "void main() {\n"
    "    gl_Position = u_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "    v_texCoord2 = a_texCoord2;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

namespace {

// Each key serves both the cache lookup and setProgramKey(), so the two must use the same
// constant.
const char* const kGrayscale = "nubrix_grayscale";
const char* const kMultitexture = "nubrix_multitexture";
const char* const kOutline = "nubrix_outline";
const char* const kLightmap = "nubrix_lightmap";

// Builds a program as every sprite program is built: stages, the standard attributes, link, the engine's
// uniforms. Not cached yet.
engine::Ptr<engine::ShaderProgram> build(const char* vertex, const char* fragment) {
    // The program is returned unlinked on purpose: OpenGL applies attribute locations at the next
    // link, so a caller with further attributes must bind them before finish().
    engine::Ptr<engine::ShaderProgram> p = engine::ShaderProgram::create(vertex, fragment);
    p->bindAttribLocation("a_position", 0);
    p->bindAttribLocation("a_color", 1);
    p->bindAttribLocation("a_texCoord", 2);
    return p;
}

// Caching comes last, so a program found under its key has already been through linking. The
// cache's reference also keeps the program alive once the builder's local Ptr is gone, which the
// raw pointers returned below depend on.
void finish(engine::ShaderProgram* p, const char* key) {
    p->link();
    p->updateUniforms();
    engine::ShaderCache::shared().addProgram(engine::Ptr<engine::ShaderProgram>(p), key);
}

engine::ShaderProgram* grayscale() {
    engine::ShaderCache& cache = engine::ShaderCache::shared();
    if (engine::ShaderProgram* p = cache.getProgram(kGrayscale)) return p;
    engine::Ptr<engine::ShaderProgram> p =
        build(engine::ShaderCache::positionTextureVertex(), Shader::frag_grayscale);
    p->setEffect(engine::ShaderProgram::Effect::Grayscale);
    finish(p.get(), kGrayscale);
    return p.get();
}

// The outline program; pixel_size comes from the first sprite it is built for (none from getShader).
engine::ShaderProgram* outline(engine::Sprite* sprite) {
    engine::ShaderCache& cache = engine::ShaderCache::shared();
    if (engine::ShaderProgram* p = cache.getProgram(kOutline)) return p;
    engine::Ptr<engine::ShaderProgram> p =
        build(engine::ShaderCache::positionTextureVertex(), Shader::frag_outline);
    p->setEffect(engine::ShaderProgram::Effect::Outline);
    finish(p.get(), kOutline);
    // Comes after finish(), as a uniform can be set only on a linked program. A 512 by 256 texture
    // gives steps of about 0.00195 and 0.00391; the casts to float prevent an integer division,
    // which would give 0.
    if (sprite && sprite->getTexture()) {
        int w = sprite->getTexture()->pixelsWide(), h = sprite->getTexture()->pixelsHigh();
        float x = 1.0f / static_cast<float>(w), y = 1.0f / static_cast<float>(h);
        engine::log("Texture size %d, %d, %f, %f", w, h, x, y);
        p->setUniform("pixel_size", {x, y});
    }
    return p.get();
}

engine::ShaderProgram* multitexture() {
    engine::ShaderCache& cache = engine::ShaderCache::shared();
    if (engine::ShaderProgram* p = cache.getProgram(kMultitexture)) return p;
    engine::Ptr<engine::ShaderProgram> p = build(Shader::vert_multitexture, Shader::frag_multitexture);
    // Has to stand between build() and finish(), or the location would miss the link.
    p->bindAttribLocation("a_texCoord2", 3);
    finish(p.get(), kMultitexture);
    // The values are texture unit numbers, not texture names: u_texture samples unit 0 and
    // u_texture2 unit 1.
    p->setUniformInt("u_texture", 0);
    p->setUniformInt("u_texture2", 1);
    return p.get();
}

// Built from the same sources as multitexture() but cached under its own key, so uniforms set on
// one program do not reach the other.
engine::ShaderProgram* lightmap() {
    engine::ShaderCache& cache = engine::ShaderCache::shared();
    if (engine::ShaderProgram* p = cache.getProgram(kLightmap)) return p;
    engine::Ptr<engine::ShaderProgram> p = build(Shader::vert_multitexture, Shader::frag_multitexture);
    finish(p.get(), kLightmap);
    return p.get();
}

}  // namespace

// The result belongs to the cache, so the caller must not release it. An unknown number gives
// null.
engine::ShaderProgram* Shader::getShader(int shader) {
    switch (shader) {
        case SHADER_GRAYSCALE:
            return grayscale();
        case SHADER_MULTITEXTURE:
            return multitexture();
        case SHADER_OUTLINE:
            return outline(nullptr);
        default:
            return nullptr;
    }
}

void Shader::setShader(engine::Sprite* sprite, int shader) {
    if (!sprite) return;
    switch (shader) {
        case 0:
            // Called for its side effect: the program must be in the cache before the sprite is
            // given a key that refers to it.
            grayscale();
            sprite->setProgramKey(kGrayscale);
            break;
        case 1:
            // Number 1 selects the lightmap program here, not the one that getShader() returns for
            // SHADER_MULTITEXTURE.
            lightmap();
            sprite->setProgramKey(kLightmap);
            break;
        case 2:
            outline(sprite);
            sprite->setProgramKey(kOutline);
            break;
        // An unknown number leaves the sprite with the program it already has.
        default:
            break;
    }
}

}  // namespace Nubrix
