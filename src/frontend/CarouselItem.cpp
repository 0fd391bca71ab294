/*
 * Shows which environments, birds and levels are open by asking the unlock tables and turning the
 * answer into a tint, a clickable button or a swapped caption. Carousel entries refresh through
 * SetSelectState: off the centre they are only greyed, while the centred one runs the role checks,
 * and those that do not match its flags change nothing. The lock displays ask again on each step
 * instead. The bird and level checks also need DataCentre::EnvID to match the entry's flag,
 * whereas entryOpen goes by the flags alone.
 */
#include "frontend/CarouselItem.h"

#include <array>

#include "frontend/Unlocks.h"
#include "platform/animation/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

const Vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 kGrey(0.45f, 0.45f, 0.45f, 1.0f);

// Takes only red, green and blue from c and keeps the image's own alpha, so a faded picture stays
// faded. An empty reference is skipped.
void tint(const Ref<ui::RawImage>& image, const Vec4& c) {
  if (ui::RawImage* i = image.get()) i->setColor(Vec4(c.x, c.y, c.z, i->color.w));
}

// The cast drops the fraction: a depth of 0.5 with 5 entries gives 2.5 and so index 2.
void depthToSibling(Component& c, float depthCurveValue, float itemCount) {
  c.transform().setSiblingIndex(static_cast<int>(depthCurveValue * itemCount));
}

}  // namespace

// ---------------------------------------------------------------- CarouselItem

void CarouselItem::fetch() {
  // Only empty references are looked up, so those wired in the scene win and repeated calls do not
  // search again once something is found.
  if (!rawImage) rawImage = object().getInChildren<ui::RawImage>(true);
  if (!uButton) uButton = object().get<ui::Button>();
}

void CarouselItem::onItemStart() { fetch(); }

void CarouselItem::SetItemDepth(float depthCurveValue, int, float itemCount) {
  depthToSibling(*this, depthCurveValue, itemCount);
}

void CarouselItem::SetSelectState(bool isCenter) {
  // Fetching here as well means the tint does not depend on onItemStart having run before.
  fetch();
  // Off the centre an entry is grey whether it is open or not, and its button stays as the last
  // check left it.
  if (!isCenter) {
    tint(rawImage, kGrey);
    return;
  }
  // Each check tests its own flags, so the calls need no branch on the role. An entry with only
  // isBird02_Env01 set is touched by the Env01 check alone, and only while EnvID is 1.
  Env_Locking_Unlocking();
  Birds_Of_Env_All_Locking_Unlocking();
  Env01_Birds_Levels_Locking_Unlocking();
  Env02_Birds_Levels_Locking_Unlocking();
  Env03_Birds_Levels_Locking_Unlocking();
}

// Tint and button follow the same answer, so a centred entry found locked turns grey and stops
// taking clicks together.
void CarouselItem::apply(bool unlocked) {
  fetch();
  tint(rawImage, unlocked ? kWhite : kGrey);
  if (ui::Button* b = uButton.get()) b->setInteractable(unlocked);
}

void CarouselItem::Env_Locking_Unlocking() {
  if (isEnvironment) apply(unlocks::open(DataCentre::UnlockEnvironment, buttonId));
}

void CarouselItem::Birds_Of_Env_All_Locking_Unlocking() {
  const int env = DataCentre::EnvID;
  // The flag must belong to the current environment: with EnvID 2, an entry marked only
  // isBirds_Env01 is left as it was.
  const bool flag = (env == 1 && isBirds_Env01) || (env == 2 && isBirds_Env02) || (env == 3 && isBirds_Env03);
  if (flag) apply(unlocks::open(unlocks::birds(env), buttonId));
}

// Maps the one-based pair to a flag: levelFlag(2, 3) reads row 1, column 2, which is
// isBird03_Env02. The table is local, but it holds pointers to this object's members, so the
// returned reference outlives the call. Neither index is checked; callers must keep to 1..3 and
// 1..7.
bool& CarouselItem::levelFlag(int env, int bird) {
  std::array<std::array<bool*, 7>, 3> flags = {{
      {&isBird01_Env01, &isBird02_Env01, &isBird03_Env01, &isBird04_Env01, &isBird05_Env01, &isBird06_Env01,
       &isBird07_Env01},
      {&isBird01_Env02, &isBird02_Env02, &isBird03_Env02, &isBird04_Env02, &isBird05_Env02, &isBird06_Env02,
       &isBird07_Env02},
      {&isBird01_Env03, &isBird02_Env03, &isBird03_Env03, &isBird04_Env03, &isBird05_Env03, &isBird06_Env03,
       &isBird07_Env03},
  }};
  return *flags[static_cast<std::size_t>(env - 1)][static_cast<std::size_t>(bird - 1)];
}

void CarouselItem::levelCheck(int env) {
  if (DataCentre::EnvID != env) return;
  // The role flag alone names the table; with several set, the last one decides.
  for (int bird = 1; bird <= 7; ++bird)
    if (levelFlag(env, bird)) apply(unlocks::open(unlocks::levels(env, bird), buttonId));
}

void CarouselItem::Env01_Birds_Levels_Locking_Unlocking() { levelCheck(1); }
void CarouselItem::Env02_Birds_Levels_Locking_Unlocking() { levelCheck(2); }
void CarouselItem::Env03_Birds_Levels_Locking_Unlocking() { levelCheck(3); }

// Roles are tried as environment, then birds, then levels, and the first flag found decides. The
// current environment plays no part, so the answer holds for the entry itself.
bool CarouselItem::entryOpen() {
  if (isEnvironment) return unlocks::open(DataCentre::UnlockEnvironment, buttonId);
  const bool birdFlags[3] = {isBirds_Env01, isBirds_Env02, isBirds_Env03};
  for (int env = 1; env <= 3; ++env)
    if (birdFlags[env - 1]) return unlocks::open(unlocks::birds(env), buttonId);
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird)
      if (levelFlag(env, bird)) return unlocks::open(unlocks::levels(env, bird), buttonId);
  return false;
}

// Tests the roles in the same order as entryOpen, so the size belongs to the table that entryOpen
// would read, and valid button ids run from 0 to one less than it.
int CarouselItem::roleTableSize() {
  if (isEnvironment) return 3;
  if (isBirds_Env01 || isBirds_Env02 || isBirds_Env03) return 7;
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird)
      if (levelFlag(env, bird)) return 10;
  return 0;
}

// ---------------------------------------------------------------- VerticalCarouselItem

void VerticalCarouselItem::onItemStart() {
  if (!rawImage) rawImage = object().getInChildren<ui::RawImage>(true);
  if (!uButton) uButton = object().get<ui::Button>();
}

void VerticalCarouselItem::SetSelectState(bool isCenter) {
  // The picture is looked up here too, in case selection comes before onItemStart.
  if (!rawImage) rawImage = object().getInChildren<ui::RawImage>(true);
  tint(rawImage, isCenter ? kWhite : kGrey);
}

void VerticalCarouselItem::SetItemDepth(float depthCurveValue, int, float itemCount) {
  depthToSibling(*this, depthCurveValue, itemCount);
}

// ---------------------------------------------------------------- lock displays

void lockdisplay::toggle(bool unlocked, const ObjectRef& play, const ObjectRef& locked, const ObjectRef& info) {
  // Each of the three objects is optional; an empty reference is passed over without affecting the
  // others.
  if (SceneObject* o = play.get()) o->setActive(unlocked);
  if (SceneObject* o = locked.get()) o->setActive(!unlocked);
  if (SceneObject* o = info.get()) o->setActive(!unlocked);
}

void EnvironmentLocking::onStep() {
  lockdisplay::toggle(unlocks::open(DataCentre::UnlockEnvironment, buttonID), TaptoPlay, Locked, Info);
}

void BirdLocking::onStep() {
  const auto table = unlocks::birds(DataCentre::EnvID);
  // With no bird table for the current environment the displays keep their last state instead of
  // switching to locked.
  if (table.empty()) return;
  lockdisplay::toggle(unlocks::open(table, buttonID), TaptoPlay, Locked, Info);
}

void TaptoPlayORLocked::onFirstFrame() {
  if (!_mybutton) _mybutton = object().getInParent<CarouselItem>();  // the entry it sits on
  if (CarouselItem* item = _mybutton.get()) buttonid = item->buttonId;
  // The label's colour has to be read before onStep paints it; taken later, it could be the locked
  // colour, and an unlocked caption would never get its own colour back.
  if (auto* label = object().get<ui::Text>()) playColor_ = label->color;
}

void TaptoPlayORLocked::onStep() {
  const int env = DataCentre::EnvID;
  // The table comes from the bird chosen now, not from the entry's flags, so the caption follows a
  // new choice on the next step.
  const auto table = unlocks::levels(env, unlocks::currentBird(env));
  CarouselItem* item = _mybutton.get();
  if (table.empty() || !item) return;
  const bool unlocked = unlocks::open(table, item->buttonId);
  if (auto* label = object().get<ui::Text>()) {
    label->text = unlocked ? "Tap to Play" : "Locked";
    if (lockedColor.w > 0.0f) label->color = unlocked ? playColor_ : lockedColor;
  }
  // The caption's animation runs only while the level can be played, so "Locked" does not animate.
  if (auto* anim = object().get<Animator>()) anim->setEnabled(unlocked);
  if (SceneObject* mark = lockMark.get()) mark->setActive(!unlocked);
}

namespace {

// Serves both EnvironmentLocking and BirdLocking, which share no base holding these members; the
// four names must stay the same in both classes for this to compile.
template <class T>
void lockFields(TypeBuilder<T>& t) {
  t.field("buttonID", &T::buttonID)
      .field("TaptoPlay", &T::TaptoPlay)
      .field("Locked", &T::Locked)
      .field("Info", &T::Info);
}

// The registrations are joined with &&, so one that returned false would keep those after it from
// running.
const bool registered =
    registerComponent<CarouselItem>(
        "CarouselItem",
        [](auto& t) {
          // The macro below pastes its two digits into both the field name and the member:
          // SKY_LEVEL_FLAG(3, 2) binds "isBird03_Env02" to isBird03_Env02, with the bird first and
          // the environment second, the reverse of levelFlag.
          t.template base<ui::CarouselEntry>()
              .field("uButton", &CarouselItem::uButton)
              .field("rawImage", &CarouselItem::rawImage)
              .field("buttonId", &CarouselItem::buttonId)
              .field("isEnvironment", &CarouselItem::isEnvironment)
              .field("isBirds_Env01", &CarouselItem::isBirds_Env01)
              .field("isBirds_Env02", &CarouselItem::isBirds_Env02)
              .field("isBirds_Env03", &CarouselItem::isBirds_Env03)
#define SKY_LEVEL_FLAG(b, e) .field("isBird0" #b "_Env0" #e, &CarouselItem::isBird0##b##_Env0##e)
                  SKY_LEVEL_FLAG(1, 1) SKY_LEVEL_FLAG(2, 1) SKY_LEVEL_FLAG(3, 1) SKY_LEVEL_FLAG(4, 1)
                      SKY_LEVEL_FLAG(5, 1) SKY_LEVEL_FLAG(6, 1) SKY_LEVEL_FLAG(7, 1) SKY_LEVEL_FLAG(1, 2)
                          SKY_LEVEL_FLAG(2, 2) SKY_LEVEL_FLAG(3, 2) SKY_LEVEL_FLAG(4, 2) SKY_LEVEL_FLAG(5, 2)
                              SKY_LEVEL_FLAG(6, 2) SKY_LEVEL_FLAG(7, 2) SKY_LEVEL_FLAG(1, 3) SKY_LEVEL_FLAG(2, 3)
                                  SKY_LEVEL_FLAG(3, 3) SKY_LEVEL_FLAG(4, 3) SKY_LEVEL_FLAG(5, 3) SKY_LEVEL_FLAG(6, 3)
                                      SKY_LEVEL_FLAG(7, 3)
#undef SKY_LEVEL_FLAG
              .op("Env_Locking_Unlocking", &CarouselItem::Env_Locking_Unlocking)
              .op("Birds_Of_Env_All_Locking_Unlocking", &CarouselItem::Birds_Of_Env_All_Locking_Unlocking)
              .op("Env01_Birds_Levels_Locking_Unlocking", &CarouselItem::Env01_Birds_Levels_Locking_Unlocking)
              .op("Env02_Birds_Levels_Locking_Unlocking", &CarouselItem::Env02_Birds_Levels_Locking_Unlocking)
              .op("Env03_Birds_Levels_Locking_Unlocking", &CarouselItem::Env03_Birds_Levels_Locking_Unlocking)
              .op("SetSelectState", &CarouselItem::SetSelectState);
        }) &&
    registerComponent<VerticalCarouselItem>("VerticalCarouselItem",
                                            [](auto& t) {
                                              t.template base<ui::VerticalCarouselEntry>()
                                                  .field("uButton", &VerticalCarouselItem::uButton)
                                                  .field("rawImage", &VerticalCarouselItem::rawImage);
                                            }) &&
    registerComponent<EnvironmentLocking>("EnvironmentLocking", [](auto& t) { lockFields(t); }) &&
    registerComponent<BirdLocking>("BirdLocking", [](auto& t) { lockFields(t); }) &&
    registerComponent<TaptoPlayORLocked>("TaptoPlayORLocked", [](auto& t) {
      t.field("_mybutton", &TaptoPlayORLocked::_mybutton)
          .field("buttonid", &TaptoPlayORLocked::buttonid)
          .field("lockMark", &TaptoPlayORLocked::lockMark)
          .field("lockedColor", &TaptoPlayORLocked::lockedColor);
    });

}  // namespace
}  // namespace sky
