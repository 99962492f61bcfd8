// fontconfig keeps a little of the configuration it loads (256 bytes and a string, once per
// process) where the leak checker cannot reach it; the tests that find fonts say so here, so
// that the sanitizer runs report only real leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
