// Stand-in for the application's entry until the main window lands; the
// main window's own RunGui replaces this file.
#include <cstdio>

int RunGui(int, char**) {
  std::fprintf(stderr, "brambling: the application window is not part of this build\n");
  return 1;
}
