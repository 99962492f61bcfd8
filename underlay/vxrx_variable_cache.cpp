// The reactor-backed cache of one host variable and the render settings' two caches.
#include "vxrx_variable_cache.h"

#include <memory>
#include <mutex>

// Keeps a host variable's value current through reactor callbacks, and holds two such caches in
// one static structure built on first use. Construction registers the reactor and then takes the
// present value; later changes arrive through onValueChanged, and destruction unregisters. One
// mutex covers making and destroying the two caches, not reading their values.
VxRxVariableCache::VxRxVariableCache(const char16_t* name)
    : m_name(name ? std::u16string(name) : std::u16string()) {
  if (VxRxVariable* variable = VxRxVariablesDictionary::get()->getVariable(m_name.str().c_str())) {
    variable->addReactor(this);
    variable->getValue(m_value);
  }
}

VxRxVariableCache::~VxRxVariableCache() {
  // No variable pointer is kept, so it is looked up by name again; one no longer found is skipped.
  if (VxRxVariable* variable = VxRxVariablesDictionary::get()->getVariable(m_name.str().c_str()))
    variable->removeReactor(this);
}

void VxRxVariableCache::onValueChanged(const VxRxVariable* /*variable*/,
                                       const VxRxVariableChangedEventArgs& args) {
  if (const resbuf* value = args.newValue())
    m_value = *value;
  else
    m_value = resbuf{};
}

bool VxRxVariableCache::shortValue(short& out) const {
  // The type is checked first because resval is a union; on false, out is left untouched.
  if (m_value.restype != VXRT_SHORT) return false;
  out = m_value.resval.rint;
  return true;
}

namespace {

struct RenderVariableCaches {
  // The dictionary is made first, so it outlives the caches that react to its variables.
  RenderVariableCaches() { VxRxVariablesDictionary::get(); }
  std::mutex mutex;
  std::unique_ptr<VxRxVariableCache> async;
  std::unique_ptr<VxRxVariableCache> cacheLimit;
};

RenderVariableCaches& renderVariableCaches() {
  static RenderVariableCaches caches;
  return caches;
}

// The member pointer picks the slot, so both accessors share one locked create-if-empty path.
VxRxVariableCache& cacheOf(std::unique_ptr<VxRxVariableCache> RenderVariableCaches::*member,
                           const char16_t* name) {
  RenderVariableCaches& caches = renderVariableCaches();
  std::lock_guard lock(caches.mutex);
  auto& slot = caches.*member;
  if (!slot) slot = std::make_unique<VxRxVariableCache>(name);
  // The reference outlives the lock but is valid only until destroyPdfRenderVariableCaches empties
  // the slot.
  return *slot;
}

}  // namespace

VxRxVariableCache& pdfRenderAsyncCache() {
  return cacheOf(&RenderVariableCaches::async, u"PDFRENDERASYNC");
}

VxRxVariableCache& pdfRenderCacheLimitCache() {
  return cacheOf(&RenderVariableCaches::cacheLimit, u"PDFRENDERCACHELIMIT");
}

void destroyPdfRenderVariableCaches() {
  RenderVariableCaches& caches = renderVariableCaches();
  std::lock_guard lock(caches.mutex);
  caches.async.reset();
  caches.cacheLimit.reset();
}
