#pragma once
// The hunting ground: a square height field of layered gradient noise. The same heights
// feed the drawn mesh and the physics ground, so feet and bullets meet the visible surface.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/MeshData.h"

namespace sky {

struct TerrainSettings {
  float size = 240.0f;        // side of the square, centred on the origin (metres)
  int cells = 120;            // grid cells along each side
  float hillHeight = 9.0f;    // height range of the rolling hills (metres)
  float featureSize = 70.0f;  // width of a typical hill (metres)
  int octaves = 4;            // noise layers, each half the size and height of the last
  std::uint32_t seed = 1;     // different seeds give different ground
  float flatRadius = 14.0f;   // level clearing around the origin (the player's start), height 0
  float rimHeight = 16.0f;    // how far the ground climbs at the border to hide the world's edge
  float rimWidth = 40.0f;     // width of that climb (metres)

  friend bool operator==(const TerrainSettings&, const TerrainSettings&) = default;
};

class Terrain {
 public:
  explicit Terrain(const TerrainSettings& settings = {});
  // The ground for these settings, built once and kept (the last few settings), so that the drawn
  // mesh and the physics ground, and every later hunt on the same ground, share one build.
  static std::shared_ptr<const Terrain> shared(const TerrainSettings& settings);

  // Height of the drawn surface at (x, z); positions outside the square clamp to its border.
  // Each grid cell is split along its diagonal from (ix + 1, iz) to (ix, iz + 1), the split a
  // Bullet height field uses by default, so a btHeightfieldTerrainShape over heights() matches.
  float heightAt(float x, float z) const;
  // Upward unit normal of the drawn surface at (x, z).
  Vec3 normalAt(float x, float z) const;
  // The smooth noise field the grid samples (before the triangles flatten it between samples).
  float fieldAt(float x, float z) const;

  const TerrainSettings& settings() const { return settings_; }
  // Samples along each side (cells + 1).
  int samplesPerSide() const { return samples_; }
  // Distance between neighbouring samples (metres).
  float spacing() const { return spacing_; }
  // Sample heights, row by row: heights()[iz * samplesPerSide() + ix] sits at
  // x = -size/2 + ix * spacing, z = -size/2 + iz * spacing.
  const std::vector<float>& heights() const { return heights_; }
  // Lowest and highest sample.
  float minHeight() const { return minHeight_; }
  float maxHeight() const { return maxHeight_; }

  // The drawable mesh: one vertex per sample (smooth normals, grass and rock colours).
  MeshData mesh() const;

 private:
  float sample(int ix, int iz) const;
  float noise(float x, float z) const;
  float layeredNoise(float x, float z) const;
  TerrainSettings settings_;
  TerrainSettings requested_;  // as asked of shared(), before clamping
  int samples_ = 0;
  float spacing_ = 1.0f;
  float half_ = 0.0f;
  std::vector<float> heights_;
  std::vector<std::uint8_t> permutation_;
  float centreOffset_ = 0.0f;
  float minHeight_ = 0.0f;
  float maxHeight_ = 0.0f;
};

}  // namespace sky
