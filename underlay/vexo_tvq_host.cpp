// The underlay host: opening packages and PDF files, and the graphics drivers the printer
// toolkit draws and selects with.
#include "vexo_tvq_host.h"

#include "gs/vxgs_display.h"
#include "pal/pal_fonts.h"
#include "pdf_underlay_file.h"
#include "printer/ky_printer_toolkit.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "tvq_file_callback.h"
#include "vexo_tvq_file.h"
#include "vx_read_stream_adaptor.h"
#include "vxtvq_frame.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// The password roads of a package: a package without protection opens on the first attempt
// (with no password or the one given); a protected one goes through the host's passworded-file
// protocol, which tries the given password and then the host's list.
Vexo::ErrorStatus openPackage(TvqFileCallback& callback, const char16_t* password) {
  // A given password goes straight to the protocol. Without one a single attempt comes first, and
  // the protocol starts only on eWrongPassword; other failures are returned as they are.
  if (password && *password) return callback.open(password, 0);
  const Vexo::ErrorStatus es = callback.attemptPassword(password);
  return es == Vexo::eWrongPassword ? callback.open(password, 0) : es;
}

}  // namespace

VexoTvqHost::~VexoTvqHost() {
  // The previous host becomes current before anything is torn down, so this one is no longer the
  // current host while its renderers go.
  vxdbSetCurrentTvqHost(m_previous);
  // Font engines go before the renderers they were made with, and a driver routine is unloaded
  // only after this host has dropped the objects it made. The one font engine routine made both
  // engines, so both are reset before it is unloaded.
  m_selectionFonts.reset();
  m_deviceFonts.reset();
  m_device.reset();
  // The recorded path is used because setDriverFolder may have changed m_devicePath since the
  // load.
  if (m_deviceRoutine) GX_Unload_Dynamic_Routine(m_loadedPaths[0].c_str(), "GX_Device", nullptr);
  if (m_fontEngineRoutine) GX_Unload_Dynamic_Routine(m_loadedPaths[1].c_str(), "GX_Font_Engine", nullptr);
  m_selectionDevice.reset();
  if (m_selectorRoutine) GX_Unload_Dynamic_Routine(m_loadedPaths[2].c_str(), "GX_Selector", nullptr);
}

void VexoTvqHost::setDriverFolder(const std::u16string& folder) {
  m_devicePath = folder + kGX_Device_Driver;
  m_fontEnginePath = folder + kGX_Font_Engine_Driver;
  m_selectorPath = folder + kGX_Selection_Driver;
}

Vexo::ErrorStatus VexoTvqHost::loadGraphicsDrivers() {
  if (driversReady()) return Vexo::eOk;
  if (m_devicePath.empty()) {
    const std::u16string module = vxrxModuleFileName(vxrxModuleHandleOf(kGX_Graphics_Module)).str();
    // Either kind of separator ends the folder. The cut keeps it, since setDriverFolder appends
    // the driver names directly.
    const size_t slash = module.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return Vexo::eDriversUnavailable;
    setDriverFolder(module.substr(0, slash + 1));
  }
  // Each routine is loaded once; the path it came from is kept for its unload.
  auto load = [this](void*& routine, const std::u16string& path, const char* name, int slot) {
    if (routine) return;
    routine = GX_Load_Dynamic_Routine(path.c_str(), name, nullptr, nullptr);
    if (routine) m_loadedPaths[slot] = path;
  };
  // The typed routine pointers pass through void* so that one lambda serves all three. They are
  // written back before the check below, so a routine that did load is not loaded a second time
  // when another one failed.
  void* routines[3] = {reinterpret_cast<void*>(m_deviceRoutine), reinterpret_cast<void*>(m_fontEngineRoutine),
                       reinterpret_cast<void*>(m_selectorRoutine)};
  load(routines[0], m_devicePath, "GX_Device", 0);
  load(routines[1], m_fontEnginePath, "GX_Font_Engine", 1);
  load(routines[2], m_selectorPath, "GX_Selector", 2);
  m_deviceRoutine = reinterpret_cast<GX_Device_Routine>(routines[0]);
  m_fontEngineRoutine = reinterpret_cast<GX_Font_Engine_Routine>(routines[1]);
  m_selectorRoutine = reinterpret_cast<GX_Selector_Routine>(routines[2]);
  if (!m_deviceRoutine || !m_fontEngineRoutine || !m_selectorRoutine) return Vexo::eDriversUnavailable;

  PAL::FontProvider* fonts = PAL::FontProvider::get();
  if (!m_device) {
    // The renderer is built in a local handle and stored only after establish, so a set member
    // stands for an established object and an early return leaves the step to be repeated by the
    // next call. The three blocks below follow the same pattern.
    GK_Renderer device(m_deviceRoutine());
    if (!device) return Vexo::eDriversUnavailable;
    if (vxedCurVrimObj()) device->option_table().add(GK_Option("FontEngineType", 0, 0L));
    device->establish();
    m_device = device;
  }
  if (!m_deviceFonts) {
    // An engine is made for one renderer, which must therefore exist first; the same routine is
    // called again below for the selection renderer.
    GK_Font_Engine engine(m_fontEngineRoutine(m_device, fonts));
    if (!engine) return Vexo::eDriversUnavailable;
    engine->establish();
    m_deviceFonts = engine;
  }
  if (!m_selectionDevice) {
    GK_Renderer selector(m_selectorRoutine());
    if (!selector) return Vexo::eDriversUnavailable;
    selector->establish();
    m_selectionDevice = selector;
  }
  if (!m_selectionFonts) {
    GK_Font_Engine engine(m_fontEngineRoutine(m_selectionDevice, fonts));
    if (!engine) return Vexo::eDriversUnavailable;
    engine->establish();
    m_selectionFonts = engine;
  }
  return Vexo::eOk;
}

Vexo::ErrorStatus VexoTvqHost::prepareToolkit(std::shared_ptr<RNZ::CKyPrinterToolkit>& toolkit) {
  // Each open makes its own toolkit, while the renderers and font engines set on it are shared by
  // all the toolkits of this host.
  toolkit = RNZ::CKyPrinterToolkit::Create();
  if (!toolkit) return Vexo::eDriversUnavailable;
  const Vexo::ErrorStatus es = loadGraphicsDrivers();
  if (es != Vexo::eOk) return es;
  toolkit->setDevice(m_device, m_deviceFonts);
  toolkit->setSelectionDevice(m_selectionDevice, m_selectionFonts);
  return Vexo::eOk;
}

Vexo::ErrorStatus VexoTvqHost::openFileByPath(const char16_t* path, const char16_t* password,
                                              std::unique_ptr<VxDbUnderlayFile>& file) {
  if (!path || !*path) return Vexo::eInvalidInput;
  // Cleared after the path check: a null or empty path leaves the caller's file as it was, a later
  // failure leaves it empty.
  file.reset();
  std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit;
  Vexo::ErrorStatus es = prepareToolkit(toolkit);
  if (es != Vexo::eOk) return es;
  if (vxtvqModuleState().pdfEnginePresent) {
    es = VexoPdfFile::verifyPdfFile(path, password);
    if (es == Vexo::eOk) {
      file = std::make_unique<VexoPdfFile>(toolkit, VxString(path));
      return Vexo::eOk;
    }
    // Only eNotAPdfPath goes on to the package road; any other failure of the PDF check ends the
    // open here.
    if (es != Vexo::eNotAPdfPath) return es;
  }
  // The callback borrows the toolkit by raw pointer. The local share keeps it alive until it moves
  // into the file below.
  TvqFileCallback callback(toolkit.get(), nullptr, path);
  es = openPackage(callback, password);
  if (es != Vexo::eOk) return es;
  file = std::make_unique<VexoTvqFile>(std::move(toolkit), nullptr);
  return Vexo::eOk;
}

Vexo::ErrorStatus VexoTvqHost::openFileFromStream(VxDbUnderlayReadStream* stream, const char16_t* password,
                                                  std::unique_ptr<VxDbUnderlayFile>& file) {
  if (!stream) return Vexo::eInvalidInput;
  file.reset();
  std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit;
  Vexo::ErrorStatus es = prepareToolkit(toolkit);
  if (es != Vexo::eOk) return es;
  // This function owns the adaptor while the package opens and lends it to the callback. Success
  // passes it to the file, which shares it with its sheets; failure destroys it on return.
  auto adaptor = std::make_unique<IVxReadStreamAdaptor>(stream);
  TvqFileCallback callback(toolkit.get(), adaptor.get(), nullptr);
  es = openPackage(callback, password);
  if (es != Vexo::eOk) return es;
  file = std::make_unique<VexoTvqFile>(std::move(toolkit),
                                       std::shared_ptr<IVxReadStreamAdaptor>(std::move(adaptor)));
  return Vexo::eOk;
}
