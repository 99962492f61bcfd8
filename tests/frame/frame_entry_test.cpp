// The module's entry point, start-up and unload: what each message creates, what a second
// initialisation repeats, and what unload leaves behind.
#include <clocale>

#include "frame_test_support.h"
#include "vxtvq/vxtvq_ui_services.h"
#include "vxtvq_commands.h"

namespace {

// Drives the module through vxrxEntryPoint, where message 1 builds and message 2 takes down, or
// through initApp() and unloadApp(), then reads the effect from the command stack, the service
// dictionary, the class lookup and vxtvqModuleState(). These outlive a single call, so what one
// step leaves is what the next one meets. That is why the tests take back their own dictionary
// entries and restore the folders or hosts they swap before going on.
VxRxDictionary* serviceDictionary() {
  return vxrxCast<VxRxDictionary>(vxrxSysRegistry()->at(VX_SERVICE_DICTIONARY));
}

}  // namespace

TEST_F(FrameTest, MessagesOtherThanInitialiseAndUnloadDoNothing) {
  for (int message : {0, 3, 4, -1, 1000}) {
    EXPECT_EQ(vxrxEntryPoint(message, nullptr), 0) << message;
    EXPECT_EQ(command(u"-PDFIMPORT"), nullptr) << message;
    EXPECT_FALSE(vxrxServiceIsRegistered(kCoreServicesName)) << message;
    EXPECT_EQ(vxtvqModuleState().underlayHost, nullptr) << message;
  }
}

TEST_F(FrameTest, InitialisationRegistersEverythingWithOrWithoutThePdfEngine) {
  copyResourceModuleTo(m_dir / "res");
  // The flag is set by hand, so no engine is needed for either pass. The second pass starts from
  // what the first unload left, so it also shows that the module can be built again in the same
  // process.
  for (bool enginePresent : {true, false}) {
    SCOPED_TRACE(enginePresent ? "engine present" : "engine absent");
    vxtvqModuleState().pdfEnginePresent = enginePresent;
    EXPECT_EQ(vxrxEntryPoint(1, nullptr), 0);
    struct Row {
      const char16_t* global;
      int flags;
    } rows[] = {{u"-PDFIMPORT", 0}, {u"-PDFZYLTEXT", 2}, {u"PDFZYLTEXT", 2}};
    for (const Row& row : rows) {
      VxEdCommand* c = command(row.global);
      // Asserted, because the pointer is dereferenced on the next lines.
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->groupName(), VxString(kCommandGroup));
      EXPECT_EQ(c->commandFlags(), row.flags);
      EXPECT_EQ(c->localName(), VxString(row.global));  // the resource module's texts
    }
    EXPECT_TRUE(vxrxServiceIsRegistered(kCoreServicesName));
    VxRxObject* service = serviceDictionary()->at(kCoreServicesName);
    ASSERT_NE(service, nullptr);
    // Compares class pointers: the service must be an instance of the very class object registered
    // under that name.
    EXPECT_EQ(service->isA(), vxrxFindVxRxClass(kCoreServicesClassName));
    EXPECT_TRUE(service->isA()->isDerivedFrom(VxRxService::desc()));
    EXPECT_NE(vxrxFindVxRxClass(u"VxApHostDialogPdfPasswordParams"), nullptr);
    EXPECT_NE(vxtvqModuleState().underlayHost, nullptr);
    EXPECT_NE(vxtvqResourceModule(), nullptr);

    EXPECT_EQ(vxrxEntryPoint(2, nullptr), 0);
    for (const Row& row : rows) EXPECT_EQ(command(row.global), nullptr);
    EXPECT_FALSE(vxrxServiceIsRegistered(kCoreServicesName));
    EXPECT_EQ(vxrxFindVxRxClass(kCoreServicesClassName), nullptr);
    EXPECT_EQ(vxrxFindVxRxClass(u"VxApHostDialogPdfPasswordParams"), nullptr);
    EXPECT_EQ(vxtvqModuleState().underlayHost, nullptr);
    EXPECT_EQ(vxtvqResourceModule(), nullptr);
    EXPECT_EQ(vxtvqModuleState().moduleHandle, nullptr);
  }
}

TEST_F(FrameTest, ResourceModuleSearch) {
  struct Case {
    const char* name;
    bool inResourceFolder;
    bool inSupportFolder;
    bool found;
  } cases[] = {
      {"by name in the resource folder", true, false, true},
      {"through the host's file search", false, true, true},
      {"nowhere", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(m_dir / "res" / "VxTvqMarkupUiRes.dll");
    std::filesystem::remove(m_dir / "support" / "VxTvqMarkupUiRes.dll");
    if (c.inResourceFolder) copyResourceModuleTo(m_dir / "res");
    if (c.inSupportFolder) copyResourceModuleTo(m_dir / "support");
    // Must come before initApp(), which is where the resource module is searched for.
    vxdbHostApplicationServices()->setSupportFolders({VxString::fromUtf8((m_dir / "support").string())});
    initApp();
    EXPECT_EQ(vxtvqResourceModule() != nullptr, c.found);
    for (const char16_t* name : {u"-PDFZYLTEXT", u"PDFZYLTEXT"}) {
      VxEdCommand* cmd = command(name);
      ASSERT_NE(cmd, nullptr);  // added in every case
      // Without the resource module the local name is empty, yet the command can still be found by
      // its global name.
      EXPECT_EQ(cmd->localName(), c.found ? VxString(name) : VxString());
    }
    unloadApp();
  }
}

TEST_F(FrameTest, TwoInitialisationsMakeOneHostAndOneRegistration) {
  copyResourceModuleTo(m_dir / "res");
  vxrxEntryPoint(1, nullptr);
  VexoTvqHost* host = vxtvqModuleState().underlayHost;
  VxRxObject* service = serviceDictionary()->at(kCoreServicesName);
  VxRxClass* cls = vxrxFindVxRxClass(kCoreServicesClassName);
  size_t commands = vxedCommandStack()->commandCount();
  vxrxEntryPoint(1, nullptr);
  EXPECT_EQ(vxtvqModuleState().underlayHost, host);
  EXPECT_EQ(serviceDictionary()->at(kCoreServicesName), service);
  EXPECT_EQ(vxrxFindVxRxClass(kCoreServicesClassName), cls);
  EXPECT_EQ(vxedCommandStack()->commandCount(), commands);
  EXPECT_NE(vxtvqResourceModule(), nullptr);  // freed and loaded again
  // One unload undoes both initialisations; they are not counted against each other.
  vxrxEntryPoint(2, nullptr);
  EXPECT_EQ(vxtvqModuleState().underlayHost, nullptr);
  EXPECT_FALSE(vxrxServiceIsRegistered(kCoreServicesName));
  // A later initialisation builds everything again.
  vxrxEntryPoint(1, nullptr);
  EXPECT_NE(vxtvqModuleState().underlayHost, nullptr);
  EXPECT_TRUE(vxrxServiceIsRegistered(kCoreServicesName));
}

TEST_F(FrameTest, UnloadRestoresThePreviousHostAndKeepsOthersServices) {
  auto* previous = reinterpret_cast<VxDbUnderlayHost*>(0x40);  // never dereferenced
  VxDbUnderlayHost* before = vxdbSetCurrentTvqHost(previous);
  VxRxService someoneElses;
  // Placed before initApp(), so the module finds the name already taken.
  serviceDictionary()->atPut(kCoreServicesName, &someoneElses);

  initApp();
  EXPECT_EQ(serviceDictionary()->at(kCoreServicesName), &someoneElses);  // not registered again
  // The flag is set even though the entry belongs to someone else, so on its own it does not say
  // that unload may remove the entry.
  EXPECT_TRUE(vxtvqModuleState().serviceRegistered);
  unloadApp();
  EXPECT_EQ(serviceDictionary()->at(kCoreServicesName), &someoneElses);  // and not removed
  EXPECT_EQ(vxdbCurrentTvqHost(), previous);
  EXPECT_TRUE(vxtvqModuleState().trackedModules.empty());
  EXPECT_FALSE(vxrxDynamicLinker()->isModuleLoaded(kUiModuleName));  // no module was unloaded

  // The entry points at a local object, so it must leave the dictionary before this function
  // returns.
  serviceDictionary()->remove(kCoreServicesName);
  vxdbSetCurrentTvqHost(before);
}

TEST_F(FrameTest, UserInterfaceServicesAreLookedUpOnceBetweenInitialiseAndUnload) {
  initApp();
  // The user-interface module cannot be found: the failure is remembered.
  vxrxDynamicLinker()->setModuleFolder((m_dir / "nothing-here").string());
  getMarkupUiServices();
  EXPECT_EQ(vxtvqModuleState().uiServices, nullptr);
  EXPECT_TRUE(vxtvqModuleState().uiServicesLookupFailed);
  // The right folder is back, so a second lookup would now succeed. The module staying unloaded
  // shows that the remembered failure stops the attempt, and unload is what clears it.
  vxrxDynamicLinker()->setModuleFolder(m_moduleFolder);
  getMarkupUiServices();
  EXPECT_FALSE(vxrxDynamicLinker()->isModuleLoaded(kUiModuleName));  // not tried again
  unloadApp();
  EXPECT_FALSE(vxtvqModuleState().uiServicesLookupFailed);

  // After a new initialisation it loads, is found, and is kept.
  initApp();
  getMarkupUiServices();
  ASSERT_NE(vxtvqModuleState().uiServices, nullptr);
  EXPECT_TRUE(vxrxDynamicLinker()->isModuleLoaded(kUiModuleName));
  EXPECT_EQ(vxtvqModuleState().trackedModules.size(), 1u);
  VxTvqMarkupUiServices* found = vxtvqModuleState().uiServices;
  getMarkupUiServices();
  EXPECT_EQ(vxtvqModuleState().uiServices, found);
  // The second call returns the kept pointer and adds no second entry, so unload has one module to
  // release.
  EXPECT_EQ(vxtvqModuleState().trackedModules.size(), 1u);
  unloadApp();
  EXPECT_FALSE(vxrxDynamicLinker()->isModuleLoaded(kUiModuleName));
  EXPECT_FALSE(vxrxServiceIsRegistered(kUiServicesName));
  EXPECT_EQ(vxtvqModuleState().uiServices, nullptr);
  EXPECT_TRUE(vxtvqModuleState().trackedModules.empty());
}

TEST_F(FrameTest, AServiceOfAnotherClassIsLookedUpAgain) {
  initApp();
  VxRxService impostor;
  serviceDictionary()->atPut(kUiServicesName, &impostor);
  getMarkupUiServices();
  EXPECT_EQ(vxtvqModuleState().uiServices, nullptr);
  // An entry of the wrong class is not recorded as a failure, unlike a module that cannot be
  // found. The name being taken also keeps the module from being loaded. Once the entry is gone,
  // the next call looks again and loads it.
  EXPECT_FALSE(vxtvqModuleState().uiServicesLookupFailed);
  EXPECT_FALSE(vxrxDynamicLinker()->isModuleLoaded(kUiModuleName));
  serviceDictionary()->remove(kUiServicesName);
  getMarkupUiServices();
  EXPECT_NE(vxtvqModuleState().uiServices, nullptr);
}

TEST_F(FrameTest, ProcessAttachNotesThePdfEngine) {
  VxTvqModuleState& state = vxtvqModuleState();
  void* handle = state.moduleHandle;
  state.pdfEnginePresent = false;
  EXPECT_EQ(DllMain(handle, 1, nullptr), 1);
  EXPECT_FALSE(state.pdfEnginePresent);  // not in this resource folder
  // One byte of content is enough, so attach goes by the file being there and does not load it.
  // The file is written before the detach call, so a detach that looked for it would turn the flag
  // true.
  std::ofstream(m_dir / "res" / "VxPDFInterop.dll") << "x";
  EXPECT_EQ(DllMain(reinterpret_cast<void*>(0x1000), 0, nullptr), 1);  // detach does nothing
  EXPECT_FALSE(state.pdfEnginePresent);
  EXPECT_EQ(state.moduleHandle, handle);
  EXPECT_EQ(DllMain(handle, 1, nullptr), 1);
  EXPECT_TRUE(state.pdfEnginePresent);
}

TEST_F(FrameTest, ClassOfTheSameNameButAnotherIdentityStopsTheHost) {
  initApp();
  // EXPECT_DEATH runs the block in a child process, so the swapped classes do not reach this one.
  // The child registers a stranger under the service class's name and points servicesClass at
  // another live class; both exist at once, so their addresses must differ. Clearing
  // serviceRegistered makes initApp() go through registration again, where the two no longer
  // agree. The text is matched against the child's error output.
  EXPECT_DEATH(
      {
        // Someone replaced the class while the module holds its own.
        VxTvqModuleState& state = vxtvqModuleState();
        deleteVxRxClass(state.servicesClass);
        VxRxClass* stranger = newVxRxClass(kCoreServicesClassName, u"VxRxService");
        VxRxClass* held = newVxRxClass(u"HeldByTheModule", u"VxRxService");
        ASSERT_NE(stranger, nullptr);
        state.servicesClass = held;
        state.serviceRegistered = false;
        initApp();
      },
      "Class mismatch");
}

// With no input left the text recognition commands start, ask for curves and are cancelled.
TEST_F(FrameTest, TextRecognitionCommandsAskForCurves) {
  initApp();
  for (const char16_t* name : {u"-PDFZYLTEXT", u"PDFZYLTEXT"}) {
    // The capture must be closed by GetCapturedStdout before the next round, as gtest allows one
    // capture of standard output at a time.
    testing::internal::CaptureStdout();
    VxEdCommandOutcome outcome = vxedCommandStack()->runCommand(command(name));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome, VxEdCommandOutcome::cancelled) << out;
    EXPECT_EQ(out.find("not available yet"), std::string::npos) << out;
  }
}

TEST(CompareNoCase, Cases) {
  // Folding letters above 127 depends on the locale's character type, so the accented and Greek
  // rows need a UTF-8 one.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  struct Case {
    const char* name;
    const char16_t* first;
    const char16_t* second;
    // The sign is compared, not the size: a result of 32 counts as 1 and -5 as -1. In the
    // punctuation row, [ is 0x5B and { is 0x7B, 32 apart just like A and a, so folding by adding
    // 32 without checking for a letter would wrongly make them equal.
    int sign;
  } cases[] = {
      {"null and empty", nullptr, u"", 0},
      {"empty and a", u"", u"a", -1},
      {"a and null", u"a", nullptr, 1},
      {"both null", nullptr, nullptr, 0},
      {"Layer and LAYER", u"Layer", u"LAYER", 0},
      {"ab and a", u"ab", u"a", 1},
      {"a and ab", u"a", u"ab", -1},
      {"b and A", u"b", u"A", 1},
      {"letters above 127 fold", u"\u00C4RGER", u"\u00E4rger", 0},
      {"Greek capitals fold", u"\u0394\u0395", u"\u03B4\u03B5", 0},
      {"punctuation stays", u"[", u"{", -1},
  };
  for (const Case& c : cases) {
    int r = compareNoCase(c.first, c.second);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
  }
  // Here the exact value is fixed, where the table checks the sign alone.
  EXPECT_EQ(compareNoCase(u"a", nullptr), 1);
}

TEST_F(FrameTest, UnloadEndsThePdfEngineSessionItStarted) {
  initApp();
  // Raised by hand, so the test needs no import to start a session; unload must lower it again.
  vxtvqModuleState().pdfEngineInitialised = true;
  unloadApp();
  EXPECT_FALSE(vxtvqModuleState().pdfEngineInitialised);
}
