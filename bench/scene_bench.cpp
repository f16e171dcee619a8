// The game's own frame: the hall of the data set in assets/, loaded as the game loads it, with
// 30 actors walking on its floor, a speech bubble of three lines and one particle effect, stepped
// and drawn each frame through the scene, the sprite tree and the renderer as the in-game window
// draws it, with the renderer options and configuration the game sets for its frames. The frame
// ends with a read-back so the GPU's share is measured too. Its counter rss_mb is the process's
// resident memory with the scene loaded for the first time, as in the peer's process, which
// loads it once: later runs of the benchmark load it again over the heap the first run left.
//
// With QM_SCENE_RECORD=<file> set, the benchmark also writes what it draws in kRecordedFrames
// frames as a Lua table, for the peer's side of the comparison (tools/peers/love-scene):
// images by file, their source rectangles, places, colours and blend modes in drawing order,
// the spoken text with its font size where the text is drawn, and the sounds that play (the
// room's music and ambience). With QM_FRAME_DUMP set too,
// the first recorded frame's pixels are written for the comparison (frameglcontext.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actors/girl.h"
#include "engine/gamestate.h"
#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "frameglcontext.h"
#include "lua/luacompat.h"
#include "gfx/bestref.h"
#include "gfx/drawscope.h"
#include "graphics/assetmanager.h"
#include "graphics/sprite.h"
#include "graphics/texture.h"
#include "graphics/texturedata.h"
#include "graphics/vertexset.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "scene/backgroundplane.h"
#include "sound/oggdatasource.h"
#include "sound/sound.h"
#include "sound/soundmanager.h"
#include "sound/soundstream.h"
#include "sound/speexdatasource.h"
#include "text/minivecdraw.h"
#include "world/tgamestate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWalkers = 30;
constexpr int kRecordedFrames = 60;
constexpr int kFontSize = 16;
char const kSpeech[] = "The old key lies by the window,<br>the door waits for it,<br>and the garden waits beyond.";

// The scene list's entry for the hall.
bool HallScene(str const& name, str& scriptFile, str& folder) {
    if (name != "hall") return false;
    scriptFile = "quest/hall/hall.lua";
    folder = "quest/hall/";
    return true;
}

// Thirty actors in the hero's animation walking to and fro on the hall's floor, each between
// two points of its own, in the scene's own Lua state.
char const kWalkersScript[] = R"(
local speaker
for i = 1, %d do
    local x0, y0 = 120 + (i * 53) %% 760, 430 + (i * 17) %% 80
    local x1, y1 = 120 + (i * 97 + 300) %% 760, 430 + (i * 29 + 40) %% 80
    local walker = scene:Spawn({
        name = "walker" .. i, anim = kHeroAnim, hotspot = { x = 32, y = 124 },
        command = function(self)
            self:SetPositionXY(x0, y0)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            while true do
                self:WalkToXY({ x = x1, y = y1 })
                Wait(RESUME.ON_WALKTO)
                self:WalkToXY({ x = x0, y = y0 })
                Wait(RESUME.ON_WALKTO)
            end
        end,
    })
    speaker = speaker or walker
end
speaker:ModifySaySpec(kSpeechLook)
speaker:ModifySaySpec({ lineheight = %d })
)";

// A private working folder whose "assets" is the data set, private user folders, and the
// game's singletons that a scene needs; undone in reverse order.
class THallFixture {
public:
    bool Open() {
        char pattern[] = "/tmp/qmscenebench.XXXXXX";
        if (!mkdtemp(pattern)) return false;
        mRoot = pattern;
        mOldCwd = fs::current_path();
        fs::create_directories(mRoot + "/user/common");
        fs::create_symlink(std::string(QM_PROJECT_DIR) + "/assets", mRoot + "/assets");
        fs::current_path(mRoot);
        setenv("HOME", mRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (mRoot + "/data").c_str(), 1);
        TFile::ShutDownFileSystem();
        TFile::mUserDir = (mRoot + "/user").c_str();
        TFile::mCommonDir = (mRoot + "/user/common").c_str();
        TFile::ScanForResources();
        TPlatform::ClearConfig();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, "1");
        mState = std::make_unique<TGameState>();
        // The room's music, ambience and voices play as in the game, which opens both formats
        // and starts the sound thread.
        TOggDataSource::Register();
        TSpeex::Register();
        mSound = std::make_unique<TSoundManager>();
        mSound->Init();
        mRegistry = std::make_unique<TAssetManager>();
        TSettings::CreateSettings();
        gGamestate.clear();
        SetSceneFileLookup(&HallScene);
        mScene = new tScene();
        *TheScene() = mScene;
        return mScene->LoadSceneByName("hall");
    }

    void Close() {
        delete mScene;
        *TheScene() = nullptr;
        SetSceneFileLookup(nullptr);
        // The game's keep-alive queues and image forms would hold this run's textures on.
        TEX_locked.clear();
        ATEX_locked.clear();
        refset.clear();
        TSettings::DeleteSettings();
        mRegistry.reset();
        mSound.reset();
        mState.reset();
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        TFile::mCommonDir = str();
        fs::current_path(mOldCwd);
        fs::remove_all(mRoot);
    }

    // Runs Lua source in the scene's state; false with the error on stderr.
    bool Run(std::string const& code) {
        lua_State* L = mScene->GetLua().state();
        if (!L || luaL_loadbuffer(L, code.data(), code.size(), "=scene_bench") || lua_pcall(L, 0, 0, 0)) {
            std::fprintf(stderr, "scene_bench: %s\n", L ? lua_tostring(L, -1) : "no Lua state");
            return false;
        }
        return true;
    }

    tScene* mScene = nullptr;

private:
    std::string mRoot;
    fs::path mOldCwd;
    std::unique_ptr<TGameState> mState;
    std::unique_ptr<TSoundManager> mSound;
    std::unique_ptr<TAssetManager> mRegistry;
};

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- the record for the peer ----

std::string gRecord;           // the frames so far, as Lua
bool gTextInFrame = false;     // the current run of text has been placed
bool gFileInFrame = false;     // an image from a file has been drawn in the frame
std::string gAssetsFolder;     // where the images are read from
std::string gPlaneFile;        // the background plane's image, drawn in tiles first
TVec2 gPlaneOrigin;            // where the plane's top-left is on the screen in this frame
std::vector<TRect> gTextBoxes; // what each run of the frame's text quads covers

void ExtendTextBox(TTransformedLitVert const* v) {
    TRect quad(int32_t(std::floor(v[0].pos.x)), int32_t(std::floor(v[0].pos.y)), int32_t(std::ceil(v[0].pos.x)),
               int32_t(std::ceil(v[0].pos.y)));
    for (int i = 1; i < 4; ++i) {
        quad.left = std::min(quad.left, int32_t(std::floor(v[i].pos.x)));
        quad.top = std::min(quad.top, int32_t(std::floor(v[i].pos.y)));
        quad.right = std::max(quad.right, int32_t(std::ceil(v[i].pos.x)));
        quad.bottom = std::max(quad.bottom, int32_t(std::ceil(v[i].pos.y)));
    }
    TRect& box = gTextBoxes.back();
    if (box.IsEmpty())
        box = quad;
    else
        box.Union(box, quad);
}

// The file of an image name as the game looks it up, extension or not; empty when none.
std::string ImageFile(std::string const& name) {
    for (char const* extension : {"", ".png", ".jpg"})
        if (!name.empty() && fs::is_regular_file(gAssetsFolder + "/" + name + extension)) return name + extension;
    return std::string();
}

void AppendDraw(std::string const& file, float u0, float t0, float w, float h, float x, float y, float angle,
                float scaleX, float scaleY, TColor32 c) {
    char line[400];
    int const blend = int(TRenderer::GetInstance()->GetDisplayHandler()->GetBlendMode());
    std::snprintf(line, sizeof line,
                  "{ \"%s\", %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.4f, %.4f, %.4f, %d, %d, %d, %d, %d },\n",
                  file.c_str(), u0, t0, w, h, x, y, angle, scaleX, scaleY, c.Red(), c.Green(), c.Blue(),
                  c.Alpha(), blend);
    gRecord += line;
}

// An image drawn from a file: "image path, source x, y, w, h, place x, y, angle, scale x, y,
// colour, blend". The tiles drawn before any file are the background plane's, recorded as
// the part of its image that they show; what comes later without a file is the text, each run
// of it (the bubble's shadow has its own) placed once where its first quad begins.
void RecordQuad(TTexture const* texture, TTransformedLitVert const* v);

// A fan of four corners, or quads of indexed corners as the particles give them (top left, top
// right, bottom left; bottom right, in the second triangle).
void RecordDraw(TTexture const* texture, TVertexSet const& set, uint16_t const* indices, unsigned count) {
    if (set.GetKind() != TVertexSet::kTransformed) return;
    auto const* verts = static_cast<TTransformedLitVert const*>(set.GetVerts());
    if (!indices) {
        if (set.GetCount() == 4) RecordQuad(texture, verts);
        return;
    }
    for (unsigned i = 0; i + 6 <= count; i += 6) {
        TTransformedLitVert const quad[4] = {verts[indices[i]], verts[indices[i + 1]], verts[indices[i + 4]],
                                             verts[indices[i + 2]]};
        RecordQuad(texture, quad);
    }
}

void RecordQuad(TTexture const* texture, TTransformedLitVert const* v) {
    std::string name = texture ? texture->GetName().c_str() : ".";
    while (!name.empty() && name.back() == '.') name.pop_back();
    TTextureData const* surface = texture ? texture->GetTextureData() : nullptr;
    std::string const file = ImageFile(name);
    float const width = std::hypot(v[1].pos.x - v[0].pos.x, v[1].pos.y - v[0].pos.y);
    float const height = std::hypot(v[3].pos.x - v[0].pos.x, v[3].pos.y - v[0].pos.y);
    if (file.empty() || !surface) {
        if (!gFileInFrame && surface) {
            AppendDraw(gPlaneFile, v[0].pos.x - gPlaneOrigin.x, v[0].pos.y - gPlaneOrigin.y, width, height,
                       v[0].pos.x, v[0].pos.y, 0, 1, 1, v[0].diffuse);
            return;
        }
        if (!gTextInFrame) {
            char line[100];
            std::snprintf(line, sizeof line, "{ text = true, x = %.2f, y = %.2f },\n", v[0].pos.x, v[0].pos.y);
            gRecord += line;
            gTextInFrame = true;
            gTextBoxes.emplace_back();
        }
        ExtendTextBox(v);
        return;
    }
    gFileInFrame = true;
    gTextInFrame = false;
    float const sw = float(surface->mSurfaceWidth), sh = float(surface->mSurfaceHeight);
    float u0 = v[0].uv.x * sw, t0 = v[0].uv.y * sh;
    float u1 = v[2].uv.x * sw, t1 = v[2].uv.y * sh;
    // The quad's edges from its first corner: along the image's rows and down its columns.
    float const dx = v[1].pos.x - v[0].pos.x, dy = v[1].pos.y - v[0].pos.y;
    float const ex = v[3].pos.x - v[0].pos.x, ey = v[3].pos.y - v[0].pos.y;
    float scaleX = width / std::max(std::fabs(u1 - u0), 1e-6f), scaleY = height / std::max(std::fabs(t1 - t0), 1e-6f);
    float x = v[0].pos.x, y = v[0].pos.y;
    float rowX = dx, rowY = dy;  // where the source's x grows on the screen
    if (u1 < u0) {  // the texels run backwards: the source's left edge is at the second corner
        std::swap(u0, u1);
        x += dx;
        y += dy;
        rowX = -dx;
        rowY = -dy;
    }
    // The angle turns the columns straight down; a mirror (by the texels or by the corners'
    // order) is then a negative scale along the rows.
    float const angle = std::atan2(-ex, ey);
    if (rowX * std::cos(angle) + rowY * std::sin(angle) < 0) scaleX = -scaleX;
    AppendDraw(file, u0, t0, u1 - u0, t1 - t0, x, y, angle, scaleX, scaleY, v[0].diffuse);
}

// The sounds playing: "{ file, looping }" for each, so that the peer plays them too.
std::string PlayingSounds() {
    std::string list;
    for (std::shared_ptr<TSoundStream> const& stream : TSoundManager::GetInstance()->GetStreams())
        if (auto sound = std::dynamic_pointer_cast<TSoundData>(stream->mNotify.lock()))
            list += std::string("{ \"") + sound->mName.c_str() + "\", " + (stream->IsLooping() ? "true" : "false") + " }, ";
    return list;
}

// Every picture file the hall holds, drawn or not (an actor off screen, the HUD's atlas): the
// peer loads them all, so both sides hold the same room.
std::string HeldImages() {
    std::set<std::string> files;
    if (!gPlaneFile.empty()) files.insert(gPlaneFile);
    for (std::shared_ptr<TAsset> const& asset : TAssetManager::GetInstance()->GetLiveAssets()) {
        std::shared_ptr<TTexture> texture = AssetCast<TTexture>(asset);
        std::string name = texture && texture->GetTextureData() ? texture->GetTextureData()->mName.c_str() : "";
        name = name.substr(0, name.find('?'));
        std::string const file = ImageFile(name);
        if (!file.empty()) files.insert(file);
    }
    std::string list;
    for (std::string const& file : files) list += "\"" + file + "\", ";
    return list;
}

void WriteRecord(char const* path) {
    std::ofstream out(path);
    out << "-- " << kRecordedFrames << " frames of the hall as the engine drew them (bench/scene_bench.cpp)\n"
        << "return { assets = \"" << gAssetsFolder << "\", font_size = " << kFontSize << ",\n"
        << "sounds = { " << PlayingSounds() << "},\n"
        << "held = { " << HeldImages() << "},\n"
        << "text = { \"The old key lies by the window,\", \"the door waits for it,\", "
           "\"and the garden waits beyond.\" },\nframes = {\n"
        << gRecord << "} }\n";
}

// ---- the frame ----

void DrawFrame(TRenderer* renderer, tScene* scene, std::vector<TColor32>* pixel) {
    scene->Update();
    renderer->BeginDraw(false);
    {
        zrTBegin2d scope;
        if (scope.Began()) {
            scene->Draw();
            scope.Done();
        }
    }
    renderer->EndDraw(false);
    renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), pixel);
}

// The hall with its walkers, the hero's particle effect and the speech, after the frames that
// fade it in and raise the bubble; false, with the benchmark skipped and the hall closed, when
// it does not load.
bool OpenHallScene(benchmark::State& state, TRenderer* renderer, THallFixture& hall, std::vector<TColor32>* pixel) {
    renderer->SetOption("texture_rectangle", "1");  // as the game sets it: not only square textures
    bool ready = hall.Open() && hall.Run(str::getFormatted(kWalkersScript, kWalkers, kFontSize).c_str());
    tGirl* speaker = ready ? hall.mScene->GetActorByName("walker1") : nullptr;
    tGirl* hero = ready ? hall.mScene->GetActorByName("hero") : nullptr;
    if (!speaker || !hero) {
        state.SkipWithError("the hall or its actors did not load");
        hall.Close();
        return false;
    }
    hero->LoadParty("particles/menuparty.lua");
    speaker->SayRaw(kSpeech, -1);
    for (int i = 0; i < 120; ++i) DrawFrame(renderer, hall.mScene, pixel);
    return true;
}

void BM_SceneFrame(benchmark::State& state) {
    std::unique_ptr<TQmMiniVecDraw> raster;
    TRenderer* renderer = PrepareTextFrameRenderer(state, raster);
    if (!renderer) return;
    THallFixture hall;
    std::vector<TColor32> pixel;
    if (!OpenHallScene(state, renderer, hall, &pixel)) {
        ReleaseTextFrameRenderer(raster);
        return;
    }

    if (char const* path = std::getenv("QM_SCENE_RECORD")) {
        gAssetsFolder = std::string(QM_PROJECT_DIR) + "/assets";
        gRecord.clear();
        renderer->SetDrawObserver(&RecordDraw);
        gPlaneFile = hall.mScene->GetPlanes().empty() ? std::string()
                                                      : ImageFile(hall.mScene->GetPlanes()[0]->GetFile().c_str());
        for (int i = 0; i < kRecordedFrames; ++i) {
            gRecord += "{\n";
            gTextInFrame = gFileInFrame = false;
            gTextBoxes.clear();
            tVector2<float> const camera = hall.mScene->GetCameraPosition();
            gPlaneOrigin = TVec2(-camera.x, -camera.y);
            DrawFrame(renderer, hall.mScene, &pixel);
            if (i == 0) DumpFrameIfAsked(renderer, gTextBoxes);  // the peer's first frame
            gRecord += "},\n";
        }
        renderer->SetDrawObserver(nullptr);
        WriteRecord(path);
    }

    static double const firstResident = ResidentMegabytes();
    state.counters["rss_mb"] = firstResident;
    for (auto _ : state) DrawFrame(renderer, hall.mScene, &pixel);
    hall.Close();
    ReleaseTextFrameRenderer(raster);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the floor: the hall's area drawn as bare quads ----

// Pixels covered by the triangles drawn so far, counted once per draw: those of opaque
// pictures in colours of alpha 255, which the back end draws without blending, and the rest.
double gOpaqueArea = 0;
double gBlendedArea = 0;

// The area of a triangle's part on the 800 x 600 screen, clipped edge by edge.
double ScreenArea(TVec2 a, TVec2 b, TVec2 c) {
    std::vector<TVec2> poly{a, b, c};
    auto clip = [&poly](auto inside, auto cross) {
        std::vector<TVec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            TVec2 const p = poly[i], q = poly[(i + 1) % poly.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) out.push_back(cross(p, q));
        }
        poly.swap(out);
    };
    auto at = [](TVec2 p, TVec2 q, float t) { return TVec2(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t); };
    for (float edge : {0.0f, 800.0f})
        clip([edge](TVec2 p) { return edge == 0 ? p.x >= 0 : p.x <= edge; },
             [&](TVec2 p, TVec2 q) { return at(p, q, (edge - p.x) / (q.x - p.x)); });
    for (float edge : {0.0f, 600.0f})
        clip([edge](TVec2 p) { return edge == 0 ? p.y >= 0 : p.y <= edge; },
             [&](TVec2 p, TVec2 q) { return at(p, q, (edge - p.y) / (q.y - p.y)); });
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        TVec2 const p = poly[i], q = poly[(i + 1) % poly.size()];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(twice) / 2;
}

bool DrawnOpaque(TTexture const* texture, TTransformedLitVert const* verts, unsigned count) {
    if (!texture || !texture->GetTextureData() || !texture->GetTextureData()->HasFlag(TTextureData::kOpaqueTexels))
        return false;
    for (unsigned i = 0; i < count; ++i)
        if (verts[i].diffuse.Alpha() != 255) return false;
    return true;
}

// The share of a picture's quad that the back end draws: a blended upright picture drawn one
// texel a pixel leaves out the cells of its image that hold only clear texels (TAlphaCover), so
// the floor does not count them either.
double ShownShare(TTexture const* texture, TTransformedLitVert const* v, unsigned count) {
    TTextureData const* data = texture ? texture->GetTextureData() : nullptr;
    if (!data || !data->GetAlphaCover() || count != 4) return 1;
    float minX = v[0].pos.x, maxX = minX, minY = v[0].pos.y, maxY = minY;
    float minU = v[0].uv.x * data->mSurfaceWidth, maxU = minU, minV = v[0].uv.y * data->mSurfaceHeight, maxV = minV;
    for (unsigned i = 1; i < count; ++i) {
        minX = std::min(minX, v[i].pos.x), maxX = std::max(maxX, v[i].pos.x);
        minY = std::min(minY, v[i].pos.y), maxY = std::max(maxY, v[i].pos.y);
        float const u = v[i].uv.x * data->mSurfaceWidth, t = v[i].uv.y * data->mSurfaceHeight;
        minU = std::min(minU, u), maxU = std::max(maxU, u), minV = std::min(minV, t), maxV = std::max(maxV, t);
    }
    if (std::fabs((maxX - minX) - (maxU - minU)) > 0.5f || std::fabs((maxY - minY) - (maxV - minV)) > 0.5f) return 1;
    TRect const texels(int32_t(std::floor(minU)), int32_t(std::floor(minV)), int32_t(std::ceil(maxU)),
                       int32_t(std::ceil(maxV)));
    if (texels.IsEmpty()) return 1;
    TRect const shown = data->GetAlphaCover()->Trim(texels);
    return shown.IsEmpty() ? 0 : double(shown.Width()) * shown.Height() / (double(texels.Width()) * texels.Height());
}

void MeasureDraw(TTexture const* texture, TVertexSet const& set, uint16_t const* indices, unsigned count) {
    if (set.GetKind() != TVertexSet::kTransformed) return;
    auto const* v = static_cast<TTransformedLitVert const*>(set.GetVerts());
    bool const opaque = DrawnOpaque(texture, v, set.GetCount());
    double const share = opaque ? 1 : ShownShare(texture, v, set.GetCount());
    double& area = opaque ? gOpaqueArea : gBlendedArea;
    auto pos = [v](unsigned i) { return TVec2(v[i].pos.x, v[i].pos.y); };
    if (!indices) {
        for (unsigned i = 1; i + 1 < set.GetCount(); ++i) area += share * ScreenArea(pos(0), pos(i), pos(i + 1));
        return;
    }
    for (unsigned i = 0; i + 3 <= count; i += 3)
        area += share * ScreenArea(pos(indices[i]), pos(indices[i + 1]), pos(indices[i + 2]));
}

// A 64 x 64 picture of alpha 255 in every texel, known opaque (drawn without blending, as the
// load of an opaque image finds it) or not (blended).
std::shared_ptr<TTexture> FloorTile(bool knownOpaque) {
    std::shared_ptr<TTexture> texture = TTexture::Create(64, 64, true);
    TColor32* texels = nullptr;
    unsigned pitch = 0;
    if (!texture || !texture->Lock(&texels, &pitch)) return texture;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) texels[y * pitch + x] = TColor32(uint8_t(x * 4), uint8_t(y * 4), 96, 255);
    texture->Unlock();
    texture->GetTextureData()->SetFlag(TTextureData::kOpaqueTexels, knownOpaque);
    return texture;
}

// What the hall's frame costs at the least on this rasteriser: the area its frame covers (every
// image, tile, particle and glyph quad, counted over one frame, less the clear margins the back
// end leaves out of pictures), drawn as 64 x 64 quads that map
// their texels onto pixels, the cheapest quads there are: as much area without blending as the
// hall draws opaque, then as much blended as it blends, after the same clear and with the same
// read-back at the end. BM_SceneFrame's time over this one is how far the hall's frame is from
// its floor.
void BM_HallFloorFrame(benchmark::State& state) {
    std::unique_ptr<TQmMiniVecDraw> raster;
    TRenderer* renderer = PrepareTextFrameRenderer(state, raster);
    if (!renderer) return;
    std::vector<TColor32> pixel;
    {
        THallFixture hall;
        if (!OpenHallScene(state, renderer, hall, &pixel)) {
            ReleaseTextFrameRenderer(raster);
            return;
        }
        gOpaqueArea = gBlendedArea = 0;
        renderer->SetDrawObserver(&MeasureDraw);
        DrawFrame(renderer, hall.mScene, &pixel);
        renderer->SetDrawObserver(nullptr);
        hall.Close();
    }
    double constexpr kTile = 64.0 * 64.0, kScreen = 800.0 * 600.0;
    state.counters["screens"] = (gOpaqueArea + gBlendedArea) / kScreen;
    state.counters["blended_screens"] = gBlendedArea / kScreen;
    {
        auto root = TSprite::Create(0);
        // Row by row over 12 x 9 places wholly on the screen, then again over them.
        int place = 0;
        auto addTiles = [&](std::shared_ptr<TTexture> const& texture, double area) {
            for (int i = 0, tiles = int(std::lround(area / kTile)); i < tiles; ++i, place = (place + 1) % 108) {
                auto tile = TSprite::Create(0, texture);
                tile->mDrawSpec.mMatrix[2] = TVec3(float(place % 12 * 64 + 32), float(place / 12 * 64 + 32), 1);
                root->AddChild(tile);
            }
        };
        std::shared_ptr<TTexture> const opaque = FloorTile(true), blended = FloorTile(false);
        addTiles(opaque, gOpaqueArea);
        addTiles(blended, gBlendedArea);
        for (auto _ : state) {
            renderer->BeginDraw(false);
            renderer->Begin2d();
            root->Draw(TDrawSpec(), -1);
            renderer->End2d();
            renderer->EndDraw(false);
            renderer->GetDisplayHandler()->ReadPixels(TRect(0, 0, 1, 1), &pixel);
        }
    }
    ReleaseTextFrameRenderer(raster);
}
BENCHMARK(BM_HallFloorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
