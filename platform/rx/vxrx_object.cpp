// The process-wide class dictionary behind newVxRxClass, vxrxFindVxRxClass and the built-in
// classes' descriptors.
#include "rx/vxrx_object.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "rx/vxrx_dictionary.h"
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"

// Holds the one table of class descriptors, keyed by name, and answers lookups and ancestry
// questions from it. A descriptor records its parent both as a name and as a pointer; the pointer
// is resolved when the class is added or, if the parent was not there yet, when
// vxrxBuildClassHierarchy relinks the table. The table owns the descriptors, and the public
// functions that add, find or link classes register the built-in ones first.
VxRxClass::VxRxClass(std::u16string name, std::u16string parentName)
    : m_name(std::move(name)), m_parentName(std::move(parentName)) {}

bool VxRxClass::isDerivedFrom(const VxRxClass* other) const {
  if (!other) return false;
  // The walk starts at this class, so a class counts as derived from itself. An unlinked parent
  // ends the walk early.
  for (const VxRxClass* c = this; c; c = c->m_parent)
    if (c == other) return true;
  return false;
}

struct VxRxClassDictionary {
  struct Entry {
    std::unique_ptr<VxRxClass> cls;
    bool builtIn = false;
  };
  std::map<std::u16string, Entry> classes;

  static VxRxClassDictionary& instance() {
    static VxRxClassDictionary dictionary;
    return dictionary;
  }
  VxRxClass* find(const std::u16string& name) const {
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second.cls.get();
  }
  VxRxClass* add(std::u16string name, std::u16string parent, bool builtIn) {
    if (name.empty() || classes.count(name)) return nullptr;
    auto cls = std::make_unique<VxRxClass>(name, std::move(parent));
    VxRxClass* raw = cls.get();
    // If B names A as its parent but is added first, m_parent stays null until link() runs after A
    // is added.
    raw->m_parent = raw->m_parentName.empty() ? nullptr : find(raw->m_parentName);
    classes[std::move(name)] = Entry{std::move(cls), builtIn};
    return raw;
  }
  void link() {
    for (auto& [name, entry] : classes)
      if (!entry.cls->m_parentName.empty()) entry.cls->m_parent = find(entry.cls->m_parentName);
  }
  bool remove(VxRxClass* cls) {
    auto it = classes.find(cls->m_name);
    if (it == classes.end() || it->second.cls.get() != cls || it->second.builtIn) return false;
    // Children must drop the pointer before erase destroys the descriptor. They keep m_parentName,
    // so link() reattaches them if that name is registered again.
    for (auto& [name, entry] : classes)
      if (entry.cls->m_parent == cls) entry.cls->m_parent = nullptr;
    classes.erase(it);
    return true;
  }
};

namespace {

// The registry's own classes exist before any class names one of them as its parent.
void registerBuiltInClasses() {
  static const bool done = [] {
    VxRxDictionary::desc();
    VxRxService::desc();
    VxRxDynamicLinker::desc();
    VxRxVariableReactor::desc();
    return true;
  }();
  (void)done;
}

}  // namespace

VxRxClass* VxRxObject::desc() {
  static VxRxClass* const cls = vxrxBuiltInClass(u"VxRxObject", nullptr);
  return cls;
}

VxRxClass* VxRxObject::isA() const {
  return desc();
}

VxRxClass* vxrxBuiltInClass(const char16_t* name, VxRxClass* parent) {
  auto& dictionary = VxRxClassDictionary::instance();
  // Repeated calls for a name return the same descriptor, whereas newVxRxClass gives null for a
  // name already taken.
  if (VxRxClass* existing = dictionary.find(name)) return existing;
  return dictionary.add(name, parent ? parent->name() : u"", true);
}

VxRxClass* newVxRxClass(const char16_t* name, const char16_t* parentName, int, VxRxObject* (*)(),
                        const char16_t*, const char16_t*) {
  if (!name) return nullptr;
  registerBuiltInClasses();
  return VxRxClassDictionary::instance().add(name, parentName ? parentName : u"", false);
}

bool deleteVxRxClass(VxRxClass* cls) {
  return cls && VxRxClassDictionary::instance().remove(cls);
}

VxRxClass* vxrxFindVxRxClass(const char16_t* name) {
  registerBuiltInClasses();
  return name ? VxRxClassDictionary::instance().find(name) : nullptr;
}

void vxrxBuildClassHierarchy() {
  registerBuiltInClasses();
  VxRxClassDictionary::instance().link();
}

void vxrx_abort(const char16_t* message) {
  std::fprintf(stderr, "vxrx_abort: %s\n", VxString(message).toUtf8().c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}
