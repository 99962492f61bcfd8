// IVxPdfImportSettings: the options of one PDF import as the module and its user-interface
// module exchange them (the import dialog edits one; the module's import reads it). Published
// here because both modules include it; the module's one implementation is VxPdfImportSettings.
#pragma once

#include <cstdint>

#include "common/vx_string.h"

// The settings object exchanged with the user-interface module. The order of the virtual
// operations and the meaning of every value are a fixed contract between the two modules.
// Getters return references into the object, valid while it lives; setters return the object.
class IVxPdfImportSettings {
public:
  virtual ~IVxPdfImportSettings() = default;      // 0
  virtual const double& rotation() const = 0;     // 1, radians
  virtual const double& scale() const = 0;        // 2
  virtual bool applyLineweights() const = 0;      // 3, option bit 0
  virtual bool inferLinetypes() const = 0;        // 4, bit 1
  virtual bool fillsToHatches() const = 0;        // 5, bit 2
  virtual bool importAsBlock() const = 0;         // 6, bit 3
  virtual bool importRasterImages() const = 0;    // 7, bit 4
  virtual bool importSolidFills() const = 0;      // 8, bit 5
  virtual bool importText() const = 0;            // 9, bit 6
  virtual bool importVectorGeometry() const = 0;  // 10, bit 7
  virtual bool joinSegments() const = 0;          // 11, bit 8
  virtual bool pickInsertionPoint() const = 0;    // 12, bit 9
  // 0 layers by object type, 1 the current layer, 2 the PDF's own layers.
  virtual int32_t layerMode() const = 0;                                  // 13
  virtual uint32_t page() const = 0;                                      // 14, 1-based
  virtual const VxString& path() const = 0;                               // 15
  virtual IVxPdfImportSettings& setRotation(const double& rotation) = 0;  // 16
  virtual IVxPdfImportSettings& setScale(const double& scale) = 0;        // 17
  virtual IVxPdfImportSettings& setApplyLineweights(bool on) = 0;         // 18
  virtual IVxPdfImportSettings& setInferLinetypes(bool on) = 0;           // 19
  virtual IVxPdfImportSettings& setFillsToHatches(bool on) = 0;           // 20
  virtual IVxPdfImportSettings& setImportAsBlock(bool on) = 0;            // 21
  virtual IVxPdfImportSettings& setImportRasterImages(bool on) = 0;       // 22
  virtual IVxPdfImportSettings& setImportSolidFills(bool on) = 0;         // 23
  virtual IVxPdfImportSettings& setImportText(bool on) = 0;               // 24
  virtual IVxPdfImportSettings& setImportVectorGeometry(bool on) = 0;     // 25
  virtual IVxPdfImportSettings& setJoinSegments(bool on) = 0;             // 26
  virtual IVxPdfImportSettings& setPickInsertionPoint(bool on) = 0;       // 27
  virtual IVxPdfImportSettings& setLayerMode(int32_t mode) = 0;           // 28
  virtual IVxPdfImportSettings& setPage(uint32_t page) = 0;               // 29
  virtual IVxPdfImportSettings& setPath(const VxString& path) = 0;        // 30
};
