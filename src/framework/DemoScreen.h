#pragma once
// Plain screens for trying out screen wiring in a scene of their own: each button of a screen
// asks for one of the screen's `Targets` (legal or not, as the scene says) or goes back.
// Screens are told apart by class, so the template gives four distinct ones.
#include <string>
#include <utility>
#include <vector>

#include "framework/IMenuController.h"
#include "framework/MenuManager.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

namespace sky {

template <int N>
class DemoScreen : public IMenuController {
 public:
  // What the screen's buttons ask for, by position; whether a switch happens is up to `LegalMenus`.
  std::vector<Ref<IMenuController>> Targets;

  // Asks the menu manager for `Targets[index]`; an index out of range does nothing.
  void Open(int index) {
    if (index < 0 || index >= static_cast<int>(Targets.size())) return;
    if (IMenuController* next = Targets[static_cast<std::size_t>(index)].get()) SwitchNextMenu(next);
  }
  // Asks the menu manager for the way back.
  void Back() { SwitchPreviousMenu(); }
  // Loads a scene by name behind the manager's loading screen (the load runs on the manager,
  // which outlives this screen's scene).
  void LoadByName(std::string scene) {
    if (MenuManager* m = MenuManager::Instance()) m->LoadScene(std::move(scene));
  }
  // Loads this screen's scene again by its build index, as a restart does.
  void Restart() {
    if (MenuManager* m = MenuManager::Instance()) m->LoadScene(rt().scenes().activeIndex());
  }
};

using DemoScreenA = DemoScreen<1>;
using DemoScreenB = DemoScreen<2>;
using DemoScreenC = DemoScreen<3>;
using DemoScreenD = DemoScreen<4>;

}  // namespace sky
