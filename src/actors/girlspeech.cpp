// tGirl's speech: a line shown as laid-out text near the actor, optionally inside a bubble
// whose tail ends on the speaker's mouth, with optional voice-over; timed in steps.
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "audio/sfxmanager.h"
#include "binding/zrluaobj.h"
#include "engine/platform.h"
#include "gfx/bestref.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "text/textsprite.h"
#include "util/zrlog.h"
#include "world/pathfinding.h"

namespace {
constexpr int kBubbleLayer = 1999;
constexpr unsigned kCentreIsPivot = TDrawSpec::kCentreIsPivot;

// The whole text must match: "Well..." is not an ellipsis.
bool IsEllipsis(str const& text) { return text == "..." || text == "\xE2\x80\xA6"; }

// The text layout's flags with the anchor in bits 2 and 3 and the alignment in bits 0 and 1.
unsigned LayoutFlags(tTextSpec const& spec) {
    // Each field replaces its bits only when it is within 0 to 2; otherwise the bits in m_flags
    // stand. For example, flags 9 with anchor 1 and alignment 2 become 1, then 5, then 4, then 6.
    unsigned flags = spec.m_flags;
    static unsigned const kAnchorBits[] = {0, 4, 8};
    if (spec.m_anchor >= 0 && spec.m_anchor <= 2) flags = (flags & ~12u) | kAnchorBits[spec.m_anchor];
    if (spec.m_halign >= 0 && spec.m_halign <= 2) flags = (flags & ~3u) | static_cast<unsigned>(spec.m_halign);
    return flags;
}

bool FacesWest(DIR d) { return d == DIR::SW || d == DIR::W || d == DIR::NW; }
}  // namespace

// An empty id ends the speech and the emotion. Otherwise the id is localised, or shown as it is
// without a scene, and AFLAG_NO_VOX drops only the voice, not the text.
void tGirl::SayID(str id, int frames) {
    if (id.empty()) {
        ClearEmotion();
        StopTalk();
        return;
    }
    str text = m_scene ? m_scene->localisestring(id) : id;
    if (!TestFlag(AFLAG_NO_VOX)) g_SFXManager.PlayVox(id, text);
    SayRaw(text, frames);
}

// Replaces the current line. The old sprites go first, then either the scene builds the choice
// list or a text sprite is made here, with its bubble if wanted; last come the mouth animation and
// the expiry step that UpdateText watches.
void tGirl::SayRawEx(str text, int frames, bool /*background*/) {
    DumpText();
    if (m_scene) m_scene->DumpChoiceText();
    if (text.empty()) {
        StopTalk();
    } else {
        // Added after the test for empty text, since the prefix would make an empty line look like
        // speech.
        if (m_saySpec.m_outlineSize != 0) text = m_saySpec.OutlineDesc(nullptr) + text;
        if (m_scene && m_scene->GetChoiceActor() == this) {
            m_scene->CreateChoiceText(text);
        } else {
            unsigned flags = LayoutFlags(m_saySpec);
            bool bubble = (m_saySpec.m_bubbleFlags & BUBBLE_SHOW) != 0;
            int w = m_saySpec.Width();
            int h = m_saySpec.Height();
            if (bubble) {
                // The choice of bubble depends on the text and must come before the layout,
                // because the text is wrapped to that bubble's box and not to the spec's own. A
                // box of 20, 10, 220, 90 gives 200 by 80.
                m_bubbleIndex = m_saySpec.PickBubbleDef(text);
                int const* box = m_saySpec.m_bubbles[m_bubbleIndex].m_box;
                w = box[2] - box[0];
                h = box[3] - box[1];
            }
            // Negative sizes become 0, as the cast to unsigned would turn them into huge ones.
            m_sprText = TTextSprite::Create(static_cast<unsigned>(w > 0 ? w : 0), static_cast<unsigned>(h > 0 ? h : 0),
                                            flags, m_saySpec.m_font.c_str(),
                                            static_cast<unsigned>(m_saySpec.m_lineHeight), m_saySpec.m_color, 1);
            m_sprText->SetLinePadding(m_saySpec.m_linePadding);
            m_sprText->SetText(text);
            if (bubble) GenerateTextBubble();
        }
        // An ellipsis is a silent line: the mouth does not move.
        if (!IsEllipsis(text)) m_flags |= AFLAG_TALKING;
        SetAppropriateAnim();
    }
    // At step 100, 60 frames give expiry 160. Both -1 and 0 mean that UpdateText never removes the
    // line.
    if (frames == -1) m_textExpiry = -1;
    else if (frames > 0) m_textExpiry = m_frame + frames;
    else m_textExpiry = 0;
}

void tGirl::StopTalk() {
    DumpText();
    m_flags &= ~static_cast<unsigned>(AFLAG_TALKING);
    SetAppropriateAnim();
}

// Unlike StopTalk, this leaves the text and its expiry alone.
void tGirl::StopMouth() {
    m_flags &= ~static_cast<unsigned>(AFLAG_TALKING);
    SetAppropriateAnim();
}

void tGirl::UpdateText() {
    if (m_textExpiry < 1 || m_textExpiry > m_frame) return;
    m_textExpiry = 0;
    SayRaw(str(), 0);
}

void tGirl::ModifySaySpec(zrLuaTable& table) { m_saySpec.ModifyFromLua(table); }

// The parent must let go of the sprite too, or its child list would keep it alive. The reference
// lets the caller's own pointer be cleared.
void tGirl::SafeDumpSprite(std::shared_ptr<TSprite>& sprite) {
    if (sprite && sprite->mParent) sprite->mParent->RemoveChild(sprite);
    sprite.reset();
}

void tGirl::DumpText() {
    // A pointer to the derived text sprite cannot bind to the TSprite pointer reference that
    // SafeDumpSprite takes, hence the converted copy.
    std::shared_ptr<TSprite> text = m_sprText;
    m_sprText.reset();
    SafeDumpSprite(text);
    SafeDumpSprite(m_sprBubble);
    SafeDumpSprite(m_sprRenderedText);
}

void tGirl::GenerateTextBubble() {
    str image = m_saySpec.m_bubbles[m_bubbleIndex].m_image;
    std::shared_ptr<TTexture> texture;
    if (!image.empty()) texture = BestRef(m_scene ? m_scene->ComputeAssetName(image) : image, str(""));
    if (!m_sprBubble && !image.empty()) {
        m_sprBubble = TSprite::Create(0);
        // Hidden and far off the screen until UpdateTextBubble has worked out its place, which
        // needs the texture's size and so must follow SetTexture.
        m_sprBubble->SetVisible(false);
        m_sprBubble->mDrawSpec = TDrawSpec(TVec2(-1000, -1000), 1, 1, 0);
        m_sprBubble->SetLayer(kBubbleLayer);
    }
    if (m_sprBubble) m_sprBubble->SetTexture(texture);
    UpdateTextBubble();
}

// Places the text from the spec's box first; a visible bubble with a texture then overrides that
// position with one measured from the speaker's mouth.
void tGirl::UpdateTextBubble() {
    if (!m_sprText) return;
    int const* box = m_saySpec.m_box;
    if (m_scene && m_scene->GetChoiceActor() == this) {
        m_textPos = {static_cast<float>(box[0]), static_cast<float>(box[1])};
        return;
    }
    if (m_saySpec.m_fixed) {
        m_textPos = {static_cast<float>(box[0]), static_cast<float>(box[1])};
    } else {
        int l = box[0], t = box[1], r = box[2], b = box[3];
        int w = r - l, h = b - t;
        float s = GetBGScale();
        // Only the anchor's distance from the actor is scaled, not the box. With t = -100, h = 40
        // and s = 0.5, top, middle and bottom anchors give -50, -70 and -90.
        switch (m_saySpec.m_anchor) {
        case 0: t = static_cast<int>(s * t); break;
        case 1: t = static_cast<int>(s * t - h / 2); break;
        case 2: t = static_cast<int>(s * t - h); break;
        default: break;
        }
        if (m_saySpec.m_anchor >= 0 && m_saySpec.m_anchor <= 2) {
            // Scales the box's centre and keeps its width: l = 0, w = 200 and s = 0.5 move the
            // centre from 100 to 50, so l becomes -50.
            l = static_cast<int>((l + w / 2) * s - w / 2);
            r = l + w;
            b = t + h;
        }
        tVector2<float> screen = GetScreenPosition();
        int sx = static_cast<int>(screen.x), sy = static_cast<int>(screen.y);
        l += sx, r += sx, t += sy, b += sy;
        if (m_saySpec.m_clamp & CLAMP_SCREEN) {
            TRect bounds = m_scene ? m_scene->GetScreenRect() : TRect(0, 0, 800, 600);
            // The left and top edges are tested first, so they win when the box is larger than the
            // screen.
            int dx = l < bounds.left ? bounds.left - l : (r > bounds.right ? bounds.right - r : 0);
            int dy = t < bounds.top ? bounds.top - t : (b > bounds.bottom ? bounds.bottom - b : 0);
            l += dx;
            t += dy;
        }
        m_textPos = {static_cast<float>(l), static_cast<float>(t)};
    }
    if (!(m_saySpec.m_bubbleFlags & BUBBLE_SHOW) || !m_sprBubble || !m_sprBubble->mTexture) return;

    int flags = m_saySpec.m_bubbleFlags;
    // The != works as an exclusive or: BUBBLE_FORCEFLIP reverses whatever the automatic flip
    // decided, so a west-facing speaker with both flags gets an unmirrored bubble.
    bool hflip = ((flags & BUBBLE_AUTOFLIP) && FacesWest(m_facing)) != ((flags & BUBBLE_FORCEFLIP) != 0);
    tVector2<float> screen = GetScreenPosition();
    m_mouthPos = screen + GetEffectiveScale() * m_saySpec.m_mouthInActor;
    tTextSpec::tBubble const& bubble = m_saySpec.m_bubbles[m_bubbleIndex];
    // Offset from the mouth to the text box's top left corner, both given in the bubble image's
    // pixels.
    tVector2<float> o(bubble.m_box[0] - bubble.m_mouth.x, bubble.m_box[1] - bubble.m_mouth.y);
    // Flips when the text's top would lie above y = 6. Here the force flag is simply or-ed in and
    // does not reverse the automatic flip.
    bool vflip = ((flags & BUBBLE_AUTOVFLIP) && m_mouthPos.y + o.y < 6) || (flags & BUBBLE_FORCEVFLIP);
    float texW = static_cast<float>(m_sprBubble->mTexture->GetWidth());
    float texH = static_cast<float>(m_sprBubble->mTexture->GetHeight());
    TDrawSpec spec(TVec2(m_mouthPos.x, m_mouthPos.y), 1, 1, kCentreIsPivot);
    spec.mCentre = TVec2(0, 0);
    if (hflip) {
        spec.mFlags |= TDrawSpec::kMirrorX;
        // Mirrors the box about the mouth. With the mouth at 60 and a box from 20 to 220, the
        // offset -40 becomes -160, so the text spans -160 to 40 instead of -40 to 160.
        o.x = -o.x - (bubble.m_box[2] - bubble.m_box[0]);
        // Mirroring puts the tail at texW minus its x; this shift brings it back onto the mouth.
        spec.mMatrix[2][0] += bubble.m_mouth.x - texW;
    } else {
        spec.mMatrix[2][0] -= bubble.m_mouth.x;
    }
    if (vflip) {
        spec.mFlags |= TDrawSpec::kMirrorY;
        o.y = -o.y - (bubble.m_box[3] - bubble.m_box[1]);
        spec.mMatrix[2][1] += bubble.m_mouth.y - texH;
    } else {
        spec.mMatrix[2][1] -= bubble.m_mouth.y;
    }
    m_textPos = m_mouthPos + o;
    if (m_saySpec.m_clamp & CLAMP_SCREEN) {
        // Picture and text move by the same amount, or the words would leave the balloon.
        float dx = BubbleOverhang(bubble.m_box[2] - bubble.m_box[0]);
        spec.mMatrix[2][0] += dx;
        m_textPos.x += dx;
    }
    m_sprBubble->mDrawSpec = spec;
    m_sprBubble->SetLayer(kBubbleLayer);
    m_sprBubble->SetVisible(true);
}

// How far a bubble round a text box of this width at m_textPos must move sideways to stay on
// the screen, the balloon's rim round the box included. Its tail then points beside the mouth
// rather than the words running off the edge.
float tGirl::BubbleOverhang(int boxWidth) const {
    constexpr float kRim = 28.0f;
    TRect bounds = m_scene ? m_scene->GetScreenRect() : TRect(0, 0, 800, 600);
    float left = m_textPos.x - kRim;
    float right = m_textPos.x + float(boxWidth) + kRim;
    // A bubble wider than the screen cannot fit, so it stays where it is. Otherwise a 300 wide box
    // at x = 600 on an 800 wide screen reaches 928 with its rim and moves by -128.
    if (right - left > float(bounds.right - bounds.left)) return 0.0f;
    if (left < float(bounds.left)) return float(bounds.left) - left;
    if (right > float(bounds.right)) return float(bounds.right) - right;
    return 0.0f;
}

void tGirl::DrawTextA() {
    if (TestFlag(AFLAG_TEXT_ON_ACTOR) || !m_sprText || m_bTextImage) return;
    // The bubble is drawn first so that the words lie on top of it.
    if (m_sprBubble) m_sprBubble->Draw(TDrawSpec(), -1);
    TVec2 origin = m_sprText->GetOrigin();
    TDrawSpec spec(TVec2(origin.x + m_textPos.x, origin.y + m_textPos.y), 1, 1, kCentreIsPivot);
    spec.mMatrix.Rotate(m_saySpec.m_angle);
    // A rendered image of the text, when there is one, stands in for the text sprite but uses the
    // same position.
    std::shared_ptr<TSprite> sprite = m_sprRenderedText ? m_sprRenderedText : std::static_pointer_cast<TSprite>(m_sprText);
    sprite->mDrawSpec = spec;
    sprite->Draw(TDrawSpec(), -1);
    if (TPlatform::IsEnabled("cheatmode") && debugflag[3] == 1) {
        TColor32 magenta(255, 0, 255, 255);
        BoxDraw(TRect(static_cast<int>(m_textPos.x), static_cast<int>(m_textPos.y),
                      static_cast<int>(m_textPos.x + m_sprText->GetTextWidth()),
                      static_cast<int>(m_textPos.y + m_sprText->GetTextHeight())),
                magenta);
        if (m_saySpec.m_bubbleFlags != 0) LineDraw(GetScreenPosition(), m_mouthPos, magenta);
    }
}

// Hands bubble and text to a parent sprite, on layers 1 and 2 so the words stay in front. A sprite
// changes parents only if it is not already there, so repeated calls do not add it twice.
void tGirl::UpdateTextAsChild(std::shared_ptr<TSprite> const& parent) {
    if (!parent || !m_sprText) return;
    if (m_sprBubble) {
        m_sprBubble->SetLayer(1);
        if (m_sprBubble->mParent != parent.get()) {
            if (m_sprBubble->mParent) m_sprBubble->mParent->RemoveChild(m_sprBubble);
            parent->AddChild(m_sprBubble);
        }
    }
    TVec2 origin = m_sprText->GetOrigin();
    TDrawSpec spec(TVec2(origin.x + m_textPos.x, origin.y + m_textPos.y), 1, 1, kCentreIsPivot);
    std::shared_ptr<TSprite> sprite = m_sprRenderedText ? m_sprRenderedText : std::static_pointer_cast<TSprite>(m_sprText);
    sprite->SetLayer(2);
    if (sprite->mParent != parent.get()) {
        if (sprite->mParent) sprite->mParent->RemoveChild(sprite);
        parent->AddChild(sprite);
    }
    sprite->mDrawSpec = spec;
}
