// VxRxVariableCache: a host variable's value kept current by a variable reactor, so code on
// hot paths (every raster request) reads it without a dictionary lookup. The two module-wide
// caches of the PDF underlay's render settings live here too.
#pragma once

#include "common/vx_string.h"
#include "rx/vxrx_variables.h"

class VxRxVariableCache : public VxRxVariableReactor {
public:
  // Finds the variable by name; when it exists, reacts to its changes and reads its value.
  // A missing variable leaves the cache without a value (type VXRT_NONE).
  explicit VxRxVariableCache(const char16_t* name);
  // Stops reacting to the variable.
  ~VxRxVariableCache() override;
  VxRxVariableCache(const VxRxVariableCache&) = delete;
  VxRxVariableCache& operator=(const VxRxVariableCache&) = delete;

  // Copies the new value of the change; a change without a value clears the cache.
  void onValueChanged(const VxRxVariable* variable, const VxRxVariableChangedEventArgs& args) override;

  const resbuf& value() const { return m_value; }
  // True when the cached value is a 16-bit integer; value in out.
  bool shortValue(short& out) const;

private:
  resbuf m_value;
  VxString m_name;
};

// "PDFRENDERASYNC" and "PDFRENDERCACHELIMIT", made on first use (thread-safe) and destroyed by
// destroyPdfRenderVariableCaches. Read on the user-interface thread only.
VxRxVariableCache& pdfRenderAsyncCache();
VxRxVariableCache& pdfRenderCacheLimitCache();
// Destroys both caches (module unload); the next use makes them again.
void destroyPdfRenderVariableCaches();
