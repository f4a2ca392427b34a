/*
 * Walks a scene tree and turns its nodes into SDL geometry and copies, either for real with draw()
 * or as a dry run with plan(), which hashes what would be sent into pieces, each with the box it
 * touches. changedRegion() compares two plans and yields the part of the frame that draw() can
 * then be limited to. Both passes go through the same visit and drawing methods and part only
 * where something would reach SDL, so a plan matches the drawing. Quads gather in one batch, which
 * must be flushed before the texture or clip changes or a copy is made, or the painting order
 * breaks.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Modules.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/render/CopyPlacement.h"
#include "engine/render/FrameMarks.h"
#include "engine/render/TtfText.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// How many frames' worth of pixels a copied picture may cover (see copyQuad).
constexpr double kMaxCopyAreaInFrames = 4;

SDL_Color vertexColor(const Color3B& c, uint8_t opacity) {
    return SDL_Color{c.r, c.g, c.b, opacity};
}

// False when the two share no pixel, which includes either one being empty.
bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect* out) {
    return SDL_IntersectRect(&a, &b, out) == SDL_TRUE;
}

}  // namespace

// The smaller side is taken, as a square of that size must fit both ways. 0 means the query failed
// or the renderer names no limit; the constructor then falls back to 4096.
int Renderer::reportedMaxTextureSize(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return 0;
    return std::min(info.max_texture_width, info.max_texture_height);
}

Renderer::Renderer(SDL_Renderer* renderer, int maxTextureSize)
    : renderer_(renderer),
      store_(renderer,
             maxTextureSize > 0
                 ? maxTextureSize
                 : (reportedMaxTextureSize(renderer) > 0 ? reportedMaxTextureSize(renderer) : 4096)) {
    // Pictures too large to draw are refused when they are decoded, from their headers.
    Texture::setMaxImageSize(store_.maxTextureSize());
    SDL_RendererInfo info;
    // The query is tested first, so the flags are not read from an unfilled info when it fails.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Sprites try copyQuad only while this is set, which at the start means on the software
    // renderer.
    copyPath_ = software_;
    // pushQuad flushes at 4000 vertices, that is 1000 quads with 6000 indices, so neither buffer
    // grows past its reserve.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

Renderer::~Renderer() = default;

void Renderer::setDesignScale(float scaleX, float scaleY) {
    designScaleX_ = scaleX;
    designScaleY_ = scaleY;
}

// A design scale above 0 overrides the Director's. The result is always above 0, which drawLabel
// needs because it divides by it.
float Renderer::scaleX() const {
    if (designScaleX_ > 0) return designScaleX_;
    float s = Director::shared().getScaleX();
    return s > 0 ? s : 1;
}

float Renderer::scaleY() const {
    if (designScaleY_ > 0) return designScaleY_;
    float s = Director::shared().getScaleY();
    return s > 0 ? s : 1;
}

// World y runs up and pixel y runs down, hence the subtraction: with an output 600 high and a
// scale of 2, world y 100 lands on row 400.
SDL_FPoint Renderer::toPixels(const Vec2& world) const {
    return SDL_FPoint{world.x * scaleX(), float(outputH_) - world.y * scaleY()};
}

SDL_Rect Renderer::worldRectToPixels(const Rect& world) const {
    // Edges round to the nearest pixel so abutting clips neither overlap nor leave a seam.
    int x0 = int(std::lround(world.minX() * scaleX()));
    int x1 = int(std::lround(world.maxX() * scaleX()));
    // The flip makes the world's upper edge the smaller row. Output 600 high, scale 1.5, world y
    // from 10 to 50: y0 = 525 and y1 = 585, so the box is 60 high.
    int y0 = int(std::lround(float(outputH_) - world.maxY() * scaleY()));
    int y1 = int(std::lround(float(outputH_) - world.minY() * scaleY()));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The dry run: the tree is walked with signing_ on, so setClip, copyQuad and flush record pieces
// and draw nothing. Textures are still fetched from the store, and stats_ is restarted, so it then
// describes this pass.
void Renderer::plan(Node* root, Plan* out) {
    signing_ = true;
    plan_ = out;
    out->pieces.clear();
    // Two hashes run side by side: signature_ covers the whole plan, while pieceHash_ starts
    // afresh after each piece.
    signature_ = 1469598103934665603ull;  // FNV-1a
    pieceHash_ = signature_;
    stats_ = Stats();
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    out->width = outputW_;
    out->height = outputH_;
    sign(&outputW_, sizeof outputW_);
    sign(&outputH_, sizeof outputH_);
    sign(&clearColor_, sizeof clearColor_);
    // The first piece holds the output size and the clear colour with the whole frame as its box,
    // so a new clear colour repaints everything.
    endPiece(SDL_Rect{0, 0, outputW_, outputH_});
    clipOn_ = false;
    clipStack_.clear();
    if (root) visit(root, AffineTransform::identity());
    // The last batch has had no texture or clip change to push it out, so it is flushed here to
    // become a piece.
    flush();
    setClip(nullptr);
    // A texture made since the last plan may sit where a freed one was: the same pointer, other pixels.
    const unsigned long created = store_.texturesCreated();
    // Signed after the walk, so that textures made during it are counted. Its box is the whole
    // frame: a plan that made a texture differs from the one before it everywhere.
    sign(&created, sizeof created);
    endPiece(SDL_Rect{0, 0, outputW_, outputH_});
    out->signature = signature_;
    signing_ = false;
    plan_ = nullptr;
}

// Feeds both hashes byte by byte, so order counts and equal values must have equal bytes. Types
// with padding should not be signed, as their unused bytes may differ from run to run.
void Renderer::sign(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint64_t h = signature_, piece = pieceHash_;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
        piece = (piece ^ p[i]) * 1099511628211ull;
    }
    signature_ = h;
    pieceHash_ = piece;
}

// Closes what was signed since the last piece. The box must cover every pixel those bytes can
// affect, or changedRegion would leave old pixels standing.
void Renderer::endPiece(const SDL_Rect& box) {
    if (plan_) plan_->pieces.push_back(Piece{pieceHash_, box});
    pieceHash_ = 1469598103934665603ull;
}

// Compares the plans piece by piece, by position. False means they cannot be matched up (another
// size or number of pieces) and the empty region says nothing; true with an empty region means
// nothing changed inside the frame.
bool Renderer::changedRegion(const Plan& before, const Plan& after, SDL_Rect* region) {
    *region = SDL_Rect{0, 0, 0, 0};
    if (before.width != after.width || before.height != after.height ||
        before.pieces.size() != after.pieces.size())
        return false;
    const SDL_Rect frame{0, 0, after.width, after.height};
    for (std::size_t i = 0; i < after.pieces.size(); ++i) {
        const Piece& a = before.pieces[i];
        const Piece& b = after.pieces[i];
        if (a.hash == b.hash && SDL_RectEquals(&a.box, &b.box)) continue;
        // Both boxes count: the old one must be repainted where something left, the new one where
        // it arrived. A piece moving from {10, 10, 20, 20} to {40, 10, 20, 20} gives {10, 10, 50,
        // 20}, the gap included.
        for (const SDL_Rect* box : {&a.box, &b.box}) {
            SDL_Rect inFrame;
            if (!intersect(*box, frame, &inFrame)) continue;
            if (region->w == 0 || region->h == 0)
                *region = inFrame;
            else
                SDL_UnionRect(region, &inFrame, region);
        }
    }
    return true;
}

// With a region, only its pixels are renewed, so the target must still hold the previous frame
// around it. The whole tree is walked all the same; the clip does the cutting.
void Renderer::draw(Node* root, const SDL_Rect* region) {
    stats_ = Stats();
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    limitOn_ = region != nullptr;
    if (region) limit_ = *region;
    clipEmpty_ = false;
    clipOn_ = false;
    clipStack_.clear();
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    if (limitOn_) {
        // SDL_RenderClear ignores the clip: the region is filled instead, replacing what was there.
        SDL_RenderSetClipRect(renderer_, &limit_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &limit_);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    }
    // Untextured geometry (gradients, colour pieces) blends with the draw blend mode, which SDL starts at
    // "none": a gradient's fading alpha would be copied as opaque colour.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (root) visit(root, AffineTransform::identity());
    // Must come while limitOn_ still holds, so the last batch is cut to the region like the
    // others.
    flush();
    setClip(nullptr);
    limitOn_ = false;
    // Done directly, because setClip(nullptr) returns early when no node clip is on, and SDL would
    // keep the region as its clip.
    SDL_RenderSetClipRect(renderer_, nullptr);
    store_.endFrame();
    frame_marks::frameDrawn();
    modules::firstFrameDrawn();
}

void Renderer::visit(Node* node, const AffineTransform& parentToWorld) {
    // A node scaled to nothing shows nothing of itself or its children (an effect waiting to pop up).
    if (!node->isVisible() || node->getScaleX() == 0 || node->getScaleY() == 0) return;
    // The node's own transform applies first, then its parent's, so points of the node go straight
    // to world coordinates.
    AffineTransform toWorld = node->nodeToParentTransform().concat(parentToWorld);
    if (auto* clip = dynamic_cast<ClippingNode*>(node)) {
        // Handed over whole, as a clipping node's children may have to be visited several times,
        // once for each region.
        visitClipping(clip, toWorld);
        return;
    }
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z order, since it stops at the first that is not
    // negative. With orders -1, 0 and 3, the first is drawn under the node and the other two over
    // it.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visit(children[i].get(), toWorld);
    drawNode(node, toWorld);
    for (; i < children.size(); ++i) visit(children[i].get(), toWorld);
}

// Clips to the stencil's rectangle, not its shape, by turning it into pixel regions that do not
// overlap and drawing the node and its children once in each.
void Renderer::visitClipping(ClippingNode* clip, const AffineTransform& toWorld) {
    // The region this node may draw into: the enclosing clip, or the whole frame.
    SDL_Rect outer = clipStack_.empty() ? SDL_Rect{0, 0, outputW_, outputH_} : clipStack_.back();
    Node* stencil = clip->getStencil();
    bool stencilEmpty = !stencil;
    if (stencil) {
        float alpha = 1;
        if (dynamic_cast<Sprite*>(stencil) || dynamic_cast<ColorLayer*>(stencil))
            alpha = float(stencil->getDisplayedOpacity()) / 255.0f;
        float threshold = clip->getAlphaThreshold();
        // A stencil too faint to pass the threshold counts as absent: opacity 51 is 0.2, which
        // fails a threshold of 0.5. A threshold of 1 or more turns the test off, and stencils of
        // other kinds count as fully opaque.
        if (threshold < 1 && alpha <= threshold) stencilEmpty = true;
    }
    // At most four regions (around an inverted stencil); kept on the stack, as this runs every frame.
    SDL_Rect regions[4];
    int regionCount = 0;
    SDL_Rect s = stencilEmpty ? SDL_Rect{0, 0, 0, 0} : worldRectToPixels(clip->stencilWorldRect());
    if (!clip->isInverted()) {
        SDL_Rect r;
        // With no stencil or no overlap the count stays 0, so neither the node nor its children
        // are drawn.
        if (!stencilEmpty && intersect(outer, s, &r)) regions[regionCount++] = r;
    } else if (stencilEmpty || s.w == 0 || s.h == 0) {
        regions[regionCount++] = outer;
    } else {
        // Above, below, then left and right of the stencil, all within the outer region.
        const int ox0 = outer.x, oy0 = outer.y, ox1 = outer.x + outer.w, oy1 = outer.y + outer.h;
        const int sx0 = std::max(ox0, s.x), sy0 = std::max(oy0, s.y);
        const int sx1 = std::min(ox1, s.x + s.w), sy1 = std::min(oy1, s.y + s.h);
        // The stencil lies wholly outside the outer region, so it hides nothing there.
        if (sx0 >= sx1 || sy0 >= sy1) {
            regions[regionCount++] = outer;
        } else {
            // Outer {0, 0, 100, 100} with a stencil {30, 40, 20, 10} gives {0, 0, 100, 40}, {0,
            // 50, 100, 50}, {0, 40, 30, 10} and {50, 40, 50, 10}. They share no pixel, so
            // translucent content is not blended twice.
            SDL_Rect around[4] = {{ox0, oy0, ox1 - ox0, sy0 - oy0},
                                  {ox0, sy1, ox1 - ox0, oy1 - sy1},
                                  {ox0, sy0, sx0 - ox0, sy1 - sy0},
                                  {sx1, sy0, ox1 - sx1, sy1 - sy0}};
            for (const SDL_Rect& r : around)
                if (r.w > 0 && r.h > 0) regions[regionCount++] = r;
        }
    }
    const auto& children = clip->getChildren();
    for (int k = 0; k < regionCount; ++k) {
        const SDL_Rect& region = regions[k];
        // Pushed so that a clipping node further down cuts its own regions from this one.
        clipStack_.push_back(region);
        setClip(&region);
        std::size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            visit(children[i].get(), toWorld);
        drawNode(clip, toWorld);
        for (; i < children.size(); ++i) visit(children[i].get(), toWorld);
        clipStack_.pop_back();
        // Gives back the enclosing clip, or the siblings drawn next would be cut to this node's
        // region.
        setClip(clipStack_.empty() ? nullptr : &clipStack_.back());
    }
}

void Renderer::setClip(const SDL_Rect* rect) {
    bool same = rect ? (clipOn_ && SDL_RectEquals(rect, &clip_)) : !clipOn_;
    // An unchanged clip does not break the batch.
    if (same) return;
    // The queued quads belong to the old clip and must go out before any clip state changes.
    flush();
    clipOn_ = rect != nullptr;
    if (rect) clip_ = *rect;
    if (signing_) {
        // Stands for "no clip" in the hash; no clip from a region has a negative size, so the two
        // cannot be confused.
        const SDL_Rect none{-1, -1, -1, -1};
        sign(rect ? rect : &none, sizeof(SDL_Rect));
        // A clip is a piece of its own, so when it changes both its old and its new area are
        // repainted.
        endPiece(rect ? *rect : SDL_Rect{0, 0, outputW_, outputH_});
        return;
    }
    if (limitOn_) {
        // Drawing a region: every clip is cut to it.
        SDL_Rect cut = limit_;
        // When the clip misses the region, SDL keeps its former clip, so nothing may be sent while
        // clipEmpty_ is set. Without a clip, the cut is the region itself.
        clipEmpty_ = rect && !intersect(*rect, limit_, &cut);
        if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &cut);
        return;
    }
    SDL_RenderSetClipRect(renderer_, rect ? &clip_ : nullptr);
}

void Renderer::drawNode(Node* node, const AffineTransform& toWorld) {
    // Most specific kinds first: a gradient layer is a colour layer, a colour layer is a layer.
    if (auto* label = dynamic_cast<Label*>(node)) return drawLabel(label, toWorld);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) return drawSprite(sprite, toWorld);
    if (auto* gradient = dynamic_cast<GradientLayer*>(node)) return drawGradientLayer(gradient, toWorld);
    if (auto* layer = dynamic_cast<ColorLayer*>(node)) return drawColorLayer(layer, toWorld);
    if (auto* atlas = dynamic_cast<LabelAtlas*>(node)) return drawLabelAtlas(atlas, toWorld);
    if (auto* nine = dynamic_cast<NineSliceSprite*>(node)) return drawNineSlice(nine, toWorld);
}

// Corners come as bottom-left, bottom-right, top-left, top-right in the node's space. A null
// texture means plain colour.
void Renderer::pushQuad(SDL_Texture* texture, const AffineTransform& toWorld, const Corner corners[4]) {
    if (texture != batchTexture_) {
        flush();
        batchTexture_ = texture;
    }
    // Indices count from the start of the shared batch, so each quad's are shifted by the vertices
    // already there.
    int base = int(vertices_.size());
    for (int k = 0; k < 4; ++k) {
        SDL_Vertex v;
        v.position = toPixels(toWorld.apply(corners[k].point));
        v.color = corners[k].color;
        v.tex_coord = corners[k].uv;
        vertices_.push_back(v);
    }
    // Two triangles. SDL's software renderer draws a quad split along the bottom-right/top-left diagonal as
    // one upright copy, which cannot show a picture whose texture axes are swapped (a rotated atlas frame):
    // those are split along the other diagonal, which it draws as true triangles.
    static const int alongBrTl[6] = {0, 1, 2, 1, 3, 2};
    static const int alongBlTr[6] = {0, 1, 3, 0, 3, 2};
    // Along an upright picture's bottom edge mainly u changes; in a turned one mainly v does.
    // Plain quads have all coordinates 0, and 0 < 0 is false, so they take the usual split.
    const bool swappedAxes =
        std::fabs(corners[0].uv.x - corners[1].uv.x) < std::fabs(corners[0].uv.y - corners[1].uv.y);
    for (int q : swappedAxes ? alongBlTr : alongBrTl) indices_.push_back(base + q);
    ++stats_.quads;
    if (vertices_.size() >= 4000) flush();
}

// Tries to send the quad as one SDL copy. On false nothing has been queued, flushed or counted, so
// the caller can pass the same corners to pushQuad.
bool Renderer::copyQuad(SDL_Texture* texture, const SDL_FPoint& texelScale, const AffineTransform& toWorld,
                        const Corner corners[4]) {
    // A copy has a single colour and alpha for the whole picture, so corners that differ must go
    // as triangles.
    const SDL_Color& color = corners[0].color;
    for (int k = 1; k < 4; ++k) {
        const SDL_Color& other = corners[k].color;
        if (other.r != color.r || other.g != color.g || other.b != color.b || other.a != color.a)
            return false;
    }
    // Three corners are enough: the transform is affine, so the fourth follows from them. Texture
    // coordinates are turned back into texels, the unit of a copy's source.
    SDL_FPoint frame[3], texel[3];
    for (int k = 0; k < 3; ++k) {
        frame[k] = toPixels(toWorld.apply(corners[k].point));
        texel[k] = SDL_FPoint{corners[k].uv.x * texelScale.x, corners[k].uv.y * texelScale.y};
    }
    CopyPlacement place;
    if (!placeAsCopy(frame, texel, software_, &place)) return false;
    // SDL's software renderer scales and turns the whole picture into a scratch surface before clipping: a
    // picture far larger than the frame costs more that way than triangles clipped to the frame.
    if (double(place.destination.w) * place.destination.h >
        kMaxCopyAreaInFrames * double(outputW_) * outputH_)
        return false;
    // What is queued lies under this picture and must be sent first.
    flush();
    ++stats_.copies;
    if (signing_) {
        // Everything that decides the copy's pixels is signed; a field left out here could change
        // without a repaint.
        sign(&texture, sizeof texture);
        sign(&place.source, sizeof place.source);
        sign(&place.destination, sizeof place.destination);
        sign(&place.angle, sizeof place.angle);
        sign(&place.flip, sizeof place.flip);
        sign(&color, sizeof color);
        // Turned about its centre: the circle through its corners holds it at any angle.
        const SDL_FRect& d = place.destination;
        const float cx = d.x + d.w / 2, cy = d.y + d.h / 2;
        // A 30x40 picture has a diagonal of 50, so r = 25 + 2 = 27, the 2 being a margin for
        // rounding.
        const float r = std::sqrt(d.w * d.w + d.h * d.h) / 2 + 2;
        endPiece(SDL_Rect{int(std::floor(cx - r)), int(std::floor(cy - r)), int(std::ceil(2 * r)) + 1,
                          int(std::ceil(2 * r)) + 1});
        return true;
    }
    if (sendsNothing()) return true;
    // A fading picture on the software renderer: blended straight into the frame, as SDL would.
    if (targetSurface_ && place.angle == 0 && place.flip == SDL_FLIP_NONE && color.r == 255 &&
        color.g == 255 && color.b == 255 && color.a < 255 &&
        softwareCopy_.copy(renderer_, targetSurface_, texture, place.source, place.destination, color.a))
        return true;
    // Tint and alpha are state of the texture, not of the copy call, so they are saved and put
    // back for the next user.
    Uint8 r, g, b, a;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    // The null centre makes SDL turn the picture about the middle of its destination, which the
    // box signed above relies on.
    SDL_RenderCopyExF(renderer_, texture, &place.source, &place.destination, place.angle, nullptr,
                      place.flip);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    return true;
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    if (signing_) {
        // The pointer is signed, not the pixels behind it; the count of textures made, signed at
        // the end of plan(), covers a reused address.
        sign(&batchTexture_, sizeof batchTexture_);
        sign(vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
        sign(indices_.data(), indices_.size() * sizeof(int));
        float x0 = vertices_[0].position.x, x1 = x0, y0 = vertices_[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : vertices_) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        // A pixel of margin for the edges' antialiasing and rounding.
        const int left = int(std::floor(x0)) - 1, top = int(std::floor(y0)) - 1;
        // For x from 10.2 to 20.5, left = 9 and the width is 21 + 2 - 9 = 14, so columns 9 to 22
        // are covered.
        endPiece(SDL_Rect{left, top, int(std::ceil(x1)) + 2 - left, int(std::ceil(y1)) + 2 - top});
    } else if (!sendsNothing()) {
        SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
    }
    ++stats_.batches;
    // Emptied in both passes, even when nothing was sent; clear() keeps the memory for the next
    // batch.
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawSprite(Sprite* sprite, const AffineTransform& toWorld) {
    const uint8_t opacity = sprite->getDisplayedOpacity();
    if (opacity == 0) return;
    const SDL_Color color = vertexColor(sprite->getDisplayedColor(), opacity);
    Texture* texture = sprite->getTexture();
    // A sprite without a texture is drawn as a plain rectangle of its content size.
    if (!texture) {
        const Size size = sprite->getContentSize();
        if (size.width <= 0 || size.height <= 0) return;
        Corner c[4] = {{Vec2(0, 0), {0, 0}, color},
                       {Vec2(size.width, 0), {0, 0}, color},
                       {Vec2(0, size.height), {0, 0}, color},
                       {Vec2(size.width, size.height), {0, 0}, color}};
        pushQuad(nullptr, toWorld, c);
        return;
    }
    SDL_Texture* sdl = sprite->getProgramKey().empty() ? store_.texture(texture)
                                                       : store_.converted(texture, sprite->getProgramKey());
    if (!sdl) return;
    const Rect rect = sprite->getTextureRect();
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    // Two rectangles are in play: this one, in texture pixels, gives the texture coordinates,
    // while rect gives the quad's size in the node's units.
    const Rect px = sprite->getTextureRectInPixels();
    const float tw = float(texture->pixelsWide()), th = float(texture->pixelsHigh());
    // Texture coordinates of the picture's corners (top-left, top-right, bottom-left, bottom-right).
    SDL_FPoint tl, tr, bl, br;
    const float x0 = px.minX() / tw, y0 = px.minY() / th;
    if (!sprite->isTextureRectRotated()) {
        const float x1 = (px.minX() + px.size.width) / tw, y1 = (px.minY() + px.size.height) / th;
        tl = {x0, y0};
        tr = {x1, y0};
        bl = {x0, y1};
        br = {x1, y1};
    } else {
        // Stored a quarter turn clockwise in the region (x, y, h, w): the picture's top edge runs down the
        // region's right side.
        const float x1 = (px.minX() + px.size.height) / tw, y1 = (px.minY() + px.size.width) / th;
        tl = {x1, y0};
        tr = {x1, y1};
        bl = {x0, y0};
        br = {x0, y1};
    }
    // Flips swap texture coordinates only, after the quarter turn is undone, so the quad stays
    // where it is and the picture mirrors inside it.
    if (sprite->isFlipX()) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (sprite->isFlipY()) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    const Vec2 o = sprite->getOffsetPosition();
    const float w = rect.size.width, h = rect.size.height;
    Corner c[4] = {{Vec2(o.x, o.y), bl, color},
                   {Vec2(o.x + w, o.y), br, color},
                   {Vec2(o.x, o.y + h), tl, color},
                   {Vec2(o.x + w, o.y + h), tr, color}};
    // The texture's size lets copyQuad turn coordinates back into texels. If it declines, the same
    // corners join the batch.
    if (copyPath_ && copyQuad(sdl, SDL_FPoint{tw, th}, toWorld, c)) return;
    pushQuad(sdl, toWorld, c);
}

void Renderer::drawColorLayer(ColorLayer* layer, const AffineTransform& toWorld) {
    const uint8_t opacity = layer->getDisplayedOpacity();
    const Size size = layer->getContentSize();
    if (opacity == 0 || size.width <= 0 || size.height <= 0) return;
    const SDL_Color color = vertexColor(layer->getDisplayedColor(), opacity);
    Corner c[4] = {{Vec2(0, 0), {0, 0}, color},
                   {Vec2(size.width, 0), {0, 0}, color},
                   {Vec2(0, size.height), {0, 0}, color},
                   {Vec2(size.width, size.height), {0, 0}, color}};
    // Having no texture, neighbouring colour layers and gradients share one batch.
    pushQuad(nullptr, toWorld, c);
}

void Renderer::drawGradientLayer(GradientLayer* layer, const AffineTransform& toWorld) {
    const Size size = layer->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The alpha comes with each corner's colour, so there is no opacity test here; SDL blends the
    // four colours across the quad.
    Color4B colors[4];
    layer->cornerColors(colors);
    auto sdl = [](const Color4B& k) { return SDL_Color{k.r, k.g, k.b, k.a}; };
    Corner c[4] = {{Vec2(0, 0), {0, 0}, sdl(colors[0])},
                   {Vec2(size.width, 0), {0, 0}, sdl(colors[1])},
                   {Vec2(0, size.height), {0, 0}, sdl(colors[2])},
                   {Vec2(size.width, size.height), {0, 0}, sdl(colors[3])}};
    pushQuad(nullptr, toWorld, c);
}

void Renderer::drawLabel(Label* label, const AffineTransform& toWorld) {
    const uint8_t opacity = label->getDisplayedOpacity();
    const Size box = label->getContentSize();
    const TextLayout& layout = label->getLayout();
    if (opacity == 0 || layout.lines.empty() || box.width <= 0 || box.height <= 0) return;
    // Pictures are made at the frame's pixel density so text stays sharp at any design scale.
    const float scale = std::max(scaleX(), scaleY());
    // The picture's key names everything it depends on. It is built every frame for every label, so into
    // one reused buffer with no temporaries; the line origins are gathered only when a picture is made.
    std::string& key = labelKey_;
    char piece[320];  // room for five floats at their widest (%.2f of 3.4e38 is 42 characters)
    std::snprintf(piece, sizeof piece, "|%.3f|%.4f|%.2fx%.2f|%.3f|", label->getFontSize(), scale, box.width,
                  box.height, layout.lineHeight);
    // Colour and opacity are not in the key: they are applied as vertex colours, so a label that
    // fades or changes colour keeps its picture.
    key.assign(label->getFontName()).append(piece);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Vec2 origin = label->lineOrigin(i);
        std::snprintf(piece, sizeof piece, "%.2f,%.2f:", origin.x, origin.y);
        key.append(piece).append(layout.lines[i]).append(1, '\n');
    }
    auto origins = [&] {
        std::vector<Vec2> points;
        points.reserve(layout.lines.size());
        for (std::size_t i = 0; i < layout.lines.size(); ++i) points.push_back(label->lineOrigin(i));
        return points;
    };

    auto drawPicture = [&](const TextureStore::Picture& picture, const Vec2& offset, SDL_Color color) {
        if (!picture.texture) return;
        // The picture is measured in frame pixels and the quad in the node's units, hence the
        // division by the scale.
        const float pad = float(picture.padding) / scale;
        const float w = float(picture.width) / scale, h = float(picture.height) / scale;
        // The picture's top-left sits at the box's top-left (less the padding); it may be a pixel taller
        // than the box, which hangs below.
        const float left = offset.x - pad, top = box.height + offset.y + pad;
        // With scale 2, a 204x44 picture with padding 2 and a box 20 high, the quad is 102x22, its
        // left is -1, its top 21 and its bottom -1: one unit of padding on each side of the box.
        Corner c[4] = {{Vec2(left, top - h), {0, 1}, color},
                       {Vec2(left + w, top - h), {1, 1}, color},
                       {Vec2(left, top), {0, 0}, color},
                       {Vec2(left + w, top), {1, 0}, color}};
        pushQuad(picture.texture, toWorld, c);
    };
    const std::string& font = label->getFontName();
    const float size = label->getFontSize();
    // The shadow is drawn first so that the text lies over it.
    if (label->hasShadow()) {
        const float blur = std::max(0.0f, label->getShadowBlur());
        // The blur is added to the key, since the shadow's picture differs from the sharp one of
        // the same text.
        const TextureStore::Picture& shadow =
            store_.picture(key + format("blur %.2f", blur), [&](int* padding) {
                return renderTextLines(font, size, scale, box, layout.lines, origins(), layout.lineHeight,
                                       blur, padding);
            });
        const float shadowOpacity = std::min(1.0f, std::max(0.0f, label->getShadowOpacity()));
        // The clamp above keeps the product within a byte. A shadow opacity of 0.5 on a label at
        // 200 gives 100, so the shadow fades along with its label.
        const uint8_t a = uint8_t(std::lround(shadowOpacity * float(opacity)));
        if (a > 0) drawPicture(shadow, label->getShadowOffset(), SDL_Color{0, 0, 0, a});
    }
    const TextureStore::Picture& text = store_.picture(key, [&](int* padding) {
        return renderTextLines(font, size, scale, box, layout.lines, origins(), layout.lineHeight, 0,
                               padding);
    });
    drawPicture(text, Vec2(0, 0), vertexColor(label->getDisplayedColor(), opacity));
}

void Renderer::drawLabelAtlas(LabelAtlas* atlas, const AffineTransform& toWorld) {
    const uint8_t opacity = atlas->getDisplayedOpacity();
    Texture* texture = atlas->getTexture();
    if (opacity == 0 || !texture) return;
    SDL_Texture* sdl = store_.texture(texture);
    if (!sdl) return;
    const SDL_Color color = vertexColor(atlas->getDisplayedColor(), opacity);
    const float tw = float(texture->pixelsWide()), th = float(texture->pixelsHigh());
    const float w = atlas->getItemWidth(), h = atlas->getItemHeight();
    // All glyphs come from one texture, so the whole string joins one batch unless the batch fills
    // up.
    for (const LabelAtlas::Glyph& g : atlas->glyphs()) {
        const Rect& r = g.textureRectInPixels;
        // y0 is the glyph's top row in the texture, so it goes with the upper corners, at
        // position.y + h.
        const float x0 = r.minX() / tw, y0 = r.minY() / th, x1 = r.maxX() / tw, y1 = r.maxY() / th;
        Corner c[4] = {{g.position, {x0, y1}, color},
                       {Vec2(g.position.x + w, g.position.y), {x1, y1}, color},
                       {Vec2(g.position.x, g.position.y + h), {x0, y0}, color},
                       {Vec2(g.position.x + w, g.position.y + h), {x1, y0}, color}};
        pushQuad(sdl, toWorld, c);
    }
}

void Renderer::drawNineSlice(NineSliceSprite* nine, const AffineTransform& toWorld) {
    const uint8_t opacity = nine->getDisplayedOpacity();
    SpriteFrame* frame = nine->getSpriteFrame();
    if (opacity == 0 || !frame || !frame->texture()) return;
    SDL_Texture* sdl = store_.texture(frame->texture());
    if (!sdl) return;
    const SDL_Color color = vertexColor(nine->getDisplayedColor(), opacity);
    const Rect region = frame->rectInPixels();
    const float tw = float(frame->texture()->pixelsWide()), th = float(frame->texture()->pixelsHigh());
    const bool rotated = frame->isRotated();
    // A point of the upright picture (pixels, top-left origin) in texture coordinates, undoing the
    // quarter turn of rotated frames.
    auto uv = [&](float u, float v) {
        if (!rotated) return SDL_FPoint{(region.minX() + u) / tw, (region.minY() + v) / th};
        // For a 30x20 picture stored turned at (100, 50), the point (0, 0) maps to pixel (120, 50)
        // and (30, 20) to (100, 80), the same corners drawSprite finds.
        return SDL_FPoint{(region.minX() + region.size.height - v) / tw, (region.minY() + u) / th};
    };
    for (const NineSliceSprite::Piece& piece : nine->pieces()) {
        const Rect& s = piece.sourceInPixels;
        const Rect& d = piece.destination;
        // Slices with no area, in the picture or on the node, are left out.
        if (s.size.width <= 0 || s.size.height <= 0 || d.size.width <= 0 || d.size.height <= 0) continue;
        // Sources count y downwards and destinations upwards, so the destination's minY takes the
        // source's maxY.
        Corner c[4] = {{Vec2(d.minX(), d.minY()), uv(s.minX(), s.maxY()), color},
                       {Vec2(d.maxX(), d.minY()), uv(s.maxX(), s.maxY()), color},
                       {Vec2(d.minX(), d.maxY()), uv(s.minX(), s.minY()), color},
                       {Vec2(d.maxX(), d.maxY()), uv(s.maxX(), s.minY()), color}};
        pushQuad(sdl, toWorld, c);
    }
}

}  // namespace engine
