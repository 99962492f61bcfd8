// Per-drawing display switches, kept by drawing for the life of the process.
#include "gs/vxgs_globals.h"

#include <map>

#include "rx/vxdb_host_services.h"

// Hands out display switches, one set per drawing made with defaults on first request, and answers
// smoothing and plot queries with constants.
VxDbDocumentGlobals* vxdbDefaultDocumentGlobals() {
  static VxDbDocumentGlobals defaults;
  return &defaults;
}

// std::map keeps its nodes in place, so returned pointers survive later insertions.
VxDbDocumentGlobals* vxdbDocumentGlobals(VxDbDatabase* db) {
  if (!db) db = vxdbHostApplicationServices()->workingDatabase();
  if (!db) return vxdbDefaultDocumentGlobals();
  static std::map<const VxDbDatabase*, VxDbDocumentGlobals> byDrawing;
  return &byDrawing[db];
}

int getLineSmoothingType() {
  return 1;
}
bool inPlotPreview() {
  return false;
}
const void* vxedGetRunningPlotInfo() {
  return nullptr;
}
