#pragma once
// The entries of the bird line's carousels (environments, the birds of an environment, the ten
// levels of a bird) and the small displays that say "Tap to Play" or "Locked" beside them.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Widgets.h"

namespace sky {

// Tints its picture and switches its button by the unlock tables each time it is in the middle.
class CarouselItem : public ui::CarouselEntry {
 public:
  Ref<ui::Button> uButton;
  Ref<ui::RawImage> rawImage;
  int buttonId = 0;  // environment 0..2, bird 0..6 or level 0..9
  bool isEnvironment = false;
  bool isBirds_Env01 = false, isBirds_Env02 = false, isBirds_Env03 = false;
  bool isBird01_Env01 = false, isBird02_Env01 = false, isBird03_Env01 = false, isBird04_Env01 = false,
       isBird05_Env01 = false, isBird06_Env01 = false, isBird07_Env01 = false;
  bool isBird01_Env02 = false, isBird02_Env02 = false, isBird03_Env02 = false, isBird04_Env02 = false,
       isBird05_Env02 = false, isBird06_Env02 = false, isBird07_Env02 = false;
  bool isBird01_Env03 = false, isBird02_Env03 = false, isBird03_Env03 = false, isBird04_Env03 = false,
       isBird05_Env03 = false, isBird06_Env03 = false, isBird07_Env03 = false;

  void SetSelectState(bool isCenter) override;
  // Drawing order: the sibling index becomes depthCurveValue x itemCount, truncated.
  void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount) override;
  void onItemStart() override;

  void Env_Locking_Unlocking();
  void Birds_Of_Env_All_Locking_Unlocking();
  void Env01_Birds_Levels_Locking_Unlocking();
  void Env02_Birds_Levels_Locking_Unlocking();
  void Env03_Birds_Levels_Locking_Unlocking();

  // The level flag of bird `bird` (1..7) in environment `env` (1..3).
  bool& levelFlag(int env, int bird);
  // Whether the entry this item stands for is open now (false for an item with no role, or a
  // `buttonId` outside its table); the handlers of the screens ask this before they act.
  bool entryOpen();
  // The length of the table the item's role reads (3, 7 or 10), or 0 with no role.
  int roleTableSize();

 private:
  void apply(bool unlocked);
  void levelCheck(int env);
  void fetch();
};

// The entries of a vertical carousel: white in the middle, grey elsewhere, no locks.
class VerticalCarouselItem : public ui::VerticalCarouselEntry {
 public:
  Ref<ui::Button> uButton;
  Ref<ui::RawImage> rawImage;

  void SetSelectState(bool isCenter) override;
  void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount) override;
  void onItemStart() override;
};

// "Tap to Play" or "Locked" and "Info" for an environment entry.
class EnvironmentLocking : public Component {
 public:
  int buttonID = 0;
  ObjectRef TaptoPlay, Locked, Info;
  void onStep() override;
};

// The same for a bird entry of the current environment.
class BirdLocking : public Component {
 public:
  int buttonID = 0;
  ObjectRef TaptoPlay, Locked, Info;
  void onStep() override;
};

// The caption of a level entry: "Tap to Play" with its animation, or "Locked".
class TaptoPlayORLocked : public Component {
 public:
  Ref<CarouselItem> _mybutton;
  int buttonid = 0;
  // Scene content, both optional: the card's lock picture, shown while the level is locked, and
  // the caption's colour then (alpha 0: the label keeps its own colour).
  ObjectRef lockMark;
  Vec4 lockedColor{0.0f};
  void onFirstFrame() override;
  void onStep() override;

 private:
  Vec4 playColor_{1.0f};  // the label's own colour, taken on the first frame
};

namespace lockdisplay {
// Shows `play` and hides `locked` and `info` when `unlocked`, the other way round otherwise.
void toggle(bool unlocked, const ObjectRef& play, const ObjectRef& locked, const ObjectRef& info);
}  // namespace lockdisplay

}  // namespace sky
