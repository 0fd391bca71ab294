#pragma once
// The player's settings shared by both lines, kept in the engine preference store under keys of
// their own (whole numbers, percentages for the scales): look speed for touch, mouse and
// controller, inverted look, field of view, on-screen controls' size, opacity and left-handed
// mirror, vibration on a hit, captions, and rebound keys and controller buttons. Defaults keep the
// game as shipped. A stored value that is not a number in its range falls back to the default
// with a warning. The audio volumes stay where both lines keep them (MUSIC and SOUND of the game
// state, the classic "Music" and "Sound" switches).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Runtime.h"

namespace sky {

struct PlayerSettings {
  std::int32_t lookTouch = 100, lookMouse = 100, lookController = 100;  // percent of the shipped speed
  std::int32_t invertY = 0;
  std::int32_t fieldOfView = 100;  // percent of the guns' own fields of view
  std::int32_t controlsSize = 100, controlsOpacity = 65;
  std::int32_t leftHanded = 0, vibration = 1, captions = 0;

  struct Entry {
    std::string_view key;
    std::int32_t PlayerSettings::*value;
    std::int32_t min, max, def;
  };
  static std::span<const Entry> entries();
  // The entry of a store key, or null.
  static const Entry* entryOf(std::string_view key);

  // The settings of this run (read from the game's store on first use).
  static PlayerSettings& current();
  // Reads every setting (and rebinding) from the game's store again.
  static void reload();
  // Stores a value (clamped to its range) and applies it now. False for an unknown key.
  static bool set(std::string_view key, std::int32_t value);
  // A button or axis that let a key go to a new binding.
  struct LostKey {
    std::string name;
    bool axis = false;
  };
  // Rebinds a named button of the touch-control layer to a key or controller button (-1: the
  // defaults), stored under "Key.NAME" / "Pad.NAME" and applied now. A key moves: any other
  // button or axis that had it (bound or as shipped) lets it go, keeping its other shipped key
  // if it has one, else bound to no key (Controls::KeyNone), stored the same way; those are
  // returned.
  static std::vector<LostKey> bindKey(std::string_view button, int code);
  static void bindPadButton(std::string_view button, int padButton);
  // Rebinds a named axis to two keys (toward -1 and +1) or to a controller axis (-1: the
  // defaults), stored under "AxisKeyNeg.NAME" + "AxisKeyPos.NAME" / "AxisPad.NAME". The keys
  // move as bindKey's do.
  static std::vector<LostKey> bindAxisKeys(std::string_view axis, int negative, int positive);
  static void bindPadAxis(std::string_view axis, int padAxis);
  static void resetBindings();

  // Applies everything to the controls, guns and on-screen controls of the runtime.
  static void apply(Runtime& rt);
};

}  // namespace sky
