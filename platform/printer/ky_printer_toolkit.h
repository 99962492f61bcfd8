// RNZ::CKyPrinterToolkit: the printer/package toolkit that opens TVQ packages (and bare N3R
// streams such as converted PDF pages), answers questions about their sheets and paints them
// into the graphics system's renderers. Underlay files and sheets each hold a share of one
// toolkit object. The package format is described in README.md beside this header.
//
// A toolkit has one package open at a time and one current sheet (the one openSheet opened
// last); the operations without a sheet number work on the current sheet. Results are 0 (or a
// count) on success and negative on failure; lastError() then says why in words.
//
// Operations are declared in the order of the toolkit's interface; the number in front of each
// is its position there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ge/vxge_matrix.h"
#include "imaging/ky_raster_result.h"
#include "orvel/gk_contour_set.h"
#include "orvel/gk_font_engine.h"
#include "orvel/gk_renderer.h"
#include "orvel/gk_rendition.h"
#include "printer/ky_color_interface.h"
#include "printer/ky_input_stream.h"
#include "printer/ky_provide_primitives.h"
#include "printer/vx_raster_request.h"
#include "tvq_string.h"

namespace RNZ {

// Results of the toolkit's operations.
// clang-format 14 misreads an attribute before the underlying type.
// clang-format off
enum [[nodiscard]] KyResult : int {
  kKyOk = 0,
  kKyFailed = -1,       // the package or sheet cannot be read (see lastError)
  kKyNotOpen = -2,      // no package or no current sheet
  kKyBadArgument = -3,  // a null pointer or a value out of range
  kKyNoSuchSheet = -4,  // sheet number outside 1..sheetCount()
  kKyNoSuchLayer = -5,
  kKyNoSuchPrimitive = -6,
  kKyNoThumbnail = -7,
  kKyTooLarge = -8,        // a declared size above the toolkit's limits
  kKyWrongPassword = -18,  // the package's entries are protected and the password does not open them
};
// clang-format on

// The layers of the current sheet, in the order the manifest lists them (then any further
// layer its stream names). Made by newLayerIterator; the caller deletes it.
class KyLayerIterator {
public:
  virtual ~KyLayerIterator() = default;         // 0
  virtual void start() = 0;                     // 1: back to the first layer
  virtual bool valid() const = 0;               // 2
  virtual void next() = 0;                      // 3
  virtual TVQCore::TVQString name() const = 0;  // 4: the current layer's name
};

// The raster callbacks for placeholder images (setRasterCallbacks). The render callback fills a
// kind-0 request's buffer (allocated as an array of std::uint32_t, freed by the toolkit) and
// answers true, or false when it gives no pixels; `plotting` tells whether the paint is a plot.
using KyRasterRequestCallback = bool (*)(VxRasterRequest& request, bool plotting);
using KyPlotRasterCallback = KyRasterResult* (*)(const KyImageDescription& description);
using KyFreeRasterResult = void (*)(KyRasterResult* result);

class CKyPrinterToolkit {
public:
  // A new toolkit with nothing opened; null when it cannot be made (out of memory).
  static std::unique_ptr<CKyPrinterToolkit> Create() noexcept;
  // Frees a string the toolkit allocated (sheetName); null is allowed.
  static void StrFree(char16_t* text) noexcept;
  // Frees a thumbnail block the toolkit allocated (thumbnail); null is allowed.
  static void BitmapFree(void* bitmap) noexcept;

  CKyPrinterToolkit(const CKyPrinterToolkit&) = delete;
  CKyPrinterToolkit& operator=(const CKyPrinterToolkit&) = delete;
  // 0: ends the toolkit; whatever it holds goes with it.
  virtual ~CKyPrinterToolkit();

  // 5: opens a package file (a TVQ package, or a bare N3R stream as a package of one sheet),
  // replacing the package open before (a failed open leaves that one as it was).
  // kKyWrongPassword when its entries are protected and the password (null or empty: none)
  // does not open them.
  virtual int openPackage(const char16_t* path, const char16_t* password);
  // 6: the same from a stream, read whole during the call (the stream is not kept).
  virtual int openPackageStream(KyInputStreamInterface* stream, const char16_t* password);
  // 8: the number of sheets of the open package (0 when none is open).
  virtual int sheetCount() const;
  // 13: the sheet's name (1-based number), allocated by the toolkit and freed with StrFree.
  virtual int sheetName(int sheetNumber, char16_t** name) const;
  // 16: the sheet's paper colour (blue, green, red, alpha bytes).
  virtual int paperColor(int sheetNumber, std::uint32_t& color) const;
  // 26: reads the sheet's stream and makes it the current sheet; the two further arguments are
  // accepted as callers pass them (0) and not used. An open sheet is read only once.
  virtual int openSheet(int sheetNumber, int reserved1, int reserved2);
  // 40: the device and font engine the toolkit keeps for drawing (shared).
  virtual void setDevice(GK_Renderer& device, GK_Font_Engine& fontEngine);
  // 41: the renderer and font engine for the coming paint (drawMarkup paints into them).
  virtual void setPaintDevice(GK_Renderer& renderer, GK_Font_Engine& fontEngine);
  // 42: the selection renderer and font engine used by hit tests.
  virtual void setSelectionDevice(GK_Renderer& device, GK_Font_Engine& fontEngine);
  // 43: where drawMarkup paints: the device rectangle (x0, x1, y0, y1) and the two toolkit-space
  // points that land on its corners (x0, y0) and (x1, y1).
  virtual void setMarkupArea(const int deviceRect[4], const VxGePoint3d& first, const VxGePoint3d& second);
  // 44: paints the current sheet: every primitive of a visible layer, mapped by T (N3R units to
  // window pixels), its colour passed through the installed colour interface, clipped by the
  // rendition's clips, with the rendition's alpha. Placeholder images go through the raster
  // callbacks when they are installed.
  virtual int paintSheet(GK_Renderer& renderer, GK_Font_Engine& fontEngine, GK_Rendition& rendition,
                         const VxGeMatrix3d& T);
  // 45: the sheet's thumbnail as one block: a 40-byte BITMAPINFOHEADER (32 bits, bottom-up)
  // then its pixels; freed with BitmapFree. kKyNoThumbnail when the package has none.
  virtual int thumbnail(int sheetNumber, void** bitmap) const;
  // 46: the current sheet's transform (rows of a row-vector matrix from paper units to N3R
  // units: transpose it to map column points) and its units name.
  virtual int sheetTransform(VxGeMatrix3d& transform, TVQCore::TVQString& units) const;
  // 47: paints the current sheet into the paint device so that the markup area's toolkit
  // points land on its device corners.
  virtual int drawMarkup();
  // 48: two opposite corners of the current sheet's paper, in paper units.
  virtual int paperCorners(VxGePoint3d& first, VxGePoint3d& second) const;
  // 49: drawMarkup options: fill the paper with its colour first; draw the paper's outline.
  virtual void setMarkupFlags(bool fillPaper, bool drawFrame);
  // 52: a new iterator over the current sheet's layers; null without a current sheet.
  virtual KyLayerIterator* newLayerIterator() const;
  // 53: whether the layer is visible (1) or hidden (0); kKyNoSuchLayer when the current sheet
  // has no layer of that name (exact comparison).
  virtual int layerVisibility(const TVQCore::TVQString& name, std::uint8_t& visible) const;
  // 54: shows (1) or hides (0) the layer; kKyNoSuchLayer when there is none of that name.
  virtual int setLayerVisibility(const TVQCore::TVQString& name, std::uint16_t visible);
  // 55: the bounds of the current sheet's visible primitives in paper units; kKyFailed when it
  // has none. The two further arguments are accepted as callers pass them and not used.
  virtual int queryArea(double* minX, double* minY, double* maxX, double* maxY, void* reserved1,
                        void* reserved2) const;
  // 57: the numbers (1-based, in drawing order) of the visible primitives that meet the window
  // rectangle (x1, y1, x2, y2) when the current sheet is drawn by T into a window of that size,
  // within the clip (null: none); at most `maximum` (and at most 15) numbers go to `numbers`.
  virtual int hitTest(const VxGeMatrix3d& T, const int windowSize[2], const double windowRect[4],
                      const GK_Contour_Set& clip, int& count, int maximum, int* numbers);
  // 58: hands the primitive of that 0-based index to the sink (point list or elliptical arc).
  virtual int providePrimitive(int index, KyProvidePrimitives& sink) const;
  // 59: the colour interface for the coming paints (null: colours as they stand); line
  // smoothing switches the renderer's anti-aliasing.
  virtual void setColorInterface(KyColorInterface* colors, bool lineSmoothing);
  // 60: calls addSheetColor once for each distinct colour the current sheet paints with, in
  // drawing order; the number of colours reported.
  virtual int enumerateColors(KyColorInterface* colors) const;
  // 61: the end of a paint: the colour interface is dropped; after a plot the raster callbacks
  // are told to release their images.
  virtual void endPaint();
  // 62: installs (enable != 0) or removes the raster callbacks for placeholder images.
  virtual void setRasterCallbacks(int enable, KyRasterRequestCallback render, KyPlotRasterCallback plot,
                                  KyFreeRasterResult freeResult);
  // 63: the coming paints are a plot (placeholder images go to the plot callback).
  virtual void setPlotting(bool plotting);

  // Why the last operation that failed failed ("" after success).
  const std::string& lastError() const { return m_error; }
  // The current sheet (0 when none).
  int currentSheet() const { return m_current; }

  struct Package;  // the open package (ky_package.h)
  struct Sheet;    // one sheet read from its stream (ky_sheet.h)

private:
  CKyPrinterToolkit();
  int fail(int result, std::string message) const;
  int installPackage(std::unique_ptr<Package> package);
  int checkSheetNumber(int sheetNumber) const;
  const Sheet* current() const;
  Sheet* current();
  int paint(GK_Renderer_Data& renderer, GK_Font_Engine_Data* fonts, const GK_Rendition& rendition,
            const VxGeMatrix3d& T);

  std::unique_ptr<Package> m_package;
  std::map<int, std::unique_ptr<Sheet>> m_sheets;  // sheets read so far, by number
  int m_current = 0;
  GK_Renderer m_device, m_paintDevice, m_selectionDevice;
  GK_Font_Engine m_deviceFonts, m_paintFonts, m_selectionFonts;
  int m_markupRect[4] = {0, 0, 0, 0};
  VxGePoint3d m_markupFirst, m_markupSecond;
  bool m_fillPaper = false;
  bool m_drawFrame = false;
  KyColorInterface* m_colors = nullptr;
  bool m_lineSmoothing = true;
  KyRasterRequestCallback m_rasterRender = nullptr;
  KyPlotRasterCallback m_rasterPlot = nullptr;
  KyFreeRasterResult m_rasterFree = nullptr;
  bool m_plotting = false;
  bool m_plotImagesMade = false;
  bool m_pickValid = false;  // the last hit test's area (N3R units) serves providePrimitive
  double m_pickBox[4] = {0, 0, 0, 0};
  mutable std::string m_error;
};

// The name under which underlay files hold their share of the toolkit.
using KyPrinterToolkitInternal = CKyPrinterToolkit;

}  // namespace RNZ
