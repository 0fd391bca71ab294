#include "app/App.h"
namespace sky {
int runApp(int, char**) { return 0; }
}  // namespace sky
