#pragma once
// Draws one frame of a scene with an SDL_Renderer: the logical view letterboxed into the
// target, the camera background, the world renderables in sorting order, then the
// interface. Sprites are rasterised at the pixel size they are drawn at and kept per size;
// texts are kept per content, size and colour. Steady frames allocate nothing.
//
// A frame is first written down as a list of drawing operations, then carried out. In
// incremental mode a frame whose list equals the last one draws nothing, and on a target
// that keeps its pixels between frames only the rectangles that changed are drawn again.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Letterbox.h"
#include "engine/Math.h"

namespace eng {

class Scene;
class Sprite;
class Camera;
class GameObject;
class Renderable;
class SpriteRenderer;
class LineRenderer;
class TextRenderer;
class ParticleSystem;
class UiElement;
enum class TextAlign;

class SdlRenderer {
  public:
    struct Stats {
        uint64_t frames = 0;
        uint64_t spritesRasterized = 0;  // SVG rasterisations since creation
        uint64_t textsRendered = 0;      // text textures made since creation
        uint64_t picturesResampled = 0;  // turned or resized copies made since creation
        uint64_t textsFitted = 0;        // interface texts measured against their boxes
        size_t spriteEntries = 0, spriteBytes = 0;
        size_t textEntries = 0, textBytes = 0;
        int drawn = 0;                 // items drawn in the last frame
        int operations = 0;            // drawing operations carried out in the last frame
        uint64_t unchangedFrames = 0;  // incremental frames that drew nothing
        uint64_t partialFrames = 0;    // frames that redrew only what changed
        double redrawnShare = 0;       // share of the target redrawn in the last frame
        double redrawnShares = 0;      // redrawnShare summed over all frames
        uint64_t operationsRun = 0;    // drawing operations carried out since creation
        uint64_t heapTrims = 0;        // times the heap's free pages went back to the system
    };

    // The renderer stays the caller's; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;
    ~SdlRenderer();

    // Draws the scene onto the renderer's current target, which is w x h pixels. Returns
    // false when nothing was drawn because nothing changed (incremental mode only).
    bool draw(const Scene& scene, int w, int h);

    // Unchanged frames draw nothing (the caller then presents nothing either).
    void setIncremental(bool on) { incremental_ = on; }
    // The target keeps its pixels from one frame to the next (a software window surface):
    // a changed frame redraws only the rectangles that differ.
    void setKeepsPixels(bool on) { keepsPixels_ = on; }
    // The software renderer's target surface (a window's changes with its size): plain
    // copies of pictures are then written straight into its pixels, several times faster
    // than SDL's own blits. Without one every drawing goes through SDL.
    void setSoftwareTarget(std::function<SDL_Surface*()> target) {
        softwareTarget_ = std::move(target);
    }
    // The next frame is drawn in full (the window was exposed, the target was lost).
    void invalidate() { forceFull_ = true; }
    // Whether a frame of this size must be drawn even if the scene is as last drawn.
    bool mustDraw(int w, int h) const { return forceFull_ || w != lastW_ || h != lastH_; }

    // A size requested for a single frame (a scale animation, a window being dragged)
    // normally borrows the nearest rung of a coarse size ladder, and gets its exact
    // raster once it holds for this many frames in a row: a slow scale animation holds
    // each whole size for a few frames, and rasterising each would cost more than all
    // of its drawing. One-frame renders (screenshots) want the exact raster at once.
    static constexpr uint64_t kExactAfterFrames = 8;
    void setExactSizesAlways(bool on) { exactAlways_ = on; }
    void setSpriteCacheLimit(size_t bytes) { spriteCap_ = bytes; }
    // Pictures unused for this many frames go once the caches hold more than about a
    // screenful (a closed popup's panels, the rungs of a finished animation).
    static constexpr uint64_t kUnusedFrames = 120;
    // Forgets every cached texture, e.g. after the graphics device was reset.
    void clearCaches();
    const Stats& stats() const { return stats_; }
    // The rectangles the last frame drew again; none when it drew the whole target.
    const std::vector<SDL_Rect>& redrawnRects() const { return redrawn_; }
    // Where the view went in the last frame.
    const Letterbox& letterbox() const { return box_; }

    static constexpr uint32_t kBarColor = 0x0b0e13;

    // Premultiplied ARGB (as Sprite::rasterize makes it) to the straight alpha SDL blends
    // with; fully transparent texels borrow an opaque neighbour's colour.
    static void toStraightAlpha(const uint32_t* src, uint32_t* dst, int w, int h);

  private:
    struct SpriteKey {
        const Sprite* sprite;
        int w, h;
        int flip = 0;  // SDL_FLIP_* bits: the raster is mirrored so
        int part = 0;  // 0: the whole picture; else one of its Column parts
        bool operator==(const SpriteKey& o) const {
            return sprite == o.sprite && w == o.w && h == o.h && flip == o.flip && part == o.part;
        }
    };
    struct SpriteKeyHash {
        size_t operator()(const SpriteKey& k) const;
    };
    struct SpriteEntry {
        std::shared_ptr<const Sprite> sprite;  // keeps the key's address from being reused
        int w, h;
        int flip;
        SDL_Texture* texture;
        size_t bytes;
        bool opaque;  // every texel solid: drawn without blending when untinted
        bool rung;    // made at a rung of the size ladder, for a size held one frame
        uint64_t lastFrame = 0;
        int part = 0;  // as in the key; w x h is then the whole picture's size
    };
    // A sprite texture turned by an angle (or none) at a drawn size, for software
    // renderers, which turn and resize far more slowly than they copy.
    struct ResampleKey {
        const SDL_Texture* source;
        double angle;
        int w, h, flip;  // drawn size of the unturned picture, SDL flip flags
        bool operator==(const ResampleKey&) const = default;
    };
    struct ResampleKeyHash {
        size_t operator()(const ResampleKey& k) const;
    };
    struct ResampledEntry {
        SDL_Texture* texture;
        int boxW, boxH;
        size_t bytes;
        uint64_t lastFrame;
    };
    using ResampleTable = std::unordered_map<ResampleKey, ResampledEntry, ResampleKeyHash>;
    // A size asked for without a raster of its own.
    struct Miss {
        SpriteKey key;
        uint64_t since, last;  // frames in which the size was first and last asked for
    };
    struct TextEntry {
        uint64_t hash;
        std::string text;
        int px;
        uint32_t fill, outline;  // RGB, and RGBA of the outline (alpha 0: none)
        int align;
        bool bold;
        int wrap;
        SDL_Texture* texture;
        int w, h;
        size_t bytes;
        uint64_t lastFrame = 0;
    };
    struct Item {
        int layer, order;
        uint64_t serial;
        const Renderable* r;
    };
    struct TextLook {
        float px;  // wanted size in target pixels
        Color fill, outline;
        TextAlign align;
        bool bold;
        int wrap = 0;  // target pixels to wrap at; 0: one line
    };

    // One drawing operation of a frame, with what decides its pixels hashed into key.
    struct Op {
        enum class Kind : uint8_t { Fill, Copy, CopyEx, Geometry } kind = Kind::Fill;
        bool clipToView = true;
        bool hasSrc = false;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Color color{255, 255, 255, 255};  // fill colour or texture modulation
        SDL_Texture* texture = nullptr;
        SDL_Rect src{0, 0, 0, 0};
        SDL_FRect dst{0, 0, 0, 0};
        double angle = 0;
        SDL_FPoint centre{0, 0};
        int flip = 0;
        uint32_t firstVertex = 0, vertices = 0, firstIndex = 0, indices = 0;
        SDL_Rect bounds{0, 0, 0, 0};  // target pixels it may touch
        uint64_t key = 0;
    };
    struct KeyAt {
        uint64_t key;
        uint32_t op;
        bool operator<(const KeyAt& o) const { return key < o.key; }
    };

    // Display list.
    void emitFill(const SDL_FRect& r, SDL_Color c, SDL_BlendMode blend, bool clipToView = true);
    void emitCopy(SDL_Texture* t, SDL_BlendMode blend, SDL_Color mod, const SDL_Rect* src,
                  const SDL_FRect& dst, double angle = 0, SDL_FPoint centre = {0, 0}, int flip = 0);
    void emitGeometry(SDL_Texture* t, SDL_BlendMode blend, const SDL_Vertex* v, int nv,
                      const int* idx, int ni);
    void finishOp(Op& op);
    void dropHiddenUnderOpaque(size_t firstWorldOp);
    void execute(const Op& op);
    void executeAll(const SDL_Rect& area);
    bool blitDirectly(const Op& op, const SDL_Rect& clip);
    SDL_Texture* textureFromSurface(SDL_Surface* s);
    // Textures written once: streaming on the software renderer, whose direct copies read
    // their pixels (and which keeps no second copy for it).
    int staticAccess() const {
        return directRaster_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    }
    bool sameAsLastFrame() const;
    void collectDirty();
    void markDirty(const SDL_Rect& r);
    void dirtyTilesToRects();

    void fitUiText(const std::string& text, TextLook& look, float boxW, float boxH);
    std::unordered_map<uint64_t, std::pair<float, float>> fitCache_;  // shares of the size
    // Frame parts.
    void drawWorld(const Scene& scene, const Camera& cam);
    void drawSprite(const SpriteRenderer& sr);
    void drawLine(const LineRenderer& lr);
    void drawWorldText(const TextRenderer& tr);
    void drawParticles(const ParticleSystem& ps);
    void drawUi(const UiElement& e, size_t index);
    // Solid parts of large interface pictures (popup panels), in target pixels, with their
    // places in the draw order: a picture drawn before one of them and wholly under it is
    // neither drawn nor rasterised, so a popup hidden under another holds no memory.
    struct Cover {
        size_t index;
        SDL_FRect solid;
    };
    void findCovers(const std::vector<UiElement*>& order);
    bool coveredLater(size_t index, float cx, float cy, float w, float h, float angle) const;
    std::vector<Cover> covers_;
    // A large raster made for the interface takes the place of the rasters that neither
    // this frame's world drew nor its interface asks for (a popup just closed, with its
    // buttons and icons), so that the two are never held at once.
    void makeRoomInInterface(size_t bytes);
    void findWantedRasters();
    const std::vector<UiElement*>* uiOrder_ = nullptr;  // this frame's, while it is drawn
    std::vector<SpriteKey> wanted_;  // what it asks for (exact and settled sizes)
    std::vector<const Sprite*> wantedSprites_;
    uint64_t wantedFrame_ = 0;  // the frame wanted_ was found in

    // Drawing helpers in target pixels; angles clockwise on screen, as SDL turns.
    void drawSpriteAt(const std::shared_ptr<Sprite>& sprite, float cx, float cy, float w, float h,
                      float angle, bool flipX, bool flipY, Color tint, bool ladderOnly,
                      float fillAmount = 1.0f, bool tiled = false);
    void drawText(const std::string& text, const TextLook& look, float ax, float ay, float angle,
                  float alpha, float scale = 1.0f);
    void clipScaledToView(SDL_Rect& src, SDL_FRect& dst) const;
    void fillQuad(float cx, float cy, float w, float h, float angle, Color c);
    bool onScreen(float cx, float cy, float w, float h) const;
    Vec2 worldToTarget(Vec3 p) const;

    // Caches.
    const ResampledEntry* resampledTexture(const SpriteEntry& e, double angle, int w, int h,
                                           int flip);
    void dropOldResamples(size_t incoming);
    void forgetResamplesOf(const SDL_Texture* source);
    ResampleTable::iterator dropResample(ResampleTable::iterator it);
    const SpriteEntry* cachedSprite(const SpriteKey& key);
    Miss* trackMiss(const SpriteKey& key);
    const SpriteEntry* exactRaster(const std::shared_ptr<Sprite>& sprite, const SpriteKey& key);
    const SpriteEntry* settledTexture(const std::shared_ptr<Sprite>& sprite, int w, int h,
                                      int flip);
    const SpriteEntry* spriteTexture(const std::shared_ptr<Sprite>& sprite, int w, int h,
                                     bool ladderOnly, int flip = 0);
    const SpriteEntry* rasterToTexture(const std::shared_ptr<Sprite>& sprite, int w, int h,
                                       int flip, bool rung, bool unfiltered);
    // A picture with a plain middle (Sprite::alikeColumns) is drawn from three parts: its
    // left end, a few columns of its middle laid side by side, its right end. The same
    // pixels as its whole raster, a fraction of the memory (a shop's panel held 7 MB).
    enum Column { kLeftEnd = 1, kMiddle = 2, kRightEnd = 3 };
    static constexpr int kMiddleColumns = 64;
    struct ColumnLayout {
        int left = 0, right = 0, tile = 0;  // widths of the ends and of the middle part
    };
    static bool columnLayout(const Sprite& sprite, int w, int h, ColumnLayout& out);
    bool drawColumns(const std::shared_ptr<Sprite>& sprite, float cx, float cy, float dw, float dh,
                     Color tint);
    bool makeColumnParts(const std::shared_ptr<Sprite>& sprite, int w, int h,
                         const ColumnLayout& layout);
    void makeRoomForRung(size_t bytes);
    void dropLargeRungsOf(const Sprite* sprite);
    void makeRoomInNewScene(size_t bytes);
    size_t softSpriteBytes() const;
    std::list<SpriteEntry>::iterator dropSprite(std::list<SpriteEntry>::iterator e);
    void releaseFreedMemory();
    static void mirror(uint32_t* px, int w, int h, int flip);
    bool drawnThisFrame(const SDL_Texture* t) const;
    static bool finishRaster(uint32_t* px, int w, int h, int flip);
    void trimSprites();
    const TextEntry* textTexture(const std::string& text, int px, const TextLook& look);
    // The cache key of a text made at `px` with this look; px 0 leaves the size out.
    static uint64_t textKey(const std::string& text, int px, const TextLook& look);
    // The size to make a text at when it is wanted at `px`: while its size moves (a pulse,
    // a growth) the size it was last drawn at, scaled, until the change passes a quarter
    // or the new size has held for kExactAfterFrames.
    int textMadeSize(const std::string& text, int px, const TextLook& look);
    // A text's size over the frames it is drawn in.
    struct TextRun {
        int made = 0, wanted = 0;  // the sizes it was drawn at and wanted at, last frame
        uint64_t wantedSince = 0, lastFrame = 0;
    };
    std::unordered_map<uint64_t, TextRun> textRuns_;
    void trimTexts();
    std::list<TextEntry>::iterator dropText(std::list<TextEntry>::iterator e);
    TTF_Font* font(bool bold);
    void sizeFont(TTF_Font* f, int px);
    SDL_Texture* discTexture();

    SDL_Renderer* r_;
    bool ttfInit_ = false;
    TTF_Font* fonts_[2] = {nullptr, nullptr};  // regular, bold
    bool fontsTried_ = false;
    int fontPx_[2] = {0, 0};        // the size each font is set to
    float lineFactor_[2] = {0, 0};  // line skip per pixel of size
    SDL_Texture* disc_ = nullptr;

    int maxRaster_ = 4096;
    bool directRaster_ = false;  // textures are plain memory (the software renderer)
    std::function<SDL_Surface*()> softwareTarget_;
    SDL_Surface* target_ = nullptr;  // this frame's, when its pixels can be written directly
    bool sdlQueued_ = false;         // SDL holds drawings not yet carried out
    bool exactAlways_ = false;
    // While a popup grows in, its pictures are made at the size they will settle at and
    // drawn scaled: this factor (settled over drawn) applies to the next one drawn.
    float settledScale_ = 1.0f;
    ResampleTable resampled_;
    size_t resampledBytes_ = 0;
    int resamplesThisFrame_ = 0;
    size_t spriteCap_ = 256u << 20;
    size_t spriteBytes_ = 0;
    std::list<SpriteEntry> spriteLru_;  // most recent first
    std::unordered_map<SpriteKey, std::list<SpriteEntry>::iterator, SpriteKeyHash> spriteIndex_;
    std::vector<Miss> misses_;
    size_t rungBytes_ = 0;
    uint64_t scenesSeen_ = 0, sceneFirstFrame_ = 0;  // the frame that first drew this scene
    size_t freedBytes_ = 0;       // made or dropped since the heap was last trimmed
    long long settlingArea_ = 0;  // pixels of the pictures growing in, this frame
    int settlingFrames_ = 0;      // frames in a row that grew a large one in
    std::unordered_map<const Sprite*, int> rasterCounts_;  // cached rasters per picture

    static constexpr size_t kTextCapEntries = 1024;
    static constexpr size_t kTextCapBytes = 64u << 20;
    size_t textBytes_ = 0;
    std::list<TextEntry> textLru_;
    std::unordered_map<uint64_t, std::list<TextEntry>::iterator> textIndex_;

    bool incremental_ = false, keepsPixels_ = false, forceFull_ = true;
    int lastW_ = 0, lastH_ = 0;
    std::vector<Op> ops_, prevOps_;
    std::vector<SDL_Vertex> opVerts_;
    std::vector<int> opIdx_;
    std::vector<KeyAt> keysNow_, keysPrev_;
    std::vector<SDL_Rect> dirty_;
    std::vector<SDL_Rect> redrawn_;
    // What changed, in tiles of the target: rectangles merged by their bounding boxes
    // would redraw the space between two small changes far apart.
    static constexpr int kTile = 16;
    std::vector<uint8_t> dirtyTiles_;
    std::vector<SDL_Rect> growing_, grown_;
    int tilesX_ = 0, tilesY_ = 0;
    SDL_Rect viewRect_{0, 0, 0, 0};
    const SDL_Rect* clipNow_ = nullptr;
    SDL_Rect clipRect_{0, 0, 0, 0};

    // Reused every frame.
    std::vector<Item> items_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    std::vector<Vec2> linePts_;
    std::vector<uint32_t> raster_, staging_;

    // The frame's view and camera.
    Letterbox box_;
    Vec3 camPos_;
    Vec2 halfScreen_;
    float ppuLogical_ = 1, ppu_ = 1;  // pixels per world unit: logical, target
    Stats stats_;
};

}  // namespace eng
