#include "app/App.h"

#ifdef __ANDROID__
// On a phone, SDL's Java activity starts the game through SDL_main, which this header maps main to.
#include <SDL_main.h>
#endif

int main(int argc, char** argv) { return sky::runApp(argc, argv); }
