// The renderer facade: drawing brackets, clipping stack, capture, frame rate and overlay.
#include "graphics/renderer.h"

#include <vector>

#include "foundation/debug.h"
#include "graphics/displayhandler.h"
#include "graphics/displayhost.h"
#include "graphics/frameratering.h"
#include "foundation/platformbase.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"

// Guards the order of drawing calls and passes the accepted ones to the back end. BeginDraw or
// BeginRenderTarget opens the outer bracket, Begin2d opens the inner one, and vertices are refused
// with a log line outside it. EndDraw closes the frame through the display host, counts and times
// it, and adds the overlay if shown. The flags, clipping stack and textures live in one
// TRendererData record, so that they can be read back without asking the back end.
void (*gPostDrawFunc)() = nullptr;

class TRendererData {
public:
    // Members die in reverse order of declaration, so the overlay text would otherwise outlive the
    // textures and the clipping stack; the reset ends it while the rest of the record is intact.
    ~TRendererData() { mOverlayText.reset(); }

    TFrameRateRing mFrames;
    std::unique_ptr<TOverlayText> mOverlayText;  // made on the overlay's first use
    bool mOverlayShown = false;
    std::shared_ptr<TTexture> mTexture;
    std::shared_ptr<TTexture> mCaptureTexture;
    std::vector<TURect> mClipStack;
    bool mIn2d = false;
    bool mIn3d = false;
    bool mInDraw = false;
    bool mInRenderTarget = false;
    bool mFrameRateLog = true;
    bool mSoftwareCulling = false;
    uint32_t mLastFrameRateLog = 0;
    uint32_t mFramesEnded = 0;
    TRenderer::TDrawObserver mDrawObserver = nullptr;
};

namespace {
TRenderer* gTheRenderer = nullptr;
}

TRenderer* TRenderer::GetInstance() {
    if (!gTheRenderer) gTheRenderer = new TRenderer();
    return gTheRenderer;
}

void TRenderer::ShutDown() {
    // The pointer is cleared only after the delete, so a GetInstance call during destruction gets
    // the object being destroyed instead of creating a second one. A call after ShutDown makes a
    // new renderer.
    delete gTheRenderer;
    gTheRenderer = nullptr;
}

TRenderer::TRenderer() : mData(new TRendererData) {
    // The back end reaches the renderer through GetInstance while it is made.
    gTheRenderer = this;
    mHandler.reset(TDisplayHandler::CreateInstance());
}

// Defined here because the header only forward-declares the two types its unique_ptr members
// delete. The handler is declared after mData and so is destroyed first, with the state record
// still alive.
TRenderer::~TRenderer() = default;

namespace {

bool ReadSoftwareCulling() {
    return TPlatformBase::GetConfig(TPlatformBase::kSoftwareTextureCulling, "").to_int() != 0;
}

}  // namespace

bool TRenderer::BeginDraw(bool copyFront) {
    // Sends out vertices still held from DrawVerticesBatched before the host opens the frame, so
    // they do not run over into it.
    mHandler->FlushBatch();
    mData->mSoftwareCulling = ReadSoftwareCulling();
    // If the host refuses the frame the flag stays false, and Begin2d then refuses too.
    mData->mInDraw = TDisplayHost::Get()->BeginDraw(copyFront);
    return mData->mInDraw;
}

void TRenderer::EndDraw(bool present) {
    // The hook runs before the flush, so what it draws in batches still goes out ahead of the
    // host's EndDraw.
    if (gPostDrawFunc) gPostDrawFunc();
    mHandler->FlushBatch();
    TDisplayHost::Get()->EndDraw(present);
    ++mData->mFramesEnded;
    RecordFrameTime();
    // This has to come before mInDraw is cleared, since Begin2d inside DrawOverlay fails outside a
    // drawing bracket. Coming after RecordFrameTime, the text shows the rate with this frame
    // included.
    if (mData->mOverlayShown) DrawOverlay();
    mData->mInDraw = false;
    mHandler->PostEndDraw(present);
}

uint32_t TRenderer::GetFramesEnded() const { return mData->mFramesEnded; }

void TRenderer::RecordFrameTime() {
    uint32_t now = TPlatformBase::Timer();
    if (!mData->mFrames.Add(now)) return;
    // The unsigned difference stays right when the timer wraps: from 0xFFFFFF00 to 0x400 it is
    // 1280. The rate is thus logged at most once in each 1000 timer units.
    if (mData->mFrameRateLog && now - mData->mLastFrameRateLog > 1000) {
        mData->mLastFrameRateLog = now;
        WriteDbg("fps: %f", double(mData->mFrames.Rate()));
    }
}

bool TRenderer::BeginRenderTarget(std::shared_ptr<TTexture> texture, ERenderTargetMode mode) {
    if (!texture) {
        WriteDbg("BeginRenderTarget called without a texture");
        return false;
    }
    // Render targets do not nest, neither in each other nor in a frame, because both kinds of
    // bracket share mInDraw and ending one would close the other.
    if (texture->IsSimple() || mData->mInDraw || mData->mInRenderTarget) return false;
    unsigned width = 0, height = 0;
    mHandler->GetDisplay(&width, &height, nullptr);
    if (texture->GetWidth() > width || texture->GetHeight() > height) {
        WriteDbg("BeginRenderTarget: a %ux%u texture is larger than the %ux%u display",
                 texture->GetWidth(), texture->GetHeight(), width, height);
        return false;
    }
    mData->mSoftwareCulling = ReadSoftwareCulling();
    bool began = mHandler->BeginRenderTarget(texture, mode);
    // Both flags follow the back end's answer, so a failed start leaves the renderer outside any
    // bracket; EndRenderTarget clears the two together.
    mData->mInRenderTarget = began;
    mData->mInDraw = began;
    return began;
}

void TRenderer::EndRenderTarget() {
    mHandler->EndRenderTarget();
    mData->mInRenderTarget = false;
    mData->mInDraw = false;
}

bool TRenderer::Begin2d() {
    if (mData->mIn2d) {
        WriteDbg("Begin2d called when already in Begin2d state");
        return false;
    }
    if (mData->mIn3d) {
        WriteDbg("Begin2d called when already in Begin3d state");
        return false;
    }
    if (!mData->mInDraw && !mData->mInRenderTarget) {
        WriteDbg("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // The state is the back end's answer: if it refuses, In2d stays false and a following End2d
    // only logs.
    mData->mIn2d = mHandler->Begin2d();
    return mData->mIn2d;
}

void TRenderer::End2d() {
    if (!mData->mIn2d) {
        WriteDbg("End2d called when not in Begin2d state");
        return;
    }
    if (!mData->mInDraw && !mData->mInRenderTarget)
        WriteDbg("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    // Runs even after the log line above, so a late End2d still closes the bracket; otherwise
    // mIn2d would stay set and block the next Begin2d.
    mHandler->End2d();
    mData->mIn2d = false;
}

bool TRenderer::In2d() const { return mData->mIn2d; }
bool TRenderer::In3d() const { return mData->mIn3d; }
bool TRenderer::InDraw() const { return mData->mInDraw || mData->mInRenderTarget; }

void TRenderer::DrawVertices(EDrawType type, TVertexSet const& set) {
    if (!mData->mIn2d && !mData->mIn3d) {
        WriteDbg("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    // The observer is told before the back end draws, and only of sets that passed the state
    // check.
    if (mData->mDrawObserver) ObserveDraw(type, set);
    mHandler->DrawVerticesBatched(type, set);
}

void TRenderer::SetDrawObserver(TDrawObserver observer) { mData->mDrawObserver = observer; }

void TRenderer::ObserveDraw(EDrawType type, TVertexSet const& set) const {
    // Only transformed rectangles are split up; everything else reaches the observer as one whole
    // set without indices.
    if (type != kDrawRects || set.GetKind() != TVertexSet::kTransformed) {
        mData->mDrawObserver(mData->mTexture.get(), set, nullptr, 0);
        return;
    }
    // The const_cast is there to build the small sets below over the same memory; this method
    // itself writes nothing to the vertices.
    auto* verts = static_cast<TTransformedLitVert*>(const_cast<void*>(set.GetVerts()));
    // An incomplete last group is left out: with 10 vertices the loop takes those from 0 and 4,
    // then stops because 8 + 4 exceeds 10.
    for (unsigned i = 0; i + 4 <= set.GetCount(); i += 4) {
        TVertexSet const rect(verts + i, 4);
        mData->mDrawObserver(mData->mTexture.get(), rect, nullptr, 0);
    }
}

void TRenderer::DrawIndexedVertices(EDrawType type, TVertexSet const& set, uint16_t const* indices,
                                    unsigned count) {
    if (!mData->mIn2d && !mData->mIn3d) {
        WriteDbg("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return;
    }
    if (mData->mDrawObserver) mData->mDrawObserver(mData->mTexture.get(), set, indices, count);
    mHandler->DrawIndexedVertices(type, set, indices, int(count));
}

void TRenderer::FillRect(TURect const& rect, TColor const& colour, std::shared_ptr<TTexture> target) {
    // With a target the coordinates are the texture's own, so neither the viewport's offset nor
    // its bounds apply.
    if (target) {
        mHandler->FillRect(rect.left, rect.top, rect.right, rect.bottom, colour, target);
        return;
    }
    TRect viewport;
    GetViewport(&viewport);
    TRect moved = rect;
    // The rectangle is moved to the viewport's origin, then cut to it: (0, 0, 300, 64) in a
    // viewport of (100, 50, 300, 200) becomes (100, 50, 400, 114) and is filled as (100, 50, 300,
    // 114).
    moved.Offset(viewport.left, viewport.top);
    TRect fill;
    fill.Intersect(moved, viewport);
    // A rectangle wholly outside the viewport intersects to an inverted one, which GL would fill.
    if (fill.IsEmpty()) return;
    mHandler->FillRect(fill.left, fill.top, fill.right, fill.bottom, colour, nullptr);
}

void TRenderer::SetTexture(std::shared_ptr<TTexture> texture) {
    // A simple texture counts as none, so GetTexture, the observer and the back end all see null
    // for it.
    if (texture && texture->IsSimple()) texture.reset();
    mData->mTexture = texture;
    mHandler->SetTexture(texture);
}

std::shared_ptr<TTexture> TRenderer::GetTexture() const { return mData->mTexture; }
void TRenderer::SetBlendMode(EBlendMode mode) { mHandler->SetBlendMode(mode); }
void TRenderer::SetCullMode(ECullMode mode) { mHandler->SetCullMode(mode); }
void TRenderer::SetFilter(int32_t filter) { mHandler->SetFilter(filter); }
int32_t TRenderer::GetFilter() const { return mHandler->GetFilter(); }
bool TRenderer::InAlphaTarget() const { return mHandler->InAlphaTarget(); }

void TRenderer::PushViewport(TRect const& r) { mHandler->PushViewport(r.left, r.top, r.right, r.bottom); }
void TRenderer::PopViewport() { mHandler->PopViewport(); }

void TRenderer::GetViewport(TRect* rect) const {
    int32_t l, t, r, b;
    mHandler->GetViewport(&l, &t, &r, &b);
    *rect = TRect(l, t, r, b);
}

void TRenderer::PushClippingRectangle(TURect const& rect) {
    // The rectangle is stored and passed on as given, not intersected with the one beneath; a
    // caller that wants nested clipping must intersect it beforehand.
    mData->mClipStack.push_back(rect);
    mHandler->SetClipRectangle(rect);
}

void TRenderer::SetClippingRectangle(TURect const& rect) {
    auto& stack = mData->mClipStack;
    // Replaces the top entry without changing the depth, except that the first call on an empty
    // stack creates the bottom entry.
    if (stack.empty())
        stack.push_back(rect);
    else
        stack.back() = rect;
    stack.back().Check();
    mHandler->SetClipRectangle(stack.back());
}

void TRenderer::PopClippingRectangle() {
    auto& stack = mData->mClipStack;
    // The bottom entry is never popped, so surplus pops do nothing and the back end keeps a
    // rectangle from the stack.
    if (stack.size() <= 1) return;
    stack.pop_back();
    stack.back().Check();
    mHandler->SetClipRectangle(stack.back());
}

TURect TRenderer::GetClippingRectangle() const {
    // An empty rectangle stands for a stack on which nothing has been set yet.
    return mData->mClipStack.empty() ? TURect(0, 0, 0, 0) : mData->mClipStack.back();
}

void TRenderer::SetCaptureTexture(std::shared_ptr<TTexture> texture) {
    if (texture) {
        unsigned width = 0, height = 0;
        mHandler->GetDisplay(&width, &height, nullptr);
        // A texture of the wrong size is ignored without a log line, and a capture set earlier
        // stays pending.
        if (texture->GetWidth() != width || texture->GetHeight() != height) return;
    }
    mData->mCaptureTexture = texture;
}

std::shared_ptr<TTexture> TRenderer::GetCaptureTexture() const { return mData->mCaptureTexture; }

void TRenderer::SetOption(str const& key, str const& value) {
    // The log switch is kept here, but the key still goes on to the back end like all others.
    if (key == "fps") mData->mFrameRateLog = value.to_int() != 0;
    mHandler->SetOption(key, value);
}

str TRenderer::GetOption(str const& key) const { return mHandler->GetOption(key); }
bool TRenderer::GetTextureSquareFlag() const { return mHandler->GetTextureSquareFlag(); }
bool TRenderer::IsSoftwareCullingOn() const { return mData->mSoftwareCulling; }
void TRenderer::ToggleHUD() { mData->mOverlayShown = !mData->mOverlayShown; }
float TRenderer::GetFrameRate() const { return mData->mFrames.Rate(); }

str TRenderer::GetOverlayText() const {
    auto configInt = [](char const* key) { return TPlatformBase::GetConfig(key, "").to_int(); };
    // The arguments must match the format in order and type; the int casts are needed because
    // variadic arguments are not converted to what %d expects. Byte counts are divided by 1024 for
    // the kB figures.
    return str::getFormatted(
        "Tinderloft Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %dkB"
        "<tab pos='150'>TexMem: %dkB<br>MaxMem: %dkB<tab pos='150'>MaxTexMem: %dkB<br>",
        4, 0, 23, 1, double(mData->mFrames.Rate()), configInt("current_sprite_count"),
        int(qmGetTotalAllocated() / 1024), configInt("texture_ram_allocated") / 1024,
        int(qmGetMaxAllocated() / 1024), configInt("max_texture_ram_allocated") / 1024);
}

// The overlay clears its corner to transparent black and draws its text there in red.
void TRenderer::DrawOverlay() {
    // Begin2d fails when a 2-D bracket is already open; remembering the result leaves such a
    // bracket for its owner to close.
    bool began = Begin2d();
    FillRect(TURect(0, 0, 300, 64), TColor(0, 0, 0, 0));
    if (!mData->mOverlayText) mData->mOverlayText.reset(NewTextOverlay());
    mData->mOverlayText->Draw(GetOverlayText());
    if (began) End2d();
}
