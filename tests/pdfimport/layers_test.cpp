// Layers, colours and linetype: the exact-colour table, lineweights from widths, target layers
// by PDFIMPORTLAYERS, the layer prefix, symbol-name repair, layer colours and the dashed linetype.
#include "import_test_support.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;

// Checks how the converter picks, names and colours the layers of imported entities, and how it
// derives colours, lineweights and the dashed linetype. The fixture's helpers put an entity
// through assignLayer and read the layer name back from the drawing, count the layer records, or
// plant layers in advance. Converters made in one test share that test's drawing, so layers left
// by an earlier one affect what a later one finds. Prefix tests call resolveLayerPrefix before
// they assign any layer.
class LayersTest : public ImportFixture {
protected:
  VxString layerOf(KyPdfToKrt& k, VxDbEntity* e, const VxString& pdfLayer) {
    k.assignLayer(e, pdfLayer);
    VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
    return layer ? layer->getName() : VxString(u"(none)");
  }
  int layerCount() {
    VxDbLayerTable* t = nullptr;
    EXPECT_EQ(db->getLayerTable(t, VxDb::kForRead), Vexo::eOk);
    const int n = static_cast<int>(t->recordIds().size());
    EXPECT_EQ(Vexo::eOk, t->close());
    return n;
  }
  VxDbObjectId addLayer(const char16_t* name) {
    VxDbLayerTable* t = nullptr;
    EXPECT_EQ(db->getLayerTable(t, VxDb::kForWrite), Vexo::eOk);
    auto rec = std::make_unique<VxDbLayerTableRecord>();
    EXPECT_EQ(Vexo::eOk, rec->setName(name));
    VxDbObjectId id;
    EXPECT_EQ(t->add(id, rec.get()), Vexo::eOk);
    // Once added, the record belongs to the drawing, so the smart pointer gives it up and the
    // record is closed, not deleted.
    EXPECT_EQ(Vexo::eOk, rec.release()->close());
    EXPECT_EQ(Vexo::eOk, t->close());
    return id;
  }
};

// Only exact matches count: 1,0,0 is one step from black and still becomes a true colour. Black
// maps to index 7, while white stays a true colour.
TEST(ImportColors, SevenExactColoursBecomeIndicesTheRestTrueColours) {
  struct Case {
    uint8_t r, g, b;
    int index;  // 0: a true colour
  } cases[] = {{0, 0, 0, 7},   {255, 0, 0, 1},   {255, 255, 0, 2},   {0, 255, 0, 3}, {0, 255, 255, 4},
               {0, 0, 255, 5}, {255, 0, 255, 6}, {255, 255, 255, 0}, {1, 0, 0, 0},   {128, 128, 128, 0}};
  for (const Case& c : cases) {
    // rgbToCmColor takes its bytes in blue, green, red order; the asymmetric cases such as 255,0,0
    // would show a swap.
    const uint8_t bgr[3] = {c.b, c.g, c.r};
    VxCmColor color;
    rgbToCmColor(color, bgr);
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    if (c.index) {
      EXPECT_TRUE(color.isByACI());
      EXPECT_EQ(color.colorIndex(), c.index);
    } else {
      EXPECT_TRUE(color.isByColor());
      EXPECT_EQ(color.red(), c.r);
      EXPECT_EQ(color.blue(), c.b);
    }
  }
}

// A width goes to the nearest table weight, and a midpoint goes up: 2.5 lies halfway between 0 and
// 5 and gives 5, and 205 is below the midpoint 205.5 of 200 and 211, so it gives 200.
TEST_F(LayersTest, LineweightsComeFromTheTable) {
  auto k = converter(6 | 2);
  // Width in points giving w hundredths of a millimetre: w * 72 / 2540.
  auto weight = [&](double w) {
    VxPdf::PDFPathStyle s;
    s.lineWidth = w * 72.0 / 2540.0;
    return k->lineweightFromWidth(s);
  };
  EXPECT_EQ(weight(2.49), 0);
  EXPECT_EQ(weight(2.5), 5);
  EXPECT_EQ(weight(6.999999), 5);
  EXPECT_EQ(weight(7.5), 9);
  EXPECT_EQ(weight(35.0), 35);
  EXPECT_EQ(weight(205.0), 200);
  EXPECT_EQ(weight(206.0), 211);
  // The scale multiplies the width before the lookup, so 20 hundredths count as 40. It is set back
  // to 1 afterwards so that it cannot carry over into the checks below.
  KyPdfToKrtProbe::widthScale(*k) = 2;
  EXPECT_EQ(weight(20.0), 40) << "the path's width scale counts";
  KyPdfToKrtProbe::widthScale(*k) = 1;

  VxPdf::PDFPathStyle s;
  s.lineWidth = 1;  // 35.3 hundredths
  VxDbLine line;
  k->applyColor(&line, s);
  EXPECT_EQ(line.lineWeight(), 35);
  // Mode 4 lacks the bit 2 that mode 6 has, so widths are not turned into lineweights. The line
  // still holds 35 from the step above, which shows that applyColor writes the default instead of
  // leaving the old value.
  auto plain = converter(4);
  plain->applyColor(&line, s);
  EXPECT_EQ(line.lineWeight(), VxDb::kLnWtByLwDefault);
}

TEST_F(LayersTest, TargetLayerFollowsPdfImportLayers) {
  {
    auto k = converter();  // PDFIMPORTLAYERS 0: PDF layers, else object type
    k->resolveLayerPrefix();
    VxDbLine line;
    VxDbHatch hatch;
    VxDbMText mtext;
    EXPECT_EQ(layerOf(*k, &line, u"Roads"), VxString(u"PDF_Roads"));
    EXPECT_EQ(layerOf(*k, &line, VxString()), VxString(u"PDF_Geometry"));
    EXPECT_EQ(layerOf(*k, &hatch, VxString()), VxString(u"PDF_Solid Fills"));
    EXPECT_EQ(layerOf(*k, &mtext, VxString()), VxString(u"PDF_Text"));
    EXPECT_EQ(k->layers().layerColorMap().createdLayerIds().size(), 4u);
    EXPECT_FALSE(k->layers().usedCurrentLayer());
  }
  {
    // With 1 the object type decides even though a PDF layer name is passed: the solid given
    // "Roads" lands on the Solid Fills layer. The first block's layers are still in the drawing,
    // which pushes the prefix to PDF2_.
    setShort(u"PDFIMPORTLAYERS", 1);
    auto k = converter();
    k->resolveLayerPrefix();
    VxDbSolid solid;
    EXPECT_EQ(layerOf(*k, &solid, u"Roads"), VxString(u"PDF2_Solid Fills")) << "PDF_ is taken now";
  }
  {
    setShort(u"PDFIMPORTLAYERS", 2);
    // With 2 everything goes to the current layer, here 0, so the count must not grow and the
    // prefix stays empty.
    const int before = layerCount();
    auto k = converter();
    k->resolveLayerPrefix();
    EXPECT_TRUE(k->layers().layerPrefix().isEmpty());
    VxDbLine line;
    EXPECT_EQ(layerOf(*k, &line, u"Roads"), VxString(u"0"));
    EXPECT_TRUE(k->layers().usedCurrentLayer());
    EXPECT_EQ(layerCount(), before);
  }
}

// A prefix is taken when some layer name starts with it: pdf_old blocks PDF_ and Pdf2_x blocks
// PDF2_, while PDF3 has no underscore and leaves PDF3_ free until pdf3_y is added.
TEST_F(LayersTest, PrefixSkipsNumbersInUseWithoutRegardToCase) {
  addLayer(u"pdf_old");
  addLayer(u"Pdf2_x");
  addLayer(u"PDF3");
  auto k = converter();
  k->resolveLayerPrefix();
  EXPECT_EQ(k->layers().layerPrefix(), VxString(u"PDF3_"))
      << "PDF3 alone is shorter than the five characters compared";
  addLayer(u"pdf3_y");
  auto again = converter();
  again->resolveLayerPrefix();
  EXPECT_EQ(again->layers().layerPrefix(), VxString(u"PDF4_"));
}

// The second line passes the same unrepaired name and must reach the layer made for the first,
// with no new record and a single cache entry.
TEST_F(LayersTest, RefusedCharactersBecomeDollarsAndTheCacheServesTheNextElement) {
  auto k = converter();
  k->resolveLayerPrefix();
  VxDbLine a, b;
  EXPECT_EQ(layerOf(*k, &a, u"a<b\tc"), VxString(u"PDF_a$b$c"));
  const int count = layerCount();
  EXPECT_EQ(layerOf(*k, &b, u"a<b\tc"), VxString(u"PDF_a$b$c"));
  EXPECT_EQ(layerCount(), count);
  EXPECT_EQ(k->layers().cachedLayerCount(), 1u);
}

TEST(ImportSymbolNames, RepairNeverReadsPastTheEndOfAName) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
    bool changed;
  } cases[] = {
      {u"plain", u"plain", false},         {u"a/b:c", u"a$b$c", true},
      {u"tail\\U+12", u"tail$U+12", true},  // too short for a \U+XXXX unit: one character at a time
      {u"x\\M+1", u"x$M+1", true},         {u"\x01\x1f", u"$$", true},
  };
  for (const Case& c : cases) {
    VxString out;
    // Starts as the opposite of the expected value, so the case fails if the function leaves the
    // flag unwritten.
    bool changed = !c.changed;
    makeValidSymbolName(c.in, out, changed);
    EXPECT_EQ(out, VxString(c.out)) << VxString(c.in).toUtf8();
    EXPECT_EQ(changed, c.changed);
  }
  VxString out;
  bool changed = false;
  // Shortening alone counts as a change: all 300 characters are valid, yet the name is cut to 255
  // and the flag is set.
  makeValidSymbolName(VxString(std::u16string(300, u'x')), out, changed);
  EXPECT_EQ(out.length(), 255u);
  EXPECT_TRUE(changed);
}

TEST_F(LayersTest, CreatedLayerTakesItsMostFrequentColour) {
  auto k = converter();
  k->resolveLayerPrefix();
  // Gives the line its own colour, assigns its layer and hands ownership to the results; the line
  // reaches the drawing only with appendToTargetSpace.
  auto post = [&](uint16_t index, const char16_t* layer) {
    auto line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0));
    EXPECT_EQ(Vexo::eOk, line->setColorIndex(index));
    k->assignLayer(line.get(), layer);
    k->results().adopt(std::move(line), 0);
  };
  // Mixed holds colour 1 three times and colour 5 twice, so 1 wins although 5 came first. Tie
  // holds each twice.
  for (uint16_t c : {5, 1, 1, 5, 1}) post(c, u"Mixed");
  for (uint16_t c : {5, 1, 1, 5}) post(c, u"Tie");
  const VxDbObjectId zero = db->layerZero();
  auto onZero = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(2, 2, 0));
  EXPECT_EQ(Vexo::eOk, onZero->setLayer(zero));
  // Layer 0 was set directly, not through assignLayer, so it is registered by hand. It comes
  // third, hence index 2 below.
  k->layers().layerColorMap().registerLayer(zero);
  k->results().adopt(std::move(onZero), 0);
  k->appendToTargetSpace();
  ASSERT_EQ(k->layers().layerColorMap().layerIds().size(), 3u);

  VxCmEntityColor mixed, tie, existing;
  k->layers().layerColorMap().layerColor(0, mixed);
  k->layers().layerColorMap().layerColor(1, tie);
  k->layers().layerColorMap().layerColor(2, existing);
  EXPECT_EQ(mixed.colorIndex(), 1);
  EXPECT_EQ(tie.colorIndex(), 5) << "first seen wins a tie";
  EXPECT_EQ(existing.colorIndex(), 7) << "an existing layer keeps its own colour";

  bool cancelled = false;
  // Only entities whose colour equals the layer's are switched to ByLayer: the three lines of
  // colour 1 change and the two of colour 5 keep theirs.
  k->layers().layerColorMap().setByLayer(0, mixed, cancelled);
  EXPECT_FALSE(cancelled);
  int byLayer = 0, blue = 0;
  for (VxDbObjectId id : k->layers().layerColorMap().layerEntities(0)) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    byLayer += e->entityColor().isByLayer();
    blue += e->colorIndex() == 5;
  }
  EXPECT_EQ(byLayer, 3);
  EXPECT_EQ(blue, 2);
}

// The pattern is a dash of 0.8 and a gap of 0.2, stored as a negative length; together they make
// the pattern length of 1.0.
TEST_F(LayersTest, DashedLinetypeIsMadeOnceWithItsPattern) {
  auto k = converter();
  const VxDbObjectId dashed = k->layers().getDashedLinetype();
  ASSERT_FALSE(dashed.isNull());
  EXPECT_EQ(k->layers().getDashedLinetype(), dashed) << "found once";
  VxDbObjectPointer<VxDbLinetypeTableRecord> lt(dashed, VxDb::kForRead);
  ASSERT_TRUE(lt);
  EXPECT_EQ(lt->getName(), text(kMsgDashedLinetype));
  EXPECT_EQ(lt->numDashes(), 2);
  EXPECT_EQ(lt->patternLength(), 1.0);
  EXPECT_EQ(lt->dashLengthAt(0), 0.8);
  EXPECT_EQ(lt->dashLengthAt(1), -0.2);
  // Closes the record before another converter looks it up. That converter has nothing remembered,
  // so the same id shows that it found the linetype in the drawing.
  lt.reset();
  auto second = converter();
  EXPECT_EQ(second->layers().getDashedLinetype(), dashed) << "an existing one is taken";
}

}  // namespace
