// The options of one PDF import: the one implementation of the settings interface that the
// user-interface module's dialog edits, and the rules by which the options are read from and
// written to the host variables PDFIMPORTMODE, PDFIMPORTFILTER and PDFIMPORTLAYERS.
#pragma once

#include <cstdint>
#include <memory>

#include "common/vx_string.h"
#include "vxtvq/vxtvq_pdf_import_settings.h"

// The values of one settings object. Option bits 0 to 9 are used; 10 to 31 are never set.
struct PdfImportSettingsRecord {
  double rotation = 0.0;
  double scale = 0.0;
  uint32_t optionBits = 0;
  int32_t layerMode = 1;
  uint32_t page = 0;
  VxString path;
};

class VxPdfImportSettings : public IVxPdfImportSettings {
public:
  // Rotation and scale 0, no option, layer mode 1 (current layer), page 0, the given path.
  explicit VxPdfImportSettings(const VxString& path = VxString());

  const double& rotation() const override { return m_record->rotation; }
  const double& scale() const override { return m_record->scale; }
  bool applyLineweights() const override { return bit(kApplyLineweights); }
  bool inferLinetypes() const override { return bit(kInferLinetypes); }
  bool fillsToHatches() const override { return bit(kFillsToHatches); }
  bool importAsBlock() const override { return bit(kImportAsBlock); }
  bool importRasterImages() const override { return bit(kImportRasterImages); }
  bool importSolidFills() const override { return bit(kImportSolidFills); }
  bool importText() const override { return bit(kImportText); }
  bool importVectorGeometry() const override { return bit(kImportVectorGeometry); }
  bool joinSegments() const override { return bit(kJoinSegments); }
  bool pickInsertionPoint() const override { return bit(kPickInsertionPoint); }
  int32_t layerMode() const override { return m_record->layerMode; }
  uint32_t page() const override { return m_record->page; }
  const VxString& path() const override { return m_record->path; }
  IVxPdfImportSettings& setRotation(const double& rotation) override;
  IVxPdfImportSettings& setScale(const double& scale) override;
  IVxPdfImportSettings& setApplyLineweights(bool on) override { return setBit(kApplyLineweights, on); }
  IVxPdfImportSettings& setInferLinetypes(bool on) override { return setBit(kInferLinetypes, on); }
  IVxPdfImportSettings& setFillsToHatches(bool on) override { return setBit(kFillsToHatches, on); }
  IVxPdfImportSettings& setImportAsBlock(bool on) override { return setBit(kImportAsBlock, on); }
  IVxPdfImportSettings& setImportRasterImages(bool on) override { return setBit(kImportRasterImages, on); }
  IVxPdfImportSettings& setImportSolidFills(bool on) override { return setBit(kImportSolidFills, on); }
  IVxPdfImportSettings& setImportText(bool on) override { return setBit(kImportText, on); }
  IVxPdfImportSettings& setImportVectorGeometry(bool on) override {
    return setBit(kImportVectorGeometry, on);
  }
  IVxPdfImportSettings& setJoinSegments(bool on) override { return setBit(kJoinSegments, on); }
  IVxPdfImportSettings& setPickInsertionPoint(bool on) override { return setBit(kPickInsertionPoint, on); }
  IVxPdfImportSettings& setLayerMode(int32_t mode) override;
  IVxPdfImportSettings& setPage(uint32_t page) override;
  IVxPdfImportSettings& setPath(const VxString& path) override;

  // The record's option bits (for tests and diagnostics).
  uint32_t optionBits() const { return m_record->optionBits; }

private:
  enum Bit : uint32_t {
    kApplyLineweights = 1u << 0,
    kInferLinetypes = 1u << 1,
    kFillsToHatches = 1u << 2,
    kImportAsBlock = 1u << 3,
    kImportRasterImages = 1u << 4,
    kImportSolidFills = 1u << 5,
    kImportText = 1u << 6,
    kImportVectorGeometry = 1u << 7,
    kJoinSegments = 1u << 8,
    kPickInsertionPoint = 1u << 9,
  };
  bool bit(Bit b) const { return (m_record->optionBits & b) != 0; }
  IVxPdfImportSettings& setBit(Bit b, bool on);
  std::unique_ptr<PdfImportSettingsRecord> m_record;
};

// Bits of PDFIMPORTMODE and PDFIMPORTFILTER as the host stores them.
namespace PdfImportMode {
inline constexpr int kBlock = 1, kLineweights = 2, kJoin = 4, kFillsToHatches = 8, kDashedLinetypes = 16;
inline constexpr int kDefault = 6;
}  // namespace PdfImportMode
namespace PdfImportFilter {
inline constexpr int kVectorGeometry = 1, kText = 2, kSolidFills = 4, kRasterImages = 8;
inline constexpr int kDefault = 8;
inline constexpr int kEverything = kVectorGeometry | kText | kSolidFills | kRasterImages;
}  // namespace PdfImportFilter
// The values of PDFIMPORTLAYERS: which layer an imported entity goes on.
namespace PdfImportLayers {
inline constexpr int kPdfLayers = 0, kObjectTypeLayers = 1, kCurrentLayer = 2;
}  // namespace PdfImportLayers
// The settings' layer mode, numbered as the dialog shows the choices.
namespace PdfImportLayerMode {
inline constexpr int32_t kObjectTypeLayers = 0, kCurrentLayer = 1, kPdfLayers = 2;
}  // namespace PdfImportLayerMode

// PDFIMPORTMODE as a sign-extended 16-bit value; 6 when it is missing or unreadable.
int getPdfImportMode();
// PDFIMPORTFILTER as a 16-bit value; 8 when it is missing or unreadable.
int getPdfImportFilter();
// PDFIMPORTLAYERS through its variable object (looked up once per process); 0 when unreadable.
int getPdfImportLayers();

// A new settings object for the path, filled from the three option variables; the caller owns it.
std::unique_ptr<VxPdfImportSettings> createImportSettingsFromVariables(const VxString& path);
// Writes the three option variables from the settings: each only when it changes; MODE keeps the
// bits it does not know; FILTER is written only for values 0 to 14; LAYERS only for the layer
// modes 0, 1 and 2.
void saveImportSettingsToVariables(const IVxPdfImportSettings& settings);
