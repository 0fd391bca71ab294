#pragma once
// Base of every screen: legal targets, the way back, activation and the back key.
#include <string>
#include <vector>

#include "framework/GameController.h"
#include "platform/core/Handle.h"

namespace sky {

class IMenuController : public GameController {
 public:
  // The screens this screen may switch to (matched by class).
  std::vector<Ref<IMenuController>> LegalMenus;
  // The screen this one was entered from; empty when entered by other means.
  Ref<IMenuController> previousMenu;

  virtual void setPreviousMenu(IMenuController* prevMenu) { previousMenu = prevMenu; }
  virtual IMenuController* getPreviousMenu() { return previousMenu.get(); }
  // Shows the screen: its object becomes active.
  virtual void Activate();
  // Hides the screen.
  virtual void Deactivate();
  virtual void SwitchNextMenu(IMenuController* nextMenu);
  virtual void SwitchPreviousMenu();
  // The forward switch as a scene's button asks for it: to the screen of class `screenClass`
  // among `LegalMenus` (nothing when none is of that class).
  void SwitchNextMenuTo(std::string screenClass);
  // The manager tells a screen when it loses (false) or gains (true) the top of the stack.
  virtual void IsFocus(bool focus) {}

  // The back key (Escape, key code 27) switches back. Screens with their own per-frame
  // step replace this one and so ignore the back key.
  void onStep() override;

 protected:
  IMenuController() = default;
};

}  // namespace sky
