// Underlays in DXF: PDF pages as DXF's PDFUNDERLAY entity and PDFDEFINITION object, TVQ sheets
// in the same form as TVQUNDERLAY and TVQDEFINITION (classes VxDbTvqReference and
// VxDbTvqDefinition). The reader and the writer hand these over as group lists; the display
// settings DXF has no groups for (the sheet's layer states) travel as extended data of the
// application "VEXO".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/vxdb_database.h"
#include "db/vxdb_entities.h"

using VxDxfGroups = std::vector<std::pair<int, std::string>>;
using VxDxfGroupView = std::vector<std::pair<int, std::string_view>>;

// The registered application of the extended data written here.
inline constexpr const char* kVxDxfUnderlayApp = "VEXO";

// What a drawing's underlays need besides their own groups: the application's record (for
// extended data) and the TVQ classes.
struct VxDxfUnderlayUse {
  bool app = false;
  bool tvq = false;
};
VxDxfUnderlayUse vxdxfUnderlayUse(VxDbDatabase* db);

// The entity type and the groups after the entity's common groups; false for an entity that
// is not an underlay reference.
bool vxdxfUnderlayEntityGroups(const VxDbEntity* entity, std::string& type, VxDxfGroups& groups);
// The object type and the groups after the object's common groups; false for an object that
// is not an underlay definition.
bool vxdxfUnderlayObjectGroups(const VxDbObject* object, std::string& type, VxDxfGroups& groups);

// A reference of an underlay entity type (null for other types), with the handle of its
// definition (0 when the file names none). error is set, and null returned, for a reference
// the drawing cannot hold (a zero scale, a bad clip).
std::unique_ptr<VxDbUnderlayReference> vxdxfReadUnderlayEntity(std::string_view type,
                                                               const VxDxfGroupView& groups,
                                                               const VxGeVector3d& normal,
                                                               unsigned long long& definition,
                                                               std::string& error);
// A definition of an underlay object type, or null for other types.
std::unique_ptr<VxDbUnderlayDefinition> vxdxfReadUnderlayObject(std::string_view type,
                                                                const VxDxfGroupView& groups);
