/*
 * Turns button presses on the selection screens into preference writes and scene loads. The
 * choices reach the next scene through the preference store: the animal index, then day or night,
 * then a level, after which the long flow loads "WeaponSelection" and the short flow loads
 * "Forest". While a level screen is up, its step reads the store again and shows or hides the
 * locks to match. The block at the end registers the fields and methods by name, including one
 * operation for each numbered level button.
 */
#include "classic/Selection.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "classic/ClassicKeys.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"

namespace sky {

using namespace classic;

// ---------------------------------------------------------------- animal

void SelectAnimal::onFirstFrame() {
  settle();
  rt().device().setSleepTimeout(SleepTimeout::Never);
  rt().setTimeScale(1);
  index = 0;
}

void SelectAnimal::Right() {
  // Wraps from the last animal to 0; the >= also brings an index set too high back to 0.
  index = index >= kAnimals - 1 ? 0 : index + 1;
  writeInt(kIndex, index);
}

void SelectAnimal::Left() {
  index = index <= 0 ? kAnimals - 1 : index - 1;
  writeInt(kIndex, index);
}

void SelectAnimal::next() { loadLater("LevelSelection"); }
void SelectAnimal::Back() { loadLater("Menu"); }

void SelectAnimal::onStep() {
  // Repeated every frame, so a time scale changed while this screen is up lasts no longer than its
  // next step.
  rt().setTimeScale(1);
  // The order must match the animal numbering, because index picks the view directly.
  const std::array<const ObjectRef*, 4> views{&stag, &fox, &bear, &wolf};
  if (index >= 0 && index < kAnimals) {
    Transform& me = object().transform();
    // The turn settles on the stag's view within the first second of the run; the glide covers
    // a tenth of the way each frame.
    if (SceneObject* s = stag.get()) {
      // At 0.25 s t is 0.25, and from 1 s on it stays 1, so the rotation is simply the stag's.
      // Each blend starts from the rotation already reached, not from the starting one. Only the
      // position below depends on the chosen animal.
      const float t = std::min(1.0f, static_cast<float>(rt().time().realTime));
      me.setRotation(nlerp(me.rotation(), s->transform().rotation(), t));
    }
    if (SceneObject* v = views[static_cast<std::size_t>(index)]->get()) {
      const Vec3 p = me.position();
      // A distance of 10 shrinks to 9, then 8.1, and is under 1 after 22 frames. The glide counts
      // frames, not seconds, so its speed follows the frame rate.
      me.setPosition(p + (v->transform().position() - p) * 0.1f);
    }
  }
  followMusic(&object());
}

void AnimalCaption::onStep() {
  const SelectAnimal* s = selector.get();
  ui::Text* t = object().get<ui::Text>();
  // The old caption stays when there is no selector, no Text on this object, or no name for the
  // index.
  if (!s || !t || s->index < 0 || s->index >= static_cast<int>(names.size())) return;
  const std::string& name = names[static_cast<std::size_t>(s->index)];
  if (t->text != name) t->text = name;
}

// ---------------------------------------------------------------- day or night

LevelSelection* EnvoirnmentSelection::levels() const { return object().get<LevelSelection>(); }

// The choice is stored even when this object carries no LevelSelection; only the panel changes
// depend on one.
void EnvoirnmentSelection::Day() {
  writeInt(kEnvoirnment, kDay);
  if (LevelSelection* l = levels()) {
    show(l->daylevelsPanel, true);
    show(l->nightLevelsPanel, false);
    show(l->environmentPanel, false);
  }
}

void EnvoirnmentSelection::Night() {
  writeInt(kEnvoirnment, kNight);
  if (LevelSelection* l = levels()) {
    show(l->nightLevelsPanel, true);
    show(l->daylevelsPanel, false);
    show(l->environmentPanel, false);
  }
}

void EnvoirnmentSelection::Back() { rt().scenes().load("AnimalSelection"); }

void EnvoirnmentSelection::onStep() { followMusic(mainCamera); }

// ---------------------------------------------------------------- 24 levels

void LevelSelection::onFirstFrame() {
  settle();
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void LevelSelection::pick(bool day, int level) {
  // Day and night levels have separate keys, so picking one leaves the last pick of the other
  // untouched.
  writeInt(day ? kLevelD : kLevelN, level);
  loadLater("WeaponSelection");
}

// Stays in the same scene and swaps panels only; the stored choices are kept.
void LevelSelection::Back() {
  show(daylevelsPanel, false);
  show(nightLevelsPanel, false);
  show(environmentPanel, true);
}

void LevelSelection::manageLocks(int animal, bool day) {
  // Always passes when called from onStep, which hands over the value it has just read; it matters
  // to other callers.
  if (readInt(kIndex) != animal) return;
  const std::vector<ObjectRef>& locks = day ? dayLocks : nightLocks;
  // The first level has no lock, so 24 levels need 23. A shorter list lowers the count and keeps
  // the indexing in range.
  const int n = std::min<int>(kLevels - 1, static_cast<int>(locks.size()));
  // With k = 1, element 0 covers level 2 and is hidden once level 1 is completed.
  for (int k = 1; k <= n; ++k) show(locks[static_cast<std::size_t>(k - 1)], !completed(animal, day, k));
}

void LevelSelection::onStep() {
  // Any stored value other than kDay counts as night.
  const bool day = readInt(kEnvoirnment) == kDay;
  const int animal = readInt(kIndex);
  if (animal >= 0 && animal < kAnimals) manageLocks(animal, day);
  followMusic(mainCamera);
}

// ---------------------------------------------------------------- six day and six night levels

namespace {

// Lock k (over level k + 1) shows until level k of the chosen animal is won at that time of day.
void showShortLocks(std::array<const ObjectRef*, 5> locks, bool day) {
  const int animal = chosenAnimal();
  // A negative result means no usable animal, and the locks stay as they are.
  if (animal < 0) return;
  // With k = 3, element 2 is Upper4, which goes away once level 3 is won.
  for (int k = 1; k <= 5; ++k) ClassicScreen::show(*locks[static_cast<std::size_t>(k - 1)], !completed(animal, day, k));
}

}  // namespace

void NightLevelSelection::onFirstFrame() {
  settle();
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void NightLevelSelection::pick(int level) {
  // Day and night share this key: day levels use 1 to 6, so night level 1 is stored as 7 and night
  // level 6 as 12.
  writeInt(kLevel, 6 + level);
  // The end screen's Restart comes back to this hunt.
  writeString(kRestart, "Forest");
  loadLater("Forest");
}

void NightLevelSelection::Back() { loadLater("EnvoirnmentSelection"); }

// The locks must be passed in level order, since the position decides which win lifts each one.
void NightLevelSelection::onStep() { showShortLocks({&Upper2, &Upper3, &Upper4, &Upper5, &Upper6}, false); }

void DayLevelSelection::onFirstFrame() {
  settle();
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void DayLevelSelection::pick(int level) {
  writeInt(kLevel, level);
  // The end screen's Restart comes back to this hunt.
  writeString(kRestart, "Forest");
  loadLater("Forest");
}

void DayLevelSelection::Back() { loadLater("EnvoirnmentSelection"); }

void DayLevelSelection::onStep() { showShortLocks({&Upper2, &Upper3, &Upper4, &Upper5, &Upper6}, true); }

// ---------------------------------------------------------------- registration

namespace {

// Builds and owns the numbered names, prefix "Day" giving "Day1", "Day2" and so on up to N.
template <std::size_t N>
struct Names {
  std::array<std::string, N> text;
  explicit Names(const char* prefix) {
    for (std::size_t i = 0; i < N; ++i) text[i] = prefix + std::to_string(i + 1);
  }
};

template <class B, std::size_t... I>
void dayAndNightButtons(B& t, std::index_sequence<I...>) {
  // Static, so the character pointers passed to op stay valid after this function returns. Index 0
  // pairs "Day1" with DayN<1>; the level is fixed at compile time, so a button passes no argument.
  static const Names<sizeof...(I)> day("Day"), night("Night");
  (t.op(day.text[I].c_str(), &LevelSelection::DayN<static_cast<int>(I) + 1>), ...);
  (t.op(night.text[I].c_str(), &LevelSelection::NightN<static_cast<int>(I) + 1>), ...);
}

template <class B, std::size_t... I>
void shortNightButtons(B& t, std::index_sequence<I...>) {
  static const Names<sizeof...(I)> night("Night");
  (t.op(night.text[I].c_str(), &NightLevelSelection::NightN<static_cast<int>(I) + 1>), ...);
}

template <class B, std::size_t... I>
void shortDayButtons(B& t, std::index_sequence<I...>) {
  static const Names<sizeof...(I)> day("Day");
  (t.op(day.text[I].c_str(), &DayLevelSelection::DayN<static_cast<int>(I) + 1>), ...);
}

// Initialising this constant runs the registrations during static initialisation, with no explicit
// call.
const bool registered = [] {
  registerComponent<SelectAnimal>("SelectAnimal", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("stag", &SelectAnimal::stag)
        .field("fox", &SelectAnimal::fox)
        .field("bear", &SelectAnimal::bear)
        .field("wolf", &SelectAnimal::wolf)
        .field("index", &SelectAnimal::index)
        .op("Right", &SelectAnimal::Right)
        .op("Left", &SelectAnimal::Left)
        .op("next", &SelectAnimal::next)
        .op("Back", &SelectAnimal::Back);
  });
  registerComponent<AnimalCaption>("AnimalCaption", [](auto& t) {
    t.field("selector", &AnimalCaption::selector).field("names", &AnimalCaption::names);
  });
  registerComponent<EnvoirnmentSelection>("EnvoirnmentSelection", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("mainCamera", &EnvoirnmentSelection::mainCamera)
        .op("Day", &EnvoirnmentSelection::Day)
        .op("Night", &EnvoirnmentSelection::Night)
        .op("Back", &EnvoirnmentSelection::Back);
  });
  registerComponent<LevelSelection>("LevelSelection", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("daylevelsPanel", &LevelSelection::daylevelsPanel)
        .field("nightLevelsPanel", &LevelSelection::nightLevelsPanel)
        .field("environmentPanel", &LevelSelection::environmentPanel)
        .field("mainCamera", &LevelSelection::mainCamera)
        .field("dayLocks", &LevelSelection::dayLocks)
        .field("nightLocks", &LevelSelection::nightLocks)
        .op("Back", &LevelSelection::Back);
    // The sequence runs from 0 to kLevels - 1, so the number of buttons follows kLevels.
    dayAndNightButtons(t, std::make_index_sequence<kLevels>{});
  });
  registerComponent<NightLevelSelection>("NightLevelSelection", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("Upper2", &NightLevelSelection::Upper2)
        .field("Upper3", &NightLevelSelection::Upper3)
        .field("Upper4", &NightLevelSelection::Upper4)
        .field("Upper5", &NightLevelSelection::Upper5)
        .field("Upper6", &NightLevelSelection::Upper6)
        .op("Back", &NightLevelSelection::Back);
    // This count goes with the offset of 6 in NightLevelSelection::pick; more day levels would
    // overlap the night numbers.
    shortNightButtons(t, std::make_index_sequence<6>{});
  });
  registerComponent<DayLevelSelection>("DayLevelSelection", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("Upper2", &DayLevelSelection::Upper2)
        .field("Upper3", &DayLevelSelection::Upper3)
        .field("Upper4", &DayLevelSelection::Upper4)
        .field("Upper5", &DayLevelSelection::Upper5)
        .field("Upper6", &DayLevelSelection::Upper6)
        .op("Back", &DayLevelSelection::Back);
    shortDayButtons(t, std::make_index_sequence<6>{});
  });
  return true;
}();

}  // namespace

}  // namespace sky
