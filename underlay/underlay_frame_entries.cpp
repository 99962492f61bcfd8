// The underlays' side of the entries the frame declares: the underlay host that start-up
// installs (as the host's current TVQ host) and unload deletes, the render updates and caches
// that unload ends, and the PDF sheets the frame's PDF file and page listing ask for. The
// markup visibility manager's unload is in markup/.
#include <memory>

#include "db/vxdb_underlay.h"
#include "gs/vxgs_display.h"
#include "pdf_entity_update_helper.h"
#include "pdf_underlay_sheets.h"
#include "rx/vxdb_host_services.h"
#include "vexo_pdf_sheet.h"
#include "vexo_tvq_host.h"
#include "vxrx_variable_cache.h"
#include "vxtvq_frame.h"
#include "vxtvq_frame_objects.h"

VexoTvqHost* createUnderlayHost() {
  auto host = std::make_unique<VexoTvqHost>();
  host->setPreviousHost(vxdbSetCurrentTvqHost(host.get()));
  return host.release();
}

void deleteUnderlayHost(VexoTvqHost* host) {
  // The display lists' owner draws and the sheets kept for definitions are this module's
  // objects: they go while the module is still loaded, and the next regeneration builds them
  // again through whichever host is current then.
  vxgsClearDisplayLists();
  vxdbUnloadUnderlay(VxDbObjectId());
  std::unique_ptr<VexoTvqHost> owned(host);
}

void restartUnderlayUpdates() {
  PdfEntityUpdateHelper::restart();
}

void shutdownUnderlayUpdates() {
  PdfEntityUpdateHelper::shutdown();
}

void releaseUnderlayCaches() {
  destroyPdfRenderVariableCaches();
  releasePdfConversionCache();
}

std::unique_ptr<VxDbUnderlayItem> makePdfUnderlaySheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                                                       std::uint32_t pageNumber, const VxString& path) {
  auto sheet = std::make_unique<VexoPdfSheet>(std::move(toolkit), pageNumber, path);
  if (!sheet->hasPage()) return nullptr;
  return sheet;
}

bool renderPdfPageBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int rows, int maxColumns,
                         VxPdf::PDFPage* page) {
  return VexoPdfSheet::createEmptyBitmap(out, rows, maxColumns, page) == VexoPdfSheet::kBitmapOk;
}
