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

void IMenuController::SwitchNextMenuTo(std::string screenClass) {
  for (const auto& legal : LegalMenus)
    if (IMenuController* m = legal.get(); m && m->type().name == screenClass) {
      SwitchNextMenu(m);
      return;
    }
}

void IMenuController::onStep() {
  if (!rt().device().keyDown(Key::Escape)) return;
  // One press goes back one screen: a sub-menu and the screen under it both step while the key is
  // down, and the first one to go back puts the other on top within the same frame.
  MenuManager* m = MenuManager::Instance();
  const long long frame = rt().currentFrame();
  if (m && m->backKeyFrame_ == frame) return;
  const Ref<IMenuController> top = m ? m->TopStack : Ref<IMenuController>();
  SwitchPreviousMenu();
  if (m && !(m->TopStack == top)) m->backKeyFrame_ = frame;
}

static const bool registered = registerAbstract<IMenuController>("IMenuController", [](auto& t) {
  t.template base<GameController>()
      .field("LegalMenus", &IMenuController::LegalMenus)
      .field("previousMenu", &IMenuController::previousMenu)
      .op("Activate", &IMenuController::Activate)
      .op("Deactivate", &IMenuController::Deactivate)
      .op("SwitchPreviousMenu", &IMenuController::SwitchPreviousMenu)
      .op("SwitchNextMenu", &IMenuController::SwitchNextMenuTo);
});

}  // namespace sky
