// The renderer must run on a phone's OpenGL ES 3.0: its shaders compile as GLSL ES 3.00 (checked
// with glslangValidator from Debian's glslang-tools, which tools/setup.sh installs) and no call
// or enum that only desktop GL has appears in src/platform/render.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The environment variable wins when it is set and not empty; otherwise the macro of the same
// name, fixed when the test was built, gives the source root.
fs::path renderFolder() {
  const char* src = std::getenv("SKYHUNT_SOURCE_DIR");
  return fs::path(src && *src ? src : SKYHUNT_SOURCE_DIR) / "src" / "platform" / "render";
}

// Pairs each file name with its whole text. Subfolders are not entered, and directory_iterator
// promises no order, so a test must not depend on which file comes first.
std::vector<std::pair<std::string, std::string>> renderSources() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : fs::directory_iterator(renderFolder())) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path());
    std::ostringstream ss;
    ss << in.rdbuf();
    out.emplace_back(e.path().filename().string(), ss.str());
  }
  return out;
}

// Desktop GL that ES 3.0 lacks: fixed function, 1D and rectangle textures, BGRA uploads,
// desktop-only state, and the desktop spellings of calls that ES names with an "f".
const char* const kDesktopOnly[] = {"glBegin",
                                    "glEnd",
                                    "glVertex3f",
                                    "glColor4f",
                                    "glMatrixMode",
                                    "glLoadIdentity",
                                    "glPushMatrix",
                                    "glOrtho",
                                    "glPushAttrib",
                                    "glPolygonMode",
                                    "glPointSize",
                                    "glLineStipple",
                                    "glClearDepth",
                                    "glDepthRange",
                                    "glDrawBuffer",
                                    "glGetTexImage",
                                    "glTexImage1D",
                                    "glMapBuffer",
                                    "glPrimitiveRestartIndex",
                                    "glBindFragDataLocation",
                                    "glEnableClientState",
                                    "glVertexPointer",
                                    "glShadeModel",
                                    "glAlphaFunc",
                                    "GL_QUADS",
                                    "GL_POLYGON",
                                    "GL_CLAMP",
                                    "GL_CLAMP_TO_BORDER",
                                    "GL_TEXTURE_1D",
                                    "GL_TEXTURE_RECTANGLE",
                                    "GL_DOUBLE",
                                    "GL_BGRA",
                                    "GL_BGR",
                                    "GL_UNSIGNED_INT_8_8_8_8",
                                    "GL_LINE_SMOOTH",
                                    "GL_ALPHA_TEST",
                                    "GL_PRIMITIVE_RESTART",
                                    "GL_TEXTURE_BORDER_COLOR",
                                    "GL_PROGRAM_POINT_SIZE"};

TEST(GlesOnly, NoDesktopOnlyCallOrEnumInTheRenderer) {
  const auto sources = renderSources();
  // With no sources the loops below would pass without checking anything.
  ASSERT_FALSE(sources.empty());
  for (const char* name : kDesktopOnly) {
    // The name must stand alone as an identifier: GL_CLAMP does not match inside GL_CLAMP_TO_EDGE,
    // nor glDrawBuffer inside glDrawBuffers. The raw text is searched, so a name in a renderer
    // comment fails the test too.
    const std::regex word(std::string("(^|[^A-Za-z0-9_])") + name + "([^A-Za-z0-9_]|$)");
    for (const auto& [file, text] : sources) EXPECT_FALSE(std::regex_search(text, word)) << file << ": " << name;
  }
}

// The checker itself catches a desktop call, so the list above is not read wrongly.
TEST(GlesOnly, TheWordMatchTellsADesktopCallFromItsEsSpelling) {
  // A hand-written copy of the pattern built in the test above; change both together, or this test
  // proves nothing about the one in use.
  const std::regex word("(^|[^A-Za-z0-9_])glClearDepth([^A-Za-z0-9_]|$)");
  EXPECT_TRUE(std::regex_search("  glClearDepth(1.0);", word));
  EXPECT_FALSE(std::regex_search("  glClearDepthf(1.0f);", word));
}

// The name and stage form the temporary file's name, and the stage is also handed to the
// validator.
struct Shader {
  std::string name;
  std::string stage;  // vert or frag
  std::string source;
};

// Shaders are raw strings named k...VertexShader / k...FragmentShader.
std::vector<Shader> shaders() {
  std::vector<Shader> out;
  // Group 1 is the name after the k, group 2 the stage: kMeshVertexShader would give "MeshVertex"
  // and "vert". The match ends just past the opening bracket, where the shader text begins. Other
  // spacing or a raw string delimiter would hide a shader from this search.
  const std::regex decl(R"(k([A-Za-z0-9]*)(Vertex|Fragment)Shader = R"\()");
  for (const auto& [file, text] : renderSources()) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), decl); it != std::sregex_iterator(); ++it) {
      const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
      // A raw string without a delimiter ends at its first )" so this finds the same end as the
      // compiler does.
      const std::size_t end = text.find(")\"", start);
      if (end == std::string::npos) continue;
      out.push_back(
          {(*it)[1].str() + (*it)[2].str(), (*it)[2] == "Vertex" ? "vert" : "frag", text.substr(start, end - start)});
    }
  }
  return out;
}

TEST(GlesOnly, EveryShaderValidatesAsGlslEs300) {
  ASSERT_EQ(std::system("command -v glslangValidator > /dev/null 2>&1"), 0)
      << "glslangValidator is missing: tools/setup.sh installs glslang-tools";
  const std::vector<Shader> all = shaders();
  // Also catches a pattern that has stopped matching, which would leave the loop nothing to
  // validate.
  EXPECT_GE(all.size(), 6u);  // the mesh, sky and interface pairs at least
  skytest::TempDir dir;
  for (const Shader& s : all) {
    SCOPED_TRACE(s.name);
    // Searching backwards from position 0 can match only at the start. GLSL ES wants the version
    // line first, so not even a newline may come before it.
    EXPECT_EQ(s.source.rfind("#version 300 es\n", 0), 0u);
    const fs::path file = dir.path() / (s.name + "." + s.stage);
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // validator opens it.
    std::ofstream(file) << s.source;
    // Folding stderr into stdout lets the pipe carry all messages into the failure text.
    const std::string command = "glslangValidator -S " + s.stage + " '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // The output is read to its end before pclose, so the validator is not cut off while writing.
    // A zero status means it exited with 0.
    EXPECT_EQ(pclose(pipe), 0) << output;
  }
}

}  // namespace
