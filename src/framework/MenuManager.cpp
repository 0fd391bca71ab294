/*
 * Switches between menu screens and loads scenes behind a loading screen. A switch updates
 * TopStack at once, then leaves the arriving screen to a routine that activates it on a later
 * frame. Going forward requires the target's class in the current screen's LegalMenus; going back
 * requires the current screen's class on top and a previous screen to return to. A separate
 * request, checked on each step, opens a chosen screen once "MainMenu" is the active scene.
 */
#include "framework/MenuManager.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"

namespace sky {

// Screens are matched by class; the classes are remembered so a match still works after a
// listed screen's scene has been replaced.
void MenuManager::rememberSubMenuTypes() {
  for (const auto& s : SubMenus)
    if (IMenuController* m = s.get())
      if (std::find(subMenuTypes_.begin(), subMenuTypes_.end(), &m->type()) == subMenuTypes_.end())
        subMenuTypes_.push_back(&m->type());
}

// Keeps the class beside the handle, so SwitchPreviousMenu can still tell what was on top when the
// handle no longer resolves.
void MenuManager::setTop(IMenuController* menu) {
  TopStack = menu;
  topStackType_ = menu ? &menu->type() : nullptr;
}

void MenuManager::onFirstFrame() {
  rememberSubMenuTypes();
  // TopStack can be filled in as a registered field without passing through setTop, so its class
  // is recorded here.
  if (IMenuController* top = TopStack.get()) topStackType_ = &top->type();
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

bool MenuManager::IsSubMenu(IMenuController* menu) const {
  if (!menu) return false;
  for (const auto& s : SubMenus)
    if (IMenuController* m = s.get(); m && &m->type() == &menu->type()) return true;
  // Falls back on the remembered classes when no live entry matches.
  return std::find(subMenuTypes_.begin(), subMenuTypes_.end(), &menu->type()) != subMenuTypes_.end();
}

void MenuManager::SwitchNextMenu(IMenuController* currentMenu, IMenuController* nextMenu) {
  if (!currentMenu || !nextMenu) return;
  for (const auto& legal : currentMenu->LegalMenus) {
    IMenuController* l = legal.get();
    // Compares TypeInfo addresses, so any instance of a listed class is accepted, not just the
    // listed object.
    if (!l || &l->type() != &nextMenu->type()) continue;
    Log::info("Switch");
    setTop(nextMenu);
    nextMenu->setPreviousMenu(currentMenu);
    currentMenu->IsFocus(false);
    // A sub-menu opens over the current screen, which therefore stays active but without focus.
    if (!IsSubMenu(nextMenu)) currentMenu->Deactivate();
    startRoutine(ActivateMenuWithDelay(nextMenu));
    return;
  }
}

bool MenuManager::SwitchPreviousMenu(IMenuController* currentMenu) {
  if (!currentMenu) return false;
  IMenuController* previous = currentMenu->getPreviousMenu();
  if (!previous) return false;
  const IMenuController* top = TopStack.get();
  // Refuses a screen that is not on top, such as one lying under an open sub-menu. Without a live
  // top screen, the remembered class decides.
  if ((top ? &top->type() : topStackType_) != &currentMenu->type()) return false;
  setTop(previous);
  currentMenu->Deactivate();
  currentMenu->IsFocus(false);
  startRoutine(ActivateMenuWithDelay(previous));
  return true;
}

namespace {

// Whether the object belongs to what lives through scene loads (the manager's own screens).
bool inSurvivor(const SceneObject& o) {
  // Only the root is asked, so a screen nested anywhere under a surviving object counts as
  // surviving too.
  const Transform* t = &o.transform();
  while (t->parent()) t = t->parent();
  return t->object().survivesLoads();
}

}  // namespace

// Keeps the class, not the instance, because the screen to open is looked up in the menu scene
// later. Passing null cancels a pending request.
void MenuManager::openOnMainMenu(IMenuController* screen) { mainMenuScreen_ = screen ? &screen->type() : nullptr; }

void MenuManager::onStep() {
  if (mainMenuScreen_ && rt().scenes().activeName() == "MainMenu") openRemembered();
}

void MenuManager::openRemembered() {
  const TypeInfo* wanted = mainMenuScreen_;
  // Cleared before the search, so a missing screen gives one warning instead of one per step.
  mainMenuScreen_ = nullptr;
  std::vector<Component*> found;
  rt().collect(*wanted, found, false);
  IMenuController* next = nullptr;
  // There is no break, so the last match wins. The cast holds because the class was taken from an
  // IMenuController.
  for (Component* c : found)
    if (!inSurvivor(c->object())) next = static_cast<IMenuController*>(c);
  if (!next) {
    Log::warning("MenuManager: \"MainMenu\" has no " + wanted->name + " to open");
    return;
  }
  if (next->object().activeInScene()) return;  // already the screen shown
  // The screen the menu scene opened with (never the loading screen, which is ours).
  IMenuController* shown = nullptr;
  for (IMenuController* m : rt().findAll<IMenuController>())
    if (m != LoadingScreen.get() && !inSurvivor(m->object()) && !IsSubMenu(m)) {
      shown = m;
      break;
    }
  Log::info("Switch");
  // LegalMenus is not consulted on this path. The back link set below lets the opened screen
  // return to the one it replaced.
  setTop(next);
  if (shown) {
    next->setPreviousMenu(shown);
    shown->IsFocus(false);
    shown->Deactivate();
  }
  startRoutine(ActivateMenuWithDelay(next));
}

Task MenuManager::ActivateMenuWithDelay(Ref<IMenuController> menu) {
  // A routine that waits always gives up the rest of its frame, even for a delay of 0: the next
  // screen never shows within the switch itself, nor later in the frame that made it.
  const double due = rt().time().realTime + SwitchMenuDelay;
  co_await nextFrame();
  // With a delay of 0.5 and a first frame of 0.02, this waits the remaining 0.48; with a delay of
  // 0 it is skipped.
  if (rt().time().realTime < due) co_await waitRealSeconds(due - rt().time().realTime);
  // The handle is resolved only after the wait, since the screen may have gone in the meantime.
  if (IMenuController* m = menu.get()) {
    m->Activate();
    m->IsFocus(true);
  }
}

// The name is moved into the routine's own by-value parameter, so it stays valid after this call
// returns.
void MenuManager::LoadScene(std::string levelName) { startRoutine(LoadAsyncScene(std::move(levelName))); }
void MenuManager::LoadScene(int levelNo) { startRoutine(LoadAsyncScene(levelNo)); }

Task MenuManager::LoadAsyncScene(std::string levelName) {
  if (IMenuController* l = LoadingScreen.get()) l->Activate();
  auto op = rt().scenes().loadAsync(levelName);
  co_await waitLoaded(op);
  // Resolved again rather than kept across the wait, because the load may have removed the screen.
  if (IMenuController* l = LoadingScreen.get()) l->Deactivate();
}

Task MenuManager::LoadAsyncScene(int levelNo) {
  if (IMenuController* l = LoadingScreen.get()) l->Activate();
  auto op = rt().scenes().loadAsync(levelNo);
  co_await waitLoaded(op);
  // Loading by index keeps the loading screen up 1.7 seconds longer than loading by name.
  co_await waitRealSeconds(1.7);
  if (IMenuController* l = LoadingScreen.get()) l->Deactivate();
}

void MenuManager::OnSceneLoading() {
  if (IMenuController* l = LoadingScreen.get()) l->Activate();
}
void MenuManager::OnSceneLoaded() {
  if (IMenuController* l = LoadingScreen.get()) l->Deactivate();
}
void MenuManager::OnInitialize() {
  if (IMenuController* t = TopStack.get()) t->Activate();
}

// Both LoadScene overloads share one op name; the casts pick which of them each line registers.
static const bool registered = registerComponent<MenuManager>("MenuManager", [](auto& t) {
  t.field("MenuControllers", &MenuManager::MenuControllers)
      .field("SubMenus", &MenuManager::SubMenus)
      .field("LoadingScreen", &MenuManager::LoadingScreen)
      .field("SwitchMenuDelay", &MenuManager::SwitchMenuDelay)
      .field("TopStack", &MenuManager::TopStack)
      .op("LoadScene", static_cast<void (MenuManager::*)(std::string)>(&MenuManager::LoadScene))
      .op("LoadScene", static_cast<void (MenuManager::*)(int)>(&MenuManager::LoadScene))
      .op("OnSceneLoading", &MenuManager::OnSceneLoading)
      .op("OnSceneLoaded", &MenuManager::OnSceneLoaded)
      .op("OnInitialize", &MenuManager::OnInitialize);
});

}  // namespace sky
