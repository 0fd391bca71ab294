// The cache of parsed scenes: an entry gives back exactly what parsing gives, any change to the
// scene file or to a file it includes misses it, and a damaged entry is ignored, never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneCache.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

// A component with a whole number, a fraction, a vector and a string, so the cached scenes carry
// several kinds of field value. The defaults matter to nobody but the tests: a live object showing
// count 0 would mean the scene's value was lost on the way.
class Crate : public Component {
 public:
  int count = 0;
  float weight = 0;
  Vec3 size{0};
  std::string label;
};

// The initialiser runs before main, so the type is known before any test parses a scene. Scene
// files must use the quoted name CacheCrate, not the class name.
const bool registered = registerComponent<Crate>("CacheCrate", [](auto& t) {
  t.field("count", &Crate::count)
      .field("weight", &Crate::weight)
      .field("size", &Crate::size)
      .field("label", &Crate::label);
});

// Box is the one place that sets the tag Animal, which the runtime check counts. The change test
// searches for the exact text "count": 2, so spacing matters here.
const char* kTemplates =
    R"({"templates": {"Box": {"tag": "Animal", "components": [{"type": "CacheCrate", "count": 2}]}}})";

// The first "-7" in this text must stay the root's count, because the change test edits the first
// match. Two top-level objects are expected by the damage test.
const char* kScene = R"({
  "include": ["shared.json"],
  "templates": {"Lid": {"name": "Lid", "components": [{"type": "CacheCrate", "label": "lid"}]}},
  "objects": [
    {"id": "root", "name": "Yard", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "components": [{"type": "CacheCrate", "count": -7, "weight": 1.25, "size": [1, 2.5, 3], "label": "big \"one\""}],
     "children": [
       {"template": "Box", "set": {"CacheCrate": {"weight": 4}}},
       {"name": "Off", "active": false, "components": [{"type": "CacheCrate", "enabled": false}]}
     ]},
    {"template": "Lid"}
  ]
})";

// Walks both trees in step, depth first. A failed ASSERT returns from this call alone, so the
// callers go on to compare the siblings.
void expectSame(const ObjectDesc& a, const ObjectDesc& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.tag, b.tag);
  EXPECT_EQ(a.layer, b.layer);
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.scope, b.scope);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.rotation, b.rotation);
  EXPECT_EQ(a.scale, b.scale);
  // The loop indexes b by a's count, so a size mismatch has to stop here.
  ASSERT_EQ(a.components.size(), b.components.size()) << a.name;
  for (std::size_t i = 0; i < a.components.size(); ++i) {
    EXPECT_EQ(a.components[i].type, b.components[i].type);
    EXPECT_EQ(a.components[i].enabled, b.components[i].enabled);
    EXPECT_EQ(a.components[i].fields, b.components[i].fields);
    EXPECT_EQ(a.components[i].fields.dump(), b.components[i].fields.dump());  // number kinds kept too
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << a.name;
  for (std::size_t i = 0; i < a.children.size(); ++i) expectSame(a.children[i], b.children[i]);
}

// Leaves out the document's own name and path, which the first test checks separately.
void expectSame(const SceneDoc& a, const SceneDoc& b) {
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t i = 0; i < a.objects.size(); ++i) expectSame(a.objects[i], b.objects[i]);
  ASSERT_EQ(a.templates.size(), b.templates.size());
  // One direction is enough: names are unique and the sizes match, so finding each name of a in b
  // means b has no others.
  for (const auto& [name, desc] : a.templates) {
    ASSERT_TRUE(b.templates.count(name)) << name;
    expectSame(desc, b.templates.at(name));
  }
}

class SceneCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes_.write("shared.json", kTemplates);
    scenes_.write("Yard.json", kScene);
    scenes_.write("build.json", R"({"scenes": ["Yard"]})");
    // The folder is shared by the whole program, so the old value is read before it is replaced
    // and put back in TearDown.
    previous_ = SceneCache::folder();
    SceneCache::setFolder(cache_.str());
  }
  void TearDown() override { SceneCache::setFolder(previous_); }

  std::shared_ptr<SceneDoc> parse() { return Scenes::parseFile(scenes_.str() + "/Yard.json", "Yard"); }
  // Parses once more and says whether the cache answered.
  bool hit(std::shared_ptr<SceneDoc>* doc = nullptr) {
    // The counter is shared too and keeps growing across tests, so only the difference made by
    // this parse is meaningful.
    const int before = SceneCache::counts().hits;
    auto d = parse();
    if (doc) *doc = d;
    return SceneCache::counts().hits == before + 1;
  }
  std::filesystem::path entry() const { return cache_.path() / "Yard.scene"; }

  skytest::TempDir scenes_, cache_;
  std::string previous_;
};

TEST_F(SceneCacheTest, AnEntryGivesBackWhatParsingGives) {
  // The reference document is parsed before cache_ is in use, so the first hit() below still finds
  // no entry there and writes one for the second.
  SceneCache::setFolder("");
  const auto parsed = parse();
  SceneCache::setFolder(cache_.str());
  EXPECT_FALSE(hit());
  std::shared_ptr<SceneDoc> cached;
  ASSERT_TRUE(hit(&cached));
  expectSame(*parsed, *cached);
  EXPECT_EQ(cached->name, "Yard");
  EXPECT_EQ(cached->path, scenes_.str() + "/Yard.json");

  // And a runtime builds the same live objects from it.
  RuntimeOptions o;
  o.headless = true;
  o.scenesDir = scenes_.str();
  Runtime rt(o);
  rt.scenes().loadNow("Yard");
  const Crate* big = rt.find("Yard")->get<Crate>();
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->count, -7);
  EXPECT_FLOAT_EQ(big->weight, 1.25f);
  EXPECT_EQ(big->size, Vec3(1, 2.5f, 3));
  EXPECT_EQ(big->label, "big \"one\"");
  EXPECT_EQ(rt.countWithTag("Animal"), 1);
}

TEST_F(SceneCacheTest, ChangesToTheSceneOrAnIncludedFileMissTheEntry) {
  EXPECT_FALSE(hit());
  EXPECT_TRUE(hit());
  std::string edited = kScene;
  // The replacement has the same length, so the file size does not change and cannot be what gives
  // the edit away.
  edited.replace(edited.find("-7"), 2, "-8");
  scenes_.write("Yard.json", edited);
  std::shared_ptr<SceneDoc> doc;
  EXPECT_FALSE(hit(&doc));
  EXPECT_EQ(doc->objects[0].components[0].fields["count"], -8);
  EXPECT_TRUE(hit());

  std::string shared = kTemplates;
  shared.replace(shared.find("\"count\": 2"), 10, "\"count\": 5");
  scenes_.write("shared.json", shared);
  EXPECT_FALSE(hit(&doc));
  // The document holds the Box instance already expanded from its template, so an edit in
  // shared.json shows up inside the scene's own objects.
  EXPECT_EQ(doc->objects[0].children[0].components[0].fields["count"], 5);
  EXPECT_TRUE(hit());
  // A scene that no longer parses is reported, whatever the cache held.
  scenes_.write("Yard.json", std::string(kScene).replace(1, 0, "oops"));
  EXPECT_THROW(parse(), SceneError);
}

TEST_F(SceneCacheTest, ADamagedEntryIsIgnoredAndReplaced) {
  EXPECT_FALSE(hit());
  std::string bytes;
  {
    // The inner block closes this stream before the loop overwrites the same file.
    std::ifstream in(entry(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Guarantees that the cut at 40 bytes and the change at byte 30 both fall inside the entry.
  ASSERT_GT(bytes.size(), 64u);
  const std::string cuts[] = {bytes.substr(0, bytes.size() - 1),
                              bytes.substr(0, 40),
                              std::string(),
                              bytes + "x",
                              std::string(bytes).replace(bytes.size() / 2, 1, 1, '\x7f'),
                              std::string(bytes).replace(30, 1, 1, '\x01')};
  for (const std::string& damaged : cuts) {
    // The temporary stream is closed at the end of this statement, so the damaged bytes are on
    // disk before the next parse.
    std::ofstream(entry(), std::ios::binary | std::ios::trunc) << damaged;
    std::shared_ptr<SceneDoc> doc;
    EXPECT_FALSE(hit(&doc));
    ASSERT_EQ(doc->objects.size(), 2u);
    EXPECT_TRUE(hit());  // rewritten whole
  }
}

TEST(SceneCacheDecode, TruncatedOrGarbledBytesNeverGiveADoc) {
  auto doc = Scenes::parseText(R"({"objects": [{"name": "A", "components": [{"type": "CacheCrate", "size": [1, 2, 3]}],
                                   "children": [{"name": "B"}]}]})",
                               "A");
  const std::string bytes = SceneCache::encode(*doc);
  // Shows the intact bytes decode, so the nulls below come from the truncation.
  ASSERT_NE(SceneCache::decode(bytes), nullptr);
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_EQ(SceneCache::decode(bytes.substr(0, n)), nullptr) << n;
  // Huge counts and lengths where a size is expected.
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
    std::string bad = bytes;
    // Read as a little-endian 32-bit number these bytes are 2147483647. The window slides one byte
    // at a time, so it covers each count and length wherever it lies. The result is not checked,
    // since a changed value may still decode.
    bad.replace(at, 4, "\xff\xff\xff\x7f", 4);
    SceneCache::decode(bad);  // must not crash or exhaust memory
  }
}

}  // namespace
