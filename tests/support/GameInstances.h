#pragma once
// The game's screens and services keep the one live instance of each in a static handle; a test
// that starts runtime after runtime forgets them before and after, so none points into a runtime
// that is gone.
namespace skytest {

void forgetGameInstances();

}  // namespace skytest
