// The placement jig: the page frame that the insertion point, scale and rotation move, and the
// command's step that opens the page to learn its size and runs the jig.
#include "pdf_import_jig.h"

#include <cmath>

#include "pal/pal_resource.h"
#include "pdf_document_access.h"
#include "pdf_import_command.h"
#include "pdf_import_command_messages.h"
#include "pdf_page_scale.h"
#include "rx/vxrx_variables.h"

namespace {

// The resbuf is read as a point without a check of its type, so name must be a variable that holds
// one; v is untouched when the read fails.
bool readPoint(const char16_t* name, VxGeVector3d& v) {
  resbuf rb;
  if (vxedGetVar(name, &rb) != VXED_NORMAL) return false;
  v = VxGeVector3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
  return true;
}

}  // namespace

PdfImportJig::PdfImportJig(double scale_, double rotation_, double width_, double height_)
    : scale(scale_), rotation(rotation_), width(width_), height(height_) {}

// The four vertices made here are the ones rebuildFrame later moves by index, and the normal set
// here decides the plane it works in, so this must run before the first drag.
void buildPageFramePolyline(PdfImportJig& jig) {
  auto frame = std::make_unique<VxDbPolyline>(4u);
  const VxGePoint2d corners[4] = {{0, 0}, {jig.width, 0}, {jig.width, jig.height}, {0, jig.height}};
  for (unsigned i = 0; i < 4; ++i) frame->addVertexAt(i, corners[i], 0, -1.0, -1.0);
  frame->setClosed(true);
  setNormalFromUcs(*frame);
  jig.frame = std::move(frame);
}

void setNormalFromUcs(VxDbPolyline& frame) {
  VxGeVector3d x, y;
  if (readPoint(u"UCSXDIR", x) && readPoint(u"UCSYDIR", y)) {
    const VxGeVector3d normal = x.crossProduct(y);
    // Parallel or zero axes give a cross product of length 0, which has no direction to normalise.
    if (normal.length() > 0) frame.setNormal(normal.normal());
  }
}

VxEdJig::DragStatus PdfImportJig::sampleInput() {
  DragStatus status = kNormal;
  switch (stage) {
    case 0: {
      setUserInputControls(0x82);
      VxGePoint3d p;
      status = acquirePoint(p);
      if (status == kNormal) point = p;
      // Enter without a point counts as an answer: the origin here, 1.0 for the scale and 0 for
      // the rotation, replacing the values given to the constructor.
      if (status == kNull) point = VxGePoint3d::kOrigin;
      break;
    }
    case 1: {
      setUserInputControls(0xE3);
      double s = 1.0;
      // The distance, like the angle in the last stage, is measured from the point fixed in stage
      // 0.
      status = acquireDist(s, point);
      if (status == kNormal) scale = s;
      if (status == kNull) scale = 1.0;
      break;
    }
    default: {
      setUserInputControls(0x03);
      double a = 0.0;
      status = acquireAngle(a, point);
      if (status == kNormal) rotation = a;
      if (status == kNull) rotation = 0.0;
      break;
    }
  }
  return status;
}

bool PdfImportJig::rebuildFrame() {
  if (!frame) return true;
  // Polyline vertices are 2D in the plane of the normal, so the world point is converted first;
  // its z there becomes the elevation.
  const VxGePoint3d p = VxGeMatrix3d::worldToPlane(frame->normal()) * point;
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double w = scale * width, h = scale * height;
  // With p (10, 10), width 200, height 100, scale 2 and a quarter turn, w is 400 and h 200, giving
  // (10, 10), (10, 410), (-190, 410) and (-190, 10).
  corners = {VxGePoint2d(p.x, p.y), VxGePoint2d(p.x + w * c, p.y + w * s),
             VxGePoint2d(p.x + w * c - h * s, p.y + w * s + h * c), VxGePoint2d(p.x - h * s, p.y + h * c)};
  for (unsigned i = 0; i < 4; ++i) frame->setPointAt(i, corners[i]);
  frame->setElevation(p.z);
  return true;
}

VxEdJig::DragStatus PdfImportJig::runStages(bool allStages) {
  static constexpr unsigned kPrompts[3] = {kMsgJigInsertionPoint, kMsgJigScale, kMsgJigRotation};
  int32_t next = 0;
  for (;;) {
    stage = next;
    VxString prompt;
    prompt.loadString(VxRxResourceInstance(), kPrompts[stage]);
    setDispPrompt(prompt);
    const DragStatus status = drag();
    // Only an answer or Enter moves on, so next reaches 3 after the rotation is answered.
    if (status == kNormal || status == kNull) ++next;
    if (status == kCancel || next == 3 || !allStages) return status;
  }
}

bool CPdfImportCommand::runJig(bool allStages) {
  createCurrentPdfFile(path);
  // Declared before the document, so it is destroyed after it on every return.
  struct Release {
    ~Release() { deleteCurrentPdfFile(); }
  } release;
  std::unique_ptr<VxPdf::PDFDoc> document = vxdbOpenVerifiedPdfFile(path);
  if (!document) return false;
  std::unique_ptr<VxPdf::PDFPage> pdfPage;
  document->getPage(pdfPage, static_cast<int>(page));
  if (!pdfPage) return false;
  const auto [p, q] = pdfPage->size();
  const double unitScale = getPdfPageUnitScale(pdfPage.get()).value_or(1.0);
  // Only the size is needed, so page and document are closed before the user starts dragging.
  pdfPage.reset();
  document.reset();

  // The unit scale goes into the frame's size and not into scale, because importPdfPageCore
  // applies it again itself.
  PdfImportJig jig(scale, rotation, q * unitScale, p * unitScale);
  buildPageFramePolyline(jig);
  const VxEdJig::DragStatus status = jig.runStages(allStages);
  if (status == VxEdJig::kNormal || status == VxEdJig::kNull) {
    insertionPoint = jig.point;
    if (allStages) {
      scale = jig.scale;
      rotation = jig.rotation;
    }
  }
  if (status == VxEdJig::kCancel) {
    cancelled = true;
    return false;
  }
  return true;
}
