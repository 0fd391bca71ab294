#pragma once
// The sounds a scene may play, synthesised while it loads, so that no frame of it waits for one.
namespace sky {

class Runtime;
class SceneDoc;

// Makes every sound `doc` may play: the clips of the live sources (which scripts may have chosen
// as the scene came up) and the effects its objects and templates name, in their fields or in
// their types' defaults. A long loop (music, ambience) is made only as a source's clip, never
// because a field merely lists it as a choice. Returns how many sounds were made now.
int makeSceneSounds(Runtime& rt, const SceneDoc& doc);

}  // namespace sky
