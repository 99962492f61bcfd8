// vexo: the host's console variant (being built).
#include <cstdio>

int main() {
  std::puts("vexo");
  return 0;
}
