// Shader programs by key: their GLSL ES 1.00 sources, attribute bindings and uniform values.
//
// Programs are built once and kept for the process (a later add under the same key replaces it). A sprite
// names its program by key (Sprite::setProgramKey). The software renderer has no GPU: it draws a sprite whose
// program has a software effect (grey-scale, outline) from a converted copy of its texture, which
// convertPixels makes; other programs draw as the default.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class ShaderProgram : public Ref {
  public:
    // What the software renderer does for this program.
    enum class Effect { None, Grayscale, Outline };

    static Ptr<ShaderProgram> create(const std::string& vertexSource, const std::string& fragmentSource);
    bool init(const std::string& vertexSource, const std::string& fragmentSource);

    const std::string& vertexSource() const { return vertex_; }
    const std::string& fragmentSource() const { return fragment_; }

    void bindAttribLocation(const std::string& name, int index) { attributes_[name] = index; }
    // -1 when not bound.
    int attribLocation(const std::string& name) const;
    const std::map<std::string, int>& attributes() const { return attributes_; }

    // Checks the stages (non-empty, each with a main) and fixes the attribute bindings. False on failure.
    bool link();
    bool linked() const { return linked_; }
    // Declares the engine's built-in uniforms (u_MVPMatrix, u_texture) that every draw sets.
    void updateUniforms();

    void setUniform(const std::string& name, std::vector<float> values) {
        uniforms_[name] = std::move(values);
    }
    void setUniformInt(const std::string& name, int value) { uniforms_[name] = {static_cast<float>(value)}; }
    // Empty when unset.
    std::vector<float> uniform(const std::string& name) const;
    bool hasUniform(const std::string& name) const { return uniforms_.count(name) != 0; }

    void setEffect(Effect effect) { effect_ = effect; }
    Effect effect() const { return effect_; }

  private:
    std::string vertex_, fragment_;
    std::map<std::string, int> attributes_;
    std::map<std::string, std::vector<float>> uniforms_;
    bool linked_ = false;
    Effect effect_ = Effect::None;
};

class ShaderCache {
  public:
    static ShaderCache& shared();

    void addProgram(Ptr<ShaderProgram> program, const std::string& key);
    // Null when no program has that key.
    ShaderProgram* getProgram(const std::string& key) const;
    void removeAll();

    // The standard position-and-texture vertex stage.
    static const char* positionTextureVertex();

  private:
    std::map<std::string, Ptr<ShaderProgram>> programs_;
};

// The software effect a program key stands for: a cached program's effect, else the effect the key names
// directly ("grayscale", "outline"), else None. Cheap: callers ask it before copying pixels to convert.
ShaderProgram::Effect softwareEffect(const std::string& programKey);

// The software form of a program's effect: converts width*height RGBA8 pixels as the program's fragment
// stage would, in place. programKey names a cached program (its effect and uniforms are used) or one of the
// effects directly ("grayscale", "outline"). False (pixels untouched) for a program without an effect or a
// buffer of the wrong size.
bool convertPixels(const std::string& programKey, std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
