// Runtime classes of the host: every host object (VxRxObject) names its class descriptor
// (VxRxClass), and code type-checks what it finds in the host's dictionaries with
// isDerivedFrom before casting. Classes live in one process-wide class dictionary by name.
#pragma once

#include <string>
#include <vector>

#include "common/vx_string.h"

class VxRxClass;

// The root of every host object that can be stored in a host dictionary.
class VxRxObject {
public:
  virtual ~VxRxObject() = default;
  static VxRxClass* desc();
  // The object's class descriptor; never null for the host's own classes.
  virtual VxRxClass* isA() const;
};

// A runtime class descriptor: a name, a parent and nothing else the module relies on.
class VxRxClass {
public:
  VxRxClass(std::u16string name, std::u16string parentName);
  VxRxClass(const VxRxClass&) = delete;
  VxRxClass& operator=(const VxRxClass&) = delete;

  const char16_t* name() const { return m_name.c_str(); }
  const char16_t* parentName() const { return m_parentName.c_str(); }
  // The parent, once linked by creation or by vxrxBuildClassHierarchy; null for the root.
  VxRxClass* myParent() const { return m_parent; }
  // True for this class and for every class above it.
  bool isDerivedFrom(const VxRxClass* other) const;

private:
  friend struct VxRxClassDictionary;
  std::u16string m_name;
  std::u16string m_parentName;
  VxRxClass* m_parent = nullptr;
};

// Creates and registers a class under its name. Returns null when the name is empty or taken.
// The parent is linked at once when it exists, else by vxrxBuildClassHierarchy. The remaining
// arguments (proxy flags, pseudo-constructor, DXF name, application name) are accepted as the
// host takes them and not used.
VxRxClass* newVxRxClass(const char16_t* name, const char16_t* parentName, int proxyFlags = 0,
                        VxRxObject* (*pseudoConstructor)() = nullptr, const char16_t* dxfName = nullptr,
                        const char16_t* appName = nullptr);
// Unregisters and destroys a class made by newVxRxClass. Classes derived from it lose their
// parent link. The host's built-in classes are never destroyed (returns false for them).
bool deleteVxRxClass(VxRxClass* cls);
// The class registered under the name, or null.
VxRxClass* vxrxFindVxRxClass(const char16_t* name);
// Links every class to the parent named at its creation.
void vxrxBuildClassHierarchy();
// Stops the host: prints the message to standard error and aborts the process.
[[noreturn]] void vxrx_abort(const char16_t* message);

// The descriptor of a built-in host class, registered once by name on first use.
VxRxClass* vxrxBuiltInClass(const char16_t* name, VxRxClass* parent);

// obj as T when its class derives from T's class, else null (null in, null out).
template <class T>
T* vxrxCast(VxRxObject* obj) {
  if (!obj || !obj->isA() || !obj->isA()->isDerivedFrom(T::desc())) return nullptr;
  return static_cast<T*>(obj);
}

// Declares desc() and isA() of a built-in host class; VX_RX_DEFINE_MEMBERS defines them.
#define VX_RX_DECLARE_MEMBERS(CLASS) \
  static VxRxClass* desc();          \
  VxRxClass* isA() const override
#define VX_RX_DEFINE_MEMBERS(CLASS, PARENT)                                     \
  VxRxClass* CLASS::desc() {                                                    \
    static VxRxClass* const cls = vxrxBuiltInClass(u## #CLASS, PARENT::desc()); \
    return cls;                                                                 \
  }                                                                             \
  VxRxClass* CLASS::isA() const {                                               \
    return desc();                                                              \
  }
