// The renderer's behaviour on a real GL ES 2 context (run on a virtual display): what it draws
// over what, what it uploads when, how texts are laid out, and the desktop command line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "engine/AudioClip.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "platform/DesktopApp.h"
#include "platform/FontAtlas.h"
#include "platform/MeshCache.h"
#include "platform/OpenALAudio.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "platform/TextureCache.h"
#include "platform/Window.h"

namespace crease {
namespace {

constexpr int SIZE = 64;

// One hidden window for the whole run: its context is what every test draws with.
class GL : public ::testing::Environment {
public:
    void SetUp() override
    {
        Window::Options options;
        options.visible = false;
        options.size = {SIZE, SIZE};
        ASSERT_TRUE(window.Open(options, error)) << error;
    }
    Window window;
    std::string error;
};

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A camera at z = -10 looking at the paper, and a square 2 units wide per call.
class Scene {
public:
    Scene()
    {
        FrameSystems::Of(engine).screenSize = {SIZE, SIZE};
        GameObject* cam = engine.CreateGameObject("Camera");
        cam->transform()->SetLocalPosition({0, 0, -10});
        Camera* camera = cam->AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        square = std::make_shared<Mesh>();
        square->SetData({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3},
                        {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    }

    MeshRenderer* Square(float z, const glm::vec4& colour, std::shared_ptr<Texture2D> texture = nullptr)
    {
        GameObject* o = engine.CreateGameObject("Square");
        o->transform()->SetLocalPosition({0, 0, z});
        o->AddComponent<MeshFilter>()->mesh = square;
        MeshRenderer* r = o->AddComponent<MeshRenderer>();
        r->castShadows = false;
        r->material = std::make_shared<Material>("Paper");
        r->material->SetColor(colour);
        if (texture) {
            r->material->SetInt("_UsingTexture", 1);
            r->material->SetMainTexture(texture);
        }
        return r;
    }

    // The colour at the centre of the picture after one frame.
    Rgb Centre()
    {
        std::string error;
        OffscreenTarget target;
        EXPECT_TRUE(target.Create({SIZE, SIZE}, error)) << error;
        target.Bind();
        Renderer renderer;
        EXPECT_TRUE(renderer.Init(std::string(CREASE_DEFAULT_ASSETS) + "/Fonts/Quicksand-Medium.ttf", error)) << error;
        renderer.Render(engine, {SIZE, SIZE});
        const std::vector<std::uint8_t> px = ReadPixels({SIZE, SIZE});
        const std::size_t at = (static_cast<std::size_t>(SIZE / 2) * SIZE + SIZE / 2) * 4;
        return {px[at], px[at + 1], px[at + 2]};
    }

    Engine engine;
    std::shared_ptr<Mesh> square;
};

const glm::vec4 RED{1, 0, 0, 1}, BLUE{0, 0, 1, 1};

// The nearer layer (smaller z) covers the farther one whichever is drawn first, opaque or not:
// the paper's layers and a turned flap depend on it.
TEST(RendererDepth, NearerLayerCoversFartherInEitherOrder)
{
    struct Case {
        const char* name;
        bool nearFirst;
        float nearAlpha;
    };
    for (const Case& c : {Case{"near made first", true, 1.0f}, Case{"far made first", false, 1.0f},
                          Case{"see-through near, made first", true, 0.999f}, Case{"see-through near, made last", false, 0.999f}}) {
        Scene scene;
        if (c.nearFirst) scene.Square(-0.005f, glm::vec4(1, 0, 0, c.nearAlpha));
        scene.Square(0.005f, BLUE);
        if (!c.nearFirst) scene.Square(-0.005f, glm::vec4(1, 0, 0, c.nearAlpha));
        EXPECT_EQ(scene.Centre(), (Rgb{255, 0, 0})) << c.name;
    }
}

// A picture's clear texels show what lies behind them; "_UsingTexture" 0 ignores the texture.
TEST(RendererMaterials, PaperShaderReadsUsingTextureMainTexAndColor)
{
    auto clear = std::make_shared<Texture2D>(2, 2);
    auto green = std::make_shared<Texture2D>(2, 2);
    green->SetPixels(std::vector<glm::vec4>(4, glm::vec4(0, 1, 0, 1)));
    green->Apply();
    {
        Scene scene;
        scene.Square(0.005f, BLUE);
        scene.Square(-0.005f, glm::vec4(1), clear);
        EXPECT_EQ(scene.Centre(), (Rgb{0, 0, 255})) << "a clear picture in front hides the paper";
    }
    {
        Scene scene;
        scene.Square(0.0f, glm::vec4(1, 1, 1, 1), green);
        EXPECT_EQ(scene.Centre(), (Rgb{0, 255, 0})) << "the texture is drawn";
    }
    {
        Scene scene;
        scene.Square(0.0f, glm::vec4(1, 0.5f, 1, 1), green);
        EXPECT_EQ(scene.Centre(), (Rgb{0, 128, 0})) << "the colour tints the texture";
    }
    {
        Scene scene;
        MeshRenderer* r = scene.Square(0.0f, RED, green);
        r->material->SetInt("_UsingTexture", 0);
        EXPECT_EQ(scene.Centre(), (Rgb{255, 0, 0})) << "_UsingTexture 0 draws the colour";
    }
}

// A lifted picture throws one soft shadow of its outline on the paper: no colour of the picture
// in it, darkest by the picture and lightening smoothly away from it, in no visible steps; and
// "_Silhouette" draws a picture as a flat colour wherever it covers.
TEST(RendererShadows, OneSoftFlatSilhouette)
{
    auto red = std::make_shared<Texture2D>(2, 2);
    red->SetPixels(std::vector<glm::vec4>(4, glm::vec4(1, 0, 0, 1)));
    red->Apply();
    Scene scene;
    scene.Square(0.0f, glm::vec4(1.0f))->transform()->SetLocalScale({6, 6, 1});
    MeshRenderer* lifted = scene.Square(-1.0f, glm::vec4(1.0f), red);
    lifted->castShadows = true;
    std::string error;
    OffscreenTarget target;
    ASSERT_TRUE(target.Create({SIZE, SIZE}, error)) << error;
    target.Bind();
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(std::string(CREASE_DEFAULT_ASSETS) + "/Fonts/Quicksand-Medium.ttf", error)) << error;
    renderer.Render(scene.engine, {SIZE, SIZE});
    EXPECT_EQ(renderer.lastFrame().shadows, 1u);
    const std::vector<std::uint8_t> px = ReadPixels({SIZE, SIZE});
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * SIZE + x) * 4;
        return Rgb{px[i], px[i + 1], px[i + 2]};
    };
    // The square (nearer, so larger than 2 units) ends a little right of x = 0.9 world; the
    // shadow falls down and right of it. Walk a row below its middle from its edge outwards.
    const int y = SIZE / 2 - 4;
    int x = SIZE / 2;
    while (x < SIZE - 1 && at(x, y).g < 128) ++x;
    const Rgb first = at(x + 1, y);
    EXPECT_LT(first.g, 245) << "a shadow beside the lifted square, " << first;
    int previous = first.g;
    for (int k = x + 1; k < SIZE; ++k) {
        const Rgb c = at(k, y);
        EXPECT_LE(c.r - c.g, 4) << "the picture's red in its shadow at " << k << ": " << c;
        EXPECT_GE(c.g, previous - 1) << "the shadow darkens again at " << k;
        EXPECT_LE(c.g - previous, 12) << "a step in the shadow's edge at " << k;
        previous = c.g;
    }
    EXPECT_GE(previous, 250) << "the paper is white again away from the shadow";

    // The same picture as a silhouette: flat, the colour alone.
    Scene flat;
    MeshRenderer* silhouette = flat.Square(0.0f, glm::vec4(0, 0, 1, 1), red);
    silhouette->material->SetInt("_Silhouette", 1);
    EXPECT_EQ(flat.Centre(), (Rgb{0, 0, 255}));
}

// Uploads happen once per version: a texture re-uploads after Apply (not after SetPixel alone),
// a mesh after any change.
TEST(RendererCaches, UploadOnlyWhenTheVersionMoves)
{
    TextureCache textures;
    auto texture = std::make_shared<Texture2D>(4, 4);
    const GLuint name = textures.Get(texture);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(textures.Get(texture), name);
    EXPECT_EQ(textures.uploads(), 1u);
    texture->SetPixel(0, 0, glm::vec4(1));
    textures.Get(texture);
    EXPECT_EQ(textures.uploads(), 1u) << "not applied yet";
    texture->Apply();
    EXPECT_EQ(textures.Get(texture), name) << "updated in place";
    EXPECT_EQ(textures.uploads(), 2u);
    EXPECT_EQ(textures.Get(std::make_shared<Texture2D>()), 0u) << "an empty texture has nothing to upload";

    MeshCache meshes;
    auto mesh = std::make_shared<Mesh>();
    EXPECT_EQ(meshes.Get(mesh), nullptr) << "no triangles";
    mesh->SetData({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}, {});
    ASSERT_NE(meshes.Get(mesh), nullptr);
    meshes.Get(mesh);
    EXPECT_EQ(meshes.uploads(), 1u);
    mesh->SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}});
    EXPECT_EQ(meshes.Get(mesh)->count, 3);
    EXPECT_EQ(meshes.uploads(), 2u);

    // Loaded pictures go up ahead of their first draw, one a call.
    auto first = std::make_shared<Texture2D>(2, 2), second = std::make_shared<Texture2D>(2, 2);
    const std::vector<std::shared_ptr<Texture2D>> loaded = {texture, std::make_shared<Texture2D>(), first, second};
    EXPECT_TRUE(textures.PrepareOne(loaded));
    EXPECT_EQ(textures.uploads(), 3u) << "the uploaded and the empty ones are passed over";
    EXPECT_TRUE(textures.PrepareOne(loaded));
    EXPECT_FALSE(textures.PrepareOne(loaded)) << "all are on the GPU";
    EXPECT_EQ(textures.uploads(), 4u);
    const GLuint prepared = textures.Get(second);
    EXPECT_EQ(textures.uploads(), 4u) << "its first draw uploads nothing";
    EXPECT_NE(prepared, 0u);

    textures.Clear();
    meshes.Clear();
    texture.reset();
    first.reset();
    second.reset();
    mesh.reset();
    textures.Sweep();
    meshes.Sweep();
    EXPECT_EQ(textures.size(), 0u);
}

TEST(FontText, Utf8Decoding)
{
    struct Case {
        const char* text;
        std::vector<unsigned> want;
    };
    for (const Case& c : {Case{"AB", {'A', 'B'}}, Case{"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
                          Case{"\xE2\x82\xAC", {0x20AC}}, Case{"a\xC3", {'a', 0xFFFD}}, Case{"\xFF" "b", {0xFFFD, 'b'}},
                          Case{"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}}})
        EXPECT_EQ(DecodeUtf8(c.text), c.want) << c.text;
}

// Lines sit inside their rectangle at the alignment's place, one line height apart.
TEST(FontText, LayoutFollowsAlignment)
{
    std::string error;
    std::ifstream in(std::string(CREASE_DEFAULT_ASSETS) + "/Fonts/Quicksand-Medium.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "the typeface is copied in by the build";
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontAtlas font;
    ASSERT_TRUE(font.Load(ttf, "Quicksand-Medium.ttf", error)) << error;
    EXPECT_FALSE(FontAtlas().Load({1, 2, 3}, "junk.ttf", error));
    EXPECT_EQ(error, "junk.ttf: is not a TrueType font");
    EXPECT_FALSE(FontAtlas().Upload(FontAtlas::BakeFile("missing.ttf"), error));
    EXPECT_EQ(error, "missing.ttf: cannot read the typeface");

    const glm::vec4 rect(0, 0, 400, 200);
    auto bounds = [&](const std::string& text, glm::vec2 align) {
        glm::vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
        for (const FontAtlas::Quad& q : font.Layout(text, 40.0f, rect, align))
            b = {std::min(b.x, q.min.x), std::min(b.y, q.min.y), std::max(b.z, q.max.x), std::max(b.w, q.max.y)};
        return b;
    };
    const glm::vec4 left = bounds("HELLO", {0, 1}), centre = bounds("HELLO", {0.5f, 0.5f}), right = bounds("HELLO", {1, 0});
    EXPECT_NEAR(left.x, 0.0f, 6.0f);
    EXPECT_NEAR(right.z, 400.0f, 6.0f);
    EXPECT_NEAR((centre.x + centre.z) * 0.5f, 200.0f, 4.0f);
    EXPECT_NEAR((centre.y + centre.w) * 0.5f, 100.0f, 6.0f);
    EXPECT_GT(left.w, 170.0f);
    EXPECT_LE(left.w, 200.0f);
    EXPECT_LT(right.y, 30.0f);
    EXPECT_GE(right.y, 0.0f);
    const glm::vec4 two = bounds("HELLO\nHELLO", {0, 1});
    EXPECT_NEAR((left.w - left.y) + 40.0f, two.w - two.y, 2.0f) << "the second line is one line height lower";
    EXPECT_NEAR(font.LineWidth("HELLO", 80.0f), 2.0f * font.LineWidth("HELLO", 40.0f), 0.01f);
}

TEST(DesktopCommandLine, Options)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--screenshot", "a.png", "--size", "300x400", "--scene", "S", "--script", "s.txt"}, true, ""},
        {{"--window"}, true, ""},
        {{"--profile", "--frames", "10"}, true, ""},
        {{"--screenshot"}, false, "--screenshot needs the PNG file to write"},
        {{"--screenshot", "--size", "300x400"}, false, "--screenshot needs the PNG file to write"},
        {{"--window", "--size", "300"}, false, "--size needs WIDTHxHEIGHT in pixels (16 to 8192 each), not \"300\""},
        {{"--window", "--size", "8x8"}, false, "--size needs WIDTHxHEIGHT in pixels (16 to 8192 each), not \"8x8\""},
        {{"--window", "--frames", "3"}, true, ""},
        {{"--screenshot", "a.png", "--frames", "3"}, false, "unknown option \"--frames\""},
        {{"--profile", "--frames", "0"}, false, "--frames needs a whole number of frames, not \"0\""},
        {{"--window", "--scene"}, false, "--scene needs a value"},
    };
    for (const Case& c : cases) {
        DesktopOptions options;
        std::string error;
        EXPECT_EQ(ParseDesktopOptions(c.args, options, error), c.ok) << c.args[0] << " " << error;
        EXPECT_EQ(error, c.error);
    }
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(ParseDesktopOptions(cases[0].args, options, error));
    EXPECT_EQ(options.mode, DesktopOptions::Mode::Screenshot);
    EXPECT_EQ(options.output, "a.png");
    EXPECT_EQ(options.size, glm::ivec2(300, 400));
    EXPECT_EQ(options.scene, "S");
    EXPECT_EQ(options.scriptPath, "s.txt");
}

std::shared_ptr<AudioClip> Tone(double seconds)
{
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Tone";
    clip->sampleRate = 22050;
    clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), 1000);
    return clip;
}

// OpenAL's own null device plays in real time without sound hardware, so voices can be watched;
// a driver list naming nothing gives no device, which must end in the silent backend.
TEST(OpenALSound, VoicesOnTheNullDeviceAndSilenceWithoutOne)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string reason;
    std::shared_ptr<AudioBackend> audio = OpenALAudio::Open(reason);
    ASSERT_NE(audio, nullptr) << reason;
    EXPECT_EQ(audio->Play(std::make_shared<AudioClip>(), false, 1.0f), 0u) << "an empty clip plays nothing";
    const AudioBackend::Voice shortOnce = audio->Play(Tone(0.02), false, 1.0f);
    const AudioBackend::Voice looped = audio->Play(Tone(0.02), true, 0.5f);
    const AudioBackend::Voice longOnce = audio->Play(Tone(5.0), false, 1.0f);
    ASSERT_NE(shortOnce, 0u);
    EXPECT_TRUE(audio->IsPlaying(longOnce));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(audio->IsPlaying(shortOnce)) << "a clip played once ends";
    EXPECT_TRUE(audio->IsPlaying(looped)) << "a looping clip goes on";
    audio->SetVolume(looped, 2.0f);
    audio->Stop(looped);
    audio->Stop(looped);
    EXPECT_FALSE(audio->IsPlaying(looped));
    EXPECT_TRUE(audio->IsPlaying(longOnce));
    audio->Stop(12345);
}

// A streamed clip (the music) plays from its few buffers, refilled by Update: once, it ends; looped,
// it goes on past its end; stopped, its buffers go with its source.
TEST(OpenALSound, StreamedClipsPlayFromTheirDecoderOnTheNullDevice)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::string reason;
    std::shared_ptr<AudioBackend> audio = OpenALAudio::Open(reason);
    ASSERT_NE(audio, nullptr) << reason;
    std::ifstream in(std::filesystem::path(CREASE_DEFAULT_ASSETS) / "Sounds" / "Button.ogg", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::DecodeVorbis(bytes, "Sounds/Button.ogg", error, 0.0);
    ASSERT_NE(clip, nullptr) << error;
    ASSERT_TRUE(clip->streamed());
    ASSERT_LT(clip->length(), 0.1);
    LogCapture log;
    const AudioBackend::Voice once = audio->Play(clip, false, 1.0f);
    const AudioBackend::Voice looped = audio->Play(clip, true, 1.0f);
    ASSERT_NE(once, 0u);
    ASSERT_NE(looped, 0u);
    for (int frame = 0; frame < 30; ++frame) {
        audio->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(audio->IsPlaying(once)) << "a streamed clip played once ends";
    EXPECT_TRUE(audio->IsPlaying(looped)) << "a looped one goes on past its end";
    audio->Stop(looped);
    EXPECT_FALSE(audio->IsPlaying(looped));
    EXPECT_TRUE(log.Texts().empty());
}

// Run by its own test with ALSOFT_DRIVERS naming no driver (OpenAL reads it once a process).
TEST(OpenALSoundWithoutDevice, SilentBackendAfterOneWarning)
{
    std::string reason;
    EXPECT_EQ(OpenALAudio::Open(reason), nullptr);
    EXPECT_EQ(reason, "no sound device could be opened");
    LogCapture log;
    std::shared_ptr<AudioBackend> silent = AudioBackend::OpenOrSilent(OpenALAudio::Open);
    ASSERT_NE(silent, nullptr);
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(silent.get()), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(silent->Play(Tone(0.1), false, 1.0f) != 0, true) << "the game's plays still go somewhere";
}

} // namespace
} // namespace crease

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new crease::GL);
    return RUN_ALL_TESTS();
}
