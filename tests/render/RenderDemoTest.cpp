// The window build's picture: a hunting scene drawn through SDL2 and OpenGL ES 3.0, read back
// and checked. Needs a display: ctest runs these under xvfb-run (render_under_xvfb).
// SKYHUNT_SCREENSHOT_DIR=folder also keeps the hunt picture there. To watch a hunting ground
// moving in a window, run the game: tools/play.sh --scene RenderDemo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <set>

#include "platform/render/MeshFactory.h"
#include "platform/render/Renderer.h"
#include "platform/render/Terrain.h"
#include "platform/window/Window.h"

namespace sky {
namespace {

// Angles are in degrees. Pitch is applied first, then yaw about the world's vertical, so the view
// never rolls. Yaw -90 turns +z to -x, and a positive pitch tips +z downwards.
Quat yawPitch(float yaw, float pitch) {
  return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitch), Vec3(1, 0, 0));
}

// Scales, then turns, then moves, so the scale follows the object's own axes and `p` stays in
// world units. The quaternion lists w first, which makes (1, 0, 0, 0) no turn at all.
Mat4 place(const Vec3& p, const Quat& r = Quat(1, 0, 0, 0), const Vec3& s = Vec3(1.0f)) {
  return glm::scale(glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r), s);
}

// Row 0 is the top of the picture and channels run 0 to 255. In a 640-wide image of three
// channels, pixel (2, 1) starts at (640 + 2) x 3 = 1926. The position must lie inside the image,
// which needs at least three channels.
Vec3 pixelAt(const Image& img, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) *
      static_cast<std::size_t>(img.channels);
  return Vec3(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]);
}

// Pixels in `r` for which `test` holds.
template <typename Test>
int countPixels(const Image& img, const Rect& r, Test test) {
  int n = 0;
  // Edges are cut down to whole pixels, with right and bottom left out, so adjoining areas share
  // no pixel.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      if (test(pixelAt(img, x, y))) ++n;
    }
  }
  return n;
}

// Each channel is compared by itself on the 0 to 255 scale: a colour that is off by 12 in all
// three still counts as near.
bool near(const Vec3& a, const Vec3& b, float tolerance = 12.0f) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(tolerance)));
}

// mkdtemp writes the real name over the six X's, hence the mutable string. An empty path means
// failure; otherwise the caller removes the folder.
std::filesystem::path freshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skyhunt-render-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

// What a hunt frame shows: ground, trees, rocks, birds overhead, a gun in hand and the HUD.
struct HuntScene {
  // The phase shifts the mesh's motion against the clock that draw() adds to it.
  struct Thing {
    MeshId mesh;
    Mat4 model;
    Vec4 colour;
    float phase;
  };
  std::vector<Thing> things;
  // Holds each mesh once however often it is placed; the hunt test derives its draw call limit
  // from the size of this set.
  std::set<MeshId> worldMeshes;
  MeshId gun = kNoMesh;
  MeshId flash = kNoMesh;
  TextureId radar = kNoTexture;

  void build(Renderer& r) {
    const Terrain ground;  // the "terrain" mesh's ground
    // The fixed seed repeats the scene from run to run. Each call draws the next number, so an
    // added or removed call moves everything placed after it.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The gun bypasses this helper: the overlay camera draws it, and the draw call limit counts it
    // separately.
    const auto add = [&](const char* name, const Vec3& p, float yaw, float scale, const Vec4& colour, float phase) {
      const MeshId id = r.findMesh(name);
      things.push_back({id, place(p, yawPitch(yaw, 0), Vec3(scale)), colour, phase});
      worldMeshes.insert(id);
    };
    add("terrain", Vec3(0.0f), 0.0f, 1.0f, Vec4(1.0f), 0.0f);
    const char* trees[] = {"tree_pine", "tree_pine_tall", "tree_oak", "tree_birch"};
    for (int i = 0; i < 40; ++i) {
      // Spread ahead of the player, out to where the fog swallows them.
      const float angle = glm::radians(-50.0f + 100.0f * unit(random));
      // Multiplying two random numbers crowds the trees towards the near end: the product averages
      // 0.25, not 0.5. With the step of 0 to 16 m, distances run from 16 m to 122 m.
      const float distance = 16.0f + 90.0f * unit(random) * unit(random) + 4.0f * static_cast<float>(i % 5);
      // The angle is measured from +z, straight ahead of the player, and grows towards +x on the
      // right.
      const float x = std::sin(angle) * distance;
      const float z = std::cos(angle) * distance;
      // Sinking the trunk 0.1 m keeps a slope from showing a gap beneath it.
      add(trees[i % 4], Vec3(x, ground.heightAt(x, z) - 0.1f, z), 360.0f * unit(random), 0.8f + 0.5f * unit(random),
          Vec4(1.0f), 0.0f);
    }
    const char* rocks[] = {"rock", "rock_flat", "rock_tall", "bush"};
    for (int i = 0; i < 20; ++i) {
      const float angle = glm::radians(-45.0f + 90.0f * unit(random));
      const float distance = 7.0f + 50.0f * unit(random);
      const float x = std::sin(angle) * distance;
      const float z = std::cos(angle) * distance;
      add(rocks[i % 4], Vec3(x, ground.heightAt(x, z), z), 360.0f * unit(random), 0.6f + 1.2f * unit(random),
          Vec4(1.0f), 0.0f);
    }
    // The birds share one mesh and differ only by tint, so the whole flock still fits in one draw
    // call.
    const Vec4 species[] = {Vec4(0.18f, 0.18f, 0.2f, 1.0f), Vec4(0.55f, 0.4f, 0.25f, 1.0f), Vec4(1.0f)};
    for (int i = 0; i < 10; ++i) {
      const float x = -14.0f + 3.2f * static_cast<float>(i) + 2.0f * unit(random);
      const float z = 14.0f + 16.0f * unit(random);
      const float y = 5.5f + 6.0f * unit(random);
      add("bird", Vec3(x, y, z), -70.0f + 140.0f * unit(random), 1.2f + 0.6f * unit(random), species[i % 3],
          6.28f * unit(random));
    }
    add("stag", Vec3(4.0f, ground.heightAt(4.0f, 15.0f), 15.0f), -60.0f, 1.0f, Vec4(1.0f), 0.8f);
    add("wolf", Vec3(-5.0f, ground.heightAt(-5.0f, 12.0f), 12.0f), 40.0f, 1.0f, Vec4(1.0f), 0.0f);
    gun = r.findMesh("gun_ak47");
    flash = r.findMesh("muzzle_flash");
    // A small picture for the radar corner: a soft round glow.
    std::vector<std::uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // 15.5 is the middle of pixels 0 to 31. The four central pixels have d of about 0.04 and
        // alpha 191; a corner has d of about 1.37, which the clamp turns into alpha 0.
        const float d = glm::length(Vec2(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f)) / 16.0f;
        std::uint8_t* p = &rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
        p[0] = 60;
        p[1] = 200;
        p[2] = 90;
        p[3] = static_cast<std::uint8_t>(glm::clamp(1.0f - d, 0.0f, 1.0f) * 200.0f);
      }
    }
    radar = r.loadTexture(32, 32, rgba.data());
  }

  // The timer panel; the tests look for its text.
  static Rect timerPanel(float w) { return Rect{w * 0.5f - 110.0f, 10.0f, 220.0f, 44.0f}; }

  // The order matters: submissions belong to the camera set last, and the interface follows
  // endWorld() so that it lies over the world. The buffers are not swapped here, so the caller can
  // still read the picture back.
  void draw(Renderer& r, int w, int h, float time) {
    r.beginFrame(w, h);
    r.setEnvironment(Environment{});
    CameraView eye;
    eye.position = Vec3(0.0f, 1.7f, 0.0f);
    // At time 0 the view looks straight along +z; later it sways 6 degrees to either side. The
    // pitch of -4 tilts it slightly upwards.
    eye.rotation = yawPitch(std::sin(time * 0.3f) * 6.0f, -4.0f);
    eye.fieldOfView = 60.0f;
    eye.farPlane = 400.0f;
    r.setCamera(eye);
    // Things with different phases share this clock but stay out of step, so the birds do not beat
    // their wings together.
    for (const Thing& t : things) r.submit(t.mesh, t.model, t.colour, t.phase + time * 9.0f);

    CameraView hands;
    hands.layer = CameraLayer::Overlay;
    hands.fieldOfView = 55.0f;
    // The gun is held only 0.36 m from the eye, so this camera needs a near plane close enough not
    // to slice into it.
    hands.nearPlane = 0.01f;
    hands.farPlane = 5.0f;
    r.setCamera(hands);
    // The hands camera keeps its default place and direction, so this position is relative to the
    // eye, right and below, and the sway of the world camera does not move the gun.
    r.submit(gun, place(Vec3(0.15f, -0.17f, 0.36f), yawPitch(-3.0f, 1.0f)));
    r.endWorld();

    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const Vec4 panel(0.05f, 0.07f, 0.09f, 0.6f);
    const Vec4 white(1.0f);
    TextStyle centred;
    centred.align = TextAlign::Centre;
    centred.verticalAlign = TextVerticalAlign::Middle;
    centred.size = 26.0f;
    // Timer.
    const Rect timer = timerPanel(fw);
    r.drawRoundedRect(timer, 12.0f, panel);
    r.drawText("Skyhunt 01:05", timer, centred, white);
    // Coins.
    r.drawRoundedRect(Rect{12, 12, 130, 36}, 18.0f, panel);
    r.drawCircle(Vec2(30, 30), 12.0f, Vec4(0.98f, 0.78f, 0.2f, 1.0f));
    TextStyle left = centred;
    left.align = TextAlign::Left;
    left.size = 20.0f;
    r.drawText("1250", Rect{50, 12, 90, 36}, left, Vec4(1.0f, 0.9f, 0.5f, 1.0f));
    // Birds left, with a progress bar.
    r.drawText("Birds 3/10", Rect{12, 56, 130, 24}, left, white);
    r.drawRect(Rect{12, 82, 130, 8}, Vec4(0, 0, 0, 0.5f));
    // 39 is three tenths of the 130-pixel bar, matching the text 3/10.
    r.drawGradient(Rect{12, 82, 39, 8}, Vec4(0.3f, 0.9f, 0.3f, 1.0f), Vec4(0.9f, 0.9f, 0.2f, 1.0f), true);
    // Pause.
    r.drawRoundedRect(Rect{fw - 52, 12, 40, 40}, 8.0f, panel);
    r.drawRect(Rect{fw - 41, 22, 6, 20}, white);
    r.drawRect(Rect{fw - 29, 22, 6, 20}, white);
    // Crosshair.
    const Vec2 c(fw * 0.5f, fh * 0.5f);
    // Each arm is 8 pixels long and starts 4 from the centre, which leaves the aiming point itself
    // uncovered.
    r.drawRect(Rect{c.x - 12, c.y - 1, 8, 2}, white);
    r.drawRect(Rect{c.x + 4, c.y - 1, 8, 2}, white);
    r.drawRect(Rect{c.x - 1, c.y - 12, 2, 8}, white);
    r.drawRect(Rect{c.x - 1, c.y + 4, 2, 8}, white);
    // Move stick and fire, reload and zoom buttons.
    r.drawCircle(Vec2(80, fh - 80), 52.0f, Vec4(1, 1, 1, 0.5f), 3.0f);
    r.drawCircle(Vec2(92, fh - 86), 22.0f, Vec4(1, 1, 1, 0.45f));
    r.drawCircle(Vec2(fw - 70, fh - 90), 40.0f, Vec4(0.85f, 0.2f, 0.15f, 0.75f));
    TextStyle button = centred;
    button.size = 18.0f;
    r.drawText("FIRE", Rect{fw - 110, fh - 130, 80, 80}, button, white);
    r.drawCircle(Vec2(fw - 150, fh - 50), 24.0f, Vec4(0.1f, 0.1f, 0.1f, 0.55f));
    r.drawText("R", Rect{fw - 174, fh - 74, 48, 48}, button, white);
    r.drawCircle(Vec2(fw - 130, fh - 150), 24.0f, Vec4(0.1f, 0.1f, 0.1f, 0.55f));
    r.drawText("ZOOM", Rect{fw - 154, fh - 174, 48, 48}, TextStyle{11.0f, TextAlign::Centre, TextVerticalAlign::Middle},
               white);
    // Ammunition and the radar.
    TextStyle right = centred;
    right.align = TextAlign::Right;
    right.size = 22.0f;
    r.drawText("30 / 90", Rect{fw - 220, fh - 40, 80, 30}, right, white);
    r.drawImage(radar, Rect{fw - 96, 60, 84, 84});
    // A corner radius of 42, half the side of 84, turns the square into a circle; the last
    // argument makes it an outline 2 pixels wide.
    r.drawRoundedRect(Rect{fw - 96, 60, 84, 84}, 42.0f, Vec4(1, 1, 1, 0.7f), 2.0f);
    r.endFrame();
  }
};

// One window and one renderer serve the whole suite, so loaded meshes, textures and the
// environment carry over from test to test. A test must therefore begin its own frame and set
// whatever it depends on. Setup only records what went wrong; SetUp() turns that into a skip or a
// failure before each test.
class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    // Leaving window_ null with no error text is how SetUp() recognises a missing display.
    if (display == nullptr || *display == '\0') return;
    window_ = new Window();
    WindowSettings settings;
    settings.title = "Skyhunt render check";
    settings.width = 640;
    settings.height = 360;
    // The interface tests probe fixed pixels, as far as x = 520, so the window must not shrink.
    settings.resizable = false;
    // Without vsync, swapping buffers does not wait for the display's refresh.
    settings.vsync = false;
    std::string error;
    if (!window_->open(settings, &error)) {
      openError_ = error;
      delete window_;
      window_ = nullptr;
      return;
    }
    // Created only after the window is open, because the renderer's GL calls need the window's
    // context.
    renderer_ = new Renderer();
    if (!renderer_->init(&error)) initError_ = error;
  }
  static void TearDownTestSuite() {
    // The renderer goes first, while the context that owns its GL objects still exists.
    delete renderer_;
    renderer_ = nullptr;
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (window_ == nullptr) {
      const std::string why = openError_.empty() ? "no display (DISPLAY is not set)" : "no GL window: " + openError_;
      // Under the virtual display of the test command a missing window is a fault, not a skip.
      if (std::getenv("SKYHUNT_REQUIRE_DISPLAY")) FAIL() << why;
      GTEST_SKIP() << why;
    }
    // A renderer that fails in a window that did open is a failure everywhere, never a skip.
    ASSERT_TRUE(initError_.empty()) << initError_;
    // The drawable can differ from the requested 640 x 360 on a dense display, so tests take their
    // sizes from here.
    window_->drawableSize(w_, h_);
    ASSERT_GT(w_, 0);
    ASSERT_GT(h_, 0);
  }
  // Call after endFrame(). The picture is read before the swap, because the contents of the back
  // buffer are undefined afterwards. Tests that do not use this helper swap for themselves.
  Image frame() {
    Image image;
    std::string error;
    EXPECT_TRUE(renderer_->captureFrame(image, &error)) << error;
    window_->swapBuffers();
    return image;
  }
  // An empty world of flat colours: no fog, no sun, sky of `sky`.
  static Environment plainWorld(const Vec3& sky) {
    Environment e;
    // With one colour everywhere the background is the same in every direction. The lights keep
    // their defaults, so tests that need an exact object colour submit with a glow of 1.
    e.skyZenith = e.skyHorizon = e.fogColour = sky;
    e.fogDensity = 0.0f;
    e.sunDisc = false;
    return e;
  }

  // Static because the test framework builds a new fixture object for each test; only the frame
  // size below belongs to a single test.
  static Window* window_;
  static Renderer* renderer_;
  static std::string openError_;
  static std::string initError_;
  int w_ = 0;
  int h_ = 0;
};

Window* RenderTest::window_ = nullptr;
Renderer* RenderTest::renderer_ = nullptr;
std::string RenderTest::openError_;
std::string RenderTest::initError_;

TEST_F(RenderTest, HuntSceneLooksLikeAHunt) {
  HuntScene scene;
  scene.build(*renderer_);
  scene.draw(*renderer_, w_, h_, 0.0f);
  const RenderStats stats = renderer_->stats();
  const std::filesystem::path folder = freshFolder();
  // With an empty path the picture would land in the working directory.
  ASSERT_FALSE(folder.empty());
  const std::string path = (folder / "hunt.png").string();
  std::string error;
  ASSERT_TRUE(renderer_->saveScreenshot(path, &error)) << error;
  // The folder named here must already exist; a picture kept from an earlier run is replaced.
  if (const char* keep = std::getenv("SKYHUNT_SCREENSHOT_DIR")) {
    std::filesystem::copy_file(path, std::filesystem::path(keep) / "render_demo.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  window_->swapBuffers();

  Image png;
  // Three channels are requested whatever the file holds, and the colour loop below steps by
  // three.
  ASSERT_TRUE(readImage(path, png, &error, 3)) << error;
  std::filesystem::remove_all(folder);
  ASSERT_EQ(png.width, w_);
  ASSERT_EQ(png.height, h_);

  // One draw per mesh and camera: sky, each world mesh, the gun, then the interface batches.
  std::cout << "hunt frame: " << stats.drawCalls << " draw calls, " << stats.triangles << " triangles, "
            << stats.instances << " instances, " << stats.culled << " culled\n";
  // The world uses 12 meshes: the terrain, four trees, three rocks and the bush, bird, stag and
  // wolf. With sky, gun and two interface batches the limit is 1 + 12 + 1 + 2 = 16.
  EXPECT_LE(stats.drawCalls, 1 + static_cast<int>(scene.worldMeshes.size()) + 1 + 2);
  EXPECT_LE(stats.drawCalls, 60);
  // The scene submits 74 objects: terrain, 40 trees, 20 rocks and bushes, 10 birds, two animals
  // and the gun. Culled ones are not counted as instances, so up to 14 may fall outside the view.
  EXPECT_GE(stats.instances, 60);

  std::set<int> colours;
  for (std::size_t i = 0; i < png.pixels.size(); i += 3) {
    // Keeping the top five bits of each channel merges near-equal shades: 200 and 207 both become
    // 25. Only clearly different colours add to the count.
    colours.insert((png.pixels[i] >> 3) << 10 | (png.pixels[i + 1] >> 3) << 5 | (png.pixels[i + 2] >> 3));
  }
  EXPECT_GT(colours.size(), 150u) << "the picture is nearly flat";

  const float fw = static_cast<float>(w_);
  const float fh = static_cast<float>(h_);
  const Rect top{0, 0, fw, fh * 0.2f};
  // Blue must lead red clearly and at least equal green. Only 30% is required, because trees,
  // birds and the panels also reach into this strip.
  const int sky = countPixels(png, top, [](const Vec3& p) { return p.z > p.x + 25.0f && p.z >= p.y; });
  EXPECT_GT(sky, static_cast<int>(top.width * top.height * 0.3f)) << "no blue sky at the top";
  // The left half is used because the gun and the fire button cover the right.
  const Rect ground{0, fh * 0.62f, fw * 0.5f, fh * 0.38f};
  const int grass = countPixels(png, ground, [](const Vec3& p) { return p.y > p.x + 5.0f && p.y > p.z + 10.0f; });
  EXPECT_GT(grass, static_cast<int>(ground.width * ground.height * 0.2f)) << "no green ground below";

  // White text on the dark timer panel.
  const Rect timer = HuntScene::timerPanel(fw);
  // The inset of 14 pixels exceeds the panel's corner radius of 12, so the scene beyond the
  // rounded corners is not counted.
  const Rect inner{timer.x + 14, timer.y + 6, timer.width - 28, timer.height - 12};
  const int bright = countPixels(png, inner, [](const Vec3& p) { return p.x > 200 && p.y > 200 && p.z > 200; });
  // The limit is an average of 110 per channel, which is generous because the panel lets 40% of
  // the scene shine through.
  const int dark = countPixels(png, inner, [](const Vec3& p) { return p.x + p.y + p.z < 3 * 110; });
  EXPECT_GT(bright, 150) << "no text on the timer panel";
  EXPECT_GT(dark, 1000) << "no panel behind the text";

  // The gun in the lower right, dark metal and wood over the ground.
  const Rect gunArea{fw * 0.55f, fh * 0.6f, fw * 0.2f, fh * 0.4f};
  const int gunPixels = countPixels(png, gunArea, [](const Vec3& p) { return p.x + p.y + p.z < 3 * 70; });
  EXPECT_GT(gunPixels, 300) << "no gun in hand";
}

TEST_F(RenderTest, AllDrawsOfOneMeshAreOneDrawCall) {
  const MeshId tree = renderer_->findMesh("tree_pine");
  const MeshId rock = renderer_->findMesh("rock");
  ASSERT_NE(tree, kNoMesh);
  renderer_->beginFrame(w_, h_);
  CameraView eye;
  renderer_->setCamera(eye);
  for (int i = 0; i < 40; ++i) {
    const float x = -20.0f + static_cast<float>(i);
    renderer_->submit(tree, place(Vec3(x, -2.0f, 30.0f)));
    renderer_->submit(tree, place(Vec3(x, -2.0f, -30.0f)));  // behind the camera
  }
  // Alpha 0.5 makes the rocks see-through; they must still go out together, in a draw call of
  // their own.
  for (int i = 0; i < 5; ++i)
    renderer_->submit(rock, place(Vec3(static_cast<float>(i), -1.0f, 8.0f)), Vec4(1, 1, 1, 0.5f));
  // A submission without a mesh must leave no trace: the 45 drawn and 40 culled below already
  // account for all 80 trees and 5 rocks.
  renderer_->submit(kNoMesh, Mat4(1.0f));
  renderer_->endWorld();
  renderer_->endFrame();
  const RenderStats& s = renderer_->stats();
  EXPECT_EQ(s.drawCalls, 3);  // sky, trees, see-through rocks
  EXPECT_EQ(s.instances, 45);
  EXPECT_EQ(s.culled, 40);
  // The leading 1 is the sky, which is drawn as a single triangle.
  EXPECT_EQ(s.triangles, 1 + 40 * renderer_->meshTriangles(tree) + 5 * renderer_->meshTriangles(rock));
  window_->swapBuffers();
}

TEST_F(RenderTest, FacingSidesAndDirectionsOnScreen) {
  const MeshId quad = renderer_->findMesh("quad");
  const Vec3 red(255, 0, 0);
  CameraView ahead;
  CameraView behind;  // on the far side of the quad, looking back along -z at its back
  behind.position = Vec3(0, 0, 6);
  behind.rotation = yawPitch(180.0f, 0.0f);
  CameraView turned;  // looking along -x
  turned.rotation = yawPitch(-90.0f, 0.0f);
  // `seen` states whether the probed pixel should be red, so a case can also demand that the quad
  // is absent.
  struct Case {
    const char* what;
    const CameraView* camera;
    Vec3 position;
    Quat facing;  // the quad faces -z before this turn
    Vec2 probe;   // 0..1 of the screen, from the top-left
    bool seen;
  };
  const Quat none(1, 0, 0, 0);
  // The axis cases come in mirrored pairs: 0.69 and 0.31 lie equally far from the middle, so a
  // flipped picture fails both.
  const Case cases[] = {
      {"a quad ahead faces the camera", &ahead, Vec3(0, 0, 3), none, Vec2(0.5f, 0.5f), true},
      {"+x is on the right", &ahead, Vec3(1.2f, 0, 3), none, Vec2(0.69f, 0.5f), true},
      {"+x is not on the left", &ahead, Vec3(1.2f, 0, 3), none, Vec2(0.31f, 0.5f), false},
      {"+y is at the top", &ahead, Vec3(0, 0.8f, 3), none, Vec2(0.5f, 0.28f), true},
      {"+y is not at the bottom", &ahead, Vec3(0, 0.8f, 3), none, Vec2(0.5f, 0.72f), false},
      {"back faces are not drawn", &behind, Vec3(0, 0, 3), none, Vec2(0.5f, 0.5f), false},
      {"the front seen from behind is", &behind, Vec3(0, 0, 3), yawPitch(180.0f, 0.0f), Vec2(0.5f, 0.5f), true},
      {"yaw -90 looks along -x", &turned, Vec3(-3, 0, 0), yawPitch(-90.0f, 0.0f), Vec2(0.5f, 0.5f), true},
      {"yaw -90 turns away from +z", &turned, Vec3(0, 0, 3), none, Vec2(0.5f, 0.5f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renderer_->beginFrame(w_, h_);
    renderer_->setEnvironment(plainWorld(Vec3(0.0f, 0.0f, 1.0f)));
    renderer_->setCamera(*c.camera);
    // A glow of 1 shows the plain red whatever the light, and the blue sky cannot be mistaken for
    // it.
    renderer_->submit(quad, place(c.position, c.facing, Vec3(0.6f)), Vec4(1, 0, 0, 1), 0.0f, 1.0f);
    renderer_->endWorld();
    renderer_->endFrame();
    const Image img = frame();
    const Vec3 p = pixelAt(img, static_cast<int>(c.probe.x * static_cast<float>(w_)),
                           static_cast<int>(c.probe.y * static_cast<float>(h_)));
    EXPECT_EQ(near(p, red), c.seen) << p.x << "," << p.y << "," << p.z;
  }
}

TEST_F(RenderTest, LightFogAndGlow) {
  const MeshId box = renderer_->findMesh("box");
  const auto centreOf = [&](const Environment& env, const Vec3& at, float glow) {
    renderer_->beginFrame(w_, h_);
    renderer_->setEnvironment(env);
    CameraView eye;
    renderer_->setCamera(eye);
    // Scaled to 2 m, the box has its near face 1 m in front of `at`, and it covers the middle
    // pixel that is read.
    renderer_->submit(box, place(at, Quat(1, 0, 0, 0), Vec3(2.0f)), Vec4(0.8f, 0.8f, 0.8f, 1.0f), 0.0f, glow);
    // endWorld() was not called, so endFrame() has to finish the world as well; several tests
    // below rely on this.
    renderer_->endFrame();
    return pixelAt(frame(), w_ / 2, h_ / 2);
  };
  Environment env = plainWorld(Vec3(0.0f, 0.0f, 0.0f));
  env.sunColour = Vec3(1.0f);
  // Equal sky and ground light make the ambient part independent of which way a face points.
  env.skyAmbient = env.groundAmbient = Vec3(0.1f);
  env.sunDirection = Vec3(0, 0, -1);  // shining back at the camera: the face it sees is in shade
  const Vec3 unlit = centreOf(env, Vec3(0, 0, 5), 0.0f);
  env.sunDirection = Vec3(0, 0, 1);  // from behind the camera onto the face
  const Vec3 lit = centreOf(env, Vec3(0, 0, 5), 0.0f);
  // Only ambient light reaches the face: 0.8 x 0.1 = 0.08, about 20 of 255.
  EXPECT_NEAR(unlit.x, 0.08f * 255.0f, 4.0f);
  // The sun falls straight on the face: 0.8 x (1.0 + 0.1) = 0.88, about 224 of 255.
  EXPECT_NEAR(lit.x, 255.0f * std::min(0.8f * 1.1f, 1.0f), 4.0f);
  // Glow shows the plain colour whatever the light.
  env.sunDirection = Vec3(0, 0, 1);
  EXPECT_NEAR(centreOf(env, Vec3(0, 0, 5), 1.0f).x, 0.8f * 255.0f, 3.0f);
  // Fog pulls a far box to the fog colour.
  env.fogColour = Vec3(0.0f, 1.0f, 0.0f);
  env.fogDensity = 0.05f;
  // Glow does not exempt a box from fog. Unfogged red would be 204, so a value below 20 means less
  // than a tenth of the box's own colour is left at 80 m.
  const Vec3 far = centreOf(env, Vec3(0, 0, 80), 1.0f);
  EXPECT_GT(far.y, 240.0f);
  EXPECT_LT(far.x, 20.0f);
  const Vec3 close = centreOf(env, Vec3(0, 0, 4), 1.0f);
  EXPECT_GT(close.x, 180.0f);
}

TEST_F(RenderTest, WeaponOverlayDrawsOverTheWorld) {
  const MeshId box = renderer_->findMesh("box");
  const MeshId quad = renderer_->findMesh("quad");
  renderer_->beginFrame(w_, h_);
  renderer_->setEnvironment(plainWorld(Vec3(0.0f)));
  CameraView eye;
  renderer_->setCamera(eye);
  // A wall right in front of the eyes, nearer than the gun will be.
  renderer_->submit(box, place(Vec3(0, 0, 0.6f), Quat(1, 0, 0, 0), Vec3(4.0f, 4.0f, 0.2f)), Vec4(1, 0, 0, 1), 0.0f,
                    1.0f);
  CameraView hands;
  hands.layer = CameraLayer::Overlay;
  hands.nearPlane = 0.01f;
  renderer_->setCamera(hands);
  // The wall's near face is 0.5 m away and the quad 2 m, so by depth alone the wall would hide it.
  // The overlay has to be drawn without regard to the world's depth.
  renderer_->submit(quad, place(Vec3(0, 0, 2.0f)), Vec4(0, 1, 0, 1), 0.0f, 1.0f);
  renderer_->endWorld();
  renderer_->endFrame();
  const Image img = frame();
  EXPECT_TRUE(near(pixelAt(img, w_ / 2, h_ / 2), Vec3(0, 255, 0)));
  // The corner shows that the overlay leaves the world's colours in place around the gun.
  EXPECT_TRUE(near(pixelAt(img, 10, 10), Vec3(255, 0, 0)));
}

TEST_F(RenderTest, SeeThroughObjectsBlend) {
  const MeshId quad = renderer_->findMesh("quad");
  renderer_->beginFrame(w_, h_);
  renderer_->setEnvironment(plainWorld(Vec3(0.0f)));
  renderer_->setCamera(CameraView{});
  renderer_->submit(quad, place(Vec3(0, 0, 2), Quat(1, 0, 0, 0), Vec3(3.0f)), Vec4(1, 0, 0, 0.5f), 0.0f, 1.0f);
  renderer_->endFrame();
  const Vec3 p = pixelAt(frame(), w_ / 2, h_ / 2);
  // Half of 255 over black gives 127.5, so neither an opaque quad nor a missing one comes within
  // the tolerance of 4.
  EXPECT_TRUE(near(p, Vec3(128, 0, 0), 4.0f)) << p.x << "," << p.y << "," << p.z;
}

TEST_F(RenderTest, InterfaceDrawsInPixelsFromTheTopLeft) {
  // No camera is set, so no sky is drawn and the clear colour is the background.
  renderer_->beginFrame(w_, h_);
  renderer_->drawRect(Rect{0, 0, 20, 20}, Vec4(1, 0, 0, 1));
  renderer_->drawCircle(Vec2(100, 100), 20.0f, Vec4(0, 1, 0, 1));
  renderer_->drawRoundedRect(Rect{200, 60, 80, 80}, 10.0f, Vec4(0, 0, 1, 1), 4.0f);
  renderer_->drawGradient(Rect{300, 0, 40, 100}, Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 1));
  renderer_->pushClip(Rect{400, 0, 50, 50});
  renderer_->drawRect(Rect{400, 0, 100, 100}, Vec4(1, 1, 0, 1));
  renderer_->popClip();
  renderer_->drawRect(Rect{500, 200, 40, 40}, Vec4(1, 1, 1, 0.5f));
  renderer_->drawText("Skyhunt", Rect{0, 200, 300, 60}, TextStyle{40.0f}, Vec4(1.0f));
  renderer_->endFrame();
  // Rectangle, circle, outline and gradient share the first batch, and the last rectangle and the
  // text share the third; only the change of clip splits them.
  EXPECT_EQ(renderer_->stats().drawCalls, 3);  // before the clip, inside it, after it
  const Image img = frame();
  const Vec3 background = renderer_->environment().clearColour * 255.0f;
  EXPECT_TRUE(near(pixelAt(img, 5, 5), Vec3(255, 0, 0)));
  // Seeing background near the bottom proves that y counts downwards from the top.
  EXPECT_TRUE(near(pixelAt(img, 5, h_ - 5), background));
  EXPECT_TRUE(near(pixelAt(img, 100, 100), Vec3(0, 255, 0)));
  // This point is 16 pixels from the centre on both axes, about 22.6 away, just outside the radius
  // of 20 but inside the circle's bounding square.
  EXPECT_TRUE(near(pixelAt(img, 84, 84), background)) << "a circle has no corners";
  // The outline's top edge covers y from 60 to 64, so y = 62 hits the middle of the stroke.
  EXPECT_TRUE(near(pixelAt(img, 240, 62), Vec3(0, 0, 255)));
  EXPECT_TRUE(near(pixelAt(img, 240, 100), background)) << "an outline is hollow";
  EXPECT_LT(pixelAt(img, 320, 5).x, pixelAt(img, 320, 95).x);
  EXPECT_TRUE(near(pixelAt(img, 425, 25), Vec3(255, 255, 0)));
  // Inside the 100-pixel rectangle but outside the 50-pixel clip.
  EXPECT_TRUE(near(pixelAt(img, 475, 75), background)) << "clip ignored";
  EXPECT_NEAR(pixelAt(img, 520, 220).x, (255.0f + background.x) * 0.5f, 3.0f);
  EXPECT_GT(countPixels(img, Rect{0, 200, 300, 60}, [](const Vec3& p) { return p.x > 200; }), 300);
}

TEST_F(RenderTest, LargeCirclesDrawWhole) {
  // Splash hills and halos are circles many hundred pixels across on tall screens: a hill whose
  // centre lies below the screen must still show its top.
  renderer_->beginFrame(w_, h_);
  // The centre lies 600 below the bottom edge, so the rim crosses the middle column 100 pixels
  // above that edge, between the two probes.
  const float radius = 700.0f;
  const Vec2 centre(w_ * 0.5f, h_ + 600.0f);
  renderer_->drawCircle(centre, radius, Vec4(0, 1, 0, 1));
  renderer_->endFrame();
  const Image img = frame();
  const Vec3 background = renderer_->environment().clearColour * 255.0f;
  const int x = w_ / 2;
  EXPECT_TRUE(near(pixelAt(img, x, h_ - 50), Vec3(0, 255, 0))) << "inside the rim, 650 px from the centre";
  EXPECT_TRUE(near(pixelAt(img, x, h_ - 150), background)) << "outside the rim, 750 px from the centre";
}

TEST_F(RenderTest, ImagesDrawTintedAndVanishWhenUnloaded) {
  // Two by two white pixels of four bytes: white times the tint gives the tint itself, cyan.
  const std::uint8_t pixels[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const TextureId image = renderer_->loadTexture(2, 2, pixels);
  ASSERT_NE(image, kNoTexture);
  // A size of zero is refused with kNoTexture.
  EXPECT_EQ(renderer_->loadTexture(0, 2, pixels), kNoTexture);
  const auto drawn = [&] {
    renderer_->beginFrame(w_, h_);
    renderer_->drawImage(image, Rect{10, 10, 100, 100}, Vec4(0, 1, 1, 1));
    renderer_->endFrame();
    return pixelAt(frame(), 60, 60);
  };
  EXPECT_TRUE(near(drawn(), Vec3(0, 255, 255)));
  // `drawn` keeps using the old id, which must now draw nothing and leave the clear colour.
  renderer_->unloadTexture(image);
  EXPECT_TRUE(near(drawn(), renderer_->environment().clearColour * 255.0f));
  // Unloading an id a second time, or one that was never handed out, has to be ignored.
  renderer_->unloadTexture(image);
  renderer_->unloadTexture(12345);
}

TEST_F(RenderTest, MeshesByNameAndReplacement) {
  const MeshId a = renderer_->findMesh("crate");
  EXPECT_NE(a, kNoMesh);
  // A name must keep its id, because draws are gathered into one call by mesh.
  EXPECT_EQ(renderer_->findMesh("crate"), a);
  EXPECT_EQ(renderer_->findMesh("no_such_mesh"), kNoMesh);
  EXPECT_EQ(renderer_->meshTriangles(kNoMesh), 0);
  const MeshId custom = renderer_->loadMesh("ground_small", MeshFactory::box(Vec3(1.0f)));
  EXPECT_EQ(renderer_->meshTriangles(custom), 12);
  // Loading under a known name swaps the geometry but keeps the id, so whoever holds the id draws
  // the new shape. The box had 6 x 2 = 12 triangles; the plane has 2 x 2 squares, hence 8.
  EXPECT_EQ(renderer_->loadMesh("ground_small", MeshFactory::plane(1.0f, 1.0f, 2)), custom);
  EXPECT_EQ(renderer_->meshTriangles(custom), 8);
  // Indices past the vertices would read outside the GPU buffer: the mesh is kept but draws nothing.
  MeshData broken = MeshFactory::box(Vec3(1.0f));
  // Three indices are added so that the count still divides by three, and the range check alone
  // has to reject the mesh.
  broken.indices.push_back(9999);
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  const MeshId bad = renderer_->loadMesh("broken", broken);
  EXPECT_EQ(renderer_->meshTriangles(bad), 0);
  renderer_->beginFrame(w_, h_);
  renderer_->setCamera(CameraView{});
  renderer_->submit(bad, place(Vec3(0, 0, 3)));
  renderer_->endFrame();
  // The one call is the sky.
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  window_->swapBuffers();
}

TEST_F(RenderTest, ScreenshotFileMatchesTheFrame) {
  renderer_->beginFrame(w_, h_);
  renderer_->setCamera(CameraView{});
  // An off-centre rectangle with three different channel values would expose a flipped picture or
  // swapped colours in the file.
  renderer_->drawRect(Rect{0, 0, 64, 32}, Vec4(1, 0.5f, 0, 1));
  renderer_->endFrame();
  Image captured;
  std::string error;
  // The frame() helper would swap the buffers; here the capture and the file must both read the
  // same frame.
  ASSERT_TRUE(renderer_->captureFrame(captured, &error)) << error;
  const std::filesystem::path folder = freshFolder();
  const std::string path = (folder / "frame.png").string();
  ASSERT_TRUE(renderer_->saveScreenshot(path, &error)) << error;
  // A finished save must leave no partial file beside the picture.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  Image read;
  ASSERT_TRUE(readImage(path, read, &error, 3)) << error;
  // PNG loses nothing, so the bytes must agree exactly, without a tolerance.
  EXPECT_EQ(read.pixels, captured.pixels);
  // A missing folder is not created: the save fails, and its error names the path.
  const std::string nowhere = (folder / "missing" / "frame.png").string();
  EXPECT_FALSE(renderer_->saveScreenshot(nowhere, &error));
  EXPECT_NE(error.find(nowhere), std::string::npos) << error;
  window_->swapBuffers();
  std::filesystem::remove_all(folder);
}

TEST_F(RenderTest, StatsCoverTheLastFrame) {
  // Two identical frames show that the counts start afresh: added up, they would be 2 calls and 4
  // triangles.
  for (int i = 0; i < 2; ++i) {
    renderer_->beginFrame(w_, h_);
    renderer_->drawRect(Rect{0, 0, 10, 10}, Vec4(1.0f));
    renderer_->endFrame();
    window_->swapBuffers();
  }
  EXPECT_GT(renderer_->stats().frameSeconds, 0.0);
  EXPECT_GT(renderer_->stats().cpuSeconds, 0.0);
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
  EXPECT_EQ(renderer_->stats().triangles, 2);
}

}  // namespace
}  // namespace sky
