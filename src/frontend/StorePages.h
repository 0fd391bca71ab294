#pragma once
// The two store pages the game links to (the game's own page, to rate it, and the publisher's
// page of more games). One setting for both lines: it sits on the object that lives for the whole
// run (templates/Services.json), and every rate and more-games button of either line opens these
// unless its own screen names another address.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class StorePages : public Component {
 public:
  std::string gamePage;
  std::string publisherPage;

  // Opens `own` when a screen names an address of its own, else the run's page; nothing when
  // neither is set.
  static void openGamePage(const std::string& own = "");
  static void openPublisherPage(const std::string& own = "");
};

}  // namespace sky
