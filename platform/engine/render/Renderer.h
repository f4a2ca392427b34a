// Draws a node tree with SDL_Renderer: every picture is two triangles sent through SDL_RenderGeometry,
// batched while the texture and the clip stay the same, except sprites that take the copy path (below).
//
// Order: a node's children with z < 0, then the node, then its other children, each list by z then arrival
// (Node keeps them so). Invisible nodes are skipped with their subtree. Every node's full affine transform
// (its own and its parents') maps its content box to the frame; design points map to frame pixels by the
// director's fixed-width scale, y flipped (design origin bottom left, frame origin top left). Tint and
// opacity are vertex colour: the node's displayed colour and opacity, which carry the parents' looks where
// the nodes cascade.
//
// What each node kind draws: Sprite (its frame, rotated frames turned back, flips, or an untextured
// rectangle of its content size; "grayscale"/"outline" programs from a converted texture), ColorLayer and
// GradientLayer (their box in one colour or four corner colours), Label (a cached SDL2_ttf picture of its
// laid-out lines, tinted; a shadow from a blurred copy of it, drawn first at the offset), LabelAtlas (one
// quad per glyph), NineSliceSprite (its pieces), ClippingNode (see below). Other nodes draw nothing
// themselves but their children.
//
// Copy path: a textured sprite whose picture reaches the frame unskewed (a turn, a scale along its own axes,
// a mirror and a move: the picture's edges stay at right angles in the frame, which a parent's non-uniform
// scale under a child's turn breaks) and whose source is whole texture pixels is drawn with one
// SDL_RenderCopyExF, tint and opacity as the texture's colour and alpha mod (put back afterwards); any
// pending geometry is sent first so the drawing order stays the same. Everything else is geometry, and so
// is a picture many times larger than the frame (SDL would scale all of it before clipping). SDL's
// software renderer copies about twice as fast as it draws triangles, so the path is on there and off for
// accelerated renderers, where one batched geometry call beats a call per sprite.
//
// Clipping: a clipping node shows its children only inside its stencil's world rectangle (a clip rect), or,
// inverted, only in the up-to-four rectangles around it, each drawn in turn. Nested clipping intersects.
// The alpha threshold on a rectangular stencil: the stencil counts only where its alpha is above the
// threshold; a rectangle has one alpha (its displayed opacity, 255 for a node that is not a sprite or
// layer), so a threshold at or above that alpha makes the stencil empty (nothing shown, or everything when
// inverted). The default threshold 1 keeps every stencil (nothing is above 100 %, and 1 means no test).
//
// Does not own the SDL_Renderer and does not present: the caller does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/SoftwareCopy.h"
#include "engine/render/TextureStore.h"

namespace engine {

class Node;
class Sprite;
class ColorLayer;
class GradientLayer;
class Label;
class LabelAtlas;
class ClippingNode;
class NineSliceSprite;

class Renderer {
  public:
    // maxTextureSize 0: what the SDL renderer reports (4096 when it reports no limit). Also the largest
    // picture the image decoder accepts from now on (Texture::setMaxImageSize).
    Renderer(SDL_Renderer* renderer, int maxTextureSize = 0);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to the clear colour and draws the tree; the picture is ready to present or read. With a
    // region, only the pixels inside it are cleared and drawn; the rest keep what the target held.
    void draw(Node* root, const SDL_Rect* region = nullptr);

    // What draw(root) would send to SDL, without sending it: a hash of all of it (output size, clear
    // colour, clips, every batch and copy with its texture) and its pieces (each batch, copy or clip with
    // its hash and the pixels it may touch). Equal signatures on the same output draw the same picture, so
    // a window can skip a frame that repeats the one on screen, and redraw only where two plans differ.
    // Label pictures the frame needs are made here as in draw(). The walk costs a small part of a frame.
    struct Piece {
        uint64_t hash = 0;
        SDL_Rect box{0, 0, 0, 0};  // frame pixels it may touch
    };
    struct Plan {
        uint64_t signature = 0;
        int width = 0, height = 0;
        std::vector<Piece> pieces;
    };
    void plan(Node* root, Plan* out);
    uint64_t signature(Node* root) {
        plan(root, &scratchPlan_);
        return scratchPlan_.signature;
    }
    // The pixels that differ between two plans' pictures: false when the plans do not line up piece by
    // piece (a node came or went), so the whole frame must be drawn; an empty region when nothing differs.
    static bool changedRegion(const Plan& before, const Plan& after, SDL_Rect* region);
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    // Design points per frame pixel come from the director unless set here (tests, benchmarks).
    void setDesignScale(float scaleX, float scaleY);
    int maxTextureSize() const { return store_.maxTextureSize(); }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    TextureStore& textureStore() { return store_; }

    // Sprites without skew take the copy path while this is on; the default depends on the renderer (above).
    void setCopyPathEnabled(bool enabled) { copyPath_ = enabled; }
    bool copyPathEnabled() const { return copyPath_; }
    // The surface SDL's software renderer draws into, when the caller made it (an OffscreenTarget's): a
    // scaled copy at an opacity below full is then blended into it directly, with SDL's pixels
    // (SoftwareCopy.h). Null: every copy goes through SDL.
    void setTargetSurface(SDL_Surface* surface) { targetSurface_ = software_ ? surface : nullptr; }

    struct Stats {
        unsigned quads = 0;    // drawn as geometry
        unsigned batches = 0;  // SDL_RenderGeometry calls
        unsigned copies = 0;   // sprites drawn with SDL_RenderCopyExF
    };
    const Stats& lastFrameStats() const { return stats_; }

    // The SDL renderer's own limit (0 when it states none).
    static int reportedMaxTextureSize(SDL_Renderer* renderer);

  private:
    struct Corner {
        Vec2 point;  // node space
        SDL_FPoint uv;
        SDL_Color color;
    };
    void visit(Node* node, const AffineTransform& parentToWorld);
    void drawNode(Node* node, const AffineTransform& toWorld);
    void visitClipping(ClippingNode* clip, const AffineTransform& toWorld);
    void drawSprite(Sprite* sprite, const AffineTransform& toWorld);
    void drawColorLayer(ColorLayer* layer, const AffineTransform& toWorld);
    void drawGradientLayer(GradientLayer* layer, const AffineTransform& toWorld);
    void drawLabel(Label* label, const AffineTransform& toWorld);
    void drawLabelAtlas(LabelAtlas* atlas, const AffineTransform& toWorld);
    void drawNineSlice(NineSliceSprite* sprite, const AffineTransform& toWorld);
    // Corners in order bottom-left, bottom-right, top-left, top-right.
    void pushQuad(SDL_Texture* texture, const AffineTransform& toWorld, const Corner corners[4]);
    // Draws the quad with one copy when placeAsCopy allows it and the corners share one colour; false
    // (nothing drawn) otherwise. texelScale turns texture coordinates into texture pixels.
    bool copyQuad(SDL_Texture* texture, const SDL_FPoint& texelScale, const AffineTransform& toWorld,
                  const Corner corners[4]);
    void flush();
    void setClip(const SDL_Rect* rect);
    void sign(const void* bytes, std::size_t size);
    // Ends the piece being signed (its bytes hashed since the last one) with the pixels it may touch.
    void endPiece(const SDL_Rect& box);
    bool sendsNothing() const { return limitOn_ && clipEmpty_; }
    SDL_FPoint toPixels(const Vec2& world) const;
    SDL_Rect worldRectToPixels(const Rect& world) const;
    float scaleX() const;
    float scaleY() const;

    SDL_Renderer* renderer_;
    TextureStore store_;
    Color4B clearColor_{0, 0, 0, 255};
    float designScaleX_ = 0, designScaleY_ = 0;
    int outputW_ = 0, outputH_ = 0;

    SDL_Texture* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    bool clipOn_ = false;
    SDL_Rect clip_{0, 0, 0, 0};
    std::string labelKey_;             // reused for every label's picture key
    std::vector<SDL_Rect> clipStack_;  // the clip each enclosing clipping node draws into (empty: none)
    bool software_ = false;            // SDL's software renderer
    SDL_Surface* targetSurface_ = nullptr;
    SoftwareCopy softwareCopy_;
    bool copyPath_ = false;
    bool signing_ = false;  // plan(): hash what would be sent instead of sending it
    uint64_t signature_ = 0;
    uint64_t pieceHash_ = 0;
    Plan* plan_ = nullptr;
    Plan scratchPlan_;
    bool limitOn_ = false;  // draw(root, region): every clip is cut to the region
    SDL_Rect limit_{0, 0, 0, 0};
    bool clipEmpty_ = false;  // the clip cut to the region holds no pixel: nothing is sent
    Stats stats_;
};

}  // namespace engine
