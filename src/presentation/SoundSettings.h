#pragma once
// The player's audio settings reaching the sounds: each of these sits on an object that carries an
// audio source and acts on that source only. The bird line's volumes live in the game state
// (MUSIC, SOUND, 0..1); the classic line's music switch is the preference key "Music" (1 = muted).
// Nothing here touches the listener's volume: a sound follows the settings only through a source
// that carries one of these.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class AudioSource;

// Menu music: the music volume, applied every frame. It never starts or stops the source.
class BGMUSICScript : public Component {
 public:
  void onStep() override;
};

// Hunt music: picks the loop of the species being hunted when the object is created, keeps the
// source playing and applies the music volume every frame.
class BGMUSICForBIRDSCRIPT : public Component {
 public:
  std::string crowBG, duckBG, eagleBG, pigeonBG, seagulBG, owlBG, sparrowBG;

  void onCreate() override;
  void onStep() override;
  // The clip of species 1..7 (empty for any other number).
  const std::string& clipOf(int species) const;
};

// The species whose music a hunt plays: the bird chosen for the environment being played; when
// that environment has none, the smallest species chosen for any environment; 0 for none.
int huntedSpecies();

// A sound-effect source: takes the effects volume once, on its first frame.
class SOUNDScript : public Component {
 public:
  void onFirstFrame() override;
};

// Classic-line music: switched off while "Music" reads 1, else on and kept playing.
class AudioPlaying : public Component {
 public:
  void onStep() override;
};

}  // namespace sky
