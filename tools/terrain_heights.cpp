// Prints the height of the game's default terrain under each "x z" pair read from the input (one
// height a line), for tools/quarry_scenes.py.
#include <cstdio>

#include "platform/render/Terrain.h"

int main() {
  const sky::Terrain terrain;
  float x, z;
  while (std::scanf("%f %f", &x, &z) == 2) std::printf("%.3f\n", terrain.heightAt(x, z));
}
