// A program that leaks on purpose, in our own code: the leak check with the driver suppressions
// must still report it, so the suppressions can never hide a leak of ours.

#include <cstdio>

int main() {
  int* volatile lost = new int[64];
  lost[0] = 1;
  lost = nullptr;  // the only pointer is gone: a direct leak
  std::printf("leaked\n");
  return 0;
}
