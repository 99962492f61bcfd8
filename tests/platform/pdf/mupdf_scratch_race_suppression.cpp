// MuPDF skips unwanted bytes of a stream by reading them into one static scratch buffer that
// nothing reads back; threads that decode images of one listing at once all write there. The
// tests that render with several threads say so here, so ThreadSanitizer reports real races.
extern "C" const char* __tsan_default_suppressions() {
  return "race:skip_buf\n";
}
