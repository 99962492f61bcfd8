// The sample drawing of the file tests: one of every entity kind with non-default properties.
#include "sample_drawing.h"

#include <gtest/gtest.h>

namespace {

// Builds a drawing step by step in a database that already has its tables, model space and paper
// space. Helpers hand a new object to its container, close it through a raw pointer kept from
// before the hand-over, and return its id. Later steps use these ids, so a linetype exists before
// the layer and line that name it, and a block before its reference. The order of appends to model
// space and several of the values matter to the tests, which pick entities by position and search
// the written text for known groups.
template <class R>
VxDbObjectId addRecord(VxDbDatabase& db, VxDbObjectId tableId, std::unique_ptr<R> rec) {
  VxDbSymbolTable* t = nullptr;
  EXPECT_EQ(vxdbOpenObject(t, tableId, VxDb::kForWrite), Vexo::eOk);
  VxDbObjectId id;
  // The raw pointer is taken first: release() empties rec and add takes over the record, yet the
  // record still has to be closed afterwards.
  R* raw = rec.get();
  // add works on a unique_ptr of the base type, passed as an lvalue, and a unique_ptr<R> cannot
  // stand in for that, so ownership moves into base first.
  std::unique_ptr<VxDbSymbolTableRecord> base(rec.release());
  EXPECT_EQ(t->add(id, base), Vexo::eOk);
  raw->close();
  t->close();
  return id;
}

// No template is needed here: a moved unique_ptr to a derived entity converts to the parameter's
// type at the call. The entity is closed before its block.
VxDbObjectId append(VxDbObjectId block, std::unique_ptr<VxDbEntity> e) {
  VxDbBlockTableRecord* b = nullptr;
  EXPECT_EQ(vxdbOpenObject(b, block, VxDb::kForWrite), Vexo::eOk);
  VxDbObjectId id;
  VxDbEntity* raw = e.get();
  EXPECT_EQ(b->appendVxDbEntity(id, e), Vexo::eOk);
  raw->close();
  b->close();
  return id;
}

}  // namespace

// Links the objects in the order their ids become known: the reactor joins the image's database,
// gets the image as owner and is closed, then the image and its definition are given its id. The
// image must already name its definition. If the image cannot be opened the result is a null id
// and nothing is added; if the definition cannot be opened, the reactor's id is still returned.
VxDbObjectId attachImageReactor(VxDbObjectId imageId) {
  VxDbObjectPointer<VxDbRasterImage> image(imageId, VxDb::kForWrite);
  EXPECT_TRUE(image);
  if (!image) return {};
  auto reactor = std::make_unique<VxDbRasterImageDefReactor>();
  VxDbObject* raw = reactor.get();
  VxDbObjectId reactorId;
  EXPECT_EQ(imageId.database()->addVxDbObject(reactorId, std::move(reactor)), Vexo::eOk);
  // addVxDbObject is told nothing of an owner, so the owner is set here while the reactor is still
  // open.
  EXPECT_EQ(raw->setOwnerId(imageId), Vexo::eOk);
  EXPECT_EQ(raw->close(), Vexo::eOk);
  EXPECT_EQ(image->setReactorId(reactorId), Vexo::eOk);
  VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForWrite);
  EXPECT_TRUE(definition);
  if (definition) {
    EXPECT_EQ(definition->addPersistentReactor(reactorId), Vexo::eOk);
  }
  return reactorId;
}

void buildSampleDrawing(VxDbDatabase& db, const std::string& imagePath) {
  auto dashed = std::make_unique<VxDbLinetypeTableRecord>();
  dashed->setName(u"PDF Dashed");
  dashed->setComments(u"dash and gap");
  dashed->setNumDashes(2);
  // The pattern length is the dash plus the gap, 0.8 + 0.2 = 1.0; the minus sign below marks the
  // gap.
  dashed->setPatternLength(1.0);
  dashed->setDashLengthAt(0, 0.8);
  dashed->setDashLengthAt(1, -0.2);
  VxDbObjectId dashedId = addRecord(db, db.linetypeTableId(), std::move(dashed));

  auto layer = std::make_unique<VxDbLayerTableRecord>();
  // The name holds a blank and a letter outside ASCII, so a round trip also tests how names are
  // encoded.
  layer->setName(u"PDF_Geometry \u00e9");
  VxCmColor red;
  red.setRGB(200, 10, 30);
  layer->setColor(red);
  layer->setLineWeight(VxDb::kLnWt050);
  layer->setLinetypeObjectId(dashedId);
  layer->setTransparency(VxCmTransparency(0.5));
  VxDbObjectId layerId = addRecord(db, db.layerTableId(), std::move(layer));
  auto locked = std::make_unique<VxDbLayerTableRecord>();
  // The damage test finds this name in the written text and puts a control character into it, so
  // the two must change together.
  locked->setName(u"Locked");
  locked->setIsLocked(true);
  locked->setIsOff(true);
  addRecord(db, db.layerTableId(), std::move(locked));

  auto style = std::make_unique<VxDbTextStyleTableRecord>();
  style->setName(u"PDF Arial Bold");
  style->setFileName(u"arial.ttf");
  style->setFont(u"Arial", true, false, 0, 2, 32);
  VxDbObjectId styleId = addRecord(db, db.textStyleTableId(), std::move(style));
  auto shapes = std::make_unique<VxDbTextStyleTableRecord>();
  shapes->setName(u"ZYL romans");
  shapes->setFileName(u"romans.shx");
  shapes->setIsShapeFile(true);
  addRecord(db, db.textStyleTableId(), std::move(shapes));

  auto glyph = std::make_unique<VxDbBlockTableRecord>();
  // The block is added before its entities because append needs its id; the block reference
  // further down needs that id too.
  glyph->setName(u"Glyph 0041");
  glyph->setComments(u"A");
  VxDbObjectId glyphId = addRecord(db, db.blockTableId(), std::move(glyph));
  auto gl = std::make_unique<VxDbPolyline>();
  gl->addVertexAt(0, {0, 0});
  gl->addVertexAt(1, {0.5, 1});
  gl->addVertexAt(2, {1, 0});
  append(glyphId, std::move(gl));
  append(glyphId, std::make_unique<VxDbArc>(VxGePoint3d(0.5, 0.5, 0), 0.25, 0.0, M_PI));

  VxDbObjectId ms = db.modelSpaceId();
  auto line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 5, 0));
  line->setLayer(layerId);
  line->setColorIndex(3);
  line->setLineWeight(VxDb::kLnWt025);
  line->setLinetype(dashedId);
  line->setLinetypeScale(2.5);
  append(ms, std::move(line));

  auto pl = std::make_unique<VxDbPolyline>();
  // After the point come bulge, start width and end width. A bulge is the tangent of a quarter of
  // the arc's angle: 0.5 turns through about 106 degrees, and -0.25 below bends the other way
  // through about 56. The read-back test expects this polyline second in model space.
  pl->addVertexAt(0, {0, 0}, 0.5, 0.1, 0.2);
  pl->addVertexAt(1, {4, 0}, 0, 0.2, 0.3);
  pl->addVertexAt(2, {4, 3}, -0.25);
  pl->addVertexAt(3, {0, 3});
  pl->setClosed(true);
  pl->setElevation(1.5);
  VxCmColor tc;
  tc.setRGB(1, 2, 3);
  pl->setColor(tc);
  append(ms, std::move(pl));

  auto tilted = std::make_unique<VxDbPolyline>();
  tilted->addVertexAt(0, {1, 1});
  tilted->addVertexAt(1, {2, 1});
  tilted->setConstantWidth(0.05);
  // The normal is neither the z axis nor of unit length, so this polyline lies in a tilted plane.
  tilted->setNormal(VxGeVector3d(0, 1, 1));
  append(ms, std::move(tilted));

  append(ms, std::make_unique<VxDbCircle>(VxGePoint3d(20, 0, 0), VxGeVector3d::kZAxis, 2.5));
  append(ms, std::make_unique<VxDbArc>(VxGePoint3d(30, 0, 0), VxGeVector3d::kZAxis, 3, 0.25, 2.5));
  append(ms, std::make_unique<VxDbEllipse>(VxGePoint3d(40, 0, 0), VxGeVector3d::kZAxis, VxGeVector3d(4, 1, 0),
                                           0.5, 0.5, 4.0));

  std::vector<VxGePoint3d> ctrl{{50, 0, 0}, {51, 2, 0}, {53, 2, 0}, {54, 0, 0}};
  // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots; four equal knots at either end make
  // the curve start and end on its outer control points. The unequal weights make it truly
  // rational.
  auto spline =
      std::make_unique<VxDbSpline>(3, true, false, false, ctrl, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                                   std::vector<double>{1, 0.5, 2, 1});
  append(ms, std::move(spline));

  // The last two corners are not in outline order: the third lies above the first and the fourth
  // above the second, as DXF solids expect. Going round the square instead would give a bow tie.
  auto solid = std::make_unique<VxDbSolid>(VxGePoint3d(60, 0, 0), VxGePoint3d(62, 0, 0),
                                           VxGePoint3d(60, 2, 0), VxGePoint3d(62, 2, 0));
  solid->setTransparency(VxCmTransparency(0.5));
  append(ms, std::move(solid));

  auto hatch = std::make_unique<VxDbHatch>();
  hatch->setPattern(VxDbHatch::kPreDefined, u"SOLID");
  hatch->setAssociative(false);
  // There is one bulge for each vertex; the 0.3 bends the side from (74, 0) to (74, 4).
  hatch->appendLoop(VxDbHatch::kExternal, std::vector<VxGePoint2d>{{70, 0}, {74, 0}, {74, 4}, {70, 4}},
                    {0, 0.3, 0, 0});
  // The two edges close on each other: the line runs from (71, 1) to (73, 1), and the half circle
  // of radius 1 about (72, 1) starts at (73, 1) and ends at (71, 1).
  VxDbHatchEdge e1, e2;
  e1.type = VxDbHatchEdge::kLine, e1.start = {71, 1}, e1.end = {73, 1};
  e2.type = VxDbHatchEdge::kCirArc, e2.center = {72, 1}, e2.radius = 1, e2.startAngle = 0, e2.endAngle = M_PI;
  hatch->appendLoop(VxDbHatch::kDefault, std::vector<VxDbHatchEdge>{e1, e2});
  hatch->setTransparency(VxCmTransparency(0.25));
  VxCmColor blue;
  blue.setRGB(0, 0, 255);
  hatch->setColor(blue);
  append(ms, std::move(hatch));

  auto text = std::make_unique<VxDbMText>();
  text->setTextStyle(styleId);
  text->setAttachment(VxDbMText::kBottomLeft);
  text->setLocation(VxGePoint3d(80, 0, 0));
  text->setTextHeight(2.5);
  text->setRotation(0.5);
  text->setContents(u"{\\fArial|b1;PDF} line\\Psecond \u00fc\u4e2d");
  append(ms, std::move(text));

  auto def = std::make_unique<VxDbRasterImageDef>();
  def->setSourceFileName(VxString::fromUtf8(imagePath));
  def->setSize(64, 32);
  VxDbObjectId dictId;
  VxDbRasterImageDef::createImageDictionary(&db, dictId);
  VxDbDictionary* dict = nullptr;
  vxdbOpenObject(dict, dictId, VxDb::kForWrite);
  VxDbObjectId defId;
  // setAt works on a unique_ptr<VxDbObject>, so the definition changes to the base type, and
  // rawDef is kept to close it after the dictionary has taken it.
  std::unique_ptr<VxDbObject> defObj(def.release());
  VxDbObject* rawDef = defObj.get();
  EXPECT_EQ(dict->setAt(u"page1_image1", defObj, defId), Vexo::eOk);
  rawDef->close();
  dict->close();
  auto image = std::make_unique<VxDbRasterImage>();
  image->setImageDefId(defId);
  image->setOrientation(VxGePoint3d(90, 0, 0), VxGeVector3d(6.4, 0, 0), VxGeVector3d(0, 3.2, 0));
  // The reactor comes last: it needs the id that the append returns, and it opens the image and
  // the definition again for write, both closed by now.
  attachImageReactor(append(ms, std::move(image)));

  auto ref = std::make_unique<VxDbBlockReference>(VxGePoint3d(100, 0, 0), glyphId);
  ref->setScaleFactors(VxGeScale3d(2));
  ref->setRotation(0.25);
  append(ms, std::move(ref));

  // The PDF objects are built from the outside in: a dictionary under the named objects
  // dictionary, the definition inside it, then the reference that names the definition. Each level
  // is closed before the next is opened by id.
  VxDbDictionary* nod = nullptr;
  db.getNamedObjectsDictionary(nod, VxDb::kForWrite);
  std::unique_ptr<VxDbObject> pdfDict = std::make_unique<VxDbDictionary>();
  VxDbObject* rawPdfDict = pdfDict.get();
  VxDbObjectId pdfDictId;
  nod->setAt(u"ACAD_PDFDEFINITIONS", pdfDict, pdfDictId);
  rawPdfDict->close();
  nod->close();
  auto pdfDef = std::make_unique<VxDbPdfDefinition>();
  pdfDef->setSourceFileName(u"plans/plan.pdf");
  pdfDef->setItemName(u"1");
  VxDbDictionary* pd = nullptr;
  vxdbOpenObject(pd, pdfDictId, VxDb::kForWrite);
  VxDbObjectId pdfDefId;
  std::unique_ptr<VxDbObject> pdfDefObj(pdfDef.release());
  VxDbObject* rawPdfDef = pdfDefObj.get();
  pd->setAt(u"plan - 1", pdfDefObj, pdfDefId);
  rawPdfDef->close();
  pd->close();
  auto under = std::make_unique<VxDbPdfReference>();
  under->setDefinitionId(pdfDefId);
  under->setPosition(VxGePoint3d(110, 0, 0));
  under->setScaleFactors(VxGeScale3d(0.5));
  append(ms, std::move(under));

  append(db.paperSpaceId(), std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0)));

  // Draw order: the hatch moves to the bottom of model space.
  VxDbBlockTableRecord* space = nullptr;
  vxdbOpenObject(space, ms, VxDb::kForWrite);
  space->createExtensionDictionary();
  VxDbObjectId xdictId = space->extensionDictionary();
  // This is a copy of the id list, so it stays usable after the block is closed.
  std::vector<VxDbObjectId> ents = space->entityIds();
  space->close();
  VxDbDictionary* xdict = nullptr;
  vxdbOpenObject(xdict, xdictId, VxDb::kForWrite);
  std::unique_ptr<VxDbObject> sortObj = std::make_unique<VxDbSortentsTable>();
  auto sort = static_cast<VxDbSortentsTable*>(sortObj.get());
  sort->setBlockId(ms);
  VxDbObjectId sortId;
  xdict->setAt(u"VEXO_SORTENTS", sortObj, sortId);
  sort->moveToBottom({ents.at(7)});
  sort->close();
  xdict->close();

  // The classic kinds, last so the handles above stay as they are: a centred text on a
  // flipped plane, a point, a 2D polyline with widths and bulges above the ground, a 3D one.
  auto single = std::make_unique<VxDbText>(VxGePoint3d(1, 2, 0), u"Room 12", 2.5, 0.5);
  single->setNormal(VxGeVector3d(0, 0, -1));
  single->setHorizontalMode(VxDbText::kCenter);
  single->setVerticalMode(VxDbText::kMiddle);
  // With centre and middle modes a DXF text is placed by its alignment point, so this one differs
  // from the insertion point (1, 2, 0) to show up a mix-up of the two.
  single->setAlignmentPoint(VxGePoint3d(3, 2, 0));
  single->setWidthFactor(0.8);
  single->setTextStyle(styleId);
  append(ms, std::move(single));
  auto point = std::make_unique<VxDbPoint>(VxGePoint3d(4, 5, 6));
  point->setColorIndex(1);
  append(ms, std::move(point));
  auto old = std::make_unique<VxDb2dPolyline>();
  old->appendVertex({VxGePoint2d(0, 0), 0.5, 0.1, 0.2, 0});
  old->appendVertex({VxGePoint2d(10, 0), 0, 0.2, 0.1, 0});
  // The bulge of the last vertex belongs to the closing segment, here a half circle from (10, 10)
  // back to (0, 0).
  old->appendVertex({VxGePoint2d(10, 10), -1, 0, 0, 0});
  old->setClosed(true);
  old->setElevation(2.5);
  append(ms, std::move(old));
  auto spatial = std::make_unique<VxDb3dPolyline>();
  // The heights 0, 1 and 2 differ, so no single elevation could stand for this polyline.
  for (const VxGePoint3d& p : {VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 1), VxGePoint3d(1, 1, 2)})
    spatial->appendVertex(p);
  append(ms, std::move(spatial));
}
