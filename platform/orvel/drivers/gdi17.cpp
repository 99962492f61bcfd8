// The graphics module "gdi17.orv": loaded with the platform, it marks the folder that holds the
// graphics drivers (hosts find it among the loaded modules and load the drivers beside it).
extern "C" __attribute__((visibility("default"))) int GX_Graphics_Module_Version() {
  return 17;
}
