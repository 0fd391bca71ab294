#pragma once
// Screen switches with legal targets and sub-menus, and scene loads behind the loading screen.
#include <string>
#include <vector>

#include "framework/IMenuController.h"
#include "framework/Singleton.h"
#include "platform/core/Task.h"

namespace sky {

class TypeInfo;

class MenuManager : public Singleton<MenuManager> {
 public:
  std::vector<Ref<IMenuController>> MenuControllers;  // kept from the scene; nothing reads it
  std::vector<Ref<IMenuController>> SubMenus;
  Ref<IMenuController> LoadingScreen;
  float SwitchMenuDelay = 0;  // seconds of real time
  Ref<IMenuController> TopStack;

  void SwitchNextMenu(IMenuController* currentMenu, IMenuController* nextMenu);
  bool SwitchPreviousMenu(IMenuController* currentMenu);
  bool IsSubMenu(IMenuController* menu) const;
  Task ActivateMenuWithDelay(Ref<IMenuController> menu);
  void LoadScene(std::string levelName);
  void LoadScene(int levelNo);
  Task LoadAsyncScene(std::string levelName);
  Task LoadAsyncScene(int levelNo);
  void OnSceneLoading();
  void OnSceneLoaded();
  void OnInitialize();

  void onFirstFrame() override;
  // Opens a remembered screen once the menu scene is up.
  void onStep() override;

  // Remembers the class of `screen` and, once "MainMenu" is the active scene, switches from the
  // screen shown there to that scene's screen of the same class. A hunt's way out chooses the
  // selection screen before the menu scene exists; the manager is what lives through the load.
  void openOnMainMenu(IMenuController* screen);
  const TypeInfo* screenForMainMenu() const { return mainMenuScreen_; }

  // Class of the screen on top, kept even after that screen's scene is gone.
  const TypeInfo* topStackType() const { return topStackType_; }

 private:
  friend class IMenuController;
  // The frame in which the back key last took a screen back. A sub-menu and the screen under it
  // both see the same press; once one of them has gone back, the other must not go back again.
  long long backKeyFrame_ = -1;
  void setTop(IMenuController* menu);
  void rememberSubMenuTypes();
  const TypeInfo* topStackType_ = nullptr;
  std::vector<const TypeInfo*> subMenuTypes_;
  const TypeInfo* mainMenuScreen_ = nullptr;
  void openRemembered();
};

}  // namespace sky
