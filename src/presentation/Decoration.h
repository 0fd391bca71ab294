#pragma once
// Small components that scenes attach for ambience and presentation: a flickering light, looping
// menu creatures, a slowly turning menu camera, promotion icons shown from a release date, a
// canvas drawn through the camera in the third hunt, a panel opener and two editing-view markers.
// None reads or writes stored data; each acts on its own object or on objects the scene gives it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class PointLight;
class ViewCamera;

// Noise in about 0..1 at a point of the plane (two-dimensional Perlin noise, shifted and scaled).
float noise01(float x, float y);

class Lightflicker : public Component {
 public:
  float minFlickerIntensity = 0.5f;
  float maxFlickerIntensity = 2.5f;
  Ref<PointLight> mylight;  // taken from the object every frame
  float randomintensity = 0;

  void onFirstFrame() override;
  void onStep() override;
};

// Loops a clip of the object's clip player by cross-fading to it (0.3 s) whenever it is not playing.
class MainMenuFox : public Component {
 public:
  std::string animationName;
  void onFirstFrame() override;
  void onStep() override;
};

// The same, with a 0.5 s cross-fade, and nothing on the first frame.
class TestAnimations : public Component {
 public:
  std::string animName;
  void onStep() override;
};

// A date's local midnight in seconds since the epoch; nothing when the numbers are not a date
// (31 February, month 13, ...).
std::optional<std::int64_t> localMidnight(int year, int month, int day);

class MarketingScript : public Component {
 public:
  std::vector<ObjectRef> marketingICONS;
  std::int32_t Day = 1, Month = 1, Year = 2000;
  std::int64_t releaseDate = 0;  // seconds since the epoch, set on the first frame

  void onFirstFrame() override;
};

class MenuCameraRotate : public Component {
 public:
  void onFirstFrame() override;
  void onStep() override;
};

class MyUICameraSettings : public Component {
 public:
  Ref<ViewCamera> cam;
  std::int32_t ab = 1;
  ObjectRef mainMenu;

  void onFirstFrame() override;
  void onStep() override;

 private:
  void takeMainCamera();
};

class VerticalScrolling : public Component {
 public:
  ObjectRef currentitem, selecteditem;
  void OpenPanel();
};

// A button's helper that puts a panel away again (the other half of OpenPanel).
class PanelCloser : public Component {
 public:
  ObjectRef panel;
  void ClosePanel();
};

// Editing-view markers: nothing in play.
class DrawGizmoz : public Component {};
class DrawGizmozSmall : public Component {};
// Names only.
class AnalyticsChecker : public Component {};
class QuitPopupScript : public Component {};
class ReferencedFrom : public Component {};

}  // namespace sky
