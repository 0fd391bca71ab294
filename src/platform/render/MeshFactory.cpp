/*
 * Builds the game's shapes in code, from boxes and spheres up to trees, creatures and guns. The
 * primitives made here give their vertices outward normals and pass triangles through addOriented,
 * which settles the winding from those normals. Composite shapes append primitives into one mesh,
 * positioned by place() and often facetted by flat(). Random detail comes from a Dice seeded by
 * the caller, so a seed repeats its shape. A table near the end pairs names with builders, and
 * names(), has() and build() all read it. Creatures face +z with y up.
 */
#include "platform/render/MeshFactory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

namespace sky {
namespace {

constexpr float kPi = 3.14159265358979f;

float radians(float degrees) { return degrees * kPi / 180.0f; }

// Unit vector, or `fallback` when v is too short to have a direction, so a zero vector can't turn
// into NaN. rotationFromUp relies on the default +y: a zero direction then means no rotation.
Vec3 safeNormalize(const Vec3& v, const Vec3& fallback = Vec3(0.0f, 1.0f, 0.0f)) {
  const float len = glm::length(v);
  return len > 1e-12f ? v / len : fallback;
}

// Adds a triangle, dropping it if it has no area and turning it to face along its normals.
void addOriented(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // These references stay valid through addTriangle, which grows the index list and leaves the
  // vertices alone.
  const Vec3& pa = m.vertices[a].position;
  const Vec3& pb = m.vertices[b].position;
  const Vec3& pc = m.vertices[c].position;
  const Vec3 face = glm::cross(pb - pa, pc - pa);
  // Slivers too thin to see (a pole's fan) are left out, relative to the triangle's size.
  const float edge = std::max({glm::dot(pb - pa, pb - pa), glm::dot(pc - pa, pc - pa), glm::dot(pc - pb, pc - pb)});
  // Both sides grow with the fourth power of length, so the test works alike for a bird's eye and
  // a tree. With a longest side of 1 it drops a triangle whose height over that side is 1e-5 or
  // less; with a side of 100 the limit is 1e-3. Coincident corners give 0 <= 0 and are dropped
  // too. The vertices stay in the mesh either way.
  if (glm::dot(face, face) <= 1e-10f * edge * edge) return;
  const Vec3 avg = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
  // The sum needs no division by three, as only its sign against the face counts. Callers may
  // therefore pass corners in either order, but the normals have to be right beforehand.
  if (glm::dot(face, avg) < 0.0f) std::swap(b, c);
  m.addTriangle(a, b, c);
}

// Rotation from degrees about x (pitch), y (yaw) and z (roll): roll first, yaw last.
Quat rotationDeg(float pitch, float yaw, float roll) {
  return glm::angleAxis(radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(radians(pitch), Vec3(1, 0, 0)) *
         glm::angleAxis(radians(roll), Vec3(0, 0, 1));
}

// Scales along the part's own axes, then rotates, then moves. With the scale first, a flattened
// part tilts as a whole instead of being sheared. One negative scale component mirrors the part,
// and MeshData::append then puts the winding right.
Mat4 place(const Vec3& position, const Quat& rotation = glm::identity<Quat>(), const Vec3& scale = Vec3(1.0f)) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

// Rotation that turns +y onto `direction`.
Quat rotationFromUp(const Vec3& direction) {
  const Vec3 d = safeNormalize(direction);
  const Vec3 up(0.0f, 1.0f, 0.0f);
  const float c = glm::dot(up, d);
  // Along +y or -y the cross product below vanishes and gives no axis, so both ends are handled
  // apart: no turn when pointing up, a half turn about x when pointing down.
  if (c > 0.99999f) return glm::identity<Quat>();
  if (c < -0.99999f) return glm::angleAxis(kPi, Vec3(1, 0, 0));
  return glm::angleAxis(std::acos(std::clamp(c, -1.0f, 1.0f)), safeNormalize(glm::cross(up, d)));
}

Vec4 shade(const Vec4& colour, float factor) {
  // Alpha passes through unscaled. Results are cut to 0..1, so a factor above 1 can saturate a
  // bright channel: 0.95 * 1.15 gives 1, not 1.09.
  return Vec4(glm::clamp(Vec3(colour) * factor, Vec3(0.0f), Vec3(1.0f)), colour.w);
}

// Small deterministic random numbers for shape details.
struct Dice {
  // Advances with each draw, so adding or removing one draw changes what later draws return and
  // with them the rest of the shape.
  std::uint32_t state;
  // Wraps around in 32 bits. The added constant keeps seed 0 from starting at state 0, where the
  // shifts in next() would give 0 for ever.
  explicit Dice(std::uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 24 bits fit a float exactly, so the result runs from 0 up to, but not including, 1.
    return static_cast<float>(state & 0xffffff) / static_cast<float>(0x1000000);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// A cylinder from `from` to `to`.
MeshData rod(const Vec3& from, const Vec3& to, float radius, int segments, const Vec4& colour) {
  // The cylinder is made upright around the origin, then turned onto the line and moved to its
  // midpoint. The minimum length covers equal end points: the direction is then zero, and the
  // result is a tiny upright piece rather than an invalid one.
  const float length = glm::length(to - from);
  MeshData c = MeshFactory::cylinder(radius, std::max(length, 1e-4f), segments, colour);
  MeshData out;
  out.append(c, place((from + to) * 0.5f, rotationFromUp(to - from)));
  return out;
}

// A square beam from `from` to `to`, `thickness` across.
MeshData beam(const Vec3& from, const Vec3& to, const Vec2& thickness, const Vec4& colour) {
  // Works like rod() with a box. Before the turn, thickness.x lies along x and thickness.y along
  // z; for a line in the y-z plane, such as an animal's neck, x stays the width from side to side.
  const float length = glm::length(to - from);
  MeshData b = MeshFactory::box(Vec3(thickness.x, std::max(length, 1e-4f), thickness.y), colour);
  MeshData out;
  out.append(b, place((from + to) * 0.5f, rotationFromUp(to - from)));
  return out;
}

// A flat piece cut from the x-z outline (convex, any turning order), from y0 up to y1.
MeshData slab(const std::vector<Vec2>& outline, float y0, float y1, const Vec4& colour) {
  MeshData m;
  // Top, bottom and walls have their own vertices, so the edges shade hard. An outline of n
  // corners makes 6n of them: a four-cornered plate has 24 vertices and 12 triangles.
  const std::size_t n = outline.size();
  Vec2 centre(0.0f);
  for (const Vec2& p : outline) centre += p;
  centre /= static_cast<float>(n);
  for (int side = 0; side < 2; ++side) {
    // Side 0 is the top face and side 1 the bottom one.
    const float y = side == 0 ? y1 : y0;
    const Vec3 normal(0.0f, side == 0 ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec2& p : outline) m.addVertex({Vec3(p.x, y, p.y), normal, colour, Vec2(0.0f)});
    // A fan from the first corner. In a concave outline some of its triangles would reach outside
    // the shape, hence the need for a convex one.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      addOriented(m, base, base + static_cast<std::uint32_t>(i), base + static_cast<std::uint32_t>(i + 1));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i];
    const Vec2 b = outline[(i + 1) % n];
    Vec2 perp(b.y - a.y, a.x - b.x);
    // The edge turned by 90 degrees points in or out depending on the outline's order, so it is
    // compared with the direction from the centre to the edge's middle and flipped if it points
    // inward. With the centre at 0, the edge (1, -1) to (1, 1) gives perp (2, 0), which already
    // points out.
    if (glm::dot(perp, (a + b) * 0.5f - centre) < 0.0f) perp = -perp;
    const Vec3 normal = safeNormalize(Vec3(perp.x, 0.0f, perp.y));
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    m.addVertex({Vec3(a.x, y0, a.y), normal, colour, Vec2(0.0f)});
    m.addVertex({Vec3(b.x, y0, b.y), normal, colour, Vec2(0.0f)});
    m.addVertex({Vec3(b.x, y1, b.y), normal, colour, Vec2(0.0f)});
    m.addVertex({Vec3(a.x, y1, a.y), normal, colour, Vec2(0.0f)});
    addOriented(m, base, base + 1, base + 2);
    addOriented(m, base, base + 2, base + 3);
  }
  return m;
}

// Both faces of a flat polygon (used for the muzzle flash, which is seen from either side).
void addTwoSided(MeshData& m, const std::vector<Vec3>& points, const Vec4& colour) {
  // The first three points set the plane, so they must not lie on one line, and the fan from
  // points[0] expects a convex polygon. The sides can't share vertices, because a vertex holds one
  // normal.
  const Vec3 n = safeNormalize(glm::cross(points[1] - points[0], points[2] - points[0]));
  for (int side = 0; side < 2; ++side) {
    const Vec3 normal = side == 0 ? n : -n;
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec3& p : points) m.addVertex({p, normal, colour, Vec2(0.0f)});
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      addOriented(m, base, base + static_cast<std::uint32_t>(i), base + static_cast<std::uint32_t>(i + 1));
    }
  }
}

MeshData flat(MeshData m) {
  // Works on its own copy, so a smooth primitive can be wrapped where it is used, as in
  // flat(cone(...)), before append() moves it.
  m.makeFlatShaded();
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Primitives

MeshData MeshFactory::box(const Vec3& size, const Vec4& colour) {
  MeshData m;
  const Vec3 h = size * 0.5f;
  const std::array<Vec3, 6> normals = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                       Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
  for (const Vec3& n : normals) {
    // u can be any axis not parallel to n: x for the top and bottom faces, y for the other four. v
    // completes the frame, so n = +x gives u = +y and v = +z.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 v = glm::cross(n, u);
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const std::array<Vec2, 4> corners = {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)};
    for (const Vec2& c : corners) {
      // The bracket is a corner of the cube from -1 to 1, and the product with h, taken component
      // by component, stretches it. For size (2, 4, 6) the first corner of the +x face is (1, -1,
      // -1) * (1, 2, 3) = (1, -2, -3). Four vertices a face, 24 in all, keep the edges hard.
      m.addVertex({(n + u * c.x + v * c.y) * h, n, colour, Vec2(0.0f)});
    }
    addOriented(m, base, base + 1, base + 2);
    addOriented(m, base, base + 2, base + 3);
  }
  return m;
}

MeshData MeshFactory::sphere(float radius, int segments, int rings, const Vec4& colour) {
  // Fewer than 3 segments or 2 rings can't enclose a volume, so smaller requests are raised rather
  // than refused.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  MeshData m;
  // Rows run from the top pole at r = 0 to the bottom pole at r = rings. The poles also hold a
  // full row of vertices, all at one point, so the index sum in at() works for any row.
  for (int r = 0; r <= rings; ++r) {
    const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
    // Exact poles, so the fan around each has no sliver triangles.
    const float ring = (r == 0 || r == rings) ? 0.0f : std::sin(theta);
    const float up = r == 0 ? 1.0f : r == rings ? -1.0f : std::cos(theta);
    for (int s = 0; s < segments; ++s) {
      const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n(ring * std::cos(phi), up, ring * std::sin(phi));
      // On a unit sphere the position is also the normal, which gives smooth shading until flat()
      // replaces it.
      m.addVertex({n * radius, n, colour, Vec2(0.0f)});
    }
  }
  // The modulo joins the last column to the first without a doubled seam: with 8 segments, at(2,
  // 8) is 16, the same as at(2, 0).
  const auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * segments + (s % segments)); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // Each cell is split in two. Next to a pole one of the halves has two coincident corners and
      // addOriented drops it, so 24 segments and 16 rings yield 768 - 48 = 720 triangles.
      addOriented(m, at(r, s), at(r + 1, s), at(r + 1, s + 1));
      addOriented(m, at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  }
  return m;
}

MeshData MeshFactory::icosphere(float radius, int subdivisions, const Vec4& colour) {
  // The golden ratio places the twelve corners of an icosahedron; normalising them puts them on
  // the unit sphere. The faces below index this list, so its order must stay as it is.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<Vec3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : points) p = glm::normalize(p);
  std::vector<std::array<std::uint32_t, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // A level turns each face into four. One level gives 42 points and 80 faces, and the cap of 5
  // stops the growth at 10242 points and 20480 faces.
  for (int level = 0; level < std::clamp(subdivisions, 0, 5); ++level) {
    // Starts empty at each level, since the split replaces every edge of the level before.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
    const auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
      // Neighbouring faces name their shared edge in opposite order, so the key is sorted and the
      // second face finds the point the first one made. Without this the points would be doubled,
      // and rock(), which moves them one by one, would tear the surface open.
      const auto key = std::minmax(a, b);
      const auto found = midpoints.find(key);
      if (found != midpoints.end()) return found->second;
      points.push_back(glm::normalize(points[a] + points[b]));
      const std::uint32_t index = static_cast<std::uint32_t>(points.size() - 1);
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<std::array<std::uint32_t, 3>> next;
    for (const auto& f : faces) {
      const std::uint32_t ab = midpoint(f[0], f[1]);
      const std::uint32_t bc = midpoint(f[1], f[2]);
      const std::uint32_t ca = midpoint(f[2], f[0]);
      // Three corner triangles and the one between the midpoints, in the parent's turning order.
      // The new points already lie on the sphere, so the shape gets rounder and not just finer.
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
  MeshData m;
  for (const Vec3& p : points) m.addVertex({p * radius, p, colour, Vec2(0.0f)});
  for (const auto& f : faces) addOriented(m, f[0], f[1], f[2]);
  return m;
}

MeshData MeshFactory::capsule(float radius, float height, int segments, int rings, const Vec4& colour) {
  segments = std::max(segments, 3);
  // `rings` is shared between the two caps, with at least one each.
  const int half = std::max(rings / 2, 1);
  // Half the length of the straight wall, as `height` includes both caps. Radius 0.5 and height 2
  // give 0.5; a height below the diameter gives 0, and the result is a sphere of that radius,
  // taller than asked for.
  const float straight = std::max(height - 2.0f * radius, 0.0f) * 0.5f;
  MeshData m;
  // Rows from the top pole to the bottom pole; the equator appears twice, once per cap, and
  // the band between the two copies is the straight wall.
  int rows = 0;
  for (int cap = 0; cap < 2; ++cap) {
    for (int r = 0; r <= half; ++r) {
      // The upper cap runs from 0 to 90 degrees and the lower from 90 to 180. Both copies of the
      // equator get the same horizontal normal, so the wall shades smoothly into the caps.
      const float theta = 0.5f * kPi * (static_cast<float>(cap) + static_cast<float>(r) / static_cast<float>(half));
      const float offset = cap == 0 ? straight : -straight;
      // Exact values at the poles, as in sphere(): a computed sine of pi is not quite 0 and would
      // leave slivers.
      const bool pole = (cap == 0 && r == 0) || (cap == 1 && r == half);
      const float ring = pole ? 0.0f : std::sin(theta);
      const float up = pole ? (cap == 0 ? 1.0f : -1.0f) : std::cos(theta);
      for (int s = 0; s < segments; ++s) {
        const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 n(ring * std::cos(phi), up, ring * std::sin(phi));
        m.addVertex({n * radius + Vec3(0.0f, offset, 0.0f), n, colour, Vec2(0.0f)});
      }
      ++rows;
    }
  }
  const auto at = [segments](int r, int s) { return static_cast<std::uint32_t>(r * segments + (s % segments)); };
  // Rows are joined without regard to which cap they belong to, so the wall needs no code of its
  // own. With half = 6 there are 14 rows and 13 bands; if the wall has no length, its band has no
  // area and addOriented leaves it out.
  for (int r = 0; r + 1 < rows; ++r) {
    for (int s = 0; s < segments; ++s) {
      addOriented(m, at(r, s), at(r + 1, s), at(r + 1, s + 1));
      addOriented(m, at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  }
  return m;
}

MeshData MeshFactory::cylinder(float radius, float height, int segments, const Vec4& colour) {
  segments = std::max(segments, 3);
  MeshData m;
  const float h = height * 0.5f;
  // Wall vertices come in pairs, the even index at the bottom and the odd one at the top. The
  // index sums in the next loop depend on this order.
  for (int s = 0; s < segments; ++s) {
    const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 n(std::cos(phi), 0.0f, std::sin(phi));
    m.addVertex({n * radius + Vec3(0, -h, 0), n, colour, Vec2(0.0f)});
    m.addVertex({n * radius + Vec3(0, h, 0), n, colour, Vec2(0.0f)});
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = static_cast<std::uint32_t>(2 * s);
    // Wraps to the first pair after the last: with 7 segments, s = 6 gives a = 12 and b = 0.
    const std::uint32_t b = static_cast<std::uint32_t>(2 * ((s + 1) % segments));
    addOriented(m, a, b, b + 1);
    addOriented(m, a, b + 1, a + 1);
  }
  // The caps repeat the rim with vertical normals, because sharing the wall's vertices would make
  // the edge look rounded. With 20 segments that is 40 wall vertices plus 2 * 21 for the caps, 82
  // in all.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? h : -h;
    const Vec3 n(0.0f, cap == 0 ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = m.addVertex({Vec3(0, y, 0), n, colour, Vec2(0.0f)});
    for (int s = 0; s < segments; ++s) {
      const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      m.addVertex({Vec3(std::cos(phi) * radius, y, std::sin(phi) * radius), n, colour, Vec2(0.0f)});
    }
    for (int s = 0; s < segments; ++s) {
      addOriented(m, centre, centre + 1 + static_cast<std::uint32_t>(s),
                  centre + 1 + static_cast<std::uint32_t>((s + 1) % segments));
    }
  }
  return m;
}

MeshData MeshFactory::cone(float radius, float height, int segments, const Vec4& colour) {
  segments = std::max(segments, 3);
  MeshData m;
  // The cone stands on y = 0 with its tip at `height`, unlike the cylinder, which is centred on
  // the origin; callers place the two differently. The facets don't share vertices: around the tip
  // the normals point in all directions, so each facet has a tip vertex of its own, with the
  // normal of its middle angle.
  for (int s = 0; s < segments; ++s) {
    const float phi0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float phi1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const float mid = (phi0 + phi1) * 0.5f;
    const auto slant = [&](float phi) {
      // Seen from the side, the surface runs along (-radius, height) in outward and upward steps.
      // (height, radius) is at right angles to it, since -radius * height + height * radius = 0.
      return safeNormalize(Vec3(std::cos(phi) * height, radius, std::sin(phi) * height));
    };
    const std::uint32_t a =
        m.addVertex({Vec3(std::cos(phi0) * radius, 0, std::sin(phi0) * radius), slant(phi0), colour, Vec2(0.0f)});
    const std::uint32_t b =
        m.addVertex({Vec3(std::cos(phi1) * radius, 0, std::sin(phi1) * radius), slant(phi1), colour, Vec2(0.0f)});
    const std::uint32_t tip = m.addVertex({Vec3(0, height, 0), slant(mid), colour, Vec2(0.0f)});
    addOriented(m, a, b, tip);
  }
  // The base is a separate disc facing down, so the rim stays a hard edge.
  const std::uint32_t centre = m.addVertex({Vec3(0.0f), Vec3(0, -1, 0), colour, Vec2(0.0f)});
  for (int s = 0; s < segments; ++s) {
    const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.addVertex({Vec3(std::cos(phi) * radius, 0, std::sin(phi) * radius), Vec3(0, -1, 0), colour, Vec2(0.0f)});
  }
  for (int s = 0; s < segments; ++s) {
    addOriented(m, centre, centre + 1 + static_cast<std::uint32_t>(s),
                centre + 1 + static_cast<std::uint32_t>((s + 1) % segments));
  }
  return m;
}

MeshData MeshFactory::plane(float width, float depth, int divisions, const Vec4& colour) {
  divisions = std::max(divisions, 1);
  MeshData m;
  // One more vertex than cells in each direction: ten divisions make 11 x 11 = 121 vertices and
  // 200 triangles.
  const int n = divisions + 1;
  for (int iz = 0; iz < n; ++iz) {
    for (int ix = 0; ix < n; ++ix) {
      // Subtracting 0.5 centres the grid on the origin: a width of 10 runs from -5 to 5.
      const float x = (static_cast<float>(ix) / static_cast<float>(divisions) - 0.5f) * width;
      const float z = (static_cast<float>(iz) / static_cast<float>(divisions) - 0.5f) * depth;
      m.addVertex({Vec3(x, 0, z), Vec3(0, 1, 0), colour, Vec2(0.0f)});
    }
  }
  for (int iz = 0; iz < divisions; ++iz) {
    for (int ix = 0; ix < divisions; ++ix) {
      const auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * n + x); };
      addOriented(m, at(ix, iz), at(ix, iz + 1), at(ix + 1, iz));
      addOriented(m, at(ix + 1, iz), at(ix, iz + 1), at(ix + 1, iz + 1));
    }
  }
  return m;
}

MeshData MeshFactory::quad(float width, float height, const Vec4& colour) {
  MeshData m;
  // The quad faces -z. The corner order 0, 1, 2 turns toward +z, so addOriented swaps it to 0, 2,
  // 1 to agree with this normal.
  const Vec3 n(0, 0, -1);
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  m.addVertex({Vec3(-w, -h, 0), n, colour, Vec2(0.0f)});
  m.addVertex({Vec3(w, -h, 0), n, colour, Vec2(0.0f)});
  m.addVertex({Vec3(w, h, 0), n, colour, Vec2(0.0f)});
  m.addVertex({Vec3(-w, h, 0), n, colour, Vec2(0.0f)});
  addOriented(m, 0, 1, 2);
  addOriented(m, 0, 2, 3);
  return m;
}

// No geometry is made here; the mesh comes from the Terrain obtained for the same settings.
MeshData MeshFactory::terrain(const TerrainSettings& settings) { return Terrain::shared(settings)->mesh(); }

// ---------------------------------------------------------------------------------------------
// Scenery

MeshData MeshFactory::tree(TreeKind kind, std::uint32_t seed) {
  // The kind picks the recipe and the seed the details within it: tints, turns and sizes. Trees
  // stand with the foot of the trunk at y = 0.
  Dice dice(seed);
  MeshData m;
  const Vec4 bark(0.42f, 0.29f, 0.18f, 1.0f);
  switch (kind) {
    case TreeKind::Pine:
    case TreeKind::TallPine: {
      const bool tall = kind == TreeKind::TallPine;
      const float trunkHeight = tall ? 3.2f : 1.8f;
      // A cylinder is centred, so raising it by half its length sets it on the ground. The extra
      // 1.0 carries the trunk up into the needles, where its flat top is hidden.
      m.append(flat(cylinder(tall ? 0.2f : 0.17f, trunkHeight + 1.0f, 7, bark)),
               place(Vec3(0, (trunkHeight + 1.0f) * 0.5f, 0)));
      const int layers = tall ? 5 : 3;
      float y = trunkHeight * 0.7f;
      float radius = tall ? 1.5f : 1.7f;
      for (int i = 0; i < layers; ++i) {
        const float h = (tall ? 2.2f : 2.3f) * (1.0f - 0.08f * static_cast<float>(i));
        // Higher layers get 0.05 more brightness each, on top of the random tint.
        const Vec4 needles =
            shade(Vec4(0.16f, 0.36f, 0.2f, 1.0f), dice.range(0.85f, 1.15f) + 0.05f * static_cast<float>(i));
        // An eight-sided cone looks the same again after 45 degrees, so this range covers every
        // turn that makes a difference.
        m.append(flat(cone(radius, h, 8, needles)), place(Vec3(0, y, 0), rotationDeg(0, dice.range(0, 45), 0)));
        // Climbing by about half a layer's height makes the cones overlap. For Pine the bases sit
        // at 1.26, 2.41 and 3.47 with radii 1.7, 1.26 and 0.93, and the last tip ends near 5.4.
        y += h * (tall ? 0.52f : 0.5f);
        radius *= tall ? 0.8f : 0.74f;
      }
      break;
    }
    case TreeKind::Oak: {
      m.append(flat(cylinder(0.28f, 3.0f, 7, bark)), place(Vec3(0, 1.5f, 0)));
      // Two branches leave the trunk below its top and end inside the side blobs of leaves, which
      // hide their open-looking ends.
      m.append(flat(rod(Vec3(0, 2.2f, 0), Vec3(0.9f, 3.4f, 0.2f), 0.12f, 5, bark)));
      m.append(flat(rod(Vec3(0, 2.4f, 0), Vec3(-0.7f, 3.5f, -0.4f), 0.11f, 5, bark)));
      const Vec4 leaves(0.27f, 0.5f, 0.2f, 1.0f);
      const std::array<Vec3, 5> blobs = {Vec3(0, 4.2f, 0), Vec3(1.1f, 3.7f, 0.3f), Vec3(-1.0f, 3.8f, -0.4f),
                                         Vec3(0.2f, 3.6f, 1.0f), Vec3(-0.2f, 3.7f, -1.1f)};
      for (std::size_t i = 0; i < blobs.size(); ++i) {
        // The first blob is the crown and larger than the four around it; each size varies by up
        // to a tenth.
        const float r = (i == 0 ? 1.7f : 1.25f) * dice.range(0.9f, 1.1f);
        m.append(flat(icosphere(r, 1, shade(leaves, dice.range(0.85f, 1.15f)))),
                 place(blobs[i], rotationDeg(dice.range(0, 90), dice.range(0, 90), 0), Vec3(1.0f, 0.8f, 1.0f)));
      }
      break;
    }
    case TreeKind::Birch: {
      const Vec4 white(0.88f, 0.86f, 0.8f, 1.0f);
      m.append(flat(cylinder(0.13f, 5.0f, 6, white)), place(Vec3(0, 2.5f, 0)));
      for (int i = 0; i < 5; ++i) {
        // Marks are 0.85 apart and shift by at most 0.3, so they keep their order up the trunk;
        // the highest possible is 0.5 + 3.4 + 0.3 = 4.2.
        const float y = 0.5f + static_cast<float>(i) * 0.85f + dice.range(0, 0.3f);
        // The right-hand matrix acts first: it pushes the mark out to 0.125, just under the
        // trunk's radius of 0.13, and the yaw then swings it around the trunk. In the other order
        // the marks would all sit on the +z side.
        m.append(box(Vec3(0.1f, 0.06f, 0.03f), Vec4(0.15f, 0.14f, 0.13f, 1.0f)),
                 place(Vec3(0, y, 0), rotationDeg(0, dice.range(0, 360), 0)) *
                     glm::translate(Mat4(1.0f), Vec3(0, 0, 0.125f)));
      }
      const Vec4 leaves(0.52f, 0.66f, 0.25f, 1.0f);
      // Two stretched blobs, the main one 1.9 times as tall as its radius, make a narrow crown
      // that hides the trunk's top at y = 5.
      m.append(flat(icosphere(1.0f, 1, leaves)),
               place(Vec3(0, 5.0f, 0), rotationDeg(0, dice.range(0, 90), 0), Vec3(1.2f, 1.9f, 1.2f)));
      m.append(flat(icosphere(0.8f, 1, shade(leaves, 0.9f))),
               place(Vec3(0.6f, 4.0f, 0.2f), glm::identity<Quat>(), Vec3(1.0f, 1.3f, 1.0f)));
      break;
    }
    case TreeKind::Bush: {
      const Vec4 leaves(0.25f, 0.45f, 0.18f, 1.0f);
      // There is no trunk. The three outer blobs sit low enough to reach below y = 0 even at the
      // smallest radius: 0.4 - 0.5 * 0.85 = -0.025.
      const std::array<Vec3, 4> blobs = {Vec3(0, 0.5f, 0), Vec3(0.6f, 0.4f, 0.2f), Vec3(-0.5f, 0.35f, 0.3f),
                                         Vec3(0.1f, 0.35f, -0.55f)};
      for (const Vec3& b : blobs) {
        m.append(flat(icosphere(dice.range(0.5f, 0.7f), 1, shade(leaves, dice.range(0.85f, 1.15f)))),
                 place(b, rotationDeg(0, dice.range(0, 90), 0), Vec3(1.0f, 0.85f, 1.0f)));
      }
      break;
    }
  }
  return m;
}

MeshData MeshFactory::rock(std::uint32_t seed, const Vec3& scale) {
  Dice dice(seed);
  MeshData m = icosphere(0.5f, 1);
  // Push each corner in or out; shared corners move together, so the rock stays closed.
  for (MeshVertex& v : m.vertices) {
    // One factor for the whole position moves a corner along its line from the centre, so the
    // surface can't fold over itself.
    v.position *= dice.range(0.75f, 1.15f);
    v.position *= scale;
    // Lifts the rock by 0.375 * scale.y. The lowest corner, at 0.5 * 0.75 to 0.5 * 1.15 below the
    // centre before scaling, ends between 0 and 0.2 * scale.y under the ground, so the rock looks
    // set into it.
    v.position.y += 0.5f * scale.y * 0.75f;
  }
  // Has to follow the moves, since it takes normals from the final positions, and has to precede
  // the colouring, which needs three vertices of its own for each face.
  m.makeFlatShaded();
  const Vec4 stone(0.52f, 0.5f, 0.47f, 1.0f);
  for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    // Faces are lighter the more they look up: the normal's y of 1 gives a factor of 1.05 and -1
    // gives 0.75, times the random part.
    const Vec4 c = shade(stone, dice.range(0.82f, 1.12f) * (0.9f + 0.15f * m.vertices[i].normal.y));
    for (std::size_t k = 0; k < 3; ++k) m.vertices[i + k].colour = c;
  }
  return m;
}

// ---------------------------------------------------------------------------------------------
// Creatures

MeshData MeshFactory::bird() {
  // A bird in flight with fixed proportions, its body centred on the origin. bird(const
  // BirdShape&) builds the adjustable ones.
  MeshData m;
  const Vec4 body(0.9f, 0.9f, 0.88f, 1.0f);
  const Vec4 wing(0.78f, 0.78f, 0.76f, 1.0f);
  const Vec4 tip(0.55f, 0.55f, 0.55f, 1.0f);
  const Vec4 beak(1.0f, 0.66f, 0.12f, 1.0f);
  const Vec4 eye(0.05f, 0.05f, 0.05f, 1.0f);
  // A unit sphere scaled to the half sizes: the body is 0.2 wide, 0.18 high and 0.44 long.
  m.append(flat(sphere(1.0f, 8, 6, body)), place(Vec3(0), glm::identity<Quat>(), Vec3(0.1f, 0.09f, 0.22f)));
  m.append(flat(sphere(0.075f, 8, 5, body)), place(Vec3(0, 0.06f, 0.19f)));
  // A cone points along +y; a pitch of 90 degrees turns it to +z, the way the bird looks.
  m.append(flat(cone(0.026f, 0.08f, 6, beak)), place(Vec3(0, 0.055f, 0.25f), rotationDeg(90, 0, 0)));
  for (float side : {-1.0f, 1.0f}) {
    m.append(box(Vec3(0.018f), eye), place(Vec3(side * 0.058f, 0.08f, 0.215f)));
  }
  // The negative pitch lowers the end of the tail, which lies on the -z side.
  m.append(slab({{-0.03f, -0.16f}, {0.03f, -0.16f}, {0.08f, -0.33f}, {-0.08f, -0.33f}}, -0.01f, 0.01f, wing),
           place(Vec3(0, 0.01f, 0), rotationDeg(-8, 0, 0)));

  // Each wing is an inner panel and a swept-back outer panel; corners lift in proportion to
  // their distance from the shoulder, so the wing bends as the phase swings.
  MeshData right;
  right.append(slab({{0.06f, 0.08f}, {0.3f, 0.07f}, {0.3f, -0.1f}, {0.06f, -0.08f}}, -0.012f, 0.012f, wing));
  right.append(slab({{0.3f, 0.07f}, {0.52f, -0.03f}, {0.5f, -0.1f}, {0.3f, -0.1f}}, -0.01f, 0.01f, tip));
  // Lift starts at the shoulder, x = 0.06, and is 0 there, so the wing stays attached. The tip at
  // 0.52 gets 0.46 * 0.9 = 0.414. This has to be set on the right wing, where x grows outward,
  // before the mirrored copy is made.
  for (MeshVertex& v : right.vertices) v.motion.x = std::max(v.position.x - 0.06f, 0.0f) * 0.9f;
  m.append(right, place(Vec3(0, 0.02f, 0)));
  // Mirroring changes positions, not motion weights, so both wings rise together; append() turns
  // the winding back outward.
  m.append(right, place(Vec3(0, 0.02f, 0), glm::identity<Quat>(), Vec3(-1.0f, 1.0f, 1.0f)));
  return m;
}

namespace {

// One wing (the right one, +x), its corners lifting with the phase by their distance from the shoulder.
MeshData birdWing(const BirdShape& s) {
  const float half = s.wingSpan * 0.5f;
  // The wing starts inside the body, at 0.35 of its width from the middle where the side is at
  // 0.5, so no gap shows. For an eagle, half = 1.05, root = 0.098 and mid = 0.574.
  const float root = s.bodyWidth * 0.35f;
  const float mid = root + (half - root) * 0.5f;
  const float c = s.wingChord;
  MeshData w;
  w.append(slab({{root, c * 0.45f}, {mid, c * 0.4f}, {mid, -c * 0.55f}, {root, -c * 0.55f}}, -0.01f, 0.01f, s.wing));
  if (s.fingeredTips) {
    // Broad tip splayed into three feathers.
    w.append(slab({{mid, c * 0.4f},
                   {half * 0.92f, c * 0.25f - s.tipSweep},
                   {half * 0.92f, -c * 0.5f - s.tipSweep},
                   {mid, -c * 0.55f}},
                  -0.009f, 0.009f, s.wing));
    for (int f = 0; f < 3; ++f) {
      // Feathers start 0.28 chords apart and are 0.2 chords deep, which leaves gaps of 0.08 chords
      // between them. They begin at 0.9 of the half span, inside the panel that ends at 0.92, and
      // are thinner than it, so their faces don't coincide in the overlap.
      const float z = c * 0.2f - s.tipSweep - static_cast<float>(f) * c * 0.28f;
      w.append(
          slab({{half * 0.9f, z}, {half * 1.02f, z - c * 0.04f}, {half, z - c * 0.2f}, {half * 0.9f, z - c * 0.2f}},
               -0.007f, 0.007f, s.tip));
    }
  } else {
    // A pointed tip swept back.
    w.append(slab({{mid, c * 0.4f}, {half, -s.tipSweep}, {half * 0.97f, -s.tipSweep - c * 0.2f}, {mid, -c * 0.55f}},
                  -0.008f, 0.008f, s.tip));
  }
  // As in bird(): no lift at the root, then growing with distance. The longest feather of an eagle
  // reaches 1.071 and gets (1.071 - 0.098) * 0.9 = 0.876.
  for (MeshVertex& v : w.vertices) v.motion.x = std::max(v.position.x - root, 0.0f) * 0.9f;
  return w;
}

// Folded wings lie along the back, a little apart, tips crossing over the tail.
MeshData foldedWing(const BirdShape& s) {
  // Two thin plates shaped for the +x side; the caller mirrors them for the other. They get no
  // motion weights, so a perched bird's wings stay still.
  const float l = s.bodyLength * 0.75f;
  MeshData w;
  w.append(
      slab({{0.0f, l * 0.35f}, {0.03f, l * 0.3f}, {0.02f, -l * 0.65f}, {-0.01f, -l * 0.6f}}, -0.012f, 0.012f, s.wing));
  w.append(
      slab({{0.0f, -l * 0.3f}, {0.02f, -l * 0.3f}, {0.01f, -l * 0.8f}, {-0.01f, -l * 0.75f}}, -0.01f, 0.01f, s.tip));
  return w;
}

}  // namespace

MeshData MeshFactory::bird(const BirdShape& s) {
  MeshData m;
  // In the air the legs are tucked away.
  const float legs = s.foldedWings ? s.legLength : 0.0f;
  const Vec3 centre(0, legs + s.bodyHeight * 0.5f, 0);
  // The minus sign makes a positive bodyPitch raise the front.
  const Quat pitch = rotationDeg(-s.bodyPitch, 0, 0);
  // Turns a point given relative to the level body into mesh space, so attached parts follow the
  // pitch.
  auto at = [&](const Vec3& p) { return centre + pitch * p; };
  m.append(flat(sphere(1.0f, 9, 6, s.body)),
           place(centre, pitch, Vec3(s.bodyWidth, s.bodyHeight, s.bodyLength) * 0.5f));
  // Set low enough to show underneath: it reaches 0.15 + 0.38 = 0.53 of the body height below the
  // centre, against 0.5 for the body. It is narrower, so the flanks keep the body colour.
  m.append(flat(sphere(1.0f, 8, 5, s.belly)),
           place(at(Vec3(0, -s.bodyHeight * 0.15f, s.bodyLength * 0.05f)), pitch,
                 Vec3(s.bodyWidth * 0.44f, s.bodyHeight * 0.38f, s.bodyLength * 0.38f)));
  // The head's position follows the pitch but its parts are placed without it, so the face looks
  // straight ahead even on an upright body.
  const Vec3 headAt = at(Vec3(0, s.headHeight, s.bodyLength * 0.5f + s.neckLength));
  // An accent colour with alpha 0 means no collar. The collar sits 65% of the way from the body's
  // centre to the head.
  if (s.accent.w > 0)
    m.append(flat(sphere(1.0f, 8, 4, s.accent)), place(glm::mix(centre, headAt, 0.65f), pitch,
                                                       Vec3(s.headSize * 0.42f, s.headSize * 0.3f, s.headSize * 0.4f)));
  m.append(flat(sphere(s.headSize * 0.5f, 8, 6, s.head)), place(headAt));
  // The disc is a flattened ball in the belly colour, pushed out of the front of the head.
  if (s.faceDisc)
    m.append(flat(sphere(1.0f, 10, 4, s.belly)),
             place(headAt + Vec3(0, 0, s.headSize * 0.3f), glm::identity<Quat>(),
                   Vec3(s.headSize * 0.42f, s.headSize * 0.38f, s.headSize * 0.22f)));
  if (s.earTufts)
    for (float side : {-1.0f, 1.0f})
      m.append(
          flat(cone(s.headSize * 0.13f, s.headSize * 0.45f, 5, s.tip)),
          place(headAt + Vec3(side * s.headSize * 0.28f, s.headSize * 0.36f, 0), rotationDeg(-10, 0, side * -20.0f)));
  const Vec3 beakAt = headAt + Vec3(0, -s.headSize * 0.08f, s.headSize * 0.42f);
  if (s.flatBeak) {
    m.append(box(Vec3(s.beakWidth, s.beakWidth * 0.3f, s.beakLength), s.beak),
             place(beakAt + Vec3(0, -s.headSize * 0.05f, s.beakLength * 0.45f), rotationDeg(s.beakDroop, 0, 0)));
  } else {
    // 90 degrees points the cone forward and the droop carries on past that, so a positive droop
    // bends the tip down. For the box beak the droop alone does the same, as a box already lies
    // along z.
    m.append(flat(cone(s.beakWidth * 0.5f, s.beakLength, 6, s.beak)),
             place(beakAt, rotationDeg(90 + s.beakDroop, 0, 0)));
  }
  // The minimum keeps small birds' eyes visible: a sparrow's would be 0.075 * 0.14 = 0.0105 and is
  // raised to 0.014.
  const float eyeSize = s.faceDisc ? s.headSize * 0.2f : std::max(s.headSize * 0.14f, 0.014f);
  const Vec4 eyeColour = s.faceDisc ? Vec4(1.0f, 0.78f, 0.1f, 1.0f) : s.eye;
  for (float side : {-1.0f, 1.0f}) {
    // With a face disc both eyes look forward from the disc; without one they sit on the sides of
    // the head.
    const Vec3 e = s.faceDisc ? Vec3(side * s.headSize * 0.17f, s.headSize * 0.06f, s.headSize * 0.42f)
                              : Vec3(side * s.headSize * 0.4f, s.headSize * 0.12f, s.headSize * 0.2f);
    m.append(box(Vec3(eyeSize), eyeColour), place(headAt + e));
    // The large eyes on a disc are yellow, so the bird's own eye colour is used for a smaller
    // pupil half sunk into the front.
    if (s.faceDisc) m.append(box(Vec3(eyeSize * 0.45f), s.eye), place(headAt + e + Vec3(0, 0, eyeSize * 0.5f)));
  }
  // Tail: a fan spreads wider at its end, a plain tail keeps its width.
  const float tw = s.tailWidth * 0.5f, tl = s.tailLength;
  const float endW = s.fanTail ? tw * 1.8f : tw;
  // Narrower at the root than at the end. A crow's tail, 0.1 wide with a fan, goes from 0.06 at
  // the body to 0.18 at the end.
  MeshData tail = slab({{-tw * 0.6f, 0}, {tw * 0.6f, 0}, {endW, -tl}, {-endW, -tl}}, -0.008f, 0.008f, s.tip);
  m.append(tail, place(at(Vec3(0, s.bodyHeight * 0.1f, -s.bodyLength * 0.4f)), pitch * rotationDeg(-6, 0, 0)));
  if (s.foldedWings) {
    // Folded wings lie on the body and so take its pitch; a `side` of -1 in the scale mirrors the
    // wing.
    for (float side : {-1.0f, 1.0f})
      m.append(foldedWing(s),
               place(at(Vec3(side * s.bodyWidth * 0.42f, s.bodyHeight * 0.18f, 0)), pitch, Vec3(side, 1.0f, 1.0f)));
  } else {
    // Spread wings stay level whatever the body's pitch: only the shoulder point follows it. The
    // weights lift along y, which matches a level wing.
    const MeshData right = birdWing(s);
    const Vec3 shoulder = at(Vec3(0, s.bodyHeight * 0.2f, s.bodyLength * 0.08f));
    m.append(right, place(shoulder));
    m.append(right, place(shoulder, glm::identity<Quat>(), Vec3(-1.0f, 1.0f, 1.0f)));
  }
  if (legs > 0) {
    for (float side : {-1.0f, 1.0f}) {
      // The hip lies inside the body, so the top of the leg is hidden.
      const Vec3 hip(side * s.bodyWidth * 0.22f, legs + s.bodyHeight * 0.15f, 0);
      // Thin legs are held to a radius of at least 0.006. A duck's would be 0.07 * 0.07 = 0.0049
      // and takes the minimum.
      m.append(flat(rod(hip, Vec3(hip.x, 0.01f, 0.01f), std::max(0.006f, legs * 0.07f), 4, s.legs)));
      // The foot is 0.012 thick with its centre at 0.006, so the sole rests on y = 0, and it
      // reaches further forward than back.
      m.append(box(Vec3(legs * 0.35f, 0.012f, legs * 0.5f), s.legs), place(Vec3(hip.x, 0.006f, legs * 0.12f)));
    }
  }
  return m;
}

namespace {

// Like the other species functions, sets only what differs and leaves the remaining fields at
// BirdShape's defaults; the head height here is one of those. The wing tips are fingered, so
// `wing` colours the whole panel and `tip` the feathers.
void crowShape(BirdShape& s) {
  s.bodyLength = 0.46f, s.bodyWidth = 0.17f, s.bodyHeight = 0.16f, s.headSize = 0.12f;
  s.beakLength = 0.09f, s.beakWidth = 0.04f, s.beakDroop = 8;
  s.wingSpan = 1.0f, s.wingChord = 0.2f, s.tipSweep = 0.04f, s.fingeredTips = true;
  s.tailLength = 0.18f, s.tailWidth = 0.1f, s.fanTail = true, s.legLength = 0.1f;
  s.body = s.head = Vec4(0.1f, 0.1f, 0.12f, 1.0f), s.belly = Vec4(0.14f, 0.14f, 0.17f, 1.0f);
  s.wing = Vec4(0.12f, 0.12f, 0.15f, 1.0f), s.tip = Vec4(0.06f, 0.06f, 0.08f, 1.0f);
  s.beak = Vec4(0.05f, 0.05f, 0.05f, 1.0f), s.legs = Vec4(0.08f, 0.08f, 0.08f, 1.0f);
}

// Uses the box beak and a white accent, which becomes the ring between the body and the green
// head.
void duckShape(BirdShape& s) {
  s.bodyLength = 0.5f, s.bodyWidth = 0.26f, s.bodyHeight = 0.2f, s.headSize = 0.13f, s.headHeight = 0.13f;
  s.neckLength = 0.02f, s.beakLength = 0.1f, s.beakWidth = 0.06f, s.flatBeak = true;
  s.wingSpan = 0.85f, s.wingChord = 0.15f, s.tipSweep = 0.12f, s.tailLength = 0.08f, s.tailWidth = 0.12f;
  s.legLength = 0.07f;
  s.body = Vec4(0.55f, 0.42f, 0.3f, 1.0f), s.belly = Vec4(0.75f, 0.72f, 0.68f, 1.0f);
  s.wing = Vec4(0.48f, 0.42f, 0.36f, 1.0f), s.tip = Vec4(0.2f, 0.25f, 0.55f, 1.0f);
  s.head = Vec4(0.08f, 0.4f, 0.18f, 1.0f), s.beak = Vec4(0.95f, 0.8f, 0.15f, 1.0f);
  s.legs = Vec4(1.0f, 0.55f, 0.1f, 1.0f), s.accent = Vec4(0.95f, 0.95f, 0.95f, 1.0f);
}

// The widest wings of the set, 2.1 across with a chord of 0.4. The sweep is small because fingered
// tips spread outward rather than back.
void eagleShape(BirdShape& s) {
  s.bodyLength = 0.75f, s.bodyWidth = 0.28f, s.bodyHeight = 0.25f, s.headSize = 0.16f, s.headHeight = 0.05f;
  s.neckLength = 0.08f, s.beakLength = 0.11f, s.beakWidth = 0.06f, s.beakDroop = 30;
  s.wingSpan = 2.1f, s.wingChord = 0.4f, s.tipSweep = 0.02f, s.fingeredTips = true;
  s.tailLength = 0.28f, s.tailWidth = 0.2f, s.fanTail = true, s.legLength = 0.14f;
  s.body = Vec4(0.33f, 0.2f, 0.1f, 1.0f), s.belly = Vec4(0.28f, 0.17f, 0.09f, 1.0f);
  s.wing = Vec4(0.36f, 0.23f, 0.12f, 1.0f), s.tip = Vec4(0.12f, 0.08f, 0.05f, 1.0f);
  s.head = Vec4(0.95f, 0.95f, 0.92f, 1.0f), s.beak = Vec4(1.0f, 0.78f, 0.1f, 1.0f);
  s.legs = Vec4(1.0f, 0.8f, 0.1f, 1.0f);
}

// Head and body share one colour, so the green accent is what sets off the neck.
void pigeonShape(BirdShape& s) {
  s.bodyLength = 0.36f, s.bodyWidth = 0.18f, s.bodyHeight = 0.17f, s.headSize = 0.09f, s.headHeight = 0.09f;
  s.neckLength = 0.03f, s.beakLength = 0.04f, s.beakWidth = 0.02f;
  s.wingSpan = 0.7f, s.wingChord = 0.15f, s.tipSweep = 0.1f, s.tailLength = 0.13f, s.tailWidth = 0.09f;
  s.legLength = 0.07f;
  s.body = s.head = Vec4(0.55f, 0.58f, 0.66f, 1.0f), s.belly = Vec4(0.62f, 0.64f, 0.72f, 1.0f);
  s.wing = Vec4(0.62f, 0.65f, 0.72f, 1.0f), s.tip = Vec4(0.22f, 0.23f, 0.27f, 1.0f);
  s.beak = Vec4(0.9f, 0.75f, 0.7f, 1.0f), s.legs = Vec4(0.9f, 0.35f, 0.4f, 1.0f);
  s.accent = Vec4(0.35f, 0.6f, 0.45f, 1.0f);
}

// Long, narrow wings: the span is almost nine times the chord, against about five for the eagle.
// The pointed tips are swept back by 0.2 and coloured by `tip`, so the outer half of the wing is
// black.
void seagullShape(BirdShape& s) {
  s.bodyLength = 0.5f, s.bodyWidth = 0.18f, s.bodyHeight = 0.16f, s.headSize = 0.12f, s.headHeight = 0.05f;
  s.neckLength = 0.05f, s.beakLength = 0.09f, s.beakWidth = 0.03f, s.beakDroop = 6;
  s.wingSpan = 1.5f, s.wingChord = 0.17f, s.tipSweep = 0.2f, s.tailLength = 0.13f, s.tailWidth = 0.12f;
  s.legLength = 0.1f;
  s.body = s.head = s.belly = Vec4(0.96f, 0.96f, 0.95f, 1.0f);
  s.wing = Vec4(0.7f, 0.74f, 0.78f, 1.0f), s.tip = Vec4(0.08f, 0.08f, 0.08f, 1.0f);
  s.beak = Vec4(1.0f, 0.85f, 0.1f, 1.0f), s.legs = Vec4(0.95f, 0.75f, 0.55f, 1.0f);
}

// The negative neck length draws the head back into the body: it sits at 0.2 - 0.03 = 0.17 along
// the body instead of at its front end. With the pitch of 25 degrees the owl sits upright.
void owlShape(BirdShape& s) {
  s.bodyLength = 0.4f, s.bodyWidth = 0.26f, s.bodyHeight = 0.26f, s.bodyPitch = 25, s.headSize = 0.22f;
  s.headHeight = 0.1f, s.neckLength = -0.03f, s.beakLength = 0.04f, s.beakWidth = 0.03f, s.beakDroop = 40;
  s.wingSpan = 1.1f, s.wingChord = 0.26f, s.tipSweep = 0.0f, s.fingeredTips = true;
  s.tailLength = 0.1f, s.tailWidth = 0.14f, s.earTufts = true, s.faceDisc = true, s.legLength = 0.08f;
  s.body = s.head = Vec4(0.5f, 0.36f, 0.22f, 1.0f), s.belly = Vec4(0.85f, 0.75f, 0.58f, 1.0f);
  s.wing = Vec4(0.45f, 0.32f, 0.2f, 1.0f), s.tip = Vec4(0.28f, 0.2f, 0.12f, 1.0f);
  s.beak = Vec4(0.3f, 0.3f, 0.3f, 1.0f), s.legs = Vec4(0.85f, 0.75f, 0.58f, 1.0f);
}

// The smallest species; several sizes in bird() have lower limits because of proportions like
// these.
void sparrowShape(BirdShape& s) {
  s.bodyLength = 0.2f, s.bodyWidth = 0.1f, s.bodyHeight = 0.1f, s.headSize = 0.075f, s.headHeight = 0.05f;
  s.neckLength = 0.01f, s.beakLength = 0.03f, s.beakWidth = 0.025f;
  s.wingSpan = 0.36f, s.wingChord = 0.08f, s.tipSweep = 0.03f, s.tailLength = 0.09f, s.tailWidth = 0.05f;
  s.legLength = 0.04f;
  s.body = Vec4(0.55f, 0.38f, 0.22f, 1.0f), s.belly = Vec4(0.75f, 0.73f, 0.68f, 1.0f);
  s.wing = Vec4(0.5f, 0.34f, 0.2f, 1.0f), s.tip = Vec4(0.25f, 0.18f, 0.12f, 1.0f);
  s.head = Vec4(0.5f, 0.5f, 0.52f, 1.0f), s.beak = Vec4(0.3f, 0.25f, 0.2f, 1.0f);
  s.legs = Vec4(0.75f, 0.6f, 0.45f, 1.0f), s.accent = Vec4(0.08f, 0.07f, 0.06f, 1.0f);
}

}  // namespace

BirdShape MeshFactory::birdShape(std::string_view species, bool folded) {
  // The string literals and functions live as long as the program, so the views and pointers in
  // this table stay valid.
  static const std::pair<std::string_view, void (*)(BirdShape&)> kSpecies[] = {
      {"crow", crowShape},       {"duck", duckShape}, {"eagle", eagleShape},    {"pigeon", pigeonShape},
      {"seagull", seagullShape}, {"owl", owlShape},   {"sparrow", sparrowShape}};
  // An unknown species is no error: no entry matches and the default shape is returned, with the
  // wings folded if asked.
  BirdShape s;
  for (const auto& [name, fill] : kSpecies)
    if (name == species) fill(s);
  // Set after the species, whose functions describe the bird and not its pose.
  s.foldedWings = folded;
  return s;
}

// Assembles a four-legged animal, feet on y = 0 and head toward +z. Sizes are derived from the
// shape's own measures, so the parts keep meeting when one measure changes.
MeshData MeshFactory::animal(const AnimalShape& s) {
  MeshData m;
  // The hip, the height the legs swing from, lies inside the body, whose underside is at legLength
  // - 0.05 * bodyHeight. A stag has its hip at 0.85 + 0.102 = 0.952 and its body centre at 1.156.
  const float hip = s.legLength + s.bodyHeight * 0.15f;
  const float bodyY = s.legLength + s.bodyHeight * 0.45f;
  m.append(flat(sphere(1.0f, 10, 7, s.coat)),
           place(Vec3(0, bodyY, 0), glm::identity<Quat>(), Vec3(s.bodyWidth, s.bodyHeight, s.bodyLength) * 0.5f));
  // Shoulders, a little higher and rounder than the hindquarters.
  m.append(flat(sphere(1.0f, 9, 6, shade(s.coat, 1.05f))),
           place(Vec3(0, bodyY + s.bodyHeight * 0.06f, s.bodyLength * 0.22f), glm::identity<Quat>(),
                 Vec3(s.bodyWidth * 0.52f, s.bodyHeight * 0.56f, s.bodyLength * 0.3f)));

  // Legs swing in a trot: front-left with back-right, front-right with back-left.
  const float legX = s.bodyWidth * 0.5f - s.legThickness * 0.7f;
  const float legZ = s.bodyLength * 0.5f - s.legThickness * 1.3f;
  // Legs go on past the hip into the body, so the swing opens no gap at the top.
  const float legTop = hip + s.bodyHeight * 0.1f;
  for (int i = 0; i < 4; ++i) {
    // The order is front pair, then back pair, with -x first in each. Indices 0 and 3 are thus one
    // diagonal and 1 and 2 the other, and they get opposite signs.
    const float x = (i % 2 == 0) ? -legX : legX;
    const float z = (i < 2) ? legZ : -legZ;
    const float swing = ((i == 0 || i == 3) ? 1.0f : -1.0f) * 0.45f;
    MeshData leg;
    leg.append(box(Vec3(s.legThickness, legTop, s.legThickness * 1.15f), s.legs), place(Vec3(0, legTop * 0.5f, 0)));
    leg.append(box(Vec3(s.legThickness * 1.15f, s.legThickness * 0.9f, s.legThickness * 1.35f), shade(s.legs, 0.45f)),
               place(Vec3(0, s.legThickness * 0.45f, s.legThickness * 0.1f)));
    // The weight is 0 from the hip up and largest at the ground: a stag's foot gets 0.952 * 0.45 =
    // 0.43. Measured on the leg alone, while y is still the height above the ground.
    for (MeshVertex& v : leg.vertices) v.motion.y = std::max(hip - v.position.y, 0.0f) * swing;
    m.append(leg, place(Vec3(x, 0, z)));
  }

  const Vec3 neckBase(0, bodyY + s.bodyHeight * 0.2f, s.bodyLength * 0.4f);
  const float tilt = radians(s.neckTilt);
  // The tilt counts from straight up toward the front: 0 holds the neck upright and 90 stretches
  // it forward.
  const Vec3 neckTop = neckBase + Vec3(0, std::cos(tilt), std::sin(tilt)) * s.neckLength;
  m.append(flat(beam(neckBase, neckTop, Vec2(s.neckThickness * 0.8f, s.neckThickness), s.coat)));
  // Moved forward by less than half the head's length, so the head still covers the top of the
  // neck.
  const Vec3 headCentre = neckTop + Vec3(0, s.headHeight * 0.15f, s.headLength * 0.3f);
  m.append(box(Vec3(s.headHeight * 0.95f, s.headHeight, s.headLength), s.coat), place(headCentre));
  // Half of both lengths together puts the back of the snout exactly at the front of the head.
  const Vec3 snoutCentre = headCentre + Vec3(0, -s.headHeight * 0.18f, (s.headLength + s.snoutLength) * 0.5f);
  m.append(box(Vec3(s.headHeight * 0.6f, s.headHeight * 0.55f, s.snoutLength), shade(s.coat, 0.92f)),
           place(snoutCentre));
  // Centred on the snout's front face, so half of the nose's thickness stands out.
  m.append(box(Vec3(s.headHeight * 0.35f, s.headHeight * 0.25f, 0.03f), s.nose),
           place(snoutCentre + Vec3(0, s.headHeight * 0.12f, s.snoutLength * 0.5f)));
  for (float side : {-1.0f, 1.0f}) {
    // The eye's centre is at 0.48 of the head height and the side of the head at 0.475, so a thin
    // plate shows on each side.
    m.append(box(Vec3(0.02f, s.headHeight * 0.14f, s.headHeight * 0.14f), s.nose),
             place(headCentre + Vec3(side * s.headHeight * 0.48f, s.headHeight * 0.15f, s.headLength * 0.15f)));
    const Vec3 earBase = headCentre + Vec3(side * s.headHeight * 0.32f, s.headHeight * 0.45f, -s.headLength * 0.25f);
    // Pointed ears are cones leaning back and outward; round ones are balls flattened from front
    // to back.
    if (s.pointedEars) {
      m.append(flat(cone(s.earSize * 0.45f, s.earSize * 1.4f, 5, shade(s.coat, 0.85f))),
               place(earBase, rotationDeg(-10, 0, side * -25.0f)));
    } else {
      m.append(flat(sphere(s.earSize * 0.6f, 6, 4, shade(s.coat, 0.85f))),
               place(earBase, glm::identity<Quat>(), Vec3(1, 1, 0.6f)));
    }
    if (s.antlers) {
      const Vec4 horn(0.78f, 0.7f, 0.55f, 1.0f);
      // A main beam bent at a1 runs up to a2. One branch grows from the bend and two from the end,
      // each thinner than the rod it leaves. Multiplying x by `side` mirrors the points, so the
      // rods are built in place and need no mirrored transform.
      const Vec3 a0 = earBase + Vec3(-side * 0.04f, 0.0f, 0.06f);
      const Vec3 a1 = a0 + Vec3(side * 0.16f, 0.3f, -0.06f);
      const Vec3 a2 = a1 + Vec3(side * 0.12f, 0.28f, -0.1f);
      m.append(flat(rod(a0, a1, 0.025f, 5, horn)));
      m.append(flat(rod(a1, a2, 0.02f, 5, horn)));
      m.append(flat(rod(a1, a1 + Vec3(side * 0.02f, 0.18f, 0.12f), 0.016f, 5, horn)));
      m.append(flat(rod(a2, a2 + Vec3(side * 0.1f, 0.14f, 0.05f), 0.014f, 5, horn)));
      m.append(flat(rod(a2, a2 + Vec3(-side * 0.03f, 0.16f, -0.08f), 0.014f, 5, horn)));
    }
  }
  const Vec3 tailBase(0, bodyY + s.bodyHeight * 0.25f, -s.bodyLength * 0.47f);
  const float droop = radians(s.tailDroop);
  // The droop counts from straight back: 0 is level and 90 hangs straight down.
  const Vec3 tailEnd = tailBase + Vec3(0, -std::sin(droop), -std::cos(droop)) * s.tailLength;
  if (s.whiteTailTip) {
    // The last quarter is the white tip: 0.1125 of a fox's 0.45. It is a little thinner than the
    // rest and starts exactly where the coat colour ends.
    const Vec3 split = glm::mix(tailBase, tailEnd, 0.75f);
    m.append(flat(beam(tailBase, split, Vec2(s.tailThickness), s.coat)));
    m.append(flat(beam(split, tailEnd, Vec2(s.tailThickness * 0.85f), Vec4(0.95f, 0.93f, 0.9f, 1.0f))));
  } else {
    m.append(flat(beam(tailBase, tailEnd, Vec2(s.tailThickness), s.coat)));
  }
  return m;
}

// Fields not set here keep AnimalShape's defaults, as in the other animal functions. The long
// legs, steep neck and antlers set this shape apart.
AnimalShape MeshFactory::stagShape() {
  AnimalShape s;
  s.bodyLength = 1.5f;
  s.bodyHeight = 0.68f;
  s.bodyWidth = 0.52f;
  s.legLength = 0.85f;
  s.legThickness = 0.1f;
  s.neckLength = 0.55f;
  s.neckThickness = 0.22f;
  s.neckTilt = 35.0f;
  s.headLength = 0.36f;
  s.headHeight = 0.22f;
  s.snoutLength = 0.16f;
  s.earSize = 0.13f;
  s.tailLength = 0.14f;
  s.tailThickness = 0.07f;
  s.tailDroop = 60.0f;
  s.antlers = true;
  s.coat = Vec4(0.56f, 0.38f, 0.22f, 1.0f);
  s.legs = Vec4(0.46f, 0.32f, 0.2f, 1.0f);
  return s;
}

// Small and low, with a tail two thirds as long as its body that hangs only slightly and ends in
// white.
AnimalShape MeshFactory::foxShape() {
  AnimalShape s;
  s.bodyLength = 0.68f;
  s.bodyHeight = 0.27f;
  s.bodyWidth = 0.22f;
  s.legLength = 0.28f;
  s.legThickness = 0.055f;
  s.neckLength = 0.14f;
  s.neckThickness = 0.13f;
  s.neckTilt = 50.0f;
  s.headLength = 0.17f;
  s.headHeight = 0.13f;
  s.snoutLength = 0.12f;
  s.earSize = 0.09f;
  s.tailLength = 0.45f;
  s.tailThickness = 0.11f;
  s.tailDroop = 20.0f;
  s.whiteTailTip = true;
  s.coat = Vec4(0.86f, 0.43f, 0.13f, 1.0f);
  s.legs = Vec4(0.27f, 0.16f, 0.1f, 1.0f);
  return s;
}

// The neck is almost as thick as it is made to look long: 0.48 across for a length of 0.25, tilted
// 70 degrees so the head is carried forward. Round ears have to be asked for.
AnimalShape MeshFactory::bearShape() {
  AnimalShape s;
  s.bodyLength = 1.7f;
  s.bodyHeight = 0.95f;
  s.bodyWidth = 0.88f;
  s.legLength = 0.5f;
  s.legThickness = 0.24f;
  s.neckLength = 0.25f;
  s.neckThickness = 0.48f;
  s.neckTilt = 70.0f;
  s.headLength = 0.42f;
  s.headHeight = 0.38f;
  s.snoutLength = 0.18f;
  s.earSize = 0.11f;
  s.pointedEars = false;
  s.tailLength = 0.1f;
  s.tailThickness = 0.1f;
  s.tailDroop = 50.0f;
  s.coat = Vec4(0.33f, 0.21f, 0.12f, 1.0f);
  s.legs = Vec4(0.27f, 0.17f, 0.1f, 1.0f);
  return s;
}

// Between fox and stag in size, with a grey coat. The tail droops at 45 degrees and stays in one
// colour.
AnimalShape MeshFactory::wolfShape() {
  AnimalShape s;
  s.bodyLength = 1.1f;
  s.bodyHeight = 0.42f;
  s.bodyWidth = 0.33f;
  s.legLength = 0.55f;
  s.legThickness = 0.08f;
  s.neckLength = 0.28f;
  s.neckThickness = 0.2f;
  s.neckTilt = 55.0f;
  s.headLength = 0.26f;
  s.headHeight = 0.18f;
  s.snoutLength = 0.16f;
  s.earSize = 0.11f;
  s.tailLength = 0.45f;
  s.tailThickness = 0.09f;
  s.tailDroop = 45.0f;
  s.coat = Vec4(0.52f, 0.52f, 0.5f, 1.0f);
  s.legs = Vec4(0.42f, 0.41f, 0.4f, 1.0f);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Guns and props

MeshData MeshFactory::gun(GunKind kind) {
  MeshData m;
  const Vec4 metal(0.3f, 0.3f, 0.32f, 1.0f);
  const Vec4 dark(0.15f, 0.15f, 0.16f, 1.0f);
  const Vec4 wood(0.5f, 0.29f, 0.13f, 1.0f);
  const Vec4 polymer(0.2f, 0.2f, 0.19f, 1.0f);
  const auto part = [&m](const Vec3& size, const Vec3& centre, const Vec4& colour, float pitch = 0.0f) {
    // The pitch turns a part about its own centre, so the centre can be set without allowing for
    // the angle.
    m.append(box(size, colour), place(centre, rotationDeg(pitch, 0, 0)));
  };
  const auto tube = [&m](float radius, float z0, float z1, float y, const Vec4& colour) {
    // Tubes run along z in the middle plane, from z0 to z1, and are left smooth instead of
    // facetted.
    m.append(rod(Vec3(0, y, z0), Vec3(0, y, z1), radius, 8, colour));
  };
  // Every long gun: a grip under the hand, a trigger guard in front of it.
  const auto grip = [&](const Vec4& colour) {
    part(Vec3(0.032f, 0.11f, 0.045f), Vec3(0, -0.035f, -0.01f), colour, -18.0f);
    part(Vec3(0.008f, 0.008f, 0.07f), Vec3(0, -0.03f, 0.055f), dark);
  };
  switch (kind) {
    case GunKind::Pistol:
      part(Vec3(0.032f, 0.034f, 0.19f), Vec3(0, 0.058f, 0.07f), metal);
      part(Vec3(0.028f, 0.025f, 0.15f), Vec3(0, 0.03f, 0.065f), dark);
      // The pistol has a grip and guard of its own, smaller than the shared ones.
      part(Vec3(0.03f, 0.11f, 0.045f), Vec3(0, -0.03f, -0.005f), polymer, -12.0f);
      part(Vec3(0.008f, 0.008f, 0.05f), Vec3(0, 0.0f, 0.05f), dark);
      part(Vec3(0.006f, 0.01f, 0.01f), Vec3(0, 0.08f, 0.155f), dark);
      tube(0.008f, 0.16f, 0.172f, 0.062f, dark);
      break;
    case GunKind::Smg:
      part(Vec3(0.048f, 0.07f, 0.3f), Vec3(0, 0.045f, 0.09f), metal);
      tube(0.012f, 0.22f, 0.36f, 0.055f, dark);
      part(Vec3(0.028f, 0.17f, 0.038f), Vec3(0, -0.07f, 0.13f), dark, 5.0f);
      grip(polymer);
      // Two thin rails, 0.016 to each side, run back to the plate at z = -0.29, which closes them
      // into an open stock.
      part(Vec3(0.012f, 0.012f, 0.24f), Vec3(0.016f, 0.05f, -0.17f), metal);
      part(Vec3(0.012f, 0.012f, 0.24f), Vec3(-0.016f, 0.05f, -0.17f), metal);
      part(Vec3(0.045f, 0.07f, 0.014f), Vec3(0, 0.03f, -0.29f), metal);
      part(Vec3(0.008f, 0.018f, 0.012f), Vec3(0, 0.088f, 0.22f), dark);
      part(Vec3(0.022f, 0.018f, 0.012f), Vec3(0, 0.088f, -0.03f), dark);
      break;
    case GunKind::Ak47:
      part(Vec3(0.052f, 0.068f, 0.42f), Vec3(0, 0.04f, 0.12f), metal);
      part(Vec3(0.058f, 0.06f, 0.2f), Vec3(0, 0.035f, 0.42f), wood);
      tube(0.013f, 0.5f, 0.78f, 0.045f, dark);
      tube(0.011f, 0.32f, 0.58f, 0.078f, wood);
      part(Vec3(0.008f, 0.04f, 0.012f), Vec3(0, 0.08f, 0.72f), dark);
      // The curved magazine is made of two straight boxes, the lower one tilted 20 degrees more
      // than the upper.
      part(Vec3(0.03f, 0.11f, 0.055f), Vec3(0, -0.045f, 0.2f), metal, 12.0f);
      part(Vec3(0.03f, 0.1f, 0.055f), Vec3(0, -0.13f, 0.245f), metal, 32.0f);
      grip(wood);
      part(Vec3(0.045f, 0.085f, 0.32f), Vec3(0, 0.0f, -0.23f), wood, -8.0f);
      part(Vec3(0.05f, 0.115f, 0.02f), Vec3(0, -0.02f, -0.39f), dark, -8.0f);
      break;
    case GunKind::M4:
      part(Vec3(0.05f, 0.075f, 0.34f), Vec3(0, 0.04f, 0.1f), polymer);
      tube(0.03f, 0.26f, 0.55f, 0.045f, dark);
      // The thin tube starts at 0.55, exactly where the thick one around the barrel ends.
      tube(0.01f, 0.55f, 0.78f, 0.045f, metal);
      part(Vec3(0.02f, 0.014f, 0.5f), Vec3(0, 0.085f, 0.28f), dark);
      part(Vec3(0.012f, 0.04f, 0.015f), Vec3(0, 0.1f, 0.53f), dark);
      part(Vec3(0.03f, 0.16f, 0.05f), Vec3(0, -0.07f, 0.16f), metal, 6.0f);
      grip(polymer);
      tube(0.015f, -0.26f, -0.06f, 0.045f, dark);
      part(Vec3(0.044f, 0.085f, 0.17f), Vec3(0, 0.02f, -0.27f), polymer, -4.0f);
      break;
    case GunKind::Sniper:
      part(Vec3(0.05f, 0.065f, 0.36f), Vec3(0, 0.045f, 0.1f), metal);
      tube(0.014f, 0.28f, 1.05f, 0.05f, dark);
      part(Vec3(0.032f, 0.032f, 0.07f), Vec3(0, 0.05f, 1.06f), dark);
      // The scope is one long tube with a wider ring near each end, held at y = 0.125 by the two
      // small mounts below it.
      tube(0.024f, -0.02f, 0.3f, 0.125f, dark);
      tube(0.03f, 0.24f, 0.3f, 0.125f, dark);
      tube(0.028f, -0.04f, 0.02f, 0.125f, dark);
      part(Vec3(0.015f, 0.05f, 0.03f), Vec3(0, 0.09f, 0.03f), metal);
      part(Vec3(0.015f, 0.05f, 0.03f), Vec3(0, 0.09f, 0.22f), metal);
      // The bolt handle is the one rod that leaves the middle plane; the ball after it covers its
      // outer end.
      m.append(rod(Vec3(0.02f, 0.06f, 0.02f), Vec3(0.07f, 0.05f, 0.0f), 0.007f, 6, metal));
      m.append(flat(sphere(0.014f, 6, 4, metal)), place(Vec3(0.075f, 0.05f, 0.0f)));
      part(Vec3(0.06f, 0.07f, 0.5f), Vec3(0, 0.01f, 0.35f), Vec4(0.24f, 0.3f, 0.18f, 1.0f));
      grip(Vec4(0.24f, 0.3f, 0.18f, 1.0f));
      part(Vec3(0.05f, 0.11f, 0.34f), Vec3(0, -0.01f, -0.24f), Vec4(0.24f, 0.3f, 0.18f, 1.0f), -6.0f);
      break;
    case GunKind::Shotgun:
      part(Vec3(0.055f, 0.075f, 0.26f), Vec3(0, 0.04f, 0.07f), metal);
      tube(0.017f, 0.18f, 0.8f, 0.055f, dark);
      // A second, shorter tube lies under the barrel, and the wooden sleeve after it is twice as
      // thick, so it encloses that tube from 0.36 to 0.58.
      tube(0.014f, 0.18f, 0.7f, 0.02f, metal);
      tube(0.028f, 0.36f, 0.58f, 0.022f, wood);
      grip(wood);
      part(Vec3(0.048f, 0.09f, 0.36f), Vec3(0, 0.0f, -0.24f), wood, -8.0f);
      part(Vec3(0.052f, 0.115f, 0.02f), Vec3(0, -0.025f, -0.42f), dark, -8.0f);
      m.append(flat(sphere(0.008f, 6, 4, Vec4(0.8f, 0.75f, 0.6f, 1.0f))), place(Vec3(0, 0.075f, 0.79f)));
      break;
  }
  return m;
}

MeshData MeshFactory::ladder(float height, float width) {
  MeshData m;
  const Vec4 wood(0.55f, 0.38f, 0.22f, 1.0f);
  const float halfWidth = width * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    // The rails are centred boxes raised by half their length, so the ladder stands on y = 0.
    m.append(box(Vec3(0.06f, height, 0.06f), wood), place(Vec3(side * halfWidth, height * 0.5f, 0)));
  }
  // Rungs start at 0.3 and repeat every 0.3, and stop 0.05 short of the top so that none sits on
  // the rails' ends. A height of 3 gives nine, the last at 2.7; a height of 0.35 or less gives
  // none.
  for (float y = 0.3f; y < height - 0.05f; y += 0.3f) {
    m.append(rod(Vec3(-halfWidth, y, 0), Vec3(halfWidth, y, 0), 0.022f, 6, shade(wood, 0.9f)));
  }
  return m;
}

namespace {

MeshData grenade() {
  MeshData m;
  const Vec4 olive(0.3f, 0.36f, 0.2f, 1.0f);
  // The ball is stretched to 0.048 above its centre, so its top is at 0.088 and the neck, which
  // starts at 0.08, sinks into it.
  m.append(flat(MeshFactory::icosphere(0.04f, 1, olive)),
           place(Vec3(0, 0.04f, 0), glm::identity<Quat>(), Vec3(1.0f, 1.2f, 1.0f)));
  m.append(MeshFactory::cylinder(0.014f, 0.03f, 8, Vec4(0.6f, 0.6f, 0.58f, 1.0f)), place(Vec3(0, 0.095f, 0)));
  m.append(MeshFactory::box(Vec3(0.012f, 0.07f, 0.012f), Vec4(0.6f, 0.6f, 0.58f, 1.0f)),
           place(Vec3(0.02f, 0.07f, 0), rotationDeg(0, 0, -15)));
  return m;
}

MeshData ammoBox() {
  MeshData m;
  const Vec4 green(0.3f, 0.38f, 0.22f, 1.0f);
  m.append(MeshFactory::box(Vec3(0.5f, 0.3f, 0.28f), green), place(Vec3(0, 0.15f, 0)));
  // The lid is 0.01 wider than the box on each side and covers its upper edge, from 0.275 to
  // 0.325. Faces that coincided would flicker when drawn.
  m.append(MeshFactory::box(Vec3(0.52f, 0.05f, 0.3f), shade(green, 0.8f)), place(Vec3(0, 0.3f, 0)));
  m.append(MeshFactory::box(Vec3(0.2f, 0.03f, 0.04f), Vec4(0.15f, 0.15f, 0.15f, 1.0f)), place(Vec3(0, 0.34f, 0)));
  // The label is half sunk into the -z side and stands out by 0.005.
  m.append(MeshFactory::box(Vec3(0.3f, 0.08f, 0.01f), Vec4(0.9f, 0.75f, 0.2f, 1.0f)), place(Vec3(0, 0.16f, -0.14f)));
  return m;
}

MeshData crate() {
  MeshData m;
  const Vec4 wood(0.6f, 0.45f, 0.26f, 1.0f);
  // A unit cube standing on y = 0; its centre at 0.5 is the offset that the boards below repeat.
  m.append(MeshFactory::box(Vec3(1.0f), wood), place(Vec3(0, 0.5f, 0)));
  // Darker boards along the edges.
  const Vec4 edge = shade(wood, 0.7f);
  for (float a : {-1.0f, 1.0f}) {
    for (float b : {-1.0f, 1.0f}) {
      // Three boards for each of the four sign pairs cover the cube's 12 edges. Their outer faces
      // lie at 0.46 + 0.05 = 0.51, which is 0.01 outside the cube, and the length of 1.02 makes
      // them end flush with one another.
      m.append(MeshFactory::box(Vec3(1.02f, 0.1f, 0.1f), edge), place(Vec3(0, 0.5f + a * 0.46f, b * 0.46f)));
      m.append(MeshFactory::box(Vec3(0.1f, 1.02f, 0.1f), edge), place(Vec3(a * 0.46f, 0.5f, b * 0.46f)));
      m.append(MeshFactory::box(Vec3(0.1f, 0.1f, 1.02f), edge), place(Vec3(a * 0.46f, 0.5f + b * 0.46f, 0)));
    }
  }
  return m;
}

MeshData muzzleFlash() {
  MeshData m;
  const Vec4 flame(1.0f, 0.85f, 0.35f, 1.0f);
  std::vector<Vec3> star;
  for (int i = 0; i < 10; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / 10.0f;
    // Alternating radii turn ten points into a star with five long rays.
    const float r = (i % 2 == 0) ? 0.09f : 0.035f;
    star.push_back(Vec3(std::cos(a) * r, std::sin(a) * r, 0.0f));
  }
  // Fan from the middle so the concave star triangulates cleanly.
  for (int i = 0; i < 10; ++i) {
    addTwoSided(m, {Vec3(0.0f), star[static_cast<std::size_t>(i)], star[static_cast<std::size_t>((i + 1) % 10)]},
                flame);
  }
  // Two triangles crossing at right angles reach 0.16 forward, so the flash can be seen from the
  // side, where the star is edge-on.
  addTwoSided(m, {Vec3(0, -0.04f, 0), Vec3(0, 0, 0.16f), Vec3(0, 0.04f, 0)}, flame);
  addTwoSided(m, {Vec3(-0.04f, 0, 0), Vec3(0.04f, 0, 0), Vec3(0, 0, 0.16f)}, flame);
  return m;
}

// A catalogue entry: holding a function instead of a mesh means nothing is built until the name is
// asked for.
struct NamedMesh {
  const char* name;
  std::function<MeshData()> build;
};

const std::vector<NamedMesh>& namedMeshes() {
  // Made on the first call and shared from then on. Its order is the order of names(), and a
  // lookup takes the first match, so names should be unique. Seeds and sizes are fixed here, which
  // gives a name the same shape at each build; changing a seed changes that shape wherever the
  // name is used.
  static const std::vector<NamedMesh> table = {
      {"box", [] { return MeshFactory::box(Vec3(1.0f)); }},
      {"sphere", [] { return MeshFactory::sphere(0.5f, 24, 16); }},
      {"capsule", [] { return MeshFactory::capsule(0.5f, 2.0f, 20, 12); }},
      {"cylinder", [] { return MeshFactory::cylinder(0.5f, 2.0f, 20); }},
      {"cone",
       [] {
         // cone() stands on y = 0; moved down by half its height it is centred on the origin like
         // the other basic shapes.
         MeshData m;
         m.append(MeshFactory::cone(0.5f, 1.0f, 20), place(Vec3(0, -0.5f, 0)));
         return m;
       }},
      {"plane", [] { return MeshFactory::plane(10.0f, 10.0f, 10); }},
      {"quad", [] { return MeshFactory::quad(1.0f, 1.0f); }},
      {"terrain", [] { return MeshFactory::terrain(TerrainSettings{}); }},
      {"tree_pine", [] { return MeshFactory::tree(TreeKind::Pine, 1); }},
      {"tree_pine_tall", [] { return MeshFactory::tree(TreeKind::TallPine, 2); }},
      {"tree_oak", [] { return MeshFactory::tree(TreeKind::Oak, 3); }},
      {"tree_birch", [] { return MeshFactory::tree(TreeKind::Birch, 4); }},
      {"bush", [] { return MeshFactory::tree(TreeKind::Bush, 5); }},
      {"rock", [] { return MeshFactory::rock(11, Vec3(1.0f, 0.7f, 0.9f)); }},
      {"rock_flat", [] { return MeshFactory::rock(12, Vec3(1.4f, 0.45f, 1.1f)); }},
      {"rock_tall", [] { return MeshFactory::rock(13, Vec3(0.8f, 1.3f, 0.8f)); }},
      {"bird", [] { return MeshFactory::bird(); }},
      {"bird_crow", [] { return MeshFactory::bird(MeshFactory::birdShape("crow")); }},
      {"bird_duck", [] { return MeshFactory::bird(MeshFactory::birdShape("duck")); }},
      {"bird_eagle", [] { return MeshFactory::bird(MeshFactory::birdShape("eagle")); }},
      {"bird_pigeon", [] { return MeshFactory::bird(MeshFactory::birdShape("pigeon")); }},
      {"bird_seagull", [] { return MeshFactory::bird(MeshFactory::birdShape("seagull")); }},
      {"bird_owl", [] { return MeshFactory::bird(MeshFactory::birdShape("owl")); }},
      {"bird_sparrow", [] { return MeshFactory::bird(MeshFactory::birdShape("sparrow")); }},
      {"bird_duck_folded", [] { return MeshFactory::bird(MeshFactory::birdShape("duck", true)); }},
      {"bird_pigeon_folded", [] { return MeshFactory::bird(MeshFactory::birdShape("pigeon", true)); }},
      {"bird_sparrow_folded", [] { return MeshFactory::bird(MeshFactory::birdShape("sparrow", true)); }},
      {"stag", [] { return MeshFactory::animal(MeshFactory::stagShape()); }},
      {"fox", [] { return MeshFactory::animal(MeshFactory::foxShape()); }},
      {"bear", [] { return MeshFactory::animal(MeshFactory::bearShape()); }},
      {"wolf", [] { return MeshFactory::animal(MeshFactory::wolfShape()); }},
      {"gun_smg", [] { return MeshFactory::gun(GunKind::Smg); }},
      {"gun_ak47", [] { return MeshFactory::gun(GunKind::Ak47); }},
      {"gun_m4", [] { return MeshFactory::gun(GunKind::M4); }},
      {"gun_sniper", [] { return MeshFactory::gun(GunKind::Sniper); }},
      {"gun_pistol", [] { return MeshFactory::gun(GunKind::Pistol); }},
      {"gun_shotgun", [] { return MeshFactory::gun(GunKind::Shotgun); }},
      {"ladder", [] { return MeshFactory::ladder(); }},
      {"grenade", [] { return grenade(); }},
      {"ammo_box", [] { return ammoBox(); }},
      {"crate", [] { return crate(); }},
      {"muzzle_flash", [] { return muzzleFlash(); }},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& MeshFactory::names() {
  // Copied from the table once, so callers can keep the reference. The table doesn't change after
  // it is made, so the two stay in step.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    for (const NamedMesh& n : namedMeshes()) out.emplace_back(n.name);
    return out;
  }();
  return list;
}

bool MeshFactory::has(std::string_view name) {
  // Compares names without running a builder, which makes it the cheap way to check a name before
  // build().
  for (const NamedMesh& n : namedMeshes()) {
    if (name == n.name) return true;
  }
  return false;
}

// Builds a new mesh on each call and keeps no copy, so a caller that needs a shape often should
// hold on to the result. An unknown name gives an empty optional, which is different from a mesh
// without triangles.
std::optional<MeshData> MeshFactory::build(std::string_view name) {
  for (const NamedMesh& n : namedMeshes()) {
    if (name == n.name) return n.build();
  }
  return std::nullopt;
}

}  // namespace sky
