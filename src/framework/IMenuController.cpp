#include "framework/IMenuController.h"

#include "framework/MenuManager.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace sky {

void IMenuController::Activate() { object().setActive(true); }
void IMenuController::Deactivate() { object().setActive(false); }

void IMenuController::SwitchNextMenu(IMenuController* nextMenu) {
  if (MenuManager* m = MenuManager::Instance()) m->SwitchNextMenu(this, nextMenu);
}

void IMenuController::SwitchPreviousMenu() {
  if (MenuManager* m = MenuManager::Instance()) m->SwitchPreviousMenu(this);
}

void IMenuController::onStep() {
  if (rt().device().keyDown(Key::Escape)) SwitchPreviousMenu();
}

static const bool registered = registerAbstract<IMenuController>("IMenuController", [](auto& t) {
  t.template base<GameController>()
      .field("LegalMenus", &IMenuController::LegalMenus)
      .field("previousMenu", &IMenuController::previousMenu)
      .op("Activate", &IMenuController::Activate)
      .op("Deactivate", &IMenuController::Deactivate)
      .op("SwitchPreviousMenu", &IMenuController::SwitchPreviousMenu);
});

}  // namespace sky
