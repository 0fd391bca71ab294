/*
 * Registers the splash on logoscript's base, which supplies the wait and load.
 */
#include "framework/SplashScript.h"

#include "platform/core/Registry.h"

namespace sky {

static const bool registered =
    registerComponent<SplashScript>("SplashScript", [](auto& t) { t.template base<logoscript>(); });

}  // namespace sky
