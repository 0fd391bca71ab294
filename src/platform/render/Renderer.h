#pragma once
// Draws the game with OpenGL ES 3.0 (the same shaders run on Android): lit meshes in instanced
// batches, a sky, a weapon overlay drawn over the world, and a batched 2D interface pass.
// It needs a current GL context (the window's); headless runs never make one.
//
// One frame:
//   beginFrame(w, h);
//   setEnvironment(env);                  // light, fog, sky (kept until changed)
//   setCamera(worldCamera);  submit(...) for every visible object;
//   setCamera(weaponCamera); submit(gun);  // Overlay layer: depth cleared, drawn on top
//   endWorld();
//   drawRect / drawRoundedRect / drawCircle / drawImage / drawText ...;
//   endFrame();                           // then saveScreenshot() if wanted, then swap
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/MeshData.h"
#include "platform/render/Rect.h"

namespace sky {

using MeshId = int;     // an uploaded mesh; kNoMesh for none
using TextureId = int;  // an uploaded interface image; kNoTexture for none
inline constexpr MeshId kNoMesh = -1;
inline constexpr TextureId kNoTexture = 0;

// Light, fog and sky of the world (colours linear 0..1).
// A lamp, fire or lantern: light from a point, fading to nothing at `range` metres; a spot light
// lights only within `spotAngle` degrees of `direction` (0 = all round).
struct PointLightDesc {
  Vec3 position{0.0f};
  Vec3 colour{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  Vec3 direction{0.0f, -1.0f, 0.0f};
  float spotAngle = 0.0f;
};

struct Environment {
  Vec3 sunDirection{-0.35f, -0.75f, 0.55f};  // direction the sunlight travels (normalised on use)
  Vec3 sunColour{1.0f, 0.93f, 0.8f};
  Vec3 skyAmbient{0.42f, 0.48f, 0.58f};     // light from above
  Vec3 groundAmbient{0.24f, 0.22f, 0.18f};  // light bounced from below
  Vec3 skyZenith{0.22f, 0.43f, 0.78f};
  Vec3 skyHorizon{0.7f, 0.8f, 0.88f};
  Vec3 fogColour{0.7f, 0.8f, 0.88f};  // usually the horizon colour, so far ground melts into the sky
  float fogDensity = 0.006f;          // per metre; 0 turns fog off
  bool sunDisc = true;
  Vec3 clearColour{0.05f, 0.06f, 0.08f};  // behind screens with no world camera
  // Point and spot lights, the first kMaxPointLights of them lighting the world.
  static constexpr int kMaxPointLights = 4;
  std::vector<PointLightDesc> pointLights;
};

// Figures of the last finished frame.
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int instances = 0;          // mesh instances drawn
  int culled = 0;             // instances skipped as outside the view
  double frameSeconds = 0.0;  // from the previous beginFrame to this one
  double cpuSeconds = 0.0;    // spent between beginFrame and endFrame
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and builds the font atlas in the current GL context.
  bool init(std::string* error);
  // Frees every GL object (call while the context is still current).
  void shutdown();
  bool ready() const;

  // The mesh of that name: a MeshFactory name is built and uploaded on first use; kNoMesh if unknown.
  MeshId findMesh(std::string_view name);
  // Uploads `data` under `name`, replacing a mesh of that name (its id stays the same).
  MeshId loadMesh(std::string_view name, const MeshData& data);
  // Triangles of one uploaded mesh (0 for kNoMesh or an unknown id).
  int meshTriangles(MeshId mesh) const;

  // Uploads an RGBA image for drawImage.
  TextureId loadTexture(int width, int height, const std::uint8_t* rgba);
  // Frees an image; drawing it afterwards draws nothing.
  void unloadTexture(TextureId texture);

  // Starts a frame on a `width` x `height` pixel framebuffer.
  void beginFrame(int width, int height);
  // Light, fog and sky for the following cameras.
  void setEnvironment(const Environment& environment);
  const Environment& environment() const;
  // Draws what was submitted so far and starts drawing through `camera`. A World camera
  // starts from the sky and a clear depth buffer; an Overlay camera only clears depth.
  void setCamera(const CameraView& camera);
  // Queues one object for the current camera: all objects of a mesh become one draw call.
  // `phase` drives the mesh's motion (wing beat, stride) in radians; `glow` 0..1 fades from
  // lit to the plain colour (muzzle flash). A colour alpha below 1 draws it see-through.
  void submit(MeshId mesh, const Mat4& model, const Vec4& colour = Vec4(1.0f), float phase = 0.0f, float glow = 0.0f);
  // Draws what was submitted; the interface pass follows.
  void endWorld();

  // Interface, in pixels from the top-left corner, drawn in call order.
  void drawRect(const Rect& rect, const Vec4& colour);
  // Colour fading from `top` to `bottom` (or `left` to `right` when `horizontal`).
  void drawGradient(const Rect& rect, const Vec4& from, const Vec4& to, bool horizontal = false);
  // Rounded corners of `radius`; with `border` > 0 only an outline that thick.
  void drawRoundedRect(const Rect& rect, float radius, const Vec4& colour, float border = 0.0f);
  void drawCircle(const Vec2& centre, float radius, const Vec4& colour, float border = 0.0f);
  // An uploaded image tinted by `tint`; `uv` picks the part of it (0..1, top-left origin).
  void drawImage(TextureId texture, const Rect& rect, const Vec4& tint = Vec4(1.0f),
                 const Rect& uv = Rect{0.0f, 0.0f, 1.0f, 1.0f});
  // Text placed inside `box` by `style`.
  void drawText(std::string_view text, const Rect& box, const TextStyle& style, const Vec4& colour);
  // Size of `text` as drawText would lay it out.
  Vec2 measureText(std::string_view text, float size, float wrapWidth = 0.0f) const;
  // Limits interface drawing to `rect` (nested clips intersect) until the matching popClip.
  void pushClip(const Rect& rect);
  void popClip();
  // Finishes the frame (the window swaps buffers afterwards).
  void endFrame();

  // The font the interface is drawn with (for layout).
  const FontAtlas& font() const;
  // Figures of the last finished frame.
  const RenderStats& stats() const;

  // The last finished frame as RGB rows from the top. Valid between endFrame and the swap.
  bool captureFrame(Image& image, std::string* error) const;
  // Writes the last finished frame as a PNG. Valid between endFrame and the swap.
  bool saveScreenshot(const std::string& path, std::string* error) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
