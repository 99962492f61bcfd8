// Runtime classes of the drawing objects: each class's descriptor, registered under its name
// when the library loads, so that lookups by name ("VxDbRasterImage") find them at once. The
// region and the planar surface register theirs with their code (region/vxdb_region.cpp).
#include "db/vxdb_database.h"

// Ties 38 drawing classes into the runtime class tree and has their descriptors requested while
// static objects are initialised. Each macro line names a class and its direct base, so the lines
// together spell out the hierarchy: VxDbPdfReference leads through VxDbUnderlayReference and
// VxDbEntity to VxDbObject, whose own base is VxRxObject. The initialiser at the end then calls
// desc() on the same classes in the same order. A class added here needs both its macro line and
// its desc() call, with the base given as the class really derives.
VX_RX_DEFINE_MEMBERS(VxDbObject, VxRxObject)
VX_RX_DEFINE_MEMBERS(VxDbEntity, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbCurve, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbLine, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbPolyline, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbCircle, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbArc, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbEllipse, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbSpline, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbSolid, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbHatch, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbMText, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbText, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbPoint, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDb2dPolyline, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDb3dPolyline, VxDbCurve)
VX_RX_DEFINE_MEMBERS(VxDbRawEntity, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbRawObject, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbRasterImageDef, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbRasterImageDefReactor, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbRasterImage, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbBlockReference, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbUnderlayDefinition, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbPdfDefinition, VxDbUnderlayDefinition)
VX_RX_DEFINE_MEMBERS(VxDbUnderlayReference, VxDbEntity)
VX_RX_DEFINE_MEMBERS(VxDbPdfReference, VxDbUnderlayReference)
VX_RX_DEFINE_MEMBERS(VxDbSymbolTableRecord, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbSymbolTable, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbLayerTableRecord, VxDbSymbolTableRecord)
VX_RX_DEFINE_MEMBERS(VxDbLinetypeTableRecord, VxDbSymbolTableRecord)
VX_RX_DEFINE_MEMBERS(VxDbTextStyleTableRecord, VxDbSymbolTableRecord)
VX_RX_DEFINE_MEMBERS(VxDbBlockTableRecord, VxDbSymbolTableRecord)
VX_RX_DEFINE_MEMBERS(VxDbDictionary, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbSortentsTable, VxDbObject)
VX_RX_DEFINE_MEMBERS(VxDbLayerTable, VxDbSymbolTable)
VX_RX_DEFINE_MEMBERS(VxDbLinetypeTable, VxDbSymbolTable)
VX_RX_DEFINE_MEMBERS(VxDbTextStyleTable, VxDbSymbolTable)
VX_RX_DEFINE_MEMBERS(VxDbBlockTable, VxDbSymbolTable)

namespace {
// The lambda runs once, during static initialisation of this file, and is there for its calls; the
// bool only gives the initialiser something to set, and as no code reads it, maybe_unused keeps
// the compiler quiet.
[[maybe_unused]] const bool g_registered = [] {
  // Bases come before the classes derived from them throughout the list, for example
  // VxDbSymbolTable before VxDbLayerTable; keep that order when adding a class.
  VxDbObject::desc();
  VxDbEntity::desc();
  VxDbCurve::desc();
  VxDbLine::desc();
  VxDbPolyline::desc();
  VxDbCircle::desc();
  VxDbArc::desc();
  VxDbEllipse::desc();
  VxDbSpline::desc();
  VxDbSolid::desc();
  VxDbHatch::desc();
  VxDbMText::desc();
  VxDbText::desc();
  VxDbPoint::desc();
  VxDb2dPolyline::desc();
  VxDb3dPolyline::desc();
  VxDbRawEntity::desc();
  VxDbRawObject::desc();
  VxDbRasterImageDef::desc();
  VxDbRasterImageDefReactor::desc();
  VxDbRasterImage::desc();
  VxDbBlockReference::desc();
  VxDbUnderlayDefinition::desc();
  VxDbPdfDefinition::desc();
  VxDbUnderlayReference::desc();
  VxDbPdfReference::desc();
  VxDbSymbolTableRecord::desc();
  VxDbSymbolTable::desc();
  VxDbLayerTableRecord::desc();
  VxDbLinetypeTableRecord::desc();
  VxDbTextStyleTableRecord::desc();
  VxDbBlockTableRecord::desc();
  VxDbDictionary::desc();
  VxDbSortentsTable::desc();
  VxDbLayerTable::desc();
  VxDbLinetypeTable::desc();
  VxDbTextStyleTable::desc();
  VxDbBlockTable::desc();
  return true;
}();
}  // namespace
