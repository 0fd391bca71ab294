/*
 * Builds a square grid of heights from seeded gradient noise, then answers height, normal and mesh
 * requests from that grid. The constructor does all the random and noise work in a strict order:
 * clamp the settings, shuffle the permutation, take the noise at the origin, fill the heights.
 * After that, queries find a cell and read its four corners, using the same triangle split as the
 * mesh. A small cache shares finished terrains between callers with equal settings.
 */
#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace sky {
namespace {

// Quintic easing from 0 to 1 whose slope and curvature are both zero at the ends, so neighbouring
// noise cells join without a visible crease. fade(0.5) is 0.125 * (0.5 * -12 + 10) = 0.5.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float smoothStep(float edge0, float edge1, float x) {
  // Equal or reversed edges become a hard step, which also avoids dividing by zero below.
  if (edge1 <= edge0) return x < edge0 ? 0.0f : 1.0f;
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Eight gradient directions of equal length, looked up rather than chosen by a branch: the hash
// is random, so a switch mispredicts on nearly every sample.
constexpr float kDiag = 1.41421356f;
constexpr float kGradX[8] = {1.0f, 1.0f, -1.0f, -1.0f, kDiag, -kDiag, 0.0f, 0.0f};
constexpr float kGradZ[8] = {1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f, kDiag, -kDiag};

// The low three bits of the hash pick one of the eight directions; x and z are the offsets from
// that lattice corner to the point.
float gradientDot(std::uint8_t hash, float x, float z) { return kGradX[hash & 7] * x + kGradZ[hash & 7] * z; }

}  // namespace

Terrain::Terrain(const TerrainSettings& settings) : settings_(settings) {
  // At least one cell keeps the spacing division valid, and the upper limit holds the grid to 2049
  // x 2049 samples. Everything below reads the clamped settings_, not the argument.
  settings_.cells = std::clamp(settings_.cells, 1, 2048);
  settings_.size = std::max(settings_.size, 0.01f);
  settings_.featureSize = std::max(settings_.featureSize, 0.01f);
  settings_.octaves = std::clamp(settings_.octaves, 1, 10);
  settings_.rimWidth = std::max(settings_.rimWidth, 0.0f);
  samples_ = settings_.cells + 1;
  spacing_ = settings_.size / static_cast<float>(settings_.cells);
  half_ = settings_.size * 0.5f;

  // The permutation is shuffled by hand: std::shuffle's order differs between standard
  // libraries, and the ground must be the same on every device for the same seed.
  permutation_.resize(512);
  std::mt19937 random(settings_.seed);
  std::vector<std::uint8_t> p(256);
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // A Fisher-Yates shuffle from the top down. The output sequence of mt19937 is fixed by the
  // standard, so the plain remainder gives the same swaps everywhere.
  for (int i = 255; i > 0; --i) {
    const int j = static_cast<int>(random() % static_cast<std::uint32_t>(i + 1));
    std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
  }
  // The table is stored twice so that noise() can add without wrapping: its largest index is 255 +
  // 255 + 1 = 511.
  for (std::size_t i = 0; i < 512; ++i) permutation_[i] = p[i & 255];

  // Needs the finished permutation and must come before the first fieldAt(), which subtracts it so
  // that the hills rise and fall around the clearing's level.
  centreOffset_ = layeredNoise(0.0f, 0.0f);
  heights_.resize(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(samples_));
  minHeight_ = 1e30f;
  maxHeight_ = -1e30f;
  for (int iz = 0; iz < samples_; ++iz) {
    for (int ix = 0; ix < samples_; ++ix) {
      const float h = fieldAt(-half_ + static_cast<float>(ix) * spacing_, -half_ + static_cast<float>(iz) * spacing_);
      heights_[static_cast<std::size_t>(iz) * static_cast<std::size_t>(samples_) + static_cast<std::size_t>(ix)] = h;
      minHeight_ = std::min(minHeight_, h);
      maxHeight_ = std::max(maxHeight_, h);
    }
  }
}

std::shared_ptr<const Terrain> Terrain::shared(const TerrainSettings& settings) {
  constexpr std::size_t kKept = 4;
  static std::mutex lock;
  static std::vector<std::shared_ptr<const Terrain>> kept;  // most recently used last
  // Held through the build too, so two threads asking for the same ground get one build; requests
  // for other settings wait meanwhile.
  const std::lock_guard<std::mutex> hold(lock);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    // Compared with what a build would keep, so clamped settings find their ground too.
    if ((*it)->requested_ == settings) {
      // The pointer is copied before the erase, which would otherwise drop the cache's reference
      // and invalidate the iterator.
      std::shared_ptr<const Terrain> t = *it;
      kept.erase(it);
      kept.push_back(t);
      return t;
    }
  }
  auto t = std::make_shared<Terrain>(settings);
  t->requested_ = settings;
  // Drops the least recently used terrain from the cache. Callers that still hold it keep it alive
  // through their own pointer.
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back(t);
  return t;
}

// Blends the gradient values of the four surrounding lattice corners, so the result is 0 at every
// lattice point. The mask makes the pattern repeat every 256 units and also handles negatives: x =
// -0.25 floors to -1, which becomes column 255 with dx = 0.75.
float Terrain::noise(float x, float z) const {
  const float fx = std::floor(x);
  const float fz = std::floor(z);
  const int ix = static_cast<int>(fx) & 255;
  const int iz = static_cast<int>(fz) & 255;
  const float dx = x - fx;
  const float dz = z - fz;
  const auto perm = [this](int i) { return permutation_[static_cast<std::size_t>(i)]; };
  const std::uint8_t aa = perm(perm(ix) + iz);
  const std::uint8_t ab = perm(perm(ix) + iz + 1);
  const std::uint8_t ba = perm(perm(ix + 1) + iz);
  const std::uint8_t bb = perm(perm(ix + 1) + iz + 1);
  const float u = fade(dx);
  const float v = fade(dz);
  const float x0 = std::lerp(gradientDot(aa, dx, dz), gradientDot(ba, dx - 1.0f, dz), u);
  const float x1 = std::lerp(gradientDot(ab, dx, dz - 1.0f), gradientDot(bb, dx - 1.0f, dz - 1.0f), u);
  return std::lerp(x0, x1, v);
}

float Terrain::layeredNoise(float x, float z) const {
  float sum = 0.0f;
  float amplitude = 1.0f;
  float total = 0.0f;
  float frequency = 1.0f / settings_.featureSize;
  for (int o = 0; o < settings_.octaves; ++o) {
    // Offset each layer so their lattice points do not line up.
    sum +=
        amplitude * noise(x * frequency + 17.3f * static_cast<float>(o), z * frequency - 9.1f * static_cast<float>(o));
    total += amplitude;
    amplitude *= 0.5f;
    frequency *= 2.0f;
  }
  // Dividing by the summed amplitudes keeps the range of a single layer whatever the octave count;
  // four octaves divide by 1 + 0.5 + 0.25 + 0.125 = 1.875.
  return sum / total;
}

float Terrain::fieldAt(float x, float z) const {
  // Gradient noise stays within about +-0.7; scale so hills span roughly hillHeight.
  float h = (layeredNoise(x, z) - centreOffset_) * settings_.hillHeight * 1.4f;
  const float r = std::sqrt(x * x + z * z);
  // Flattens the clearing and eases the hills in around it. With flatRadius 14 the factor is 0 up
  // to 14 m and reaches 1 at 14 * 2 + 6 = 34 m.
  h *= smoothStep(settings_.flatRadius, settings_.flatRadius * 2.0f + 6.0f, r);
  if (settings_.rimWidth > 0.0f) {
    // Distance to the nearest side of the square, so the rim follows the border and not a circle.
    // With the default settings, x = 100 and z = 0 is 20 m from the edge: t = 0.5 and the ground
    // rises 16 * 0.25 = 4 m.
    const float edgeDistance = half_ - std::max(std::abs(x), std::abs(z));
    const float t = 1.0f - std::clamp(edgeDistance / settings_.rimWidth, 0.0f, 1.0f);
    h += settings_.rimHeight * t * t;
  }
  return h;
}

// Does no bounds check: both indices must lie in 0 to samples_ - 1.
float Terrain::sample(int ix, int iz) const {
  return heights_[static_cast<std::size_t>(iz) * static_cast<std::size_t>(samples_) + static_cast<std::size_t>(ix)];
}

namespace {

// A grid cell and the position inside it, with fx and fz running from 0 to 1.
struct CellSpot {
  int ix, iz;
  float fx, fz;
};

CellSpot locate(float x, float z, float half, float spacing, int cells) {
  // A broken (NaN) position reads the middle of the ground rather than memory outside it.
  if (std::isnan(x)) x = 0.0f;
  if (std::isnan(z)) z = 0.0f;
  const float u = std::clamp((x + half) / spacing, 0.0f, static_cast<float>(cells));
  const float v = std::clamp((z + half) / spacing, 0.0f, static_cast<float>(cells));
  // The far border belongs to the last cell with a fraction of 1, so reading the corner at ix + 1
  // stays inside the grid. With 120 cells of 2 m, x = 120 gives u = 120, ix = 119 and fx = 1.
  const int ix = std::min(static_cast<int>(u), cells - 1);
  const int iz = std::min(static_cast<int>(v), cells - 1);
  return {ix, iz, u - static_cast<float>(ix), v - static_cast<float>(iz)};
}

}  // namespace

float Terrain::heightAt(float x, float z) const {
  const CellSpot c = locate(x, z, half_, spacing_, settings_.cells);
  const float h00 = sample(c.ix, c.iz);
  const float h10 = sample(c.ix + 1, c.iz);
  const float h01 = sample(c.ix, c.iz + 1);
  const float h11 = sample(c.ix + 1, c.iz + 1);
  // Each branch evaluates the plane of one triangle, and both agree on the diagonal. For corners
  // h00 = 0, h10 = 1, h01 = 2, h11 = 5 at the cell's middle, the first gives 0 + 0.5 + 1 = 1.5 and
  // the second 5 - 1.5 - 2 = 1.5.
  if (c.fx + c.fz <= 1.0f) return h00 + c.fx * (h10 - h00) + c.fz * (h01 - h00);
  return h11 + (1.0f - c.fx) * (h01 - h11) + (1.0f - c.fz) * (h10 - h11);
}

// Gives the flat normal of the triangle under the point, taking each slope along an edge of that
// triangle. It jumps at triangle borders, unlike the smoothed vertex normals in mesh().
Vec3 Terrain::normalAt(float x, float z) const {
  const CellSpot c = locate(x, z, half_, spacing_, settings_.cells);
  const float h00 = sample(c.ix, c.iz);
  const float h10 = sample(c.ix + 1, c.iz);
  const float h01 = sample(c.ix, c.iz + 1);
  const float h11 = sample(c.ix + 1, c.iz + 1);
  float dx, dz;
  if (c.fx + c.fz <= 1.0f) {
    dx = (h10 - h00) / spacing_;
    dz = (h01 - h00) / spacing_;
  } else {
    dx = (h11 - h01) / spacing_;
    dz = (h11 - h10) / spacing_;
  }
  return glm::normalize(Vec3(-dx, 1.0f, -dz));
}

MeshData Terrain::mesh() const {
  MeshData m;
  const int n = samples_;
  m.vertices.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  const Vec3 grassLight(0.46f, 0.62f, 0.26f);
  const Vec3 grassDark(0.30f, 0.46f, 0.18f);
  const Vec3 meadow(0.62f, 0.64f, 0.32f);
  const Vec3 rock(0.48f, 0.45f, 0.40f);
  for (int iz = 0; iz < n; ++iz) {
    for (int ix = 0; ix < n; ++ix) {
      const float x = -half_ + static_cast<float>(ix) * spacing_;
      const float z = -half_ + static_cast<float>(iz) * spacing_;
      const float hl = sample(std::max(ix - 1, 0), iz);
      const float hr = sample(std::min(ix + 1, n - 1), iz);
      const float hd = sample(ix, std::max(iz - 1, 0));
      const float hu = sample(ix, std::min(iz + 1, n - 1));
      // Neighbours are clamped at the border, so the run shrinks from two spacings to one there; a
      // fixed divisor would halve the slope along the edges.
      const float sx = static_cast<float>(std::min(ix + 1, n - 1) - std::max(ix - 1, 0)) * spacing_;
      const float sz = static_cast<float>(std::min(iz + 1, n - 1) - std::max(iz - 1, 0)) * spacing_;
      const Vec3 normal = glm::normalize(Vec3(-(hr - hl) / sx, 1.0f, -(hu - hd) / sz));
      // Patches of darker and lighter grass, bare rock where the ground is steep.
      const float patch = std::clamp(noise(x * 0.09f + 31.0f, z * 0.09f - 11.0f) * 1.6f + 0.5f, 0.0f, 1.0f);
      // Noise of 0.2 or less adds no meadow colour, as 0.2 * 2 - 0.4 = 0.
      const float flowers = std::clamp(noise(x * 0.23f - 5.0f, z * 0.23f + 3.0f) * 2.0f - 0.4f, 0.0f, 1.0f);
      Vec3 colour = glm::mix(grassDark, grassLight, patch);
      colour = glm::mix(colour, meadow, flowers * 0.6f);
      // normal.y is the cosine of the slope angle, so rock starts to show at about 35 degrees and
      // covers the ground fully from about 47.
      const float steep = 1.0f - smoothStep(0.68f, 0.82f, normal.y);
      colour = glm::mix(colour, rock, steep);
      const float h = sample(ix, iz);
      m.vertices.push_back({Vec3(x, h, z), normal, Vec4(colour, 1.0f), Vec2(0.0f)});
    }
  }
  m.indices.reserve(static_cast<std::size_t>(settings_.cells) * static_cast<std::size_t>(settings_.cells) * 6);
  for (int iz = 0; iz < settings_.cells; ++iz) {
    for (int ix = 0; ix < settings_.cells; ++ix) {
      // Must match the order in which the vertices were pushed: row by row, x fastest.
      const auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * n + x); };
      // Same diagonal as heightAt: (ix + 1, iz) to (ix, iz + 1).
      m.addTriangle(at(ix, iz), at(ix, iz + 1), at(ix + 1, iz));
      // Both triangles list their corners so that the cross product of their edges points up;
      // changing the order of one would turn its face downward.
      m.addTriangle(at(ix + 1, iz), at(ix, iz + 1), at(ix + 1, iz + 1));
    }
  }
  return m;
}

}  // namespace sky
