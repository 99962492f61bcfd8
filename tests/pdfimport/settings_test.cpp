// Import settings: the object built from PDFIMPORTMODE, PDFIMPORTFILTER and PDFIMPORTLAYERS, and
// the write rules when it is saved back (only changes, unknown MODE bits kept, FILTER 0..14).
#include "import_test_support.h"
#include "pdf_import_settings.h"

namespace {

using ImportTest::ImportFixture;

// Counts the writes of the variables it watches.
class WriteCounter : public VxRxVariableReactor {
public:
  // Ignores which variable changed, so writes to the three watched variables add up in one number.
  void onValueChanged(const VxRxVariable*, const VxRxVariableChangedEventArgs&) override { ++writes; }
  int writes = 0;
};

// The base fixture is set up first and torn down last, so the reactors are added and removed while
// its environment is in place.
class ImportSettingsTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    for (const char16_t* name : {u"PDFIMPORTMODE", u"PDFIMPORTFILTER", u"PDFIMPORTLAYERS"})
      VxRxVariablesDictionary::get()->getVariable(name)->addReactor(&counter);
  }
  // The variables belong to a dictionary that outlives the test, while the counter dies with the
  // fixture object. A reactor left registered would point to freed memory.
  void TearDown() override {
    for (const char16_t* name : {u"PDFIMPORTMODE", u"PDFIMPORTFILTER", u"PDFIMPORTLAYERS"})
      VxRxVariablesDictionary::get()->getVariable(name)->removeReactor(&counter);
    ImportFixture::TearDown();
  }
  WriteCounter counter;
};

struct ReadCase {
  const char* name;
  short mode, filter, layers;
  uint32_t bits;
  int32_t layerMode;
};

// The bits can be read off by comparing cases. Mode 6 gives 0x101, mode 1 gives 0x008 and modes 8
// and 16 together give 0x006. The filter works inversely: filter 0 sets all four kind bits, 0x0F0,
// and each filter bit clears one. Mode 6 with filter 8 is thus 0x101 + 0x0E0 = 0x1E1.
TEST_F(ImportSettingsTest, ObjectFromVariablesMapsEveryBit) {
  const ReadCase cases[] = {
      {"defaults: lineweights and join on, every kind but images", 6, 8, 0, 0x1E1, 2},
      {"block only, nothing filtered", 1, 0, 1, 0x0F8, 0},
      {"dashes and hatches, vector geometry filtered", 24, 1, 2, 0x076, 1},
      {"everything filtered, layers out of range", 31, 15, 3, 0x10F, 1},
      {"negative layers read as the current layer", 0, 8, -1, 0x0E0, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    setShort(u"PDFIMPORTMODE", c.mode);
    setShort(u"PDFIMPORTFILTER", c.filter);
    setShort(u"PDFIMPORTLAYERS", c.layers);
    auto s = createImportSettingsFromVariables(u"/tmp/a.pdf");
    EXPECT_EQ(s->optionBits(), c.bits);
    // Layers 0, 1 and 2 read as modes 2, 0 and 1. Values outside that range, here 3 and -1, read
    // as mode 1.
    EXPECT_EQ(s->layerMode(), c.layerMode);
    EXPECT_EQ(s->scale(), 0.0);
    EXPECT_EQ(s->rotation(), 0.0);
    EXPECT_EQ(s->page(), 0u);
    EXPECT_EQ(s->path(), VxString(u"/tmp/a.pdf"));
    EXPECT_FALSE(s->pickInsertionPoint());
  }
}

struct SaveCase {
  const char* name;
  short mode, filter, layers;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*edit)(IVxPdfImportSettings&);
  short wantMode, wantFilter, wantLayers;
  int wantWrites;
};

TEST_F(ImportSettingsTest, SavingWritesOnlyChangesByTheRules) {
  const SaveCase cases[] = {
      {"unchanged defaults write nothing", 6, 8, 0, [](IVxPdfImportSettings&) {}, 6, 8, 0, 0},
      {"every kind off keeps the previous filter", 6, 8, 0,
       [](IVxPdfImportSettings& s) {
         // Images are already off through filter 8. Switching off the other three kinds as well
         // would make 1 + 2 + 4 + 8 = 15, which is out of range, so the old 8 stays and no write
         // is counted.
         s.setImportRasterImages(false)
             .setImportSolidFills(false)
             .setImportText(false)
             .setImportVectorGeometry(false);
       },
       6, 8, 0, 0},
      {"unknown mode bit 32 is kept", 38, 8, 0, [](IVxPdfImportSettings& s) { s.setImportAsBlock(true); }, 39,
       8, 0, 1},
      {"layers 3 is saved back as the current layer", 6, 8, 3, [](IVxPdfImportSettings&) {}, 6, 8, 2, 1},
      {"images on clears filter bit 8", 6, 8, 0,
       [](IVxPdfImportSettings& s) { s.setImportRasterImages(true); }, 6, 0, 0, 1},
      {"a negative filter is never written", 6, -1, 0, [](IVxPdfImportSettings& s) { s.setImportText(true); },
       6, -1, 0, 0},
      {"an unknown layer mode writes no layers", 6, 8, 1, [](IVxPdfImportSettings& s) { s.setLayerMode(7); },
       6, 8, 1, 0},
      {"layer modes map back 0 -> 1, 1 -> 2, 2 -> 0", 6, 8, 0,
       [](IVxPdfImportSettings& s) { s.setLayerMode(0); }, 6, 8, 1, 1},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    setShort(u"PDFIMPORTMODE", c.mode);
    setShort(u"PDFIMPORTFILTER", c.filter);
    setShort(u"PDFIMPORTLAYERS", c.layers);
    auto s = createImportSettingsFromVariables(VxString());
    c.edit(*s);
    // Preparing the variables can itself trigger the reactor, so the count restarts here and
    // covers the save alone.
    counter.writes = 0;
    saveImportSettingsToVariables(*s);
    EXPECT_EQ(counter.writes, c.wantWrites);
    EXPECT_EQ(getShort(u"PDFIMPORTMODE"), c.wantMode);
    EXPECT_EQ(getShort(u"PDFIMPORTFILTER"), c.wantFilter);
    EXPECT_EQ(getShort(u"PDFIMPORTLAYERS"), c.wantLayers);
  }
}

TEST_F(ImportSettingsTest, SettersReturnTheObjectAndGettersReferToIt) {
  VxPdfImportSettings s(u"x.pdf");
  // Bound before the setter runs. Had the getter returned a copy, this reference would still show
  // the old value after setRotation.
  const double& rotation = s.rotation();
  IVxPdfImportSettings& same = s.setRotation(1.5).setScale(2.0).setPage(3).setPickInsertionPoint(true);
  EXPECT_EQ(&same, &s);
  EXPECT_EQ(rotation, 1.5);
  EXPECT_EQ(s.scale(), 2.0);
  EXPECT_EQ(s.page(), 3u);
  // Picking the insertion point is bit 9. Nothing else is set, so a directly constructed object
  // starts with no options, and rotation, scale and page leave the bits alone.
  EXPECT_EQ(s.optionBits(), 1u << 9);
}

}  // namespace
