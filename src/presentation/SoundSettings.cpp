/*
 * Drives the volume, clip and playback of the AudioSource on the same scene object. Volumes come
 * from DataCentre, while the classic switch is read from the engine store. The bird music picks
 * its clip once at creation from the chosen species, then each step sets the volume and keeps it
 * playing. Without an AudioSource, the components do nothing.
 */
#include "presentation/SoundSettings.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/store/EngineStore.h"
#include "state/DataCentre.h"

namespace sky {

namespace {
bool isSpecies(int n) { return n >= 1 && n <= 7; }
}  // namespace

void BGMUSICScript::onStep() {
  if (AudioSource* s = object().get<AudioSource>()) s->volume = DataCentre::MUSIC;
}

// Returns 1 to 7, or 0 when no species is chosen. With EnvID 2 and choices {5, 0, 3}, the 0 is
// rejected and the scan upward from 1 returns 3.
int huntedSpecies() {
  const int chosen[3] = {DataCentre::BirdID_Env01, DataCentre::BirdID_Env02, DataCentre::BirdID_Env03};
  const int env = DataCentre::EnvID;
  if (env >= 1 && env <= 3 && isSpecies(chosen[env - 1])) return chosen[env - 1];
  // No bird recorded for the environment at hand: the lowest species chosen anywhere.
  for (int n = 1; n <= 7; ++n)
    for (int c : chosen)
      if (c == n) return n;
  return 0;
}

// Array order is the species numbering, so species 4 gives pigeonBG; the static empty string keeps
// the returned reference valid.
const std::string& BGMUSICForBIRDSCRIPT::clipOf(int species) const {
  static const std::string none;
  const std::string* clips[7] = {&crowBG, &duckBG, &eagleBG, &pigeonBG, &seagulBG, &owlBG, &sparrowBG};
  return isSpecies(species) ? *clips[species - 1] : none;
}

void BGMUSICForBIRDSCRIPT::onCreate() {
  AudioSource* s = object().get<AudioSource>();
  const std::string& clip = clipOf(huntedSpecies());
  // With no species or an empty clip name, the source keeps the clip it already has.
  if (s && !clip.empty()) s->clip = clip;
}

void BGMUSICForBIRDSCRIPT::onStep() {
  AudioSource* s = object().get<AudioSource>();
  if (!s) return;
  // The volume first, so that the loop never starts louder than the music setting.
  s->volume = DataCentre::MUSIC;
  if (!s->isPlaying()) s->Play();
}

// Read once, so later changes to SOUND don't reach this source through here.
void SOUNDScript::onFirstFrame() {
  if (AudioSource* s = object().get<AudioSource>()) s->volume = DataCentre::SOUND;
}

void AudioPlaying::onStep() {
  AudioSource* s = object().get<AudioSource>();
  if (!s) return;
  // A stored 1 means music off; returning here keeps Play from being reached.
  if (EngineStore::shared().getInt("Music") == 1) {
    s->setEnabled(false);
    return;
  }
  s->setEnabled(true);
  if (!s->isPlaying()) s->Play();
}

static const bool registered = [] {
  registerComponent<BGMUSICScript>("BGMUSICScript", [](auto&) {});
  registerComponent<BGMUSICForBIRDSCRIPT>("BGMUSICForBIRDSCRIPT", [](auto& t) {
    t.field("crowBG", &BGMUSICForBIRDSCRIPT::crowBG)
        .field("duckBG", &BGMUSICForBIRDSCRIPT::duckBG)
        .field("eagleBG", &BGMUSICForBIRDSCRIPT::eagleBG)
        .field("pigeonBG", &BGMUSICForBIRDSCRIPT::pigeonBG)
        .field("seagulBG", &BGMUSICForBIRDSCRIPT::seagulBG)
        .field("owlBG", &BGMUSICForBIRDSCRIPT::owlBG)
        .field("sparrowBG", &BGMUSICForBIRDSCRIPT::sparrowBG);
  });
  registerComponent<SOUNDScript>("SOUNDScript", [](auto&) {});
  registerComponent<AudioPlaying>("AudioPlaying", [](auto&) {});
  return true;
}();

}  // namespace sky
