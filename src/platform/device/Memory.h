#pragma once
// How the process takes memory from the system.
namespace sky {

// Large blocks (sound being synthesised, a scene's ground being gathered) are given back to the
// system as soon as they are freed, rather than kept by the allocator for later: a load's peak
// would otherwise stay resident for the whole run. Called once at start-up.
void returnLargeBlocksWhenFreed();

}  // namespace sky
