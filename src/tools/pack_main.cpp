#include <cstdio>

int main() {
  std::fputs("ludrix-pack: not built yet\n", stderr);
  return 1;
}
