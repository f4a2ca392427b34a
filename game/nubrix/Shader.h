// The publisher library's sprite programs, kept in the engine's program cache under "nubrix_grayscale",
// "nubrix_multitexture", "nubrix_outline" and "nubrix_lightmap". Built on first request, then reused as they
// are (uniforms included).
#pragma once

namespace engine {
class ShaderProgram;
class Sprite;
}  // namespace engine

namespace Nubrix {

class Shader {
  public:
    enum SHADER { SHADER_GRAYSCALE = 0, SHADER_MULTITEXTURE = 1, SHADER_OUTLINE = 2 };

    // The cached program for 0 (grey-scale), 1 (multitexture) or 2 (outline); null for other values.
    static engine::ShaderProgram* getShader(int shader);
    // Gives the sprite the program for 0 (grey-scale), 1 (lightmap) or 2 (outline); other values do nothing.
    // Building the outline program sets its pixel_size from this sprite's texture, once.
    static void setShader(engine::Sprite* sprite, int shader);

    static const char* const frag_grayscale;
    static const char* const frag_outline;
    static const char* const frag_multitexture;
    static const char* const vert_multitexture;
};

}  // namespace Nubrix
