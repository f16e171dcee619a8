// tGirl's look: its sprites in the scene's holders, the animation chosen from motion, facing,
// mirroring, speech and emotion, the per-frame draw states, the click zone's debug outline,
// the free-quad image and the particle ("party") effect that follows the actor.
#include "actors/girl.h"
#include "actors/girlscene.h"
#include "actors/partysprite.h"
#include "actors/polysprite.h"
#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "audio/gameclock.h"
#include "engine/platform.h"
#include "gfx/bestref.h"
#include "gfx/fxsprite.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "graphics/vertexset.h"
#include "lua/script.h"
#include "particles/luaparticlesystem.h"
#include "settings/settings.h"
#include "util/zrlog.h"
#include "world/luaenvironment.h"
#include "world/mesh.h"
#include "world/pathfinding.h"

// The emitter position and scale of the actor whose effect is being stepped or drawn.
TEmitterLocus gEmitterLocus;
// Both values are shared by all actors, and each particle system is given their addresses.
// UpdateParty and DrawParty therefore set them again right before they run an effect; otherwise it
// would use the place of the actor handled before.
TEmitterLocus gEmitterScale;

namespace {
constexpr unsigned kCentreIsPivot = TDrawSpec::kCentreIsPivot;

// An animation is a global of the sprite's script, so looking the name up tells whether it can be
// played. Any value but nil counts, and the stack is left as it was.
bool TestAnim(std::shared_ptr<TAnimatedSprite> const& sprite, str const& name) {
    if (!sprite) return false;
    TScript* script = sprite->GetScript();
    if (!script || !script->GetState()) return false;
    lua_State* L = script->GetState();
    lua_getglobal(L, name.c_str());
    bool defined = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return defined;
}

void PrepareEnvironment(tGirlScene* scene, lua_State* L) {
    zrLua env(L);
    if (scene) scene->PrepareLuaEnvironment(env);
    else PrepareLuaEnvironment(env);
}

// Plays name only if the script defines it and otherwise changes nothing, so callers can try one
// name after another. The script's globals are set before Play, so that the animation finds them.
bool SafePlayAnim(tGirlScene* scene, std::shared_ptr<TAnimatedSprite> const& sprite, str const& name) {
    if (!TestAnim(sprite, name)) return false;
    lua_State* L = sprite->GetScript()->GetState();
    TSettings* settings = TSettings::GetInstance();
    // Set on each call, so a changed walk speed setting reaches the script the next time an
    // animation starts.
    lua_pushnumber(L, settings ? settings->GetRangedWalkSpeed() : 1.0f);
    lua_setglobal(L, "walkspeed");
    // The global vtable serves as the mark of a prepared state: the environment is set up only
    // while it is missing.
    lua_getglobal(L, "vtable");
    bool prepared = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!prepared) PrepareEnvironment(scene, L);
    sprite->Play(name);
    return true;
}

// The draw state shared by the animated and the image sprite: translation, scale, mirror flags,
// rotation, then the shear.
TDrawSpec ImageSpec(tVector2<float> at, tVector2<float> scale, TColor tint, float alpha, unsigned flags,
                    float radians, float shearX, float shearY) {
    TDrawSpec spec(TVec2(at.x, at.y), 1, 1, 0);
    // The tint gives only red, green and blue; its own alpha is replaced by the actor's.
    spec.mColor = TColor{tint.r, tint.g, tint.b, alpha};
    spec.mAlpha = alpha;
    spec.mMatrix.Scale(scale.x, scale.y);
    spec.mFlags = flags;
    spec.mMatrix.Rotate(radians);
    TMat3 shear;
    shear[0][1] = shearX;
    shear[1][0] = shearY;
    spec.mMatrix = shear * spec.mMatrix;
    return spec;
}

TTransformedLitVert DebugVertex(tVector2<float> p, TColor32 color) {
    TTransformedLitVert v;
    v.pos = TVec3(p.x, p.y, 0.0f);
    // The vertices are already in screen pixels, and an rhw of 1 keeps them free of perspective.
    v.rhw = 1.0f;
    v.diffuse = color;
    v.specular = color;
    return v;
}

void RemoveFromParent(std::shared_ptr<TSprite> const& sprite) {
    // Only the parent's reference goes away here. The caller's shared pointer keeps the sprite
    // alive until it is reset.
    if (sprite && sprite->mParent) sprite->mParent->RemoveChild(sprite);
}
}  // namespace

void LineDraw(tVector2<float> const& a, tVector2<float> const& b, TColor32 color) {
    TTransformedLitVert verts[2] = {DebugVertex(a, color), DebugVertex(b, color)};
    TRenderer* renderer = TRenderer::GetInstance();
    // Without a texture the lines show the plain vertex colour, not the image bound by an earlier
    // draw.
    renderer->SetTexture({});
    TVertexSet set(verts, 2);
    renderer->DrawVertices(TRenderer::kDrawLineStrip, set);
}

void BoxDraw(TRect const& r, TColor32 color) {
    float l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // Four corners clockwise from the upper left, then a fifth point to close the strip. It lies
    // one pixel above the first, so the left side runs past the starting corner.
    TTransformedLitVert verts[5] = {DebugVertex({l, t}, color), DebugVertex({rt, t}, color),
                                    DebugVertex({rt, b}, color), DebugVertex({l, b}, color),
                                    DebugVertex({l, t - 1}, color)};
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture({});
    TVertexSet set(verts, 5);
    renderer->DrawVertices(TRenderer::kDrawLineStrip, set);
}

// Sprites.

std::shared_ptr<TSprite> tGirl::GetSceneSpriteHolder() const {
    if (!m_scene) return nullptr;
    // The order of the tests matters: the over-HUD depth mode wins over the fixed-screen flag.
    // Since the result depends on both, a change to either has to be followed by
    // MoveSpritesToHolder.
    if (m_depthMode == DEPTH_OVER_HUD) return m_scene->GetOverHudSprites();
    if (TestFlag(AFLAG_FIXED_SCREEN)) return m_scene->GetScreenSprites();
    return m_scene->GetWorldSprites();
}

void tGirl::CreateAnimSprite() {
    // Removes the old sprite and also empties m_animFile, so callers must set the file name after
    // this call, not before.
    DumpAnimSprite();
    m_sprAnim = TAnimatedSprite::Create(m_depthValue);
    // Ties the animation's time to the game clock.
    m_sprAnim->SetClock(GameClock());
    if (auto holder = GetSceneSpriteHolder()) holder->AddChild(m_sprAnim);
    m_sprAnim->SetLayer(m_depthValue);
}

void tGirl::DumpAnimSprite() {
    if (m_sprAnim) {
        RemoveFromParent(m_sprAnim);
        m_sprAnim->Die();
        m_sprAnim.reset();
    }
    m_animFile = str();
}

void tGirl::DumpImageSprite() {
    // A quad sprite draws through its actor. The link is cut before the release because another
    // shared pointer may keep the sprite alive longer than the actor.
    if (auto quad = m_sprImage ? m_sprImage->GetCast<TPolySprite>() : nullptr) quad->ClearActor();
    RemoveFromParent(m_sprImage);
    m_sprImage.reset();
}

// Replaces the animated sprite by a new one for file; an empty name just removes it. If the file
// is not found, the new sprite stays without a texture and m_animFile stays empty, so PlayAnim
// turns to the registry next time.
void tGirl::SelectAnimFile(str file) {
    DumpAnimSprite();
    if (file.empty()) return;
    CreateAnimSprite();
    std::shared_ptr<TAnimatedTexture> anim = BestAnimatedRef(m_scene ? m_scene->ComputeAssetName(file) : file);
    if (!anim) {
        LOGFAIL("tGirl::SelectAnimFile(%s) failed to find file\n", file.c_str());
        return;
    }
    m_animFile = file;
    m_sprAnim->SetTexture(anim);
    m_sprAnim->mDrawSpec = TDrawSpec(TVec2(m_position.x, m_position.y), 1, 1, 0);
}

void tGirl::LoadImage(str file) {
    DumpImageSprite();
    if (file.empty()) return;
    // An image from the scene's atlas is shown through the animated sprite, which replaces any
    // animation. Other images get a sprite of their own in m_sprImage, and the animated sprite is
    // kept.
    if (m_scene && m_scene->HasAtlasTexture(file)) {
        CreateAnimSprite();
        m_scene->AssignAtlasTexture(file, m_sprAnim);
        m_animFile = file;
        m_sprAnim->mDrawSpec = TDrawSpec(TVec2(m_position.x, m_position.y), 1, 1, 0);
        return;
    }
    m_sprImage = TSprite::Create(0);
    m_sprImage->SetTexture(BestRef(m_scene ? m_scene->ComputeAssetName(file) : file, str("")));
    m_sprImage->mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, kCentreIsPivot);
    m_sprImage->mDrawSpec.mCentre = TVec2(0, 0);
    m_sprImage->SetLayer(m_depthValue);
    if (auto holder = GetSceneSpriteHolder()) holder->AddChild(m_sprImage);
}

bool tGirl::HasGraphics() const {
    if (m_sprImage) return m_sprImage->mTexture != nullptr;
    return m_sprAnim && m_sprAnim->GetAnimatedTexture() != nullptr;
}

// The size is unscaled. A textured image comes before the animation, and without either the result
// is a default vector.
tVector2<float> tGirl::GetImageSize() const {
    if (m_sprImage && m_sprImage->mTexture)
        return {static_cast<float>(m_sprImage->mTexture->GetWidth()), static_cast<float>(m_sprImage->mTexture->GetHeight())};
    if (m_sprAnim) {
        TRect r = m_sprAnim->GetRect(TDrawSpec(), 0);
        return {static_cast<float>(r.Width()), static_cast<float>(r.Height())};
    }
    return {};
}

void tGirl::SetDepthValue(int v) {
    // The scene sorts again only when the value really changes. The sprites' layers are compared
    // on their own below, as a sprite's layer can differ from m_depthValue.
    if (v != m_depthValue) {
        if (m_scene) m_scene->DepthSortNeeded();
        m_depthValue = v;
    }
    if (m_sprImage && m_sprImage->mLayer != v) m_sprImage->SetLayer(v);
    if (m_sprAnim && m_sprAnim->mLayer != v) m_sprAnim->SetLayer(v);
}

void tGirl::MoveSpritesToHolder(std::shared_ptr<TSprite> const& from, std::shared_ptr<TSprite> const& to) {
    if (from == to) return;
    for (std::shared_ptr<TSprite> const& sprite : {m_sprImage, std::static_pointer_cast<TSprite>(m_sprAnim)}) {
        if (!sprite) continue;
        // Only sprites that hang directly in the old holder are moved. One attached to some other
        // parent keeps its place, because the next line adds only sprites without a parent.
        if (from && sprite->mParent == from.get()) from->RemoveChild(sprite);
        if (to && !sprite->mParent) to->AddChild(sprite);
    }
}

void tGirl::SetDepthMode(DEPTH m) {
    if (m == DEPTH_BACKMOST) SetDepthValue(0);
    else if (m == DEPTH_FRONTMOST) SetDepthValue(600);
    else if (m >= 0 || m < DEPTH_OVER_HUD) LOGFAIL("Unknown depthmode %d\n", static_cast<int>(m));
    // The old holder has to be found before m_depthMode changes, since GetSceneSpriteHolder reads
    // it.
    std::shared_ptr<TSprite> before = GetSceneSpriteHolder();
    m_depthMode = m;
    MoveSpritesToHolder(before, GetSceneSpriteHolder());
}

// Animation.

bool tGirl::PlayAnim_LL(str name) {
    // Each start begins unmirrored; SetAppropriateAnim sets the flip again after a mirrored
    // animation has started.
    m_bXFlip = 0;
    return SafePlayAnim(m_scene, m_sprAnim, name);
}

bool tGirl::PlayAnim(str name) {
    // The current file is preferred when it defines the name, which avoids building a new sprite.
    // Otherwise the first registry entry with that name selects its file. If none matches, the
    // sprite stays and the call returns false.
    if (m_animFile.empty() || !TestAnim(m_sprAnim, name)) {
        for (tAnimName const& entry : m_anims) {
            if (entry.m_name != name) continue;
            SelectAnimFile(entry.m_file);
            break;
        }
    }
    return PlayAnim_LL(name);
}

void tGirl::ClearEmotion() {
    if (!m_bLastingEmotion) m_emotion = str();
}

void tGirl::SetAppropriateAnim() {
    // With AFLAG_SPECIAL_ANIM the choice is left to whoever started the special animation.
    if (!m_sprAnim || TestFlag(AFLAG_SPECIAL_ANIM)) return;
    str d8 = DirName(m_facing);
    // A name of two letters is a diagonal. For it the nearest of the four main directions is taken
    // from the desired angle, as a fallback for scripts without diagonal animations.
    str d4 = d8.length() > 1 ? str(DirName(Dir4FromAngle(m_desiredAngle))) : d8;
    DIR mirror = MirrorDir(m_facing);
    // A direction that is its own mirror image gains nothing from flipping, so the mirrored tries
    // are skipped for it.
    bool mirrorable = TestFlag(AFLAG_X_FLIPPABLE) && mirror != m_facing;
    str md8 = DirName(mirror);
    str md4 = md8.length() > 1 ? str(DirName(MirrorDir(Dir4FromAngle(m_desiredAngle)))) : md8;
    str action;
    // Talking comes before standing and walking, except in conversation mode. Any other motion
    // keeps the animation that is running.
    if (TestFlag(AFLAG_TALKING) && !(m_scene && m_scene->IsConversationMode())) action = "DoTalk";
    else if (m_motion == MOTION::STAND) action = "DoStand";
    else if (m_motion == MOTION::WALK) action = "DoWalk";
    else return;
    auto tryPlain = [&](str const& name) { return PlayAnim(name); };
    auto tryMirrored = [&](str const& name) {
        // The flip has to be set after PlayAnim, which clears it.
        if (!mirrorable || !PlayAnim(name)) return false;
        m_bXFlip = 1;
        return true;
    };
    if (!m_emotion.empty()) {
        str e = str("_") + m_emotion;
        // The tries run from the most exact name to the plainest and stop at the first that plays.
        // For a standing actor with the emotion sad they are DoStand, the direction and _sad:
        // eight directions, their mirror, four directions, their mirror, and last DoStand_sad. If
        // none exists, the same order follows without the emotion.
        if (tryPlain(action + d8 + e) || tryMirrored(action + md8 + e) || tryPlain(action + d4 + e) ||
            tryMirrored(action + md4 + e) || tryPlain(action + e))
            return;
    }
    if (tryPlain(action + d8) || tryMirrored(action + md8) || tryPlain(action + d4) || tryMirrored(action + md4))
        return;
    PlayAnim(action);
}

// Drawing.

void tGirl::UpdateImage() {
    tVector2<float> s = GetEffectiveScale();
    if (m_sprAnim)
        m_sprAnim->mDrawSpec = ImageSpec(m_position, s, m_tint, m_alpha, m_bXFlip, m_radians, m_shearX, m_shearY);
    if (TestFlag(AFLAG_TEXT_ON_ACTOR)) {
        // The text needs a parent sprite, so an actor without an image gets an empty one to carry
        // it.
        if (!m_sprImage) {
            m_sprImage = TSprite::Create(m_depthValue);
            m_sprImage->mDrawSpec = TDrawSpec(TVec2(0, 0), 1, 1, 0);
            if (auto holder = GetSceneSpriteHolder()) holder->AddChild(m_sprImage);
        }
        UpdateTextAsChild(m_sprImage);
    }
    if (m_sprImage)
        m_sprImage->mDrawSpec = ImageSpec(m_position - m_hotspot, s, m_tint, m_alpha, m_bXFlip | kCentreIsPivot,
                                          m_radians, m_shearX, m_shearY);
    // The scale can change with the actor's position, so the zone is fitted again along with the
    // picture.
    UpdateZoneTransform();
}

void tGirl::Draw() {
    UpdateZoneTransform();
    if (m_zone && TPlatform::IsEnabled("cheatmode") && debugflag[0])
        m_zone->Draw(GetScreenPosition(), m_radians);
}

void tGirl::DrawPoly(std::shared_ptr<TSprite> const& /*sprite*/, TDrawSpec const& parent) {
    TRenderer* renderer = TRenderer::GetInstance();
    std::shared_ptr<TTexture> texture = m_sprImage ? m_sprImage->mTexture : nullptr;
    float u = 1, v = 1;
    if (texture) {
        TPoint inner = texture->GetInternalSize();
        // The image may fill only part of its texture, and u and v mark where it ends: an image
        // 100 wide in a texture 128 wide gives u = 0.78125. A size of 0 keeps 1 and avoids the
        // division.
        if (inner.x > 0) u = static_cast<float>(texture->GetWidth()) / inner.x;
        if (inner.y > 0) v = static_cast<float>(texture->GetHeight()) / inner.y;
    }
    TVec2 const uvs[4] = {TVec2(0, 0), TVec2(u, 0), TVec2(0, v), TVec2(u, v)};
    // m_alpha is expected between 0 and 1: 0.5 becomes 127, while a value outside the range would
    // not fit the byte.
    TColor32 color(255, 255, 255, static_cast<unsigned char>(m_alpha * 255));
    TTransformedLitVert verts[4];
    for (int i = 0; i < 4; ++i) {
        // The third coordinate is 1 so that the translation in the 3x3 matrix takes effect.
        TVec3 corner(m_scale.x * m_polygon[i].x + m_position.x, m_scale.y * m_polygon[i].y + m_position.y, 1);
        TVec3 p = corner * parent.mMatrix;
        verts[i].pos = TVec3(p.x, p.y, 0);
        verts[i].rhw = 1;
        verts[i].diffuse = color;
        verts[i].specular = color;
        verts[i].uv = uvs[i];
    }
    renderer->SetBlendMode(TRenderer::kBlendNormal);
    renderer->SetTexture(texture);
    TVertexSet set(verts, 4);
    // The strip makes two triangles, from corners 0, 1, 2 and 1, 2, 3, so the corners must go in
    // rows and not around the edge.
    renderer->DrawVertices(TRenderer::kDrawTriangleStrip, set);
}

// Particle effect.

void tGirl::LoadPartyDepth(str name, int depth) {
    LOGIT("tGirl[%s]::LoadPartyDepth(%s, %d)\n", m_name.c_str(), name.c_str(), depth);
    // One actor has one such effect, so the old one goes first, together with its sprite.
    DumpParty();
    m_party = new TLuaParticleSystem();
    if (TScript* script = m_party->GetScript(); script && script->GetState())
        PrepareEnvironment(m_scene, script->GetState());
    // The environment and both data sources are in place before Init is given the effect's file.
    m_party->RegisterDataSource("dLocus", &gEmitterLocus);
    m_party->RegisterDataSource("dScale", &gEmitterScale);
    m_party->Init(m_scene ? m_scene->ComputeAssetName(name) : name);
    m_partyDepth = depth;
    // Depth 0 means no sprite of its own in the tree, so GetPartySprite stays null.
    if (depth == 0) return;
    m_sprParty = TPartySprite::Create(this, depth);
    // As a child of the image or the animation, the effect is part of that sprite's branch of the
    // tree. Only an actor with neither puts it straight into the holder.
    if (m_sprImage) m_sprImage->AddChild(m_sprParty);
    else if (m_sprAnim) m_sprAnim->AddChild(m_sprParty);
    else if (auto holder = GetSceneSpriteHolder()) holder->AddChild(m_sprParty);
}

void tGirl::LoadPartyContainer(str name) {
    LOGIT("tGirl[%s]::LoadPartyContainer(%s)\n", m_name.c_str(), name.c_str());
    m_fxParty = TFxSprite::Create(0, m_scene ? m_scene->ComputeAssetName(name) : name, nullptr);
}

void tGirl::DumpParty() {
    delete m_party;
    m_party = nullptr;
    if (!m_sprParty) return;
    // The sprite was created with a pointer to this actor, which must be cut in case the sprite is
    // still held elsewhere.
    if (auto* party = dynamic_cast<TPartySprite*>(m_sprParty.get())) party->ClearActor();
    RemoveFromParent(m_sprParty);
    m_sprParty.reset();
}

// An actor without an effect counts as done, so a wait for the end cannot hang on it.
bool tGirl::IsPartyDone() const { return !m_party || m_party->IsDone(); }

void tGirl::UpdateParty(unsigned ms) {
    if (!m_party) return;
    tVector2<float> s = GetEffectiveScale();
    // The offset grows and shrinks with the actor: position (100, 200), scale 0.5 and offset (20,
    // -40) give (110, 180).
    tVector2<float> locus = m_position + s * m_partyOffset;
    gEmitterLocus.m_Value = TVec2(locus.x, locus.y);
    gEmitterScale.m_Value = TVec2(s.x, s.y);
    m_party->Update(static_cast<int>(ms));
}

void tGirl::DrawParty() {
    tVector2<float> s = GetEffectiveScale();
    tVector2<float> locus = m_position + s * m_partyOffset;
    auto place = [&](tVector2<float> p) {
        // Positions of fixed-screen actors are screen positions already; converting them would add
        // the scroll.
        if (!TestFlag(AFLAG_FIXED_SCREEN) && m_scene) p = m_scene->ScreenFromWorld(p);
        return p;
    };
    if (m_party) {
        gEmitterLocus.m_Value = TVec2(locus.x, locus.y);
        gEmitterScale.m_Value = TVec2(s.x, s.y);
        // With AFLAG_NEW_PARTY the effect is drawn from the origin and gets the actor's place only
        // through the data source. Without the flag the drawing itself is moved to the locus.
        tVector2<float> offset = place(TestFlag(AFLAG_NEW_PARTY) ? tVector2<float>() : locus);
        m_party->Draw(TVec3(offset.x, offset.y, 0));
    }
    if (m_fxParty) {
        tVector2<float> offset = place(TestFlag(AFLAG_NEW_PARTY) ? tVector2<float>() : locus);
        m_fxParty->Draw(TDrawSpec(TVec2(offset.x, offset.y), 1, 1, 0), m_depthValue);
    }
}
