#pragma once
// The classic line's choices before a hunt: the animal, day or night, and the level (24 per
// animal and time of day, or the six day and six night levels of the short flow). Every choice goes to the
// preference store at once; the lock displays are read back from it every frame.
#include <string>
#include <vector>

#include "classic/ClassicScreen.h"

namespace sky {

class SelectAnimal : public ClassicScreen {
 public:
  // Viewpoints, one per animal in animal order.
  ObjectRef stag, fox, bear, wolf;
  int index = 0;

  void Right();
  void Left();
  void next();
  void Back();

  void onFirstFrame() override;
  void onStep() override;
};

// The name of the animal the animal screen's view is on.
class AnimalCaption : public Component {
 public:
  Ref<SelectAnimal> selector;
  std::vector<std::string> names = {"STAG", "FOX", "BEAR", "WOLF"};
  void onStep() override;
};

class LevelSelection;

class EnvoirnmentSelection : public ClassicScreen {
 public:
  ObjectRef mainCamera;

  void Day();
  void Night();
  void Back();
  void onStep() override;

 private:
  LevelSelection* levels() const;
};

class LevelSelection : public ClassicScreen {
 public:
  ObjectRef daylevelsPanel, nightLevelsPanel, environmentPanel;
  ObjectRef mainCamera;
  // Element k-1 covers level k+1: completing level k lifts it.
  std::vector<ObjectRef> dayLocks, nightLocks;

  template <int N>
  void DayN() {
    pick(true, N);
  }
  template <int N>
  void NightN() {
    pick(false, N);
  }
  void Back();
  // The lock displays of one animal and time of day (nothing unless "index" reads `animal`).
  void manageLocks(int animal, bool day);

  void onFirstFrame() override;
  void onStep() override;

 private:
  void pick(bool day, int level);
};

class NightLevelSelection : public ClassicScreen {
 public:
  // Locks over night levels 2 to 6.
  ObjectRef Upper2, Upper3, Upper4, Upper5, Upper6;

  template <int N>
  void NightN() {
    pick(N);
  }
  void Back();

  void onFirstFrame() override;
  void onStep() override;

 private:
  void pick(int level);
};

// The short flow's six day levels, laid out as the night ones: "Level" 1 to 6, each opened by
// winning the one before it by day.
class DayLevelSelection : public ClassicScreen {
 public:
  // Locks over day levels 2 to 6.
  ObjectRef Upper2, Upper3, Upper4, Upper5, Upper6;

  template <int N>
  void DayN() {
    pick(N);
  }
  void Back();

  void onFirstFrame() override;
  void onStep() override;

 private:
  void pick(int level);
};

}  // namespace sky
