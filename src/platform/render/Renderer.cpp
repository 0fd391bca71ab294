/*
 * Draws a frame with OpenGL ES 3.0: a sky, instanced meshes, then the interface on top. Between
 * beginFrame and endFrame, setCamera opens a world pass and submit only queues instances;
 * flushWorld culls, sorts and draws them when the camera or environment changes or the pass ends.
 * Interface calls append quads to shared vertex and index lists, split into batches by image and
 * clip, which flushUi draws at the end of the frame. Mesh and texture ids are indices into tables
 * that own the GL objects, so they last only until shutdown.
 */
#include "platform/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/render/MeshFactory.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// Shaders (GLSL ES 3.00)

const char* const kMeshVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_motion;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_colour;
layout(location = 9) in vec4 i_params;
uniform mat4 u_viewProj;
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_colour;
out float v_glow;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  float swing = sin(i_params.x);
  vec3 p = a_position + vec3(0.0, a_motion.x * swing, a_motion.y * swing);
  vec4 world = model * vec4(p, 1.0);
  v_worldPos = world.xyz;
  v_normal = transpose(inverse(mat3(model))) * a_normal;
  v_colour = a_colour * i_colour;
  v_glow = i_params.y;
  gl_Position = u_viewProj * world;
}
)";

// A point light fades with the square of (1 - distance / range), so at half its range it gives a
// quarter of its strength. Fog grows as 1 - exp(-(distance x density)^2): density 0.01 at 100
// metres gives about 63 percent fog. Glow blends past the lighting but not past the fog. The light
// arrays and the loop are fixed at 4, so a limit above that in Environment needs this shader
// changed too.
const char* const kMeshFragmentShader = R"(#version 300 es
precision highp float;
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_colour;
in float v_glow;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColour;
uniform vec3 u_skyAmbient;
uniform vec3 u_groundAmbient;
uniform vec3 u_fogColour;
uniform float u_fogDensity;
uniform vec3 u_cameraPosition;
uniform int u_pointCount;
uniform vec4 u_pointPlace[4];   // position, range
uniform vec4 u_pointColour[4];  // colour times intensity, cosine of the spot's half angle (-1: all round)
uniform vec3 u_pointAim[4];     // the way a spot shines
out vec4 o_colour;
vec3 pointLight(int i, vec3 n) {
  vec3 toLight = u_pointPlace[i].xyz - v_worldPos;
  float d = length(toLight);
  vec3 l = toLight / max(d, 1e-4);
  float fall = clamp(1.0 - d / max(u_pointPlace[i].w, 1e-4), 0.0, 1.0);
  float cone = dot(-l, u_pointAim[i]) >= u_pointColour[i].w ? 1.0 : 0.0;
  return u_pointColour[i].rgb * max(dot(n, l), 0.0) * fall * fall * cone;
}
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, -u_sunDirection), 0.0);
  vec3 ambient = mix(u_groundAmbient, u_skyAmbient, n.y * 0.5 + 0.5);
  vec3 albedo = v_colour.rgb;
  vec3 light = ambient + u_sunColour * diffuse;
  for (int i = 0; i < 4; ++i)
    if (i < u_pointCount) light += pointLight(i, n);
  vec3 lit = mix(albedo * light, albedo, clamp(v_glow, 0.0, 1.0));
  float d = length(v_worldPos - u_cameraPosition) * u_fogDensity;
  float fog = 1.0 - exp(-d * d);
  o_colour = vec4(mix(lit, u_fogColour, fog), v_colour.a);
}
)";

// Builds one triangle from the vertex number alone, with corners (-1,-1), (3,-1) and (-1,3). It
// covers the whole screen, and the parts outside are clipped away.
const char* const kSkyVertexShader = R"(#version 300 es
out vec2 v_ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Takes each pixel back through the inverse matrix to a far point. drawSky builds that matrix with
// the camera at the origin, so the point is also the view direction. The sun's disc is full within
// about 1.6 degrees of its centre and gone by about 2.1, with a wider, fainter halo from the power
// term.
const char* const kSkyFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform mat4 u_inverseViewProj;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_fogColour;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColour;
uniform float u_sunDisc;
out vec4 o_colour;
void main() {
  vec4 p = u_inverseViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w);
  float h = dir.y;
  vec3 sky = mix(u_horizon, u_zenith, pow(clamp(h, 0.0, 1.0), 0.6));
  // A haze band at the horizon in the fog colour, where the far ground fades out.
  sky = mix(u_fogColour, sky, smoothstep(-0.02, 0.14, h));
  float s = max(dot(dir, -u_sunDirection), 0.0);
  sky += u_sunColour * (smoothstep(0.9993, 0.9996, s) * 0.9 + pow(s, 24.0) * 0.22) * u_sunDisc;
  o_colour = vec4(sky, 1.0);
}
)";

// Maps pixels with y downwards to clip space with y upwards: on a screen 800 wide, x 200 becomes
// -0.5, and y 0 becomes the top edge at 1.
const char* const kUiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_style;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_shape;
out vec4 v_style;
void main() {
  v_uv = a_uv;
  v_colour = a_colour;
  v_shape = a_shape;
  v_style = a_style;
  gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Interface distances are in pixels and square past 65504 (the mediump limit) on big circles and
// panels, so this shader needs full precision; every ES 3.0 device has it in fragment shaders.
const char* const kUiFragmentShader = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_shape;
in vec4 v_style;
uniform sampler2D u_font;
uniform sampler2D u_image;
out vec4 o_colour;
void main() {
  vec4 c = v_colour;
  if (v_style.z < 0.5) {
    c.a *= texture(u_font, v_uv).r;
  } else if (v_style.z < 1.5) {
    // Rounded box by its signed distance in pixels; one pixel of smoothing at the edge.
    float r = v_style.x;
    vec2 q = abs(v_shape.xy) - v_shape.zw + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (v_style.y > 0.0) a *= clamp(0.5 + d + v_style.y, 0.0, 1.0);
    c.a *= a;
  } else {
    c *= texture(u_image, v_uv);
  }
  o_colour = c;
}
)";

// Returns 0 on failure, with nothing left to delete. The error string is optional and names the
// shader by `what`.
GLuint compileShader(GLenum type, const char* source, const char* what, std::string* error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the log has storage even when GL reports a length of zero; c_str()
    // below then ends the text at the first terminator.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    if (error) *error = std::string("renderer: ") + what + " shader does not compile: " + log.c_str();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns 0 when either shader or the link fails, after deleting what was made up to then. The
// caller owns a program that is returned.
GLuint linkProgram(const char* vertex, const char* fragment, const char* what, std::string* error) {
  const GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, what, error);
  if (vs == 0) return 0;
  const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment, what, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion, so these go away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    if (error) *error = std::string("renderer: ") + what + " shaders do not link: " + log.c_str();
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void setVec3(GLint location, const Vec3& v) { glUniform3f(location, v.x, v.y, v.z); }

// ---------------------------------------------------------------------------------------------
// Data laid out for the GPU

constexpr GLuint kInstanceAttribute = 4;  // model columns 4..7, colour 8, params 9

// Matches attributes 0 to 3 of the mesh vertex shader. It is all floats, 12 of them or 48 bytes,
// and loadMesh takes the offsets from the fields, so a new field needs a new attribute there and
// in the shader.
struct GpuVertex {
  float position[3];
  float normal[3];
  float colour[4];
  float motion[2];
};

// Per-instance data, copied to the GPU as it stands: 24 floats or 96 bytes. The matrix is stored
// column by column, as the shader rebuilds it from i_model0 to i_model3.
struct InstanceData {
  float model[16];
  float colour[4];
  float params[4];  // phase, glow
};

// Owns its three GL objects, which loadMesh deletes on replacement and release deletes at the end.
// The centre and radius form a sphere in mesh space that also leaves room for the motion swing. An
// indexCount of 0 marks a mesh that is skipped when drawing.
struct GpuMesh {
  std::string name;
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  Vec3 centre{0.0f};
  float radius = 0.0f;
};

// An instance as submitted, waiting for flushWorld. It holds its own copy of the matrix and
// colour, so the caller may change theirs after submit.
struct Queued {
  MeshId mesh;
  InstanceData data;
};

// Carries everything a quad needs, so that text, shapes and images can share one program and often
// one draw call. The fourth style value is unused and stays 0.
struct UiVertex {
  float x, y, u, v;
  std::uint8_t rgba[4];
  float shape[4];  // position from the shape's centre, half size
  float style[4];  // corner radius, border, mode
};

// The fragment shader tells these apart with thresholds at 0.5 and 1.5, so a new mode needs a new
// branch there.
constexpr float kUiGlyph = 0.0f;  // coverage from the font atlas (solid shapes use its solid texel)
constexpr float kUiShape = 1.0f;  // rounded box by distance
constexpr float kUiImage = 2.0f;  // an uploaded image

// A run of uiIndices drawn with one image and one clip rectangle. The indices of a batch must be
// contiguous, which holds because quads are only appended to the last batch.
struct UiBatch {
  TextureId texture = kNoTexture;
  bool clipped = false;
  Rect clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

// Adding 0.5 makes the cast round to nearest: 0.5 becomes 128 and 1.0 becomes 255. Clamping first
// keeps values outside 0 to 1 from overflowing the byte.
std::array<std::uint8_t, 4> toBytes(const Vec4& c) {
  const Vec4 k = glm::clamp(c, Vec4(0.0f), Vec4(1.0f)) * 255.0f + 0.5f;
  return {static_cast<std::uint8_t>(k.x), static_cast<std::uint8_t>(k.y), static_cast<std::uint8_t>(k.z),
          static_cast<std::uint8_t>(k.w)};
}

// The six planes (inward normals) of the view volume of `vp`.
std::array<Vec4, 6> frustumPlanes(const Mat4& vp) {
  // glm indexes a matrix by column first, so a row is gathered from the four columns.
  const auto row = [&vp](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  // A point is inside when -w <= x <= w, and the same for y and z, in clip space. Each inequality
  // turns into one plane: x >= -w is row 3 plus row 0 against the world point, x <= w is row 3
  // minus row 0.
  std::array<Vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (Vec4& p : planes) {
    const float len = glm::length(Vec3(p));
    // With a normal of length 1 the plane gives distances in world units, which sortVisible
    // compares with a sphere's radius.
    if (len > 0.0f) p /= len;
  }
  return planes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct Renderer::Impl {
  // True between a successful init and release. The public calls that reach GL test it, directly
  // or through haveCamera, which is only set when this is true.
  bool ready = false;

  GLuint meshProgram = 0;
  // GL ignores writes to location -1, so a uniform that the linker removed does no harm.
  GLint uPointCount = -1, uPointPlace = -1, uPointColour = -1, uPointAim = -1;
  GLint uViewProj = -1, uSunDirection = -1, uSunColour = -1, uSkyAmbient = -1, uGroundAmbient = -1;
  GLint uFogColour = -1, uFogDensity = -1, uCameraPosition = -1;
  GLuint skyProgram = 0;
  GLint uSkyInverse = -1, uSkyZenith = -1, uSkyHorizon = -1, uSkyFog = -1, uSkySunDirection = -1;
  GLint uSkySunColour = -1, uSkySunDisc = -1;
  GLuint uiProgram = 0;
  GLint uUiScreen = -1, uUiFont = -1, uUiImage = -1;

  // The sky triangle reads no vertex attributes, so it is drawn with this array object, which has
  // none set up.
  GLuint emptyVao = 0;
  // Shared by all meshes and refilled on every world flush that has something to draw.
  GLuint instanceBuffer = 0;
  GLuint uiVao = 0, uiVertexBuffer = 0, uiIndexBuffer = 0;
  GLuint fontTexture = 0;
  std::vector<GLuint> textures{0};  // slot 0 is kNoTexture
  std::vector<GpuMesh> meshes;
  // The transparent comparison lets findMesh look up a string_view without building a string.
  std::map<std::string, MeshId, std::less<>> meshByName;
  FontAtlas font;

  Environment environment;
  RenderStats stats;
  // Counts for the frame being built; endFrame copies them to `stats`, so readers of stats() see a
  // finished frame and not a partial one.
  RenderStats current;
  int width = 0;
  int height = 0;
  // Size of the last finished frame, which captureFrame reads even if a new frame has begun with
  // another size.
  int lastWidth = 0;
  int lastHeight = 0;
  bool inFrame = false;
  bool haveCamera = false;
  CameraView camera;
  std::vector<Queued> queue;
  // Sort key and index into `queue`, so that sorting moves small pairs rather than whole
  // instances.
  std::vector<std::pair<int, std::size_t>> order;
  std::vector<InstanceData> upload;
  std::vector<UiVertex> uiVertices;
  std::vector<std::uint32_t> uiIndices;
  std::vector<UiBatch> uiBatches;
  // Each entry is already cut down to the ones below it, so the last one alone is the clip in
  // force.
  std::vector<Rect> clips;
  // Scratch list for drawText, kept between calls to reuse its memory.
  std::vector<GlyphQuad> glyphs;
  Clock::time_point frameStart;
  Clock::time_point previousFrameStart;
  bool havePreviousFrame = false;

  bool init(std::string* error);
  void release();
  void drawSky();
  void flushWorld();
  void sortVisible(const std::array<Vec4, 6>& planes);
  void prepareWorldPass(const Mat4& viewProj);
  void setPointLights();
  void drawRun(const GpuMesh& mesh, std::size_t start, std::size_t end);
  UiBatch& batchFor(TextureId texture);
  void addQuad(TextureId texture, const Vec2& p0, const Vec2& p1, const Vec2& uv0, const Vec2& uv1,
               const std::array<Vec4, 4>& colours, float mode, const Vec4& shape0, const Vec4& shape1, float radius,
               float border);
  void addShape(const Rect& rect, float radius, const Vec4& colour, float border);
  void flushUi();
};

// Needs a current GL context. On failure it returns with some objects made, and Renderer::init
// then calls release to drop them. All three programs are tried before the check, so when several
// fail `error` holds the last message.
bool Renderer::Impl::init(std::string* error) {
  meshProgram = linkProgram(kMeshVertexShader, kMeshFragmentShader, "mesh", error);
  skyProgram = linkProgram(kSkyVertexShader, kSkyFragmentShader, "sky", error);
  uiProgram = linkProgram(kUiVertexShader, kUiFragmentShader, "interface", error);
  if (meshProgram == 0 || skyProgram == 0 || uiProgram == 0) return false;
  uViewProj = glGetUniformLocation(meshProgram, "u_viewProj");
  uSunDirection = glGetUniformLocation(meshProgram, "u_sunDirection");
  uPointCount = glGetUniformLocation(meshProgram, "u_pointCount");
  uPointPlace = glGetUniformLocation(meshProgram, "u_pointPlace");
  uPointColour = glGetUniformLocation(meshProgram, "u_pointColour");
  uPointAim = glGetUniformLocation(meshProgram, "u_pointAim");
  uSunColour = glGetUniformLocation(meshProgram, "u_sunColour");
  uSkyAmbient = glGetUniformLocation(meshProgram, "u_skyAmbient");
  uGroundAmbient = glGetUniformLocation(meshProgram, "u_groundAmbient");
  uFogColour = glGetUniformLocation(meshProgram, "u_fogColour");
  uFogDensity = glGetUniformLocation(meshProgram, "u_fogDensity");
  uCameraPosition = glGetUniformLocation(meshProgram, "u_cameraPosition");
  uSkyInverse = glGetUniformLocation(skyProgram, "u_inverseViewProj");
  uSkyZenith = glGetUniformLocation(skyProgram, "u_zenith");
  uSkyHorizon = glGetUniformLocation(skyProgram, "u_horizon");
  uSkyFog = glGetUniformLocation(skyProgram, "u_fogColour");
  uSkySunDirection = glGetUniformLocation(skyProgram, "u_sunDirection");
  uSkySunColour = glGetUniformLocation(skyProgram, "u_sunColour");
  uSkySunDisc = glGetUniformLocation(skyProgram, "u_sunDisc");
  uUiScreen = glGetUniformLocation(uiProgram, "u_screen");
  uUiFont = glGetUniformLocation(uiProgram, "u_font");
  uUiImage = glGetUniformLocation(uiProgram, "u_image");

  if (!font.buildEmbedded(error)) return false;
  glGenTextures(1, &fontTexture);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  // Font rows are one byte a pixel and packed tightly. With GL's default alignment of 4, a width
  // that is not a multiple of 4 would be read with gaps and come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE, font.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceBuffer);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVertexBuffer);
  glGenBuffers(1, &uiIndexBuffer);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer);
  // The array object remembers its index buffer, so this binding has to happen while uiVao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so bytes 0 to 255 arrive in the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, style)));
  glBindVertexArray(0);

  // One check covers the calls above, because GL holds an error until it is read.
  const GLenum status = glGetError();
  if (status != GL_NO_ERROR) {
    if (error) *error = "renderer: GL error " + std::to_string(status) + " while setting up";
    return false;
  }
  return true;
}

// Copes with a half-finished init: names that were never made are 0 and are skipped. Mesh and
// texture ids handed out before this no longer refer to anything. The GL context must still be
// current when there are objects to delete.
void Renderer::Impl::release() {
  for (GpuMesh& m : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertexBuffer);
    glDeleteBuffers(1, &m.indexBuffer);
  }
  meshes.clear();
  meshByName.clear();
  for (GLuint t : textures) {
    if (t != 0) glDeleteTextures(1, &t);
  }
  // Keeps slot 0 as the entry for kNoTexture, so ids from loadTexture start at 1 again.
  textures.assign(1, 0);
  const auto dropProgram = [](GLuint& p) {
    if (p != 0) glDeleteProgram(p);
    p = 0;
  };
  dropProgram(meshProgram);
  dropProgram(skyProgram);
  dropProgram(uiProgram);
  const auto dropBuffer = [](GLuint& b) {
    if (b != 0) glDeleteBuffers(1, &b);
    b = 0;
  };
  dropBuffer(instanceBuffer);
  dropBuffer(uiVertexBuffer);
  dropBuffer(uiIndexBuffer);
  const auto dropVao = [](GLuint& v) {
    if (v != 0) glDeleteVertexArrays(1, &v);
    v = 0;
  };
  dropVao(emptyVao);
  dropVao(uiVao);
  if (fontTexture != 0) glDeleteTextures(1, &fontTexture);
  fontTexture = 0;
  ready = false;
}

void Renderer::Impl::drawSky() {
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  // Only the camera's rotation is used; with its position left out, the sky stays equally far away
  // wherever the camera goes.
  const Mat4 view = cameraViewMatrix(Vec3(0.0f), camera.rotation);
  const Mat4 projection = cameraProjectionMatrix(camera.fieldOfView, aspect, camera.nearPlane, camera.farPlane);
  const Mat4 inverse = glm::inverse(projection * view);
  // The sky is only a backdrop: it neither tests nor writes depth, so everything drawn later in
  // the pass can cover it.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram);
  glUniformMatrix4fv(uSkyInverse, 1, GL_FALSE, &inverse[0][0]);
  setVec3(uSkyZenith, environment.skyZenith);
  setVec3(uSkyHorizon, environment.skyHorizon);
  setVec3(uSkyFog, environment.fogColour);
  setVec3(uSkySunDirection, glm::normalize(environment.sunDirection));
  setVec3(uSkySunColour, environment.sunColour);
  glUniform1f(uSkySunDisc, environment.sunDisc ? 1.0f : 0.0f);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // glClear obeys this mask, so left off it could stop a later depth clear from working.
  glDepthMask(GL_TRUE);
  ++current.drawCalls;
  current.triangles += 1;
}

// Keeps what can be seen, grouped by mesh, see-through objects after solid ones.
void Renderer::Impl::sortVisible(const std::array<Vec4, 6>& planes) {
  order.clear();
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Queued& q = queue[i];
    const GpuMesh& mesh = meshes[static_cast<std::size_t>(q.mesh)];
    // Meshes without usable indices are dropped here and do not count as culled.
    if (mesh.indexCount == 0) continue;
    const float* m = q.data.model;
    const Vec3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
    // Moves the sphere's centre into world space, which is the model matrix times the centre,
    // written out by columns.
    const Vec3 centre = c0 * mesh.centre.x + c1 * mesh.centre.y + c2 * mesh.centre.z + Vec3(m[12], m[13], m[14]);
    // The longest column is the largest scale of the three axes. With scales 1, 1 and 3 the radius
    // is tripled, so the sphere still encloses the stretched mesh.
    const float radius = mesh.radius * std::max({glm::length(c0), glm::length(c1), glm::length(c2)});
    bool visible = true;
    for (const Vec4& p : planes) {
      // Out of view only when the whole sphere lies behind one plane. A sphere near a corner of
      // the view may pass although nothing of it shows, which costs some drawing but loses no
      // object.
      if (glm::dot(Vec3(p), centre) + p.w < -radius) {
        visible = false;
        break;
      }
    }
    if (!visible) {
      ++current.culled;
      continue;
    }
    const bool seeThrough = q.data.colour[3] < 0.999f;
    // The key packs the mesh and one flag: mesh 3 gives 6, or 7 when its instance alpha is below
    // 0.999. Equal keys are ordered by the index, so instances of one group keep the order they
    // were submitted in.
    order.emplace_back(q.mesh * 2 + (seeThrough ? 1 : 0), i);
  }
  std::sort(order.begin(), order.end());
}

// The first few point and spot lights of the environment, for the mesh program in use.
void Renderer::Impl::setPointLights() {
  const int n = std::min(static_cast<int>(environment.pointLights.size()), Environment::kMaxPointLights);
  std::array<Vec4, Environment::kMaxPointLights> place{}, colour{};
  std::array<Vec3, Environment::kMaxPointLights> aim{};
  for (int i = 0; i < n; ++i) {
    const PointLightDesc& p = environment.pointLights[i];
    // An infinite or NaN intensity becomes 0, since it would otherwise spread through the light
    // sum of every lit pixel.
    const float intensity = std::isfinite(p.intensity) ? std::max(p.intensity, 0.0f) : 0.0f;
    place[i] = Vec4(p.position, std::max(p.range, 0.0f));
    // The shader compares against the cosine of half the cone: 60 degrees gives cos 30, about
    // 0.866. A value of -1 accepts every direction, which makes an all-round light.
    const float cone = p.spotAngle > 0.0f ? std::cos(glm::radians(std::min(p.spotAngle, 179.0f) * 0.5f)) : -1.0f;
    colour[i] = Vec4(p.colour * intensity, cone);
    // Too short a direction cannot be normalised, so such a light points straight down.
    aim[i] = glm::length(p.direction) > 1e-4f ? glm::normalize(p.direction) : Vec3(0, -1, 0);
  }
  glUniform1i(uPointCount, n);
  // The whole arrays are sent, with zeros in the unused slots; the shader stops at u_pointCount.
  glUniform4fv(uPointPlace, Environment::kMaxPointLights, &place[0][0]);
  glUniform4fv(uPointColour, Environment::kMaxPointLights, &colour[0][0]);
  glUniform3fv(uPointAim, Environment::kMaxPointLights, &aim[0][0]);
}

// The mesh program, its light and fog, and the depth and face state of solid objects.
void Renderer::Impl::prepareWorldPass(const Mat4& viewProj) {
  // The program has to be in use first, because glUniform calls write to the current program.
  glUseProgram(meshProgram);
  glUniformMatrix4fv(uViewProj, 1, GL_FALSE, &viewProj[0][0]);
  setVec3(uSunDirection, glm::normalize(environment.sunDirection));
  setVec3(uSunColour, environment.sunColour);
  setVec3(uSkyAmbient, environment.skyAmbient);
  setVec3(uGroundAmbient, environment.groundAmbient);
  setVec3(uFogColour, environment.fogColour);
  // Overlay cameras get no fog: a density of 0 makes the fog share 1 - exp(0), which is 0.
  glUniform1f(uFogDensity, camera.layer == CameraLayer::World ? std::max(environment.fogDensity, 0.0f) : 0.0f);
  setVec3(uCameraPosition, camera.position);
  setPointLights();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Triangles are wound with cross(b - a, c - a) outward; in the left-handed view that turns
  // clockwise on screen.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
}

// One instanced draw of the sorted instances [start, end) of one mesh.
void Renderer::Impl::drawRun(const GpuMesh& mesh, std::size_t start, std::size_t end) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // ES 3.0 has no draw call that starts at a later instance, so the instance attributes are
  // pointed at the first one's bytes instead. Start 10 gives an offset of 960, at 96 bytes an
  // instance.
  const std::size_t base = start * sizeof(InstanceData);
  for (GLuint k = 0; k < 4; ++k) {
    glVertexAttribPointer(kInstanceAttribute + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, model) + k * 4 * sizeof(float)));
  }
  glVertexAttribPointer(kInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<const void*>(base + offsetof(InstanceData, colour)));
  glVertexAttribPointer(kInstanceAttribute + 5, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<const void*>(base + offsetof(InstanceData, params)));
  const GLsizei count = static_cast<GLsizei>(end - start);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
  ++current.drawCalls;
  // Counts triangles over all instances: 36 indices drawn 5 times add 60.
  current.triangles += mesh.indexCount / 3 * count;
  current.instances += count;
}

// Draws the queue with the camera and environment held now, so it must run before either is
// replaced. The queue is empty afterwards on every path, including when there is no camera or
// nothing is in view.
void Renderer::Impl::flushWorld() {
  if (!haveCamera || queue.empty()) {
    queue.clear();
    return;
  }
  const Mat4 viewProj = cameraViewProjection(camera, static_cast<float>(width), static_cast<float>(height));
  sortVisible(frustumPlanes(viewProj));
  if (order.empty()) {
    queue.clear();
    return;
  }
  upload.resize(order.size());
  // Copied in sorted order, so the instances of one group lie side by side and a single draw can
  // cover them.
  for (std::size_t i = 0; i < order.size(); ++i) upload[i] = queue[order[i].second].data;
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // Giving the buffer new storage at each flush lets the driver keep the old contents for draws
  // still in flight instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)), upload.data(),
               GL_STREAM_DRAW);
  prepareWorldPass(viewProj);

  bool blending = false;
  // Walks the sorted list in runs of equal keys. Keys 2, 2, 2, 5 make the runs [0, 3) and [3, 4),
  // so two draw calls. The inner loop takes at least one entry, which guarantees progress.
  for (std::size_t start = 0, end = 0; start < order.size(); start = end) {
    const int key = order[start].first;
    while (end < order.size() && order[end].first == key) ++end;
    if ((key & 1) != 0 && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    // Halving the key drops the flag bit and leaves the mesh id.
    drawRun(meshes[static_cast<std::size_t>(key / 2)], start, end);
  }
  glBindVertexArray(0);
  if (blending) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  queue.clear();
}

// Picks the batch for the next quad. Only the last batch is considered, since joining an earlier
// one would change what is painted over what. The returned reference holds until another batch is
// added.
UiBatch& Renderer::Impl::batchFor(TextureId texture) {
  const bool clipped = !clips.empty();
  const Rect clip = clipped ? clips.back() : Rect{};
  if (!uiBatches.empty()) {
    UiBatch& last = uiBatches.back();
    const bool sameClip =
        last.clipped == clipped && (!clipped || (last.clip.x == clip.x && last.clip.y == clip.y &&
                                                 last.clip.width == clip.width && last.clip.height == clip.height));
    // Glyphs and shapes never read the image, so they join a batch of any image.
    if (sameClip && (texture == kNoTexture || last.texture == texture || last.texture == kNoTexture)) {
      // A batch that had no image so far takes on this one. Text, image 3 and more text under the
      // same clip end up in one batch; image 4 after that opens a second.
      if (texture != kNoTexture) last.texture = texture;
      return last;
    }
  }
  UiBatch batch;
  batch.texture = texture;
  batch.clipped = clipped;
  batch.clip = clip;
  // A new batch starts where the index list ends now, so its quad must be appended before any
  // other batch is opened.
  batch.firstIndex = static_cast<std::uint32_t>(uiIndices.size());
  uiBatches.push_back(batch);
  return uiBatches.back();
}

void Renderer::Impl::addQuad(TextureId texture, const Vec2& p0, const Vec2& p1, const Vec2& uv0, const Vec2& uv1,
                             const std::array<Vec4, 4>& colours, float mode, const Vec4& shape0, const Vec4& shape1,
                             float radius, float border) {
  // Outside a frame the quad is dropped without touching the lists.
  if (!inFrame) return;
  UiBatch& batch = batchFor(texture);
  // Taken before the corners are added, because the indices below count from the quad's first
  // vertex.
  const std::uint32_t base = static_cast<std::uint32_t>(uiVertices.size());
  // Corners: top-left, top-right, bottom-right, bottom-left. shape0/shape1 hold the
  // top-left and bottom-right offsets from the shape's centre in x, y and its half size in z, w.
  const std::array<Vec2, 4> positions = {p0, Vec2(p1.x, p0.y), p1, Vec2(p0.x, p1.y)};
  const std::array<Vec2, 4> uvs = {uv0, Vec2(uv1.x, uv0.y), uv1, Vec2(uv0.x, uv1.y)};
  // These offsets are interpolated across the quad, so each pixel learns how far it is from the
  // shape's centre.
  const std::array<Vec2, 4> local = {Vec2(shape0.x, shape0.y), Vec2(shape1.x, shape0.y), Vec2(shape1.x, shape1.y),
                                     Vec2(shape0.x, shape1.y)};
  for (int i = 0; i < 4; ++i) {
    UiVertex v{};
    v.x = positions[static_cast<std::size_t>(i)].x;
    v.y = positions[static_cast<std::size_t>(i)].y;
    v.u = uvs[static_cast<std::size_t>(i)].x;
    v.v = uvs[static_cast<std::size_t>(i)].y;
    const auto rgba = toBytes(colours[static_cast<std::size_t>(i)]);
    std::memcpy(v.rgba, rgba.data(), 4);
    v.shape[0] = local[static_cast<std::size_t>(i)].x;
    v.shape[1] = local[static_cast<std::size_t>(i)].y;
    // The half size is the same at all four corners, so interpolation leaves it unchanged.
    v.shape[2] = shape0.z;
    v.shape[3] = shape0.w;
    v.style[0] = radius;
    v.style[1] = border;
    v.style[2] = mode;
    uiVertices.push_back(v);
  }
  // Two triangles share the diagonal from top-left to bottom-right. flushUi turns face culling
  // off, so their winding does not matter.
  for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) uiIndices.push_back(base + k);
  batch.indexCount += 6;
}

// Draws a rounded box by distance in the shader. A border of 0 fills it; a larger one keeps only a
// ring of that many pixels inside the edge. Empty or negative sizes draw nothing.
void Renderer::Impl::addShape(const Rect& rect, float radius, const Vec4& colour, float border) {
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  const Vec2 half(rect.width * 0.5f, rect.height * 0.5f);
  // A corner cannot be rounder than half the shorter side: a 20 by 10 box with radius 99 gets 5
  // and becomes a pill.
  const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // One pixel of margin so the smoothed edge is not cut off.
  const Vec2 margin(1.0f);
  const Vec2 p0 = Vec2(rect.x, rect.y) - margin;
  const Vec2 p1 = Vec2(rect.right(), rect.bottom()) + margin;
  // Grown by the same pixel as the quad, so the offsets stay true pixel distances, while z and w
  // keep the real half size.
  const Vec4 s0(-half.x - 1.0f, -half.y - 1.0f, half.x, half.y);
  const Vec4 s1(half.x + 1.0f, half.y + 1.0f, half.x, half.y);
  addQuad(kNoTexture, p0, p1, Vec2(0.0f), Vec2(0.0f), {colour, colour, colour, colour}, kUiShape, s0, s1, r,
          std::max(border, 0.0f));
}

// Runs after the world is drawn and ignores depth, so the interface lies on top; within it, quads
// appear in the order they were added.
void Renderer::Impl::flushUi() {
  if (uiIndices.empty()) return;
  // Bound first because the index buffer binding below is stored in the bound array object.
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndices.size() * sizeof(std::uint32_t)),
               uiIndices.data(), GL_STREAM_DRAW);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour mixes by the source alpha, while alpha itself adds up as coverage rather than being
  // multiplied by itself.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram);
  glUniform2f(uUiScreen, static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  // Texture units: the font stays on unit 0 for all batches, and the image on unit 1 changes with
  // the batch.
  glUniform1i(uUiFont, 0);
  glUniform1i(uUiImage, 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  for (const UiBatch& batch : uiBatches) {
    if (batch.indexCount == 0) continue;
    glActiveTexture(GL_TEXTURE1);
    const GLuint image = batch.texture > 0 && static_cast<std::size_t>(batch.texture) < textures.size()
                             ? textures[static_cast<std::size_t>(batch.texture)]
                             : 0;
    // Without an image the font texture stands in, so the second sampler still has a texture
    // bound.
    glBindTexture(GL_TEXTURE_2D, image != 0 ? image : fontTexture);
    if (batch.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards, so a pixel that the clip only partly covers is still drawn.
      const int x0 = static_cast<int>(std::floor(batch.clip.x));
      const int y0 = static_cast<int>(std::floor(batch.clip.y));
      const int x1 = static_cast<int>(std::ceil(batch.clip.right()));
      const int y1 = static_cast<int>(std::ceil(batch.clip.bottom()));
      // GL measures the scissor box from the bottom of the screen. With a height of 600, a clip
      // from y 100 to 150 starts at 450. A clip of zero size lets nothing through.
      glScissor(x0, height - y1, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstIndex) * sizeof(std::uint32_t)));
    ++current.drawCalls;
    current.triangles += static_cast<int>(batch.indexCount / 3);
  }
  // The scissor test also limits glClear, so it must not stay on past this pass.
  glDisable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects if the renderer is ready, so the context has to outlive it.
Renderer::~Renderer() { shutdown(); }

// May be called again: the old objects are released first. A failed attempt releases directly,
// because shutdown does nothing while `ready` is false.
bool Renderer::init(std::string* error) {
  shutdown();
  if (!impl_->init(error)) {
    impl_->release();
    return false;
  }
  impl_->ready = true;
  return true;
}

void Renderer::shutdown() {
  if (impl_->ready) impl_->release();
}

bool Renderer::ready() const { return impl_->ready; }

// Returns a loaded mesh at once and builds a factory mesh on its first use. A name the factory
// does not know is not remembered, so asking again tries again.
MeshId Renderer::findMesh(std::string_view name) {
  const auto found = impl_->meshByName.find(name);
  if (found != impl_->meshByName.end()) return found->second;
  if (!impl_->ready) return kNoMesh;
  std::optional<MeshData> built = MeshFactory::build(name);
  if (!built) return kNoMesh;
  return loadMesh(name, *built);
}

// Loading under a name already in use replaces the geometry but keeps the id, so ids held
// elsewhere show the new shape.
MeshId Renderer::loadMesh(std::string_view name, const MeshData& data) {
  if (!impl_->ready) return kNoMesh;
  MeshId id;
  const auto found = impl_->meshByName.find(name);
  if (found != impl_->meshByName.end()) {
    id = found->second;
    GpuMesh& old = impl_->meshes[static_cast<std::size_t>(id)];
    glDeleteVertexArrays(1, &old.vao);
    glDeleteBuffers(1, &old.vertexBuffer);
    glDeleteBuffers(1, &old.indexBuffer);
  } else {
    id = static_cast<MeshId>(impl_->meshes.size());
    impl_->meshes.emplace_back();
    impl_->meshByName.emplace(std::string(name), id);
  }
  GpuMesh& mesh = impl_->meshes[static_cast<std::size_t>(id)];
  // Starts from an empty record, so no deleted GL name or old bounds are left over from the mesh
  // being replaced.
  mesh = GpuMesh{};
  mesh.name = std::string(name);

  std::vector<GpuVertex> vertices(data.vertices.size());
  for (std::size_t i = 0; i < data.vertices.size(); ++i) {
    const MeshVertex& v = data.vertices[i];
    vertices[i] = {{v.position.x, v.position.y, v.position.z},
                   {v.normal.x, v.normal.y, v.normal.z},
                   {v.colour.x, v.colour.y, v.colour.z, v.colour.w},
                   {v.motion.x, v.motion.y}};
  }
  // Indices past the vertex list would read outside the buffer on the GPU; such a mesh is drawn empty.
  bool indicesValid = data.indices.size() % 3 == 0;
  for (std::uint32_t index : data.indices) indicesValid = indicesValid && index < data.vertices.size();
  const MeshBounds bounds = data.bounds();
  // The middle of the bounding box serves as the sphere's centre; the radius then reaches to the
  // farthest vertex.
  mesh.centre = (bounds.min + bounds.max) * 0.5f;
  float radius = 0.0f;
  for (const MeshVertex& v : data.vertices) radius = std::max(radius, glm::length(v.position - mesh.centre));
  // The shader moves vertices by up to their motion amount, so the radius grows by the largest.
  // Without it a mesh could vanish at the screen's edge while a moving part still shows.
  mesh.radius = radius + data.maxMotion();
  mesh.indexCount = indicesValid ? static_cast<GLsizei>(data.indices.size()) : 0;

  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vertexBuffer);
  glGenBuffers(1, &mesh.indexBuffer);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuVertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuVertex, motion)));
  glBindBuffer(GL_ARRAY_BUFFER, impl_->instanceBuffer);
  for (GLuint k = 0; k < 6; ++k) {
    glEnableVertexAttribArray(kInstanceAttribute + k);
    // The null offset is a placeholder: drawRun points these attributes at its own run before each
    // draw.
    glVertexAttribPointer(kInstanceAttribute + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), nullptr);
    // Steps to the next value once per instance instead of once per vertex.
    glVertexAttribDivisor(kInstanceAttribute + k, 1);
  }
  // Stored in the mesh's array object, which must therefore still be bound; drawRun relies on it
  // and binds no index buffer itself.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
  if (indicesValid) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  return id;
}

int Renderer::meshTriangles(MeshId mesh) const {
  if (mesh < 0 || static_cast<std::size_t>(mesh) >= impl_->meshes.size()) return 0;
  return impl_->meshes[static_cast<std::size_t>(mesh)].indexCount / 3;
}

// Expects width x height x 4 bytes, with the first row at v = 0, which drawImage puts at the top
// by default coordinates of the caller's choice.
TextureId Renderer::loadTexture(int width, int height, const std::uint8_t* rgba) {
  if (!impl_->ready || width <= 0 || height <= 0 || rgba == nullptr) return kNoTexture;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Reuses the first slot freed by unloadTexture, starting at 1 because 0 means no texture. An id
  // may thus come to name another image after it is unloaded, so callers must let go of it then.
  for (std::size_t i = 1; i < impl_->textures.size(); ++i) {
    if (impl_->textures[i] == 0) {
      impl_->textures[i] = texture;
      return static_cast<TextureId>(i);
    }
  }
  impl_->textures.push_back(texture);
  return static_cast<TextureId>(impl_->textures.size() - 1);
}

void Renderer::unloadTexture(TextureId texture) {
  if (texture <= 0 || static_cast<std::size_t>(texture) >= impl_->textures.size()) return;
  GLuint& t = impl_->textures[static_cast<std::size_t>(texture)];
  if (t != 0) glDeleteTextures(1, &t);
  // The slot stays in the table as 0, which keeps the other ids unchanged and makes drawImage skip
  // this one.
  t = 0;
}

// Clears everything recorded for the previous frame, also when GL is not ready, so the lists
// cannot grow from frame to frame.
void Renderer::beginFrame(int width, int height) {
  Impl& s = *impl_;
  s.frameStart = Clock::now();
  s.current = RenderStats{};
  // Measures from one frame start to the next, so it includes waiting and work outside the
  // renderer. The first frame has nothing to measure from.
  if (s.havePreviousFrame) {
    s.current.frameSeconds = std::chrono::duration<double>(s.frameStart - s.previousFrameStart).count();
  }
  s.previousFrameStart = s.frameStart;
  s.havePreviousFrame = true;
  // At least 1, so the aspect ratio and the pixel mapping never divide by zero, even for a
  // minimised window.
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  s.inFrame = true;
  s.haveCamera = false;
  s.queue.clear();
  s.uiVertices.clear();
  s.uiIndices.clear();
  s.uiBatches.clear();
  s.clips.clear();
  if (!s.ready) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, s.width, s.height);
  // glClear obeys the scissor box and the write masks, so they are reset before it.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(s.environment.clearColour.x, s.environment.clearColour.y, s.environment.clearColour.z, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Instances already queued are drawn first, under the light they were submitted with. The sky is
// painted in setCamera, so a change meant for the sky has to come before that call.
void Renderer::setEnvironment(const Environment& environment) {
  impl_->flushWorld();
  impl_->environment = environment;
}

const Environment& Renderer::environment() const { return impl_->environment; }

// Starts a new pass within a frame. The order matters: the queue is drawn with the old camera
// before it is replaced, and drawSky reads the new one.
void Renderer::setCamera(const CameraView& camera) {
  Impl& s = *impl_;
  if (!s.inFrame || !s.ready) return;
  s.flushWorld();
  s.camera = camera;
  s.haveCamera = true;
  // Starts depth afresh, so this camera's objects cover those of earlier cameras however near
  // those were.
  glClear(GL_DEPTH_BUFFER_BIT);
  if (camera.layer == CameraLayer::World) s.drawSky();
}

// Only records the instance; without a camera, or with an id outside the table, it does nothing.
void Renderer::submit(MeshId mesh, const Mat4& model, const Vec4& colour, float phase, float glow) {
  Impl& s = *impl_;
  if (!s.haveCamera || mesh < 0 || static_cast<std::size_t>(mesh) >= s.meshes.size()) return;
  Queued q;
  q.mesh = mesh;
  // glm stores the matrix by columns without gaps, which is the layout InstanceData needs.
  std::memcpy(q.data.model, &model[0][0], sizeof(q.data.model));
  q.data.colour[0] = colour.x;
  q.data.colour[1] = colour.y;
  q.data.colour[2] = colour.z;
  q.data.colour[3] = colour.w;
  q.data.params[0] = phase;
  q.data.params[1] = glow;
  q.data.params[2] = 0.0f;
  q.data.params[3] = 0.0f;
  s.queue.push_back(q);
}

// Ends the pass, so later submits are ignored until setCamera is called again.
void Renderer::endWorld() {
  impl_->flushWorld();
  impl_->haveCamera = false;
}

void Renderer::drawRect(const Rect& rect, const Vec4& colour) { drawGradient(rect, colour, colour); }

void Renderer::drawGradient(const Rect& rect, const Vec4& from, const Vec4& to, bool horizontal) {
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  // Both texture corners sit on the atlas's solid texel, so the glyph mode leaves the colour as it
  // is and the rectangle can share a batch with text.
  const Vec2 uv = impl_->font.solidUv();
  // Corners: top-left, top-right, bottom-right, bottom-left.
  const std::array<Vec4, 4> colours =
      horizontal ? std::array<Vec4, 4>{from, to, to, from} : std::array<Vec4, 4>{from, from, to, to};
  impl_->addQuad(kNoTexture, Vec2(rect.x, rect.y), Vec2(rect.right(), rect.bottom()), uv, uv, colours, kUiGlyph,
                 Vec4(0.0f), Vec4(0.0f), 0.0f, 0.0f);
}

void Renderer::drawRoundedRect(const Rect& rect, float radius, const Vec4& colour, float border) {
  impl_->addShape(rect, radius, colour, border);
}

// A square box whose corner radius is half its side, which the distance formula turns into a
// circle.
void Renderer::drawCircle(const Vec2& centre, float radius, const Vec4& colour, float border) {
  impl_->addShape(Rect{centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f}, radius, colour, border);
}

void Renderer::drawImage(TextureId texture, const Rect& rect, const Vec4& tint, const Rect& uv) {
  if (texture <= 0 || static_cast<std::size_t>(texture) >= impl_->textures.size() ||
      impl_->textures[static_cast<std::size_t>(texture)] == 0) {
    return;
  }
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  impl_->addQuad(texture, Vec2(rect.x, rect.y), Vec2(rect.right(), rect.bottom()), Vec2(uv.x, uv.y),
                 Vec2(uv.right(), uv.bottom()), {tint, tint, tint, tint}, kUiImage, Vec4(0.0f), Vec4(0.0f), 0.0f, 0.0f);
}

void Renderer::drawText(std::string_view text, const Rect& box, const TextStyle& style, const Vec4& colour) {
  Impl& s = *impl_;
  // The font is built during init, so text asked for before that draws nothing.
  if (!s.font.ready()) return;
  s.glyphs.clear();
  s.font.layout(text, box, style, s.glyphs);
  for (const GlyphQuad& g : s.glyphs) {
    s.addQuad(kNoTexture, g.min, g.max, g.uvMin, g.uvMax, {colour, colour, colour, colour}, kUiGlyph, Vec4(0.0f),
              Vec4(0.0f), 0.0f, 0.0f);
  }
}

Vec2 Renderer::measureText(std::string_view text, float size, float wrapWidth) const {
  return impl_->font.measure(text, size, wrapWidth);
}

// A nested clip can only shrink: x 80 to 150 inside an outer 0 to 100 leaves 80 to 100. Rectangles
// that do not meet give a size of 0, which hides everything. Each push should have its pop;
// beginFrame drops what is left over.
void Renderer::pushClip(const Rect& rect) {
  Rect r = rect;
  if (!impl_->clips.empty()) {
    const Rect& outer = impl_->clips.back();
    const float x0 = std::max(r.x, outer.x);
    const float y0 = std::max(r.y, outer.y);
    const float x1 = std::min(r.right(), outer.right());
    const float y1 = std::min(r.bottom(), outer.bottom());
    r = Rect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
  }
  impl_->clips.push_back(r);
}

void Renderer::popClip() {
  if (!impl_->clips.empty()) impl_->clips.pop_back();
}

// The world is flushed before the interface, so the interface covers it. The statistics are
// published last, when both have been counted.
void Renderer::endFrame() {
  Impl& s = *impl_;
  if (!s.inFrame) return;
  if (s.ready) {
    s.flushWorld();
    s.flushUi();
  }
  s.haveCamera = false;
  s.inFrame = false;
  s.lastWidth = s.width;
  s.lastHeight = s.height;
  // Processor time since beginFrame; the GPU may still be working on the frame.
  s.current.cpuSeconds = std::chrono::duration<double>(Clock::now() - s.frameStart).count();
  s.stats = s.current;
}

const FontAtlas& Renderer::font() const { return impl_->font; }

const RenderStats& Renderer::stats() const { return impl_->stats; }

// Reads back the default framebuffer, so it belongs after endFrame and before the window swaps
// buffers, when the contents may be lost. The image is left alone on failure.
bool Renderer::captureFrame(Image& image, std::string* error) const {
  const Impl& s = *impl_;
  if (!s.ready || s.lastWidth <= 0 || s.lastHeight <= 0) {
    if (error) *error = "screenshot: no frame has been drawn";
    return false;
  }
  const int w = s.lastWidth;
  const int h = s.lastHeight;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // RGBA bytes are a format that ES accepts for reading from an ordinary colour buffer, so alpha
  // is read too and dropped below.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const GLenum status = glGetError();
  if (status != GL_NO_ERROR) {
    if (error) *error = "screenshot: reading the frame failed (GL error " + std::to_string(status) + ")";
    return false;
  }
  // GL rows run from the bottom; images from the top.
  image.width = w;
  image.height = h;
  image.channels = 3;
  image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    // Flips the rows: with h = 3, output row 0 comes from row 2 of the read data.
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4;
    std::uint8_t* dst = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return true;
}

bool Renderer::saveScreenshot(const std::string& path, std::string* error) const {
  Image image;
  if (!captureFrame(image, error)) return false;
  return writePng(path, image, error);
}

}  // namespace sky
