// The host entity that carries one markup overlay: a printer toolkit opened on the markup
// sheet, a graphics device and font engine of its own, and the display segment through which
// its owner draw paints the sheet over the drawing in one viewport. An editor reactor puts the
// segment back after that viewport is regenerated.
#pragma once

#include <memory>

#include "ed/vxed_view.h"
#include "orvel/gk_font_engine.h"
#include "orvel/gk_renderer.h"
#include "vxtvq/vxtvq_markup.h"

namespace RNZ {
class CKyPrinterToolkit;
}
struct VxGsSegment;
class TvqOwnerDrawImp;
class VxDbTvqOverlayEditorReactor;

class VxDbTvqOverlayImp : public VxDbTvqOverlay {
public:
  VxDbTvqOverlayImp();
  // Leaves the editor, takes its segment out of the display and lets go of the toolkit.
  ~VxDbTvqOverlayImp() override;
  VxDbTvqOverlayImp(const VxDbTvqOverlayImp&) = delete;
  VxDbTvqOverlayImp& operator=(const VxDbTvqOverlayImp&) = delete;

  const char* className() const override { return "VxDbTvqOverlay"; }
  // The overlay is never copied nor put in a drawing.
  std::unique_ptr<VxDbObject> clone() const override { return nullptr; }
  void copyDataFrom(const VxDbObject&) override {}
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d&) override { return Vexo::eInvalidInput; }
  Vexo::ErrorStatus getGeomExtents(VxDbExtents&) const override { return Vexo::eInvalidInput; }

  Vexo::ErrorStatus showInViewport() override;
  void show() override;
  void hide() override;
  VxDbDatabase* database() const override { return m_database; }
  bool isVisible() const override { return m_visible; }
  Vexo::ErrorStatus setView(const VxEdView& view) override;
  Vexo::ErrorStatus getView(VxEdView& view) const override;
  bool queryArea(double& minX, double& minY, double& maxX, double& maxY, void* reserved1,
                 void* reserved2) const override;
  void setViewport(int number) override { m_viewport = number; }
  int viewport() const override { return m_viewport; }
  void setToolkitFlags(bool fillPaper, bool drawFrame) override;
  Vexo::ErrorStatus layoutName(VxString& name) const override;
  void setLayout(const VxString& name) override;
  void setDatabase(VxDbDatabase* db) override { m_database = db; }
  bool isSelectable() const override { return false; }

  // The toolkit (shared with the owner draws); null until CreateMarkup makes one.
  const std::shared_ptr<RNZ::CKyPrinterToolkit>& toolkit() const { return m_toolkit; }
  void setToolkit(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit) { m_toolkit = std::move(toolkit); }
  GK_Renderer& device() { return m_device; }
  GK_Font_Engine& fontEngine() { return m_fontEngine; }
  VxDbTvqOverlayEditorReactor* editorReactor() const { return m_editorReactor.get(); }
  // The owner draw and segment shown now (null when not shown).
  TvqOwnerDrawImp* ownerDraw() const { return m_ownerDraw; }
  VxGsSegment* segment() const { return m_segment; }
  // An owner draw going away: the overlay forgets it (and its segment) only when it is the
  // one it shows.
  void ownerDrawDestroyed(const TvqOwnerDrawImp* draw);

private:
  friend Vexo::ErrorStatus setUpOverlayGraphics(VxDbTvqOverlayImp& overlay);
  void removeSegment();

  // What the owner draws reach the overlay through; cleared when the overlay goes.
  std::shared_ptr<VxDbTvqOverlayImp*> m_anchor;
  TvqOwnerDrawImp* m_ownerDraw = nullptr;
  VxGsSegment* m_segment = nullptr;
  int m_viewport = -1;
  VxDbDatabase* m_database = nullptr;
  // The layout: the block of its space (model or paper space of the drawing).
  VxDbObjectId m_layout;
  bool m_visible = true;
  std::unique_ptr<VxEdView> m_view;
  std::unique_ptr<VxDbTvqOverlayEditorReactor> m_editorReactor;
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  GK_Renderer m_device;
  GK_Font_Engine m_fontEngine;
  // Driver routines this overlay loaded (given back when it goes).
  std::u16string m_devicePath, m_fontEnginePath;
};

// Makes the overlay's editor reactor (added to the host editor), device and font engine.
// 0; 506 when the overlay already has a device; 337 when the drivers or either object cannot
// be had.
Vexo::ErrorStatus setUpOverlayGraphics(VxDbTvqOverlayImp& overlay);

// The layouts of the console: "Model" (the model tab, TILEMODE 1) and one paper layout
// "Layout1" (TILEMODE 0). The active one's name, and the block of a layout by name (null id
// for a name that is no layout of the drawing).
const VxString& getActiveLayoutName(bool allowModel, VxDbDatabase* db);
VxDbObjectId markupLayoutId(const VxString& name, VxDbDatabase* db);
// Lets go of the active layout's name (at unload).
void releaseActiveLayoutName();
