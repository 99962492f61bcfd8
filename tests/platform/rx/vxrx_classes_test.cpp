// Runtime classes, the system registry and the service dictionary.
#include <gtest/gtest.h>

#include "ed/vxed_command_stack.h"
#include "rx/vxrx_dictionary.h"
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"

TEST(VxRxClass, BuiltInClassesDeriveFromTheRoot) {
  EXPECT_TRUE(VxRxDictionary::desc()->isDerivedFrom(VxRxObject::desc()));
  EXPECT_TRUE(VxRxService::desc()->isDerivedFrom(VxRxObject::desc()));
  EXPECT_FALSE(VxRxObject::desc()->isDerivedFrom(VxRxService::desc()));
  // A null class is a valid question with the answer no.
  EXPECT_FALSE(VxRxDictionary::desc()->isDerivedFrom(nullptr));
  EXPECT_EQ(vxrxFindVxRxClass(u"VxRxDictionary"), VxRxDictionary::desc());
  EXPECT_FALSE(deleteVxRxClass(VxRxService::desc()));  // built-in classes stay
}

TEST(VxRxClass, NewClassesLinkToTheirParentByName) {
  // The child names a parent that is not registered yet. Creation succeeds all the same, and the
  // link stays null until vxrxBuildClassHierarchy resolves the names.
  VxRxClass* child = newVxRxClass(u"TestChild", u"TestParent", 0, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->myParent(), nullptr);  // the parent does not exist yet
  VxRxClass* parent = newVxRxClass(u"TestParent", u"VxRxService");
  vxrxBuildClassHierarchy();
  EXPECT_EQ(child->myParent(), parent);
  // The derivation is followed through two links: TestChild to TestParent to VxRxService.
  EXPECT_TRUE(child->isDerivedFrom(VxRxService::desc()));
  EXPECT_EQ(newVxRxClass(u"TestChild", u"VxRxObject"), nullptr);  // the name is taken
  EXPECT_TRUE(deleteVxRxClass(parent));
  // Deleting a parent clears the link in its children, so the child is left without a parent
  // instead of pointing at a deleted class.
  EXPECT_EQ(child->myParent(), nullptr);
  EXPECT_EQ(vxrxFindVxRxClass(u"TestParent"), nullptr);
  EXPECT_TRUE(deleteVxRxClass(child));
  // The name is gone by now, so the lookup gives null and deleteVxRxClass must refuse it. The old
  // pointer is only compared with null, not followed.
  EXPECT_FALSE(deleteVxRxClass(child == nullptr ? nullptr : vxrxFindVxRxClass(u"TestChild")));
}

TEST(VxRxClassDeathTest, AbortStopsTheHost) {
  // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
  // the test run itself goes on.
  EXPECT_DEATH(vxrx_abort(u"Class mismatch"), "Class mismatch");
}

TEST(VxRxDictionary, SystemRegistryHoldsItsThreeEntries) {
  VxRxDictionary* registry = vxrxSysRegistry();
  EXPECT_NE(vxrxCast<VxRxDynamicLinker>(registry->at(u"DynamicLinker")), nullptr);
  EXPECT_NE(vxrxCast<VxRxDictionary>(registry->at(u"ServiceDictionary")), nullptr);
  EXPECT_NE(vxrxCast<VxEdCommandStack>(registry->at(u"VEXO_REGISTERED_COMMANDS")), nullptr);
  // The type check refuses an object of another class.
  EXPECT_EQ(vxrxCast<VxEdCommandStack>(registry->at(u"ServiceDictionary")), nullptr);
}

TEST(VxRxDictionary, EntriesArePutReplacedAndRemoved) {
  VxRxDictionary d;
  VxRxService a, b;
  // atPut returns the entry it displaces, null for a new name; remove likewise returns the entry
  // it takes out. The dictionary is empty again at the end, before a and b are destroyed.
  EXPECT_EQ(d.atPut(u"k", &a), nullptr);
  EXPECT_EQ(d.atPut(u"k", &b), &a);
  EXPECT_EQ(d.at(u"k"), &b);
  EXPECT_EQ(d.at(u"K"), nullptr);  // names match exactly
  EXPECT_EQ(d.remove(u"k"), &b);
  EXPECT_EQ(d.remove(u"k"), nullptr);
  EXPECT_EQ(d.at(nullptr), nullptr);
}

TEST(VxRxDynamicLinker, ServicesRegisterOnce) {
  VxRxService service, other;
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  // The service dictionary is shared by the whole process, so this holds only while no other test
  // leaves the name behind.
  EXPECT_FALSE(vxrxServiceIsRegistered(u"TestService"));
  EXPECT_TRUE(linker->registerService(u"TestService", &service));
  EXPECT_TRUE(vxrxServiceIsRegistered(u"TestService"));
  // A second registration does not replace the first service, even with a different object.
  EXPECT_FALSE(linker->registerService(u"TestService", &other));
  EXPECT_FALSE(linker->registerService(u"", &other));
  // The entry points at a local object, so it must go before the test returns.
  vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY))->remove(u"TestService");
}

TEST(VxRxDynamicLinker, LoadsAndUnloadsAModule) {
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  const VxString path = VxString::fromUtf8(RX_TEST_MODULE);
  ASSERT_TRUE(linker->loadModule(path, true, false));
  EXPECT_TRUE(linker->isModuleLoaded(path));
  EXPECT_TRUE(vxrxServiceIsRegistered(u"RxTestService"));
  EXPECT_TRUE(linker->loadModule(path, false, false));  // loaded already: no second message
  // The module stores each message as a new decimal digit, old value × 10 + message. One
  // initialisation gives 0 × 10 + 1 = 1; a second one would give 11.
  EXPECT_EQ(VxRxVariablesDictionary::get()->getInt16(u"RXTESTMESSAGES", -1), 1);
  EXPECT_NE(vxrxModuleHandleOf(u"rx_test_module.tlm"), nullptr);
  EXPECT_TRUE(linker->unloadModule(path, false));
  // Unloading appends a 2 to the stored 1: 1 × 10 + 2 = 12. The variable outlives the module that
  // added it, so it can still be read here.
  EXPECT_EQ(VxRxVariablesDictionary::get()->getInt16(u"RXTESTMESSAGES", -1), 12);
  // The module removes the service itself when told to unload. The service object lives in the
  // module, so its entry must not outlast it.
  EXPECT_FALSE(vxrxServiceIsRegistered(u"RxTestService"));
  EXPECT_FALSE(linker->isModuleLoaded(path));
  EXPECT_FALSE(linker->unloadModule(path, false));
  EXPECT_EQ(vxrxModuleHandleOf(u"rx_test_module.tlm"), nullptr);
}

TEST(VxRxDynamicLinker, RefusesWhatIsNotAModule) {
  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  // The cases fail at different stages: finding the file, opening it as a library, and finding the
  // entry point in it.
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing file", "/nonexistent/none.tlm"},
      {"not a shared object", std::string(VX_TEST_SOURCE_DIR) + "/examples/example.scr"},
      {"no entry point", std::string(VX_TEST_BIN_DIR) + "/libtvqcore.so"},
      {"bare name not in the module folder", "no_such_module.tlm"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(linker->loadModule(VxString::fromUtf8(c.path), false, false)) << c.name;
    // A failed load must leave no record, or the module would seem to be loaded already on the
    // next attempt.
    EXPECT_FALSE(linker->isModuleLoaded(VxString::fromUtf8(c.path))) << c.name;
  }
}

TEST(VxRxDynamicLinker, PacketOperationsNeedALoadedModule) {
  // The linker did not hand out this packet to a module it loaded, so it must not accept it.
  VxRxAppPacket stranger;
  EXPECT_FALSE(vxrxDynamicLinker()->registerAppMdiAware(&stranger));
  EXPECT_FALSE(vxrxDynamicLinker()->registerAppConsoleAware(nullptr));
}

TEST(VxRxModules, HandlesAndFileNames) {
  // The address of a library function leads to the handle of the library that holds it. The lookup
  // by file name below must give the same handle.
  void* self = vxrxModuleHandleOfAddress(reinterpret_cast<const void*>(&vxrxSysRegistry));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, vxrxModuleHandleOf(u"libvexo.so"));
  EXPECT_NE(vxrxModuleFileName(self).toUtf8().find("libvexo.so"), std::string::npos);
  EXPECT_TRUE(vxrxModuleFileName(nullptr).isEmpty());
  EXPECT_EQ(vxrxModuleHandleOf(u""), nullptr);
}
