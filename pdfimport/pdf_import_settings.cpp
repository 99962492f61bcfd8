// Import settings and their system variables: the settings object's record and the bit-for-bit
// mapping between it and PDFIMPORTMODE, PDFIMPORTFILTER and PDFIMPORTLAYERS.
#include "pdf_import_settings.h"

#include "rx/vxrx_variables.h"
#include "vxtvq_commands.h"

// The methods here use this record without a null check, and no setter replaces it, so references
// returned by rotation(), scale() and path() show the result of later setter calls.
VxPdfImportSettings::VxPdfImportSettings(const VxString& path)
    : m_record(std::make_unique<PdfImportSettingsRecord>()) {
  m_record->path = path;
}

IVxPdfImportSettings& VxPdfImportSettings::setRotation(const double& rotation) {
  m_record->rotation = rotation;
  return *this;
}

IVxPdfImportSettings& VxPdfImportSettings::setScale(const double& scale) {
  m_record->scale = scale;
  return *this;
}

IVxPdfImportSettings& VxPdfImportSettings::setLayerMode(int32_t mode) {
  m_record->layerMode = mode;
  return *this;
}

IVxPdfImportSettings& VxPdfImportSettings::setPage(uint32_t page) {
  m_record->page = page;
  return *this;
}

IVxPdfImportSettings& VxPdfImportSettings::setPath(const VxString& path) {
  m_record->path = path;
  return *this;
}

// Changes one option and leaves the others alone: with bits 0x11 set, switching off
// kImportRasterImages (0x10) leaves 0x01. Returns the object so that calls can be chained.
IVxPdfImportSettings& VxPdfImportSettings::setBit(Bit b, bool on) {
  if (on)
    m_record->optionBits |= b;
  else
    m_record->optionBits &= ~static_cast<uint32_t>(b);
  return *this;
}

namespace {

// A variable's value as a 16-bit integer, sign-extended; false when it holds no such number.
bool readInt16(const VxRxVariable* variable, int& out) {
  // A null pointer, as from a failed lookup, counts as unreadable, so the getters below can pass a
  // lookup result straight in.
  if (!variable) return false;
  resbuf value;
  variable->getValue(value);
  switch (value.restype) {
    case VXRT_SHORT:
      out = value.resval.rint;
      return true;
    case VXRT_LONG:
      // Out-of-range numbers are refused, not cut down: 32767 is accepted, 32768 makes the caller
      // use its default. On false, out is left as it was.
      if (value.resval.rlong < -32768 || value.resval.rlong > 32767) return false;
      out = value.resval.rlong;
      return true;
    default:
      return false;
  }
}

VxRxVariable* pdfImportLayersVariable() {
  // The pointer is set on the first call and kept for the life of the process, including a null
  // one, so it must stay valid that long.
  static VxRxVariable* const variable = VxRxVariablesDictionary::get()->getVariable(u"PDFIMPORTLAYERS");
  return variable;
}

// Touches the given bit only: 22 (16 + 4 + 2) with bit 4 switched off becomes 18.
void setOrClear(int& value, int bit, bool on) {
  value = on ? (value | bit) : (value & ~bit);
}

}  // namespace

int getPdfImportMode() {
  int value = 0;
  // The fallback 6 is kLineweights plus kJoin.
  return readInt16(VxRxVariablesDictionary::get()->getVariable(u"PDFIMPORTMODE"), value)
             ? value
             : PdfImportMode::kDefault;
}

int getPdfImportFilter() {
  return VxRxVariablesDictionary::get()->getInt16(u"PDFIMPORTFILTER", PdfImportFilter::kDefault);
}

int getPdfImportLayers() {
  int value = 0;
  // The fallback 0 is kPdfLayers, a valid choice, so callers cannot tell an unreadable variable
  // from a stored 0.
  return readInt16(pdfImportLayersVariable(), value) ? value : 0;
}

std::unique_ptr<VxPdfImportSettings> createImportSettingsFromVariables(const VxString& path) {
  auto settings = std::make_unique<VxPdfImportSettings>(path);
  const int layers = getPdfImportLayers();
  const int filter = getPdfImportFilter();
  const int mode = getPdfImportMode();
  // Each mode bit switches an option on: mode 6 turns on lineweights and joining and leaves the
  // other three off. Rotation, scale, page and the insertion point choice have no variable and
  // keep the record's defaults.
  settings->setApplyLineweights(mode & PdfImportMode::kLineweights);
  settings->setInferLinetypes(mode & PdfImportMode::kDashedLinetypes);
  settings->setFillsToHatches(mode & PdfImportMode::kFillsToHatches);
  settings->setImportAsBlock(mode & PdfImportMode::kBlock);
  settings->setJoinSegments(mode & PdfImportMode::kJoin);
  // Filter bits name what is left out, hence the negation: filter 8 skips raster images and
  // imports fills, text and vector geometry.
  settings->setImportRasterImages(!(filter & PdfImportFilter::kRasterImages));
  settings->setImportSolidFills(!(filter & PdfImportFilter::kSolidFills));
  settings->setImportText(!(filter & PdfImportFilter::kText));
  settings->setImportVectorGeometry(!(filter & PdfImportFilter::kVectorGeometry));
  // The variable and the settings number the same choices differently: 0 becomes 2, 1 becomes 0
  // and 2 becomes 1. A value outside 0 to 2 falls back to the current layer.
  settings->setLayerMode(layers == PdfImportLayers::kPdfLayers ? PdfImportLayerMode::kPdfLayers
                         : layers == PdfImportLayers::kObjectTypeLayers
                             ? PdfImportLayerMode::kObjectTypeLayers
                             : PdfImportLayerMode::kCurrentLayer);
  return settings;
}

std::unique_ptr<IVxPdfImportSettings> VxPdfImport::importSettingsFromVariables(const VxString& path) {
  return createImportSettingsFromVariables(path);
}

void saveImportSettingsToVariables(const IVxPdfImportSettings& settings) {
  VxRxVariablesDictionary* dictionary = VxRxVariablesDictionary::get();

  const int oldMode = getPdfImportMode();
  // Starting from the stored value preserves unknown bits: 38 (32 + 4 + 2) with only joining
  // switched off is written as 34, not 2.
  int mode = oldMode;
  setOrClear(mode, PdfImportMode::kLineweights, settings.applyLineweights());
  setOrClear(mode, PdfImportMode::kDashedLinetypes, settings.inferLinetypes());
  setOrClear(mode, PdfImportMode::kFillsToHatches, settings.fillsToHatches());
  setOrClear(mode, PdfImportMode::kBlock, settings.importAsBlock());
  setOrClear(mode, PdfImportMode::kJoin, settings.joinSegments());
  if (mode != oldMode) {
    if (VxRxVariable* variable = dictionary->getVariable(u"PDFIMPORTMODE")) {
      // A 16-bit value tagged with the variable's own type; the write's answer is not needed.
      resbuf value;
      value.restype = variable->type();
      value.resval.rint = static_cast<short>(mode);
      value.resval.rlong = static_cast<short>(mode);
      value.resval.rreal = static_cast<short>(mode);
      (void)variable->setValue(value);
    }
  }

  const int oldFilter = getPdfImportFilter();
  int filter = oldFilter;
  // Inverted again, as in createImportSettingsFromVariables: an option that is off sets its filter
  // bit.
  setOrClear(filter, PdfImportFilter::kRasterImages, !settings.importRasterImages());
  setOrClear(filter, PdfImportFilter::kSolidFills, !settings.importSolidFills());
  setOrClear(filter, PdfImportFilter::kText, !settings.importText());
  setOrClear(filter, PdfImportFilter::kVectorGeometry, !settings.importVectorGeometry());
  // Every kind left out, negative values and values with high bits are never written.
  if (filter != oldFilter && static_cast<uint32_t>(filter) < PdfImportFilter::kEverything)
    (void)dictionary->setInt16(u"PDFIMPORTFILTER", static_cast<short>(filter));

  int layers = -1;
  switch (settings.layerMode()) {
    case PdfImportLayerMode::kObjectTypeLayers:
      layers = PdfImportLayers::kObjectTypeLayers;
      break;
    case PdfImportLayerMode::kCurrentLayer:
      layers = PdfImportLayers::kCurrentLayer;
      break;
    case PdfImportLayerMode::kPdfLayers:
      layers = PdfImportLayers::kPdfLayers;
      break;
    default:
      // An unknown layer mode leaves PDFIMPORTLAYERS alone; the mode and filter variables have
      // already been handled by then.
      return;
  }
  // An unreadable variable reads as 0 here, so choosing the PDF layers (0) writes nothing in that
  // case.
  if (layers != getPdfImportLayers())
    (void)dictionary->setInt16(u"PDFIMPORTLAYERS", static_cast<short>(layers));
}
