#pragma once
// The classic main menu (music and sound switches, store pages, the exit question), the pause of
// the six-level hunt, the links between the two lines' menus, the coin balance both lines share,
// and the sound switch that silences the classic scenes' effects.
#include <string>
#include <vector>

#include "classic/ClassicScreen.h"

namespace sky {

class FunctionScript : public ClassicScreen {
 public:
  ObjectRef sound, soundOff, music, musicOff;
  ObjectRef mainCamera;
  ObjectRef MainMenuPanel, ExitMenuPanel;
  bool isExit = false;
  // Store pages of this screen's own; empty opens the run's (StorePages).
  std::string moregamesurl, rateurl;

  void Play() {}
  void Sound();
  void SoundOff();
  void Music();
  void MusicOff();
  void MoreGames();
  void Rate();
  void Exit() { isExit = true; }
  void ExitYes();
  void ExitNo() { isExit = false; }
  void BannerFunc() {}

  void onFirstFrame() override;
  void onStep() override;
};

class PauseResume : public ClassicScreen {
 public:
  ObjectRef mainPanel, pausePanel;
  ObjectRef mainCamera;
  bool isPause = false;

  void pause() { isPause = true; }
  void resume();
  void mainMenu();
  void restart();

  void onFirstFrame() override;
  void onStep() override;
};

// Buttons that lead from one line's menus to the other's, or to any scene of the game by name.
class SceneLink : public ClassicScreen {
 public:
  // The classic line's main menu, from the bird main menu.
  void OpenClassic() { Open("Menu"); }
  // Back to the bird line's main menu.
  void OpenBirdLine() { Open("MainMenu"); }
  // Time runs again, then the scene (one of the game's) loads.
  void Open(std::string scene);
};

// The shared coin balance (and hunt count) on a classic screen.
class CoinsLabel : public Component {
 public:
  ObjectRef coins, score;
  void onFirstFrame() override;
  void onStep() override;
};

// While "Sound" reads 1, every sound of the scene but its music is muted.
class SoundSwitch : public Component {
 public:
  // The objects whose sources play music: they follow "Music" instead.
  std::vector<ObjectRef> music;
  void onStep() override;

 private:
  int applied_ = -1;
  std::size_t sources_ = 0;
};

}  // namespace sky
