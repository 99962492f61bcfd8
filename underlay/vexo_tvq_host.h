// VexoTvqHost: the module's one underlay host, installed as the host's current TVQ host. It
// opens TVQ packages (by path or from a read stream) and, for a path ending in ".pdf" when the
// PDF engine is installed, PDF files; each open gets its own printer toolkit, which it hands
// the graphics system's device and selection renderers with their font engines. The drivers
// that make those are loaded beside the graphics module "gdi17.orv" on the first open.
#pragma once

#include <memory>
#include <string>

#include "db/vxdb_underlay_file.h"
#include "orvel/gk_font_engine.h"
#include "orvel/gk_renderer.h"
#include "orvel/gx_dynamic.h"

namespace RNZ {
class CKyPrinterToolkit;
}

class VexoTvqHost : public VxDbUnderlayHost {
public:
  VexoTvqHost() = default;
  // Hands the previous host back to the host application, releases the renderers and font
  // engines and gives back the driver routines it loaded.
  ~VexoTvqHost() override;
  VexoTvqHost(const VexoTvqHost&) = delete;
  VexoTvqHost& operator=(const VexoTvqHost&) = delete;

  // The host that was current before this one (given back by the destructor).
  void setPreviousHost(VxDbUnderlayHost* previous) { m_previous = previous; }
  VxDbUnderlayHost* previousHost() const { return m_previous; }

  // eInvalidInput for a null stream; eDriversUnavailable without toolkit or drivers; else the
  // status of the password roads (eOk, eWrongPassword, eCannotOpenFile). No PDF branch.
  Vexo::ErrorStatus openFileFromStream(VxDbUnderlayReadStream* stream, const char16_t* password,
                                       std::unique_ptr<VxDbUnderlayFile>& file) override;
  // eInvalidInput for a null or empty path; eDriversUnavailable without toolkit or drivers; a
  // ".pdf" path (with the PDF engine installed) gives a VexoPdfFile or the PDF check's status;
  // otherwise the package's status as for streams.
  Vexo::ErrorStatus openFileByPath(const char16_t* path, const char16_t* password,
                                   std::unique_ptr<VxDbUnderlayFile>& file) override;

  // Loads whatever of the drivers, renderers and font engines is still missing. eOk when all
  // four objects stand; eDriversUnavailable otherwise (what was made stays; the next open
  // tries again for the rest).
  Vexo::ErrorStatus loadGraphicsDrivers();
  bool driversReady() const { return m_device && m_deviceFonts && m_selectionDevice && m_selectionFonts; }
  // The folder (ending in a separator) the drivers are loaded from; the graphics module's own
  // folder unless set before the first load.
  void setDriverFolder(const std::u16string& folder);

  const GK_Renderer& device() const { return m_device; }
  const GK_Renderer& selectionDevice() const { return m_selectionDevice; }

private:
  Vexo::ErrorStatus prepareToolkit(std::shared_ptr<RNZ::CKyPrinterToolkit>& toolkit);

  VxDbUnderlayHost* m_previous = nullptr;
  std::u16string m_devicePath, m_fontEnginePath, m_selectorPath;
  std::u16string m_loadedPaths[3];  // where each routine was loaded from
  GK_Renderer m_device;
  GX_Device_Routine m_deviceRoutine = nullptr;
  GK_Font_Engine m_deviceFonts;
  GX_Font_Engine_Routine m_fontEngineRoutine = nullptr;
  GK_Renderer m_selectionDevice;
  GK_Font_Engine m_selectionFonts;
  GX_Selector_Routine m_selectorRoutine = nullptr;
};
