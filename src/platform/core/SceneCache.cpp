/*
 * Answers a scene load from a binary entry on disk when that entry still fits, and otherwise runs
 * the caller's parser and writes a new entry. load hashes the scene text and asks lookUp, which
 * checks the build, text and include hashes and then the payload's own hash before decode rebuilds
 * the document. After a miss, store writes the same fields in the same order around the bytes from
 * encode. Writer and Reader mirror one another, so a change to one needs the matching change in
 * the other.
 */
#include "platform/core/SceneCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/Scenes.h"

namespace sky::SceneCache {
namespace {

constexpr uint32_t kMagic = 0x43534b53;  // "SKSC" in the file
constexpr uint32_t kFormat = 1;
constexpr int kMaxDepth = 256;  // nesting of objects or of field values

// A member added to the scene descriptions must be written and read below too (then bump kFormat
// and these sizes); the 64-bit sizes catch one that is not.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(ObjectDesc) == 192 && sizeof(ComponentDesc) == 32 && sizeof(SceneDoc) == 136),
              "the scene descriptions changed: update SceneCache's encoding");

// ---- Content hash: 64 bits, eight bytes at a time (megabytes of scene in a fraction of a ms) ----

uint64_t mix(uint64_t h) {
  // Each step can be undone (a shift-xor or a multiply by an odd constant), so two different
  // inputs never give the same result here.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

uint64_t hashBytes(std::string_view s, uint64_t seed) {
  // The length goes into the start value because the tail below is padded with zeros: without it,
  // "a" and "a" plus a zero byte would hash alike. Passing one hash as the next seed makes a chain
  // that depends on order.
  uint64_t h = seed ^ (s.size() * 0x9e3779b97f4a7c15ULL);
  const char* p = s.data();
  std::size_t left = s.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ (w * 0x87c37b91114253d5ULL)) * 0x4cf5ad432745937fULL;
    h = (h << 31) | (h >> 33);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, left);
  return mix(h ^ tail);
}

// What ties an entry to the program that wrote it: the component types and fields it knows and the
// executable itself, so that an entry from another build is never trusted.
uint64_t buildKey() {
  // Worked out on the first call and kept for the life of the process, so component types must be
  // registered before then to count in the key.
  static const uint64_t key = [] {
    uint64_t h = kFormat;
    for (const TypeInfo* t : TypeInfo::all()) {
      h = hashBytes(t->name, h);
      if (t->base) h = hashBytes(t->base->name, h);
      for (const FieldInfo& f : t->fields) h = hashBytes(f.name, h);
    }
    // Size and modification time stand for the executable's content, which covers a rebuild that
    // leaves all type and field names as they were.
    struct stat st {};
    if (::stat("/proc/self/exe", &st) == 0) {
      h = mix(h ^ static_cast<uint64_t>(st.st_size));
      h = mix(h ^ static_cast<uint64_t>(st.st_mtim.tv_sec) ^ (static_cast<uint64_t>(st.st_mtim.tv_nsec) << 20));
    }
    return h;
  }();
  return key;
}

// ---- Writing ----

class Writer {
 public:
  std::string out;

  void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void f32(float v) { raw(&v, 4); }
  void str(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    out.append(s);
  }
  void vec(const Vec3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void json(const Json& j);
  void object(const ObjectDesc& d);

 private:
  // Copies the value's bytes in the machine's own order, so floats come back exact to the bit.
  void raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
};

// These numbers are stored in the entries: moving one changes the meaning of bytes already written
// and needs a new kFormat.
enum JsonTag : uint8_t { kNull, kFalse, kTrue, kInt, kUnsigned, kFloat, kString, kArray, kObject };

void Writer::json(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean:
      u8(j.get<bool>() ? kTrue : kFalse);
      break;
    case Json::value_t::number_integer:
      u8(kInt);
      // The cast keeps the bit pattern, so -1 is stored as eight 0xff bytes. Separate tags for
      // signed and unsigned give a number back with the type it had.
      u64(static_cast<uint64_t>(j.get<int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      u8(kUnsigned);
      u64(j.get<uint64_t>());
      break;
    case Json::value_t::number_float: {
      u8(kFloat);
      const double d = j.get<double>();
      raw(&d, 8);
      break;
    }
    case Json::value_t::string:
      u8(kString);
      str(j.get_ref<const std::string&>());
      break;
    case Json::value_t::array:
      u8(kArray);
      u32(static_cast<uint32_t>(j.size()));
      for (const Json& e : j) json(e);
      break;
    case Json::value_t::object:
      u8(kObject);
      u32(static_cast<uint32_t>(j.size()));
      for (auto it = j.begin(); it != j.end(); ++it) {
        str(it.key());
        json(it.value());
      }
      break;
    default:
      u8(kNull);
  }
}

void Writer::object(const ObjectDesc& d) {
  str(d.id);
  str(d.name);
  str(d.tag);
  u32(static_cast<uint32_t>(d.layer));
  u8((d.active ? 1 : 0) | (d.scope ? 2 : 0));
  vec(d.position);
  vec(d.rotation);
  vec(d.scale);
  u32(static_cast<uint32_t>(d.components.size()));
  for (const ComponentDesc& c : d.components) {
    // The type goes in by name because a TypeInfo pointer means nothing in another process; the
    // reader looks the name up again.
    str(c.type != nullptr ? c.type->name : std::string());
    u8(c.enabled ? 1 : 0);
    json(c.fields);
  }
  u32(static_cast<uint32_t>(d.children.size()));
  for (const ObjectDesc& child : d.children) object(child);
}

// ---- Reading: every count and length is checked against what is left ----

class Reader {
 public:
  explicit Reader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return p_ == end_; }

  uint8_t u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    raw(&v, 4);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    raw(&v, 8);
    return v;
  }
  float f32() {
    float v = 0;
    raw(&v, 4);
    return v;
  }
  std::string_view view() {
    const uint32_t n = u32();
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) return fail();
    const std::string_view s(p_, n);
    p_ += n;
    return s;
  }
  std::string str() { return std::string(view()); }
  Vec3 vec() {
    // x and y are read in a statement of their own because C++ leaves the evaluation order of
    // function arguments open, and the reads must follow the written order.
    const float x = f32(), y = f32();
    return Vec3(x, y, f32());
  }
  // A count of items each at least `minBytes` long.
  uint32_t count(std::size_t minBytes) {
    const uint32_t n = u32();
    // Dividing avoids the overflow n * minBytes could meet with a 32-bit size_t, and it bounds the
    // resize that follows: with 100 bytes left and minBytes 33, at most 3 items pass. A refused
    // count gives 0, so the caller's loop does not run.
    if (!ok_ || n > static_cast<std::size_t>(end_ - p_) / minBytes) {
      fail();
      return 0;
    }
    return n;
  }
  bool json(Json& j, int depth);
  bool object(ObjectDesc& d, int depth);

 private:
  std::string_view fail() {
    // Jumping to the end makes failure stick: later reads find nothing left and give zero or
    // empty, so a caller may read several fields and test ok_ once. atEnd() is then true as well,
    // so it has to be tested together with ok().
    ok_ = false;
    p_ = end_;
    return {};
  }
  void raw(void* v, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) {
      fail();
      return;
    }
    std::memcpy(v, p_, n);
    p_ += n;
  }

  const char* p_;
  const char* end_;
  bool ok_ = true;
};

bool Reader::json(Json& j, int depth) {
  // Keeps a damaged entry from exhausting the stack: depth 256 passes, 257 fails. A component's
  // fields start one level below their object, so both kinds of nesting draw on the same limit.
  if (depth > kMaxDepth) {
    fail();
    return false;
  }
  switch (u8()) {
    case kNull:
      j = nullptr;
      break;
    case kFalse:
      j = false;
      break;
    case kTrue:
      j = true;
      break;
    case kInt:
      j = static_cast<int64_t>(u64());
      break;
    case kUnsigned:
      j = u64();
      break;
    case kFloat: {
      double d = 0;
      raw(&d, 8);
      j = d;
      break;
    }
    case kString:
      j = str();
      break;
    case kArray: {
      j = Json::array();
      const uint32_t n = count(1);
      auto& a = j.get_ref<Json::array_t&>();
      a.resize(n);
      for (uint32_t i = 0; i < n && ok_; ++i) json(a[i], depth + 1);
      break;
    }
    case kObject: {
      j = Json::object();
      // A member takes at least 5 bytes: 4 for the key's length and 1 for the value's tag.
      const uint32_t n = count(5);
      auto& o = j.get_ref<Json::object_t&>();
      for (uint32_t i = 0; i < n && ok_; ++i) {
        std::string key = str();
        // The writer walked the object in its own key order, so the end is the right hint and
        // spares a search. The value is then read straight into its place.
        json(o.emplace_hint(o.end(), std::move(key), Json())->second, depth + 1);
      }
      break;
    }
    default:
      fail();
  }
  return ok_;
}

bool Reader::object(ObjectDesc& d, int depth) {
  if (depth > kMaxDepth) {
    fail();
    return false;
  }
  d.id = str();
  d.name = str();
  d.tag = str();
  d.layer = static_cast<int>(u32());
  const uint8_t flags = u8();
  d.active = (flags & 1) != 0;
  d.scope = (flags & 2) != 0;
  d.position = vec();
  d.rotation = vec();
  d.scale = vec();
  // Layers run from 0 to 31, and the two flag bits written give at most 3.
  if (d.layer < 0 || d.layer > 31 || flags > 3) fail();
  // A component takes at least 6 bytes: 4 for the length of its type name, 1 for enabled and 1 for
  // the tag of its fields.
  d.components.resize(count(6));
  for (ComponentDesc& c : d.components) {
    c.type = TypeInfo::find(view());
    c.enabled = u8() != 0;
    if (c.type == nullptr) fail();  // a type this build does not know: parse the file instead
    if (!ok_ || !json(c.fields, depth + 1)) return false;
  }
  // 33 is a lower bound, not the exact size: an object with empty strings, no components and no
  // children takes 61 bytes, so a genuine count is not refused.
  d.children.resize(count(33));
  for (ObjectDesc& child : d.children)
    if (!ok_ || !object(child, depth + 1)) return false;
  return ok_;
}

// ---- Entries ----

std::string defaultFolder() {
  // This variable counts even when set to nothing, which turns the cache off, while an empty
  // XDG_CACHE_HOME or HOME is passed over.
  if (const char* env = std::getenv("SKYHUNT_CACHE_DIR")) return env;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/skyhunt/scenes";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/skyhunt/scenes";
  return {};
}

std::string& folderRef() {
  static std::string f = defaultFolder();
  return f;
}

Counts& countsRef() {
  static Counts c;
  return c;
}

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = std::move(ss).str();
  return true;
}

std::string dirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // "scenes/a.json" gives "scenes" and "a.json" gives ".". "/a.json" gives an empty string, which
  // works because the callers add the slash back.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The files the scene includes (as the loader resolves them), read from its text.
std::vector<std::string> includesOf(const std::string& text) {
  std::vector<std::string> files;
  // With false as the last argument, bad JSON gives a discarded value instead of an exception;
  // that is not an object, so the list stays empty.
  const Json root = Json::parse(text, nullptr, false);
  if (!root.is_object() || !root.contains("include") || !root["include"].is_array()) return files;
  for (const Json& inc : root["include"])
    if (inc.is_string()) files.push_back(inc.get<std::string>());
  return files;
}

// One file per scene name (a new content replaces the old entry); the name is kept to safe characters.
std::string entryPath(const std::string& name) {
  std::string safe;
  // "level 1" becomes "level_1", and a slash is replaced too, so the entry stays in the folder. "a
  // b" and "a_b" share one entry; the hashes in its header decide whether it fits.
  for (char c : name) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_');
  return folderRef() + "/" + (safe.empty() ? std::string("scene") : safe) + ".scene";
}

// The header an entry for this content must carry: build, content and included files' content.
bool headerMatches(Reader& r, const std::string& dir, uint64_t textHash) {
  // The tests run left to right and stop at the first mismatch, so the reads keep the order in
  // which store wrote the fields.
  if (r.u32() != kMagic || r.u32() != kFormat || r.u64() != buildKey() || r.u64() != textHash) return false;
  // The names come from the entry, which spares a hit the JSON parse; they are the right ones
  // because the text hash has already matched. An include takes at least 12 bytes, 4 for its
  // name's length and 8 for its hash.
  const uint32_t includes = r.count(12);
  for (uint32_t i = 0; i < includes && r.ok(); ++i) {
    const std::string file = r.str();
    const uint64_t hash = r.u64();
    std::string content;
    if (!r.ok() || !readWhole(dir + "/" + file, content) || hashBytes(content, 0) != hash) return false;
  }
  return r.ok();
}

std::shared_ptr<SceneDoc> lookUp(const std::string& entry, const std::string& path, uint64_t textHash) {
  std::string bytes;
  if (!readWhole(entry, bytes)) return nullptr;
  Reader r(bytes);
  if (!headerMatches(r, dirOf(path), textHash)) return nullptr;
  const uint64_t payloadHash = r.u64();
  const std::string_view payload = r.view();
  // The payload must run to the very end of the file and match its hash, which turns away a cut or
  // altered entry before it is decoded.
  if (!r.ok() || !r.atEnd() || hashBytes(payload, 0) != payloadHash) return nullptr;
  return decode(payload);
}

void store(const std::string& entry, const std::string& path, const std::string& text, uint64_t textHash,
           const SceneDoc& doc) {
  Writer w;
  w.u32(kMagic);
  w.u32(kFormat);
  w.u64(buildKey());
  w.u64(textHash);
  const std::vector<std::string> includes = includesOf(text);
  w.u32(static_cast<uint32_t>(includes.size()));
  for (const std::string& file : includes) {
    std::string content;
    // Without the include's content there is no hash to compare later, so nothing is stored; load
    // still returns the parsed scene.
    if (!readWhole(dirOf(path) + "/" + file, content)) return;
    w.str(file);
    w.u64(hashBytes(content, 0));
  }
  const std::string payload = encode(doc);
  w.u64(hashBytes(payload, 0));
  w.str(payload);
  // Written beside the entry and renamed over it, so a reader never meets half an entry.
  std::error_code ec;
  // Errors go to ec instead of being thrown, since the scene is already parsed and must not be
  // lost to a disk problem. If the folder is missing, the stream below fails to open and the
  // function gives up.
  std::filesystem::create_directories(folderRef(), ec);
  const std::string temp = entry + "." + std::to_string(::getpid()) + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(w.out.data(), static_cast<std::streamsize>(w.out.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, entry, ec);
  if (ec) std::filesystem::remove(temp, ec);
}

}  // namespace

const std::string& folder() { return folderRef(); }
void setFolder(std::string f) { folderRef() = std::move(f); }
Counts counts() { return countsRef(); }

std::string encode(const SceneDoc& doc) {
  // The document's name and path are left out; load fills them in on a hit.
  Writer w;
  w.u32(static_cast<uint32_t>(doc.objects.size()));
  for (const ObjectDesc& d : doc.objects) w.object(d);
  w.u32(static_cast<uint32_t>(doc.templates.size()));
  for (const auto& [name, desc] : doc.templates) {
    w.str(name);
    w.object(desc);
  }
  return std::move(w.out);
}

std::shared_ptr<SceneDoc> decode(std::string_view bytes) {
  auto doc = std::make_shared<SceneDoc>();
  Reader r(bytes);
  doc->objects.resize(r.count(33));
  for (ObjectDesc& d : doc->objects)
    if (!r.object(d, 0)) return nullptr;
  // 37 is the object's bound of 33 plus 4 for the length of the template's name.
  const uint32_t templates = r.count(37);
  for (uint32_t i = 0; i < templates && r.ok(); ++i) {
    std::string name = r.str();
    ObjectDesc desc;
    if (!r.object(desc, 0)) return nullptr;
    doc->templates.emplace(std::move(name), std::move(desc));
  }
  if (!r.ok() || !r.atEnd()) return nullptr;
  return doc;
}

std::shared_ptr<SceneDoc> load(const std::string& path, const std::string& text, const std::string& name,
                               const std::function<std::shared_ptr<SceneDoc>()>& parse) {
  if (folderRef().empty()) return parse();
  const uint64_t textHash = hashBytes(text, 0);
  const std::string entry = entryPath(name);
  if (std::shared_ptr<SceneDoc> doc = lookUp(entry, path, textHash)) {
    ++countsRef().hits;
    doc->name = name;
    doc->path = path;
    return doc;
  }
  // Counted before parse runs, so a parse that throws or gives null is still a miss; nothing is
  // stored then.
  ++countsRef().misses;
  std::shared_ptr<SceneDoc> doc = parse();
  if (doc) store(entry, path, text, textHash, *doc);
  return doc;
}

}  // namespace sky::SceneCache
