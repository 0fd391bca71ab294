#pragma once
// The settings screen of both lines: music and sound (the bird line's volumes, or the classic
// line's switches), look speeds, inverted look, field of view, the on-screen controls' size,
// opacity and left-handed mirror, vibration, captions, and rebinding the named buttons to a key
// or controller button. Every change is stored and applied at once. Opened over a menu or a
// paused hunt; the game stands still while it is open.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"
#include "presentation/PlayerSettings.h"

namespace sky {

class Controls;

class GameSettingsScreen : public Component {
 public:
  ObjectRef panel;  // shown while open
  // The rebinding page, over the first one: its buttons are sized for a finger, so they have a
  // page of their own.
  ObjectRef controlsPanel;
  Ref<ui::Slider> musicSlider, soundSlider;
  Ref<ui::Slider> lookTouchSlider, lookMouseSlider, lookControllerSlider;
  Ref<ui::Slider> fieldOfViewSlider, controlsSizeSlider, controlsOpacitySlider;
  Ref<ui::Text> invertYText, leftHandedText, vibrationText, captionsText, bindingText;
  // The classic line: the music and sound sliders act as its "Music" and "Sound" switches.
  bool classicLine = false;

  void Open();
  void Close();
  void MusicChanged(float v);
  void SoundChanged(float v);
  void LookTouchChanged(float v);
  void LookMouseChanged(float v);
  void LookControllerChanged(float v);
  void FieldOfViewChanged(float v);
  void ControlsSizeChanged(float v);
  void ControlsOpacityChanged(float v);
  void InvertY();
  void LeftHanded();
  void Vibration();
  void Captions();
  // Waits for the next key or controller button and binds it to the named button ("Jump", ...);
  // Escape cancels. A key moves from whatever had it (shown on the line); a controller button
  // another button has is swapped: that one takes this one's (refused when this one has none).
  void Rebind(std::string button);
  // Waits for two keys (toward -1, then toward +1) or a controller axis pushed past half way, and
  // binds them to the named axis ("Horizontal", "Mouse X", ...); Escape cancels. Keys move and
  // controller axes are swapped as Rebind's buttons are.
  void RebindAxis(std::string axis);
  void ResetBindings();
  // Shows and hides the rebinding page (the screen opens on the first page).
  void ShowControls();
  void HideControls();

  // The back key (Escape, Android back, controller Back) is the open screen's first: it cancels
  // a rebinding that waits for its key, else leaves the rebinding page, else closes the screen.
  void onStep() override;
  void onHide() override;
  void onDestroy() override;

  // What the binding line says about a button ("JUMP: key J", "JUMP: as shipped").
  static std::string bindingOf(const std::string& button);
  // The same for an axis ("Horizontal: keys J / L", "Vertical: controller right stick y").
  static std::string axisBindingOf(const std::string& axis);

 private:
  void showValues();
  void showToggles();
  void toggle(const char* key);
  void stepAxis(Controls& c);
  bool swapPadButton(const Controls& c, int pad, std::vector<PlayerSettings::LostKey>& lost);
  bool swapPadAxis(const Controls& c, int pad, std::vector<PlayerSettings::LostKey>& lost);
  // Marks the rebind buttons whose binding has no key (it went to another binding) and returns
  // what they rebind.
  std::vector<std::string> showBindingMarks();
  std::vector<std::pair<Ref<ui::Text>, Vec4>> labelColours_;  // the labels' own colours
  std::string waitingFor_, waitingAxis_;
  int negativeKey_ = -1;  // the first key of an axis's pair, while waiting for the second
  float timeScaleBefore_ = -1;
};

// A button's helper that opens the scene's settings screen, wherever in the scene it sits (a
// display's pause screen, a menu).
class SettingsOpener : public Component {
 public:
  void OpenSettings();
};

}  // namespace sky
