/*
 * Registers the loading screen, adding nothing to what its base registers.
 */
#include "framework/LoadingScript.h"

#include "platform/core/Registry.h"

namespace sky {

static const bool registered =
    registerComponent<LoadingScript>("LoadingScript", [](auto& t) { t.template base<IMenuController>(); });

}  // namespace sky
