#include "frontend/StorePages.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace sky {
namespace {

void open(const std::string& address) {
  if (!address.empty()) rt().device().openURL(address);
}

}  // namespace

void StorePages::openGamePage(const std::string& own) {
  const StorePages* p = rt().findFirst<StorePages>();
  open(!own.empty() ? own : p ? p->gamePage : std::string());
}

void StorePages::openPublisherPage(const std::string& own) {
  const StorePages* p = rt().findFirst<StorePages>();
  open(!own.empty() ? own : p ? p->publisherPage : std::string());
}

static const bool registered = registerComponent<StorePages>("StorePages", [](auto& t) {
  t.field("gamePage", &StorePages::gamePage).field("publisherPage", &StorePages::publisherPage);
});

}  // namespace sky
