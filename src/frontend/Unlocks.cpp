#include "frontend/Unlocks.h"

#include <algorithm>

#include "state/DataCentre.h"

namespace sky::unlocks {

std::span<bool> birds(int env) {
  switch (env) {
    case 1:
      return DataCentre::UnlockBirdEnvironment1;
    case 2:
      return DataCentre::UnlockBirdEnvironment2;
    case 3:
      return DataCentre::UnlockBirdEnvironment3;
    default:
      return {};
  }
}

std::span<bool> levels(int env, int bird) {
  using D = DataCentre;
  // Bird order: Crow, Duck, Eagle, Pigeon, Seagul, Owl, Sparrow.
  static const std::array<std::array<std::array<bool, 10>*, 7>, 3> kTables = {{
      {&D::UnlockCrowBird_Environment01, &D::UnlockDuckBird_Environment01, &D::UnlockEagleBird_Environment01,
       &D::UnlockPigeonBird_Environment01, &D::UnlockSeagulBird_Environment01, &D::UnlockOwlBird_Environment01,
       &D::UnlockSparrowBird_Environment01},
      {&D::UnlockCrowBird_Environment02, &D::UnlockDuckBird_Environment02, &D::UnlockEagleBird_Environment02,
       &D::UnlockPigeonBird_Environment02, &D::UnlockSeagulBird_Environment02, &D::UnlockOwlBird_Environment02,
       &D::UnlockSparrowBird_Environment02},
      {&D::UnlockCrowBird_Environment03, &D::UnlockDuckBird_Environment03, &D::UnlockEagleBird_Environment03,
       &D::UnlockPigeonBird_Environment03, &D::UnlockSeagulBird_Environment03, &D::UnlockOwlBird_Environment03,
       &D::UnlockSparrowBird_Environment03},
  }};
  if (env < 1 || env > 3 || bird < 1 || bird > 7) return {};
  return *kTables[static_cast<std::size_t>(env - 1)][static_cast<std::size_t>(bird - 1)];
}

int currentBird(int env) {
  switch (env) {
    case 1:
      return DataCentre::BirdID_Env01;
    case 2:
      return DataCentre::BirdID_Env02;
    case 3:
      return DataCentre::BirdID_Env03;
    default:
      return 0;
  }
}

bool open(std::span<const bool> table, int index) {
  return index >= 0 && index < static_cast<int>(table.size()) && table[static_cast<std::size_t>(index)];
}

int count(std::span<const bool> table) { return static_cast<int>(std::count(table.begin(), table.end(), true)); }

}  // namespace sky::unlocks
