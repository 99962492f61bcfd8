// Entities and objects a drawing file holds that this database does not model (3D faces,
// leaders, dimensions, construction lines, materials, groups' neighbours...). They are kept as
// they were read, as their group codes and values, so that saving writes them back unchanged;
// the database gives them only their handle and owner.
#pragma once

#include <string>
#include <vector>

#include "db/vxdb_entity.h"

// One group of a file record: its code and its value exactly as the file holds it (UTF-8,
// already safe for the DXF line framing).
struct VxDbRawGroup {
  int code = 0;
  std::string value;
  bool operator==(const VxDbRawGroup&) const = default;
};

// A record as read: its type ("3DFACE", "MLINESTYLE", "VERTEX"...) and its groups without the
// handle and without the owner (group 330 outside the application groups).
struct VxDbRawRecord {
  std::string type;
  int handleCode = 5;  // 5, or 105 for a dimension style
  std::vector<VxDbRawGroup> groups;
  static constexpr size_t kNoOwner = static_cast<size_t>(-1);
  size_t ownerAt = kNoOwner;  // where the owner's group stood among the groups
  bool operator==(const VxDbRawRecord&) const = default;
};

// An entity of a kind the database does not model. Its common properties are read into the
// entity (so selection by layer or colour sees them); the file's groups are what is saved,
// with the common properties written afresh once they were changed. It cannot be transformed
// and has no extents: its geometry is not known here.
class VxDbRawEntity : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbRawEntity)
  VxDbRawEntity() = default;
  explicit VxDbRawEntity(VxDbRawRecord record, std::vector<VxDbRawRecord> followers = {})
      : m_record(std::move(record)), m_followers(std::move(followers)) {}
  const VxDbRawRecord& record() const { return m_record; }
  // The records that follow it in the file and belong to it (its attributes, a mesh's
  // vertices), up to and including the closing SEQEND; saved under fresh handles.
  const std::vector<VxDbRawRecord>& followers() const { return m_followers; }
  // The file's type name ("3DFACE").
  const std::string& kind() const { return m_record.type; }
  // For the file layer: the common properties now are the ones the file holds.
  void markPropertiesAsRead() { m_asRead = properties(); }
  // True when layer, colour, linetype, its scale, lineweight, transparency or visibility
  // changed since the file was read.
  bool propertiesChanged() const { return properties() != m_asRead; }

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d&) override { return Vexo::eInvalidInput; }
  Vexo::ErrorStatus getGeomExtents(VxDbExtents&) const override { return Vexo::eInvalidInput; }

private:
  struct Properties {
    VxDbObjectId layer, linetype;
    VxCmColor color;
    double linetypeScale = 1;
    VxDb::LineWeight lineWeight = VxDb::kLnWtByLayer;
    VxCmTransparency transparency;
    VxDb::Visibility visibility = VxDb::kVisible;
    bool operator==(const Properties&) const = default;
  };
  Properties properties() const {
    return {layerId(), linetypeId(), color(), linetypeScale(), lineWeight(), transparency(), visibility()};
  }
  VxDbRawRecord m_record;
  std::vector<VxDbRawRecord> m_followers;
  Properties m_asRead;
};

// A non-graphical object the database does not model: an object of the OBJECTS section, or a
// record of a table the writer makes itself (application ids, dimension styles, views, user
// coordinate systems), which names its table.
class VxDbRawObject : public VxDbObject {
  VXDB_DECLARE_MEMBERS(VxDbRawObject)
  VxDbRawObject() = default;
  explicit VxDbRawObject(VxDbRawRecord record, std::string table = {})
      : m_record(std::move(record)), m_table(std::move(table)) {}
  const VxDbRawRecord& record() const { return m_record; }
  const std::string& kind() const { return m_record.type; }
  // The table the record belongs to ("APPID"); empty for an object.
  const std::string& table() const { return m_table; }

private:
  VxDbRawRecord m_record;
  std::string m_table;
};
