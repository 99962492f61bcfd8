// The printer toolkit over real packages: life of the toolkit, opening by path and from a
// stream (with and without a password), sheets, paper, transform and units, thumbnails,
// layers, painting into the recording renderer, hit tests and the primitives they hand out.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "orvel/gk_renderers.h"
#include "printer/ky_printer_toolkit.h"
#include "printer_fixtures.h"

using namespace printer_test;
using RNZ::CKyPrinterToolkit;

namespace {

// The toolkit allocates the name and the caller gives it back through StrFree, so the text is
// copied to UTF-8 first. A failed call leaves nothing to free, and "<failed>" makes the caller's
// comparison show the failure.
std::string sheetName(const CKyPrinterToolkit& toolkit, int number) {
  char16_t* name = nullptr;
  if (toolkit.sheetName(number, &name) != RNZ::kKyOk) return "<failed>";
  std::string utf8 = VxString(name).toUtf8();
  CKyPrinterToolkit::StrFree(name);
  return utf8;
}

// Paints the open sheet and returns the recorded drawing calls as text, one line per primitive. A
// rendition colour of 0 leaves the sheet's colours as they are; its alpha byte counts once it is
// not zero.
std::string paint(CKyPrinterToolkit& toolkit, std::uint32_t renditionColor = 0) {
  // Declared before the renderer that is given its raw pointer, so it is still there when the
  // renderer is destroyed.
  GK_Ref<GK_Recording_Renderer> recorder(new GK_Recording_Renderer(640, 480));
  GK_Renderer renderer(recorder.get());
  GK_Font_Engine fonts;
  GK_Rendition rendition;
  rendition.set_color(renditionColor);
  // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and cannot
  // stand in a function that returns a string.
  EXPECT_EQ(toolkit.paintSheet(renderer, fonts, rendition, viewTransform()), RNZ::kKyOk);
  return recorder->describe();
}

}  // namespace

TEST(PrinterToolkit, EachCreationGivesItsOwnToolkitThatEndsWithItsLastShare) {
  std::unique_ptr<RNZ::CKyPrinterToolkit> first = RNZ::CKyPrinterToolkit::Create();
  std::unique_ptr<RNZ::CKyPrinterToolkit> second = RNZ::CKyPrinterToolkit::Create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());

  // Moving the unique_ptr into a shared_ptr leaves `first` empty, so `file` and `sheet` hold the
  // only two shares of this toolkit.
  std::shared_ptr<RNZ::CKyPrinterToolkit> file(std::move(first));
  std::shared_ptr<RNZ::CKyPrinterToolkit> sheet = file;
  // A weak_ptr watches the object without keeping it alive; it expires when the last share is
  // dropped.
  std::weak_ptr<RNZ::CKyPrinterToolkit> watch = file;
  file.reset();
  EXPECT_FALSE(watch.expired());  // the sheet outlives its file
  sheet.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(PrinterToolkit, APackageListsItsSheetsWithTheirPaperTransformUnitsAndThumbnail) {
  TempFolder folder;
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk)
      << toolkit->lastError();
  ASSERT_EQ(toolkit->sheetCount(), 3);
  EXPECT_EQ(sheetName(*toolkit, 1), "Ground floor");
  // The second sheet is named "3", which is also another sheet's number, so mixing up names and
  // numbers would show here.
  EXPECT_EQ(sheetName(*toolkit, 2), "3");
  EXPECT_EQ(sheetName(*toolkit, 3), "Site");
  // A pointer that is not null to begin with, so the null found after the failed call must have
  // been written by it. Sheets count from 1, which puts both 0 and 4 outside the three there are.
  char16_t* name = reinterpret_cast<char16_t*>(1);
  EXPECT_EQ(toolkit->sheetName(4, &name), RNZ::kKyNoSuchSheet);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(toolkit->sheetName(0, &name), RNZ::kKyNoSuchSheet);

  std::uint32_t paper = 0;
  // Paper colour is asked for by sheet number and needs no open sheet, unlike the corners and the
  // transform below, which describe the sheet opened last.
  EXPECT_EQ(toolkit->paperColor(1, paper), RNZ::kKyOk);
  EXPECT_EQ(paper, 0xFFFFFFF0u);

  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk) << toolkit->lastError();
  VxGePoint3d p1, p2;
  ASSERT_EQ(toolkit->paperCorners(p1, p2), RNZ::kKyOk);
  EXPECT_EQ(p1, VxGePoint3d(0, 0, 0));
  EXPECT_EQ(p2, VxGePoint3d(100, 50, 0));
  VxGeMatrix3d transform;
  TVQCore::TVQString units;
  ASSERT_EQ(toolkit->sheetTransform(transform, units), RNZ::kKyOk);
  // The transform leads from paper units to N3R units: at 10 units a millimetre the 100 by 50
  // paper covers 1000 by 500 in N3R, the extent of the polyline that hitTest and providePrimitive
  // work with.
  EXPECT_EQ(transform.entry[0][0], 10);
  EXPECT_EQ(transform.entry[1][1], 10);
  EXPECT_TRUE(units == u"millimters");

  // A sheet without paper reports its content's bounds in paper units: N3R (-50,-20)-(150,80)
  // under "2 units a metre, shifted by 100" is (-75,-10)-(25,40).
  ASSERT_EQ(toolkit->openSheet(3, 0, 0), RNZ::kKyOk);
  ASSERT_EQ(toolkit->paperCorners(p1, p2), RNZ::kKyOk);
  EXPECT_EQ(p1, VxGePoint3d(-75, -10, 0));
  EXPECT_EQ(p2, VxGePoint3d(25, 40, 0));

  void* bitmap = nullptr;
  ASSERT_EQ(toolkit->thumbnail(1, &bitmap), RNZ::kKyOk) << toolkit->lastError();
  // The bitmap begins with a 40-byte header whose first three 32-bit fields are its own size, the
  // width and the height. A positive height means the rows run from the bottom up. memcpy reads
  // them without assuming anything about the alignment of the block.
  std::int32_t header[3];
  std::memcpy(header, bitmap, sizeof header);
  EXPECT_EQ(header[0], 40);
  EXPECT_EQ(header[1], 4);
  EXPECT_EQ(header[2], 2);  // bottom-up: the first row in memory is the blue bottom row
  std::uint32_t first = 0, last = 0;
  // Pixels follow the header at 4 bytes each. The 4 by 2 image has 8 of them, so the last one
  // starts at 40 + 7 * 4 = 68 and belongs to the red top row.
  std::memcpy(&first, static_cast<std::uint8_t*>(bitmap) + 40, 4);
  std::memcpy(&last, static_cast<std::uint8_t*>(bitmap) + 40 + 7 * 4, 4);
  EXPECT_EQ(first, 0xFF0000FFu);
  EXPECT_EQ(last, 0xFFFF0000u);
  CKyPrinterToolkit::BitmapFree(bitmap);
  // `bitmap` still holds the address just freed; the failing call has to overwrite it with null,
  // or a caller that frees whatever it finds would free it twice.
  EXPECT_EQ(toolkit->thumbnail(2, &bitmap), RNZ::kKyNoThumbnail);
  EXPECT_EQ(bitmap, nullptr);
}

TEST(PrinterToolkit, PaintingDrawsEveryVisiblePrimitiveThroughTheTransform) {
  TempFolder folder;
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  // The view maps N3R (x, y) to device (10 + x/2, 300 - y/2), with y turned downwards. The
  // polyline's corner (1000, 0) lands on (510, 300), and the circle of radius 100 around (700,
  // 250) becomes centre (360, 175) with half axes of 50. An ellipse is recorded as centre, two
  // axis vectors, and start and end angle, here 0 to 2 pi.
  EXPECT_EQ(paint(*toolkit),
            "polyline FFFF0000 10.00,300.00 510.00,300.00 510.00,50.00\n"
            "ellipse FF00FF00 360.00,175.00 50.00,0.00 0.00,-50.00 0.00 6.28\n"
            "polygon FF0000FF 60.00,250.00 160.00,250.00 110.00,150.00\n");

  // A hidden layer's primitives are left out; layers list the manifest's first.
  std::unique_ptr<RNZ::KyLayerIterator> layers(toolkit->newLayerIterator());
  ASSERT_NE(layers, nullptr);
  std::vector<std::string> names;
  for (layers->start(); layers->valid(); layers->next()) {
    TVQCore::TVQString n = layers->name();
    names.push_back(VxString(static_cast<const char16_t*>(n)).toUtf8());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Walls", "Furniture"}));
  // Neither 0 nor 1, so the value checked next can only come from the call.
  std::uint8_t visible = 9;
  EXPECT_EQ(toolkit->layerVisibility(TVQCore::TVQString("Walls"), visible), RNZ::kKyOk);
  EXPECT_EQ(visible, 1);
  // Layer names are matched by exact case.
  EXPECT_EQ(toolkit->layerVisibility(TVQCore::TVQString("walls"), visible), RNZ::kKyNoSuchLayer);
  EXPECT_EQ(toolkit->setLayerVisibility(TVQCore::TVQString("Walls"), 0), RNZ::kKyOk);
  EXPECT_EQ(toolkit->layerVisibility(TVQCore::TVQString("Walls"), visible), RNZ::kKyOk);
  EXPECT_EQ(visible, 0);
  // The polyline and the ellipse both lie on "Walls" and vanish together; the triangle stays. The
  // hidden state belongs to the toolkit and holds for later paints until it is set again.
  EXPECT_EQ(paint(*toolkit), "polygon FF0000FF 60.00,250.00 160.00,250.00 110.00,150.00\n");
  // Setting an unknown layer is an error and does not create it.
  EXPECT_EQ(toolkit->setLayerVisibility(TVQCore::TVQString("Roof"), 1), RNZ::kKyNoSuchLayer);
}

TEST(PrinterToolkit, ColoursPassThroughTheColourInterfaceOrTakeTheRenditionAlpha) {
  // Serves as both a colour filter and a collector. It is declared before the toolkit, which is
  // given its address, so it outlives the toolkit.
  struct Inverter : RNZ::KyColorInterface {
    std::uint32_t getAdjustedColor(std::uint32_t color, std::uint32_t& adjusted) override {
      // Keeps the alpha and inverts the other three bytes: red FFFF0000 becomes FF00FFFF and blue
      // FF0000FF becomes FFFFFF00. The result goes out both as the return value and through
      // `adjusted`.
      return adjusted = (color & 0xFF000000u) | (~color & 0xFFFFFFu);
    }
    bool addSheetColor(std::uint32_t color) override {
      seen.push_back(color);
      // Returning false does not end the enumeration: all three colours still arrive, in drawing
      // order.
      return false;
    }
    std::vector<std::uint32_t> seen;
  } colors;
  TempFolder folder;
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  EXPECT_EQ(toolkit->enumerateColors(&colors), 3);
  EXPECT_EQ(colors.seen, (std::vector<std::uint32_t>{kRed, kGreen, kBlue}));

  toolkit->setColorInterface(&colors, true);
  // The interface's answer is painted as it stands: the rendition's alpha is the interface's
  // to apply (an owner draw weighs it in), never a second time by the toolkit.
  std::string painted = paint(*toolkit, 0x80000000u);
  EXPECT_NE(painted.find("polyline FF00FFFF"), std::string::npos) << painted;
  EXPECT_NE(painted.find("polygon FFFFFF00"), std::string::npos) << painted;
  toolkit->endPaint();  // drops the interface
  // Without an interface, rendition alpha 0x80 halves every colour's alpha.
  painted = paint(*toolkit, 0x80000000u);
  // Full alpha 0xFF weighted by 0x80 out of 0xFF gives 0x80; red, green and blue stay unchanged.
  // The next line paints with a rendition of 0 and gets the opaque colour back.
  EXPECT_NE(painted.find("polyline 80FF0000"), std::string::npos) << painted;
  EXPECT_NE(paint(*toolkit).find("polyline FFFF0000"), std::string::npos);
}

TEST(PrinterToolkit, HitTestsNumberThePrimitivesUnderTheRectangleAndHandThemOut) {
  TempFolder folder;
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  const int window[2] = {640, 480};
  int numbers[15] = {};
  // Starts at a value no hit test reports, so a call that left it alone would be noticed.
  int count = -1;
  // Rectangles are in device pixels, as x and y of one corner and then of the other. The circle is
  // only an outline: its left edge lies at x = 360 - 50 = 310 and is hit, while its middle is not.
  // The triangle is filled, so its inside counts. Numbers start at 1 in drawing order.
  struct Case {
    const char* what;
    double rect[4];
    std::vector<int> found;
  } cases[] = {
      {"on the polyline's first segment", {200, 295, 210, 305}, {1}},
      {"on the circle's left edge", {305, 170, 315, 180}, {2}},
      {"inside the triangle, away from its edges", {105, 225, 115, 235}, {3}},
      {"inside the circle touches nothing", {355, 170, 365, 180}, {}},
      {"around everything", {0, 0, 640, 480}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(toolkit->hitTest(viewTransform(), window, c.rect, GK_Contour_Set(), count, 15, numbers),
              RNZ::kKyOk);
    // Only the first `count` entries belong to this pick; the rest of the array keeps what earlier
    // cases wrote.
    EXPECT_EQ(std::vector<int>(numbers, numbers + count), c.found);
  }
  // At most the maximum, and a clip that hides the polyline's corner keeps it out.
  const double all[4] = {0, 0, 640, 480};
  ASSERT_EQ(toolkit->hitTest(viewTransform(), window, all, GK_Contour_Set(), count, 2, numbers), RNZ::kKyOk);
  // Three primitives lie under the rectangle, but the array's stated room of 2 ends the list there
  // without an error.
  EXPECT_EQ(count, 2);
  const GK_Point clipPoints[4] = {{0, 0}, {300, 0}, {300, 480}, {0, 480}};
  const int clipCounts[1] = {4};
  // One contour of four points that lets through x from 0 to 300. The polyline's corner is at x =
  // 510, outside it.
  const GK_Contour_Set leftHalf(1, clipCounts, clipPoints, 4, true);
  const double corner[4] = {500, 290, 520, 310};
  ASSERT_EQ(toolkit->hitTest(viewTransform(), window, corner, leftHalf, count, 15, numbers), RNZ::kKyOk);
  EXPECT_EQ(count, 0);
  // The same rectangle with an empty contour set, which means no clip, finds the polyline, so the
  // clip alone caused the zero above.
  ASSERT_EQ(toolkit->hitTest(viewTransform(), window, corner, GK_Contour_Set(), count, 15, numbers),
            RNZ::kKyOk);
  EXPECT_EQ(count, 1);

  // Receives primitives in N3R units. Lines and polygons come as a point list together with the
  // pick rectangle, circles through the other overload as centre, radii and angles.
  struct Collector : RNZ::KyProvidePrimitives {
    void providePrimitive(std::int32_t count, const std::int32_t* points, const RNZ::KyIntPoint& a,
                          const RNZ::KyIntPoint& b) override {
      // `count` counts points, and each point is an x and a y, hence twice as many integers.
      lists.emplace_back(points, points + 2 * count);
      rectMin = a, rectMax = b;
    }
    void providePrimitive(std::int32_t cx, std::int32_t cy, std::int32_t major, std::int32_t minor, float,
                          float start, float end) override {
      // Angles are kept as whole thousandths so they can be compared exactly: 2 pi becomes 6283.
      arc = {cx, cy, major, minor, static_cast<int>(start * 1000), static_cast<int>(end * 1000)};
    }
    std::vector<std::vector<std::int32_t>> lists;
    std::vector<int> arc;
    RNZ::KyIntPoint rectMin, rectMax;
  } collector;
  // After the last pick (around the polyline's corner) the rectangle is that pick's, in N3R units.
  ASSERT_EQ(toolkit->providePrimitive(0, collector), RNZ::kKyOk);
  ASSERT_EQ(collector.lists.size(), 1u);
  EXPECT_EQ(collector.lists[0], (std::vector<std::int32_t>{0, 0, 1000, 0, 1000, 500}));
  // The pick rectangle goes back through the view: x = (500 - 10) * 2 = 980 and y = (300 - 310) *
  // 2 = -20.
  EXPECT_EQ(collector.rectMin.x, 980);
  EXPECT_EQ(collector.rectMin.y, -20);
  EXPECT_EQ(collector.rectMax.x, 1020);
  EXPECT_EQ(collector.rectMax.y, 20);
  ASSERT_EQ(toolkit->providePrimitive(1, collector), RNZ::kKyOk);
  EXPECT_EQ(collector.arc, (std::vector<int>{700, 250, 100, 100, 0, 6283}));
  ASSERT_EQ(toolkit->providePrimitive(2, collector), RNZ::kKyOk);
  // A polygon is handed out closed, with its first point repeated at the end: three corners give
  // four points.
  EXPECT_EQ(collector.lists.back(), (std::vector<std::int32_t>{100, 100, 300, 100, 200, 300, 100, 100}));
  EXPECT_EQ(toolkit->providePrimitive(3, collector), RNZ::kKyNoSuchPrimitive);
  EXPECT_EQ(toolkit->providePrimitive(-1, collector), RNZ::kKyNoSuchPrimitive);
}

TEST(PrinterToolkit, AProtectedPackageOpensOnlyWithItsPasswordByPathAndFromAStream) {
  TempFolder folder;
  // The password is given here as UTF-8 and to the toolkit as UTF-16. The letter ö is encoded
  // differently in the two, so writing and opening must agree on one form of it.
  const std::string path = writeSample(folder, "secret.tvq", "s3cret wörd");
  // Nothing of the package is readable without the password, not even its manifest.
  const std::vector<std::uint8_t> bytes = readBytes(path);
  const std::string plain = "Ground";
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), plain.begin(), plain.end()), bytes.end());

  auto toolkit = CKyPrinterToolkit::Create();
  const VxString wide = VxString::fromUtf8(path);
  // A missing password gives the same code as a wrong one.
  EXPECT_EQ(toolkit->openPackage(wide, nullptr), RNZ::kKyWrongPassword);
  EXPECT_EQ(toolkit->openPackage(wide, u"wrong"), RNZ::kKyWrongPassword);
  EXPECT_FALSE(toolkit->lastError().empty());
  // Nothing was open before, so the failed attempts leave no sheets behind.
  EXPECT_EQ(toolkit->sheetCount(), 0);
  ASSERT_EQ(toolkit->openPackage(wide, VxString::fromUtf8("s3cret wörd")), RNZ::kKyOk)
      << toolkit->lastError();
  EXPECT_EQ(toolkit->sheetCount(), 3);
  // Opens a sheet other than the first, so that the check of currentSheet below can tell a kept
  // sheet from a reset one.
  ASSERT_EQ(toolkit->openSheet(2, 0, 0), RNZ::kKyOk) << toolkit->lastError();
  // A failed open leaves the package open before as it was.
  EXPECT_EQ(toolkit->openPackage(wide, u"wrong"), RNZ::kKyWrongPassword);
  EXPECT_EQ(toolkit->sheetCount(), 3);
  EXPECT_EQ(toolkit->currentSheet(), 2);

  // Each attempt has a stream of its own, so the second does not depend on how far the first one
  // read.
  MemoryInput wrong(bytes), right(bytes);
  auto fromStream = CKyPrinterToolkit::Create();
  EXPECT_EQ(fromStream->openPackageStream(&wrong, u"nope"), RNZ::kKyWrongPassword);
  ASSERT_EQ(fromStream->openPackageStream(&right, VxString::fromUtf8("s3cret wörd")), RNZ::kKyOk);
  EXPECT_EQ(sheetName(*fromStream, 2), "3");
  ASSERT_EQ(fromStream->openSheet(1, 0, 0), RNZ::kKyOk);
  EXPECT_NE(paint(*fromStream).find("polygon FF0000FF"), std::string::npos);
}

TEST(PrinterToolkit, ABareN3rStreamOpensAsAPackageOfOneSheet) {
  TempFolder folder;
  const std::string path = folder.path("page.n3r");
  writeBytes(path, siteStream());
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(path), nullptr), RNZ::kKyOk) << toolkit->lastError();
  EXPECT_EQ(toolkit->sheetCount(), 1);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  // The same view as for the sample: N3R (-50, -20) goes to (10 - 25, 300 + 10) = (-15, 310), and
  // (150, 80) to (85, 260).
  EXPECT_EQ(paint(*toolkit), "polyline FF000000 -15.00,310.00 85.00,260.00\n");
}

TEST(PrinterToolkit, MarkupPaintsMapThePaperOntoTheDeviceRectangle) {
  TempFolder folder;
  auto toolkit = CKyPrinterToolkit::Create();
  ASSERT_EQ(toolkit->openPackage(VxString::fromUtf8(writeSample(folder, "plan.tvq")), nullptr), RNZ::kKyOk);
  ASSERT_EQ(toolkit->openSheet(1, 0, 0), RNZ::kKyOk);
  GK_Ref<GK_Recording_Renderer> recorder(new GK_Recording_Renderer(200, 100));
  GK_Renderer renderer(recorder.get());
  GK_Font_Engine fonts;
  toolkit->setPaintDevice(renderer, fonts);
  // Paper (0,0)-(100,50) onto device x 0..200, y 100..0 (y down): 2 pixels a millimetre.
  const int rect[4] = {0, 200, 100, 0};
  // The sheet's own transform still counts: the polyline's N3R x of 1000 is 100 millimetres of
  // paper and so device x 200.
  toolkit->setMarkupArea(rect, VxGePoint3d(0, 0, 0), VxGePoint3d(100, 50, 0));
  toolkit->setMarkupFlags(true, false);
  ASSERT_EQ(toolkit->drawMarkup(), RNZ::kKyOk);
  const std::string drawn = recorder->describe();
  // The paper itself is painted first, as a filled polygon in the sheet's paper colour; painted
  // later it would cover the drawing.
  EXPECT_EQ(drawn.substr(0, drawn.find('\n')),
            "polygon FFFFFFF0 0.00,100.00 200.00,100.00 200.00,0.00 0.00,0.00");
  EXPECT_NE(drawn.find("polyline FFFF0000 0.00,100.00 200.00,100.00 200.00,0.00"), std::string::npos)
      << drawn;
  double x1, y1, x2, y2;
  // The area comes back in paper units, not pixels, and the last two results may be declined with
  // null.
  ASSERT_EQ(toolkit->queryArea(&x1, &y1, &x2, &y2, nullptr, nullptr), RNZ::kKyOk);
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({0, 0, 100, 50}));
}
