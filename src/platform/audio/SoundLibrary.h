#pragma once
// Every sound of the game by name. The sounds are synthesised by the program on first use (a scene's
// while it loads, see SceneSounds.h) and kept.
// Main thread only, like the rest of the runtime (make() runs the makers on workers it waits for).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace sky {

class SoundLibrary {
 public:
  // Makes the samples of one clip (44.1 kHz mono floats).
  using Maker = std::function<std::vector<float>()>;

  // A library holding the game's built-in sounds (not yet synthesised).
  SoundLibrary();
  SoundLibrary(const SoundLibrary&) = delete;
  SoundLibrary& operator=(const SoundLibrary&) = delete;

  // The process-wide library that scenes and sources draw their clips from.
  static SoundLibrary& instance();

  // Registers (or replaces) a clip made on first use by `maker`.
  void add(std::string name, Maker maker);
  // Registers (or replaces) a long loop (music, ambience), made on first use by `maker`. A scene
  // makes it while loading only when a source of it plays it, not when a field lists it as a choice.
  // A bed with nothing above a few kHz is kept at half rate (`halfRate`), in half the memory.
  void addLoop(std::string name, Maker maker, bool halfRate = false);
  // Registers (or replaces) a ready-made clip.
  void add(ClipRef clip);
  // Whether a clip of that name is registered.
  bool has(std::string_view name) const;
  // The clip, synthesised now if needed; empty for an unknown name.
  ClipRef get(std::string_view name);
  // Makes every named clip not made yet, spread over worker threads (as many as the machine has
  // cores) that are all done when it returns: a scene's sounds while it loads. Unknown names are
  // skipped. Returns how many clips were made.
  int make(const std::vector<std::string>& names);
  // Length in seconds of the named clip; 0 for an unknown name. Needs no sound device.
  float length(std::string_view name);
  // Whether the named clip is a long loop (see addLoop).
  bool isLoop(std::string_view name) const;
  // Whether the named clip has been synthesised already.
  bool isMade(std::string_view name) const;
  // Forgets the samples of synthesised clips that nothing holds (no source plays or keeps them);
  // they are made again on next use. Ready-made clips stay. Returns how many were dropped.
  int dropUnused();
  // Every registered name, sorted.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    Maker maker;
    ClipRef clip;
    bool loop = false;
    bool halfRate = false;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

// Registers the game's built-in sounds (shots, steps, cries, bird calls, music loops) in `library`.
void addBuiltinSounds(SoundLibrary& library);

}  // namespace sky
