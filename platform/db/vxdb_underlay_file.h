// The host's underlay framework, as far as a module's underlay host sees it: the host
// (VxDbUnderlayHost) opens underlay files (VxDbUnderlayFile), which list their sheets or pages
// (VxDbUnderlayItem); a protected file is opened through a VxDbPasswordedFile whose open drives
// the module's attemptPassword with the given password and then the host's own password list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "ge/vxge_matrix.h"

class VxDbUnderlayFile;
class VxGiViewportDraw;
class DrawableOwnerDraw;
class VxDbEntity;
class VxUnderlayLayer;
struct VxDbUnderlayDrawContext;

// One sheet or page of an underlay file. The framework owns the items a file hands out. The
// operations come in the order the framework calls them by; each has a default that answers
// "not available" so an item overrides only what it has.
class VxDbUnderlayItem {
public:
  virtual ~VxDbUnderlayItem() = default;
  // The item's name as the user sees it in the underlay's sheet list.
  virtual VxString sheetName() const = 0;
  // A device-independent bitmap of the sheet, kept by the item (the caller does not own it):
  // eOk, or eNoThumbnail.
  virtual Vexo::ErrorStatus getThumbnail(const void*& bitmap) const;
  // The sheet's extents in its own plane (underlay units): eOk, or why there are none.
  virtual Vexo::ErrorStatus sheetExtents(VxGePoint2d& minimum, VxGePoint2d& maximum) const;
  // The host units code of the sheet's units (0 unitless).
  virtual unsigned sheetUnits() const;
  // Whether the sheet takes its extents from its geometry rather than its paper (false).
  virtual bool usesGeometryExtents() const;
  // Draws the sheet in a viewport: the reference's transform is the geometry's model
  // transform; context carries the reference's fade, contrast, monochrome and layer states.
  // The first argument is kept for the framework's signature and not read.
  virtual Vexo::ErrorStatus draw(const void* unused, VxGiViewportDraw* viewportDraw,
                                 const VxDbUnderlayDrawContext& context);
  // The transform of the sheet within the reference (the identity unless overridden).
  virtual Vexo::ErrorStatus sheetTransform(VxGeMatrix3d& matrix) const;
  // Object snap points of the primitive under a graphics marker.
  virtual Vexo::ErrorStatus snapPoints(const VxGeMatrix3d& transform, int snapMode, std::intptr_t gsMarker,
                                       const VxGePoint3d& pickPoint, const VxGePoint3d& lastPoint,
                                       const VxGeMatrix3d& viewTransform, std::vector<VxGePoint3d>& points,
                                       std::vector<int>& geomIds) const;
  // A new entity for the primitive under a graphics marker (owned by the caller), or null.
  virtual VxDbEntity* getSubentity(const VxGeMatrix3d& transform, std::intptr_t gsMarker) const;
  // Points where the primitive under a marker meets another entity.
  virtual Vexo::ErrorStatus intersections(const VxGeMatrix3d& transform, const VxDbEntity* other,
                                          int intersectKind, const void* projectionPlane,
                                          std::vector<VxGePoint3d>& points, std::intptr_t thisMarker,
                                          std::intptr_t otherMarker) const;
  // The number of the sheet's layers (-1 when unknown).
  virtual int layerCount() const;
  // Names the layer at a 0-based index into layer (its state is left as the caller set it).
  virtual Vexo::ErrorStatus layerAt(int index, VxUnderlayLayer& layer) const;
  // A new owner draw that paints the sheet (owned by the caller), or null.
  virtual DrawableOwnerDraw* newOwnerDraw(const int deviceRect[4], const VxGeMatrix3d& modelTransform,
                                          const VxGeMatrix3d& worldToDevice, unsigned viewportNumber,
                                          const VxDbUnderlayDrawContext& context,
                                          std::vector<int>& clipCounts,
                                          const std::vector<VxGePoint3d>& clipPoints);
};

// One opened underlay file: its sheets by position or name.
class VxDbUnderlayFile {
public:
  virtual ~VxDbUnderlayFile() = default;
  virtual int sheetCount() const = 0;
  // The sheet of that name into item; eOk, or the reason it is not there.
  virtual Vexo::ErrorStatus sheetByName(const char16_t* name,
                                        std::unique_ptr<VxDbUnderlayItem>& item) const = 0;
  // The sheet at a 0-based index into item; eIndexOutOfRange outside 0..sheetCount() - 1.
  virtual Vexo::ErrorStatus sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const = 0;
};

// A host read stream an underlay can be opened from (the framework's own stream object), its
// operations in the order the framework calls them by.
class VxDbUnderlayReadStream {
public:
  virtual ~VxDbUnderlayReadStream() = default;
  // Moves to offset from the start (origin 0), the current position (1) or the end (2);
  // eInvalidInput for another origin or a position before the start.
  virtual Vexo::ErrorStatus seek(std::int64_t offset, int origin) = 0;
  // The current position from the start.
  virtual std::int64_t position() const = 0;
  // Reads up to count bytes; bytesRead says how many (0 at the end).
  virtual Vexo::ErrorStatus read(void* buffer, std::int64_t count, std::int64_t& bytesRead) = 0;
  // Writes count bytes; a read stream refuses (eFileNotWritten, nothing written).
  virtual Vexo::ErrorStatus write(const void* buffer, std::int64_t count, std::int64_t& bytesWritten) = 0;
};

// A read stream over a file; null when the file cannot be opened for reading.
std::unique_ptr<VxDbUnderlayReadStream> vxdbOpenUnderlayFileStream(const VxString& path);

// The module's underlay host, installed as the host's current TVQ host.
class VxDbUnderlayHost {
public:
  virtual ~VxDbUnderlayHost() = default;
  virtual Vexo::ErrorStatus openFileFromStream(VxDbUnderlayReadStream* stream, const char16_t* password,
                                               std::unique_ptr<VxDbUnderlayFile>& file) = 0;
  virtual Vexo::ErrorStatus openFileByPath(const char16_t* path, const char16_t* password,
                                           std::unique_ptr<VxDbUnderlayFile>& file) = 0;

  // The host's colour adjustment of one underlay colour (components in 0..1): monochrome
  // (the context's third byte) makes it grey by its luminance; the fade percentage (second
  // byte) moves it towards the background; the contrast percentage (first byte, 100 keeps
  // it; 0 counts as 100) moves it towards the target colour's lightness, the sheet's faded
  // average. out may be rgb.
  static void getAdjustedColor(double out[3], const double rgb[3], const double background[3],
                               const double targetHsl[3], const VxDbUnderlayDrawContext& context);
};

// The passworded-file protocol: the module says how to try one password; the host decides
// which passwords to try.
class VxDbPasswordedFile {
public:
  virtual ~VxDbPasswordedFile() = default;
  // Tries one password; eOk when it opened the file.
  virtual Vexo::ErrorStatus attemptPassword(const char16_t* password) = 0;
  // The file being opened (may be null for a stream).
  virtual const char16_t* filePath() const = 0;

  // Tries the given password (when not null or empty), then each password of the host's list
  // that differs from it, most recent first, and stops at the first attempt that answers eOk.
  // eOk when one did; else the status of the last attempt, or eWrongPassword when none was
  // made. The options are accepted as the host takes them (0) and not used.
  Vexo::ErrorStatus open(const char16_t* password, int options = 0);
};
