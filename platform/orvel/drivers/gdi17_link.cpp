// libvexo's tie to the graphics module: asking its version keeps "gdi17.orv" among the loaded
// modules (a linker that drops unused libraries would otherwise leave it out).
extern "C" int GX_Graphics_Module_Version();

int GX_Graphics_Module_Loaded_Version() {
  return GX_Graphics_Module_Version();
}
