// What the start-up creates and the unload deletes that belongs to other parts of the module:
// the core service object, the underlay host and the underlays' render updates and caches,
// the password-parameters class, the markup visibility manager and the PDF engine's
// user-interface-thread session. The frame declares them and each part defines its own, so the
// frame includes none of their headers.
#pragma once

class VexoTvqHost;
class VxRxService;

// The one core service object; it lives until the module is unmapped.
VxRxService& coreServicesObject();
// Creates the underlay host, installs it as the host's current TVQ host and keeps the one it
// replaces inside it.
VexoTvqHost* createUnderlayHost();
// Deletes the underlay host; the previous host becomes current again.
void deleteUnderlayHost(VexoTvqHost* host);
// Lets the underlays' background renders post their display updates again (each start-up).
void restartUnderlayUpdates();
// Stops the underlays' display updates and runs what they posted, so none outlives the module;
// before the underlay host goes.
void shutdownUnderlayUpdates();
// Destroys the render variable caches and deletes the page-conversion files; after the
// underlay host.
void releaseUnderlayCaches();
// Registers and deletes the runtime class "VxApHostDialogPdfPasswordParams".
void registerPasswordParamsClass();
void deletePasswordParamsClass();
// Deletes the markup visibility manager when it exists.
void deleteMarkupVisibilityManager();
// Ends the PDF engine's session on the user-interface thread.
void terminatePdfEngine();
