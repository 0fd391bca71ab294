#pragma once
// What the end and pause screens share: their interstitial steps with their log lines, and the
// scene loads that leave a hunt.
namespace sky {

// Shows the interstitial if one is ready ("ad shownnnnnnnnnnn  "), then asks for the next
// ("ad loadedddddddddd  "): the step every way out of a finished hunt takes.
void interstitialStep();
// The same for a screen's own advert ("ads show ho gae", "ads initilize ho gae").
void showScreenAdvert();
// Asks for an interstitial ("ads initilize ho gae").
void requestScreenAdvert();
// The menu manager loads "MainMenu" by name.
void loadMainMenu();
// The menu manager loads the hunt of environment `env` again by build index (2, 3 or 4); false,
// and nothing loads, for an environment other than 1 to 3.
bool loadHuntAgain(int env);

}  // namespace sky
