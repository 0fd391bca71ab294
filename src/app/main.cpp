#include "app/App.h"

int main(int argc, char** argv) { return sky::runApp(argc, argv); }
