// Writes the PDF fixture set into the folder given as the only argument. Every content stream
// is spelled out here; tools/pdfwriter/README.md lists what each file holds.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pdf_writer.h"

using VxTools::PdfPageSpec;
using VxTools::PdfWriter;

namespace {

std::string g_dir;

bool save(const std::string& name, const std::string& bytes) {
  std::ofstream out(g_dir + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A circle of radius r about (cx, cy) as four cubic Beziers, counterclockwise or clockwise.
std::string circle(double cx, double cy, double r, bool ccw) {
  const double k = 0.5522847498 * r;
  char buf[512];
  if (ccw)
    std::snprintf(
        buf, sizeof buf,
        "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h\n", cx + r,
        cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy, cx - r,
        cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  else
    std::snprintf(
        buf, sizeof buf,
        "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h\n", cx + r,
        cy, cx + r, cy - k, cx + k, cy - r, cx, cy - r, cx - k, cy - r, cx - r, cy - k, cx - r, cy, cx - r,
        cy + k, cx - k, cy + r, cx, cy + r, cx + k, cy + r, cx + r, cy + k, cx + r, cy);
  return buf;
}

// paths.pdf: lines and curves, circles and arcs, dashes, fills, clips.
bool makePaths() {
  PdfWriter w;
  const int gs = w.add("<< /Type /ExtGState /ca 0.5 /CA 1 >>");
  std::vector<PdfPageSpec> pages(5);
  // Page 1: one stroked path with every construction operator.
  pages[0].content =
      "1 0 0 RG 2 w\n"
      "10 10 m 100 10 l 100 50 l S\n"                     // path 1: move, line, line
      "10 60 m 20 80 40 80 50 60 c S\n"                   // path 2: curve
      "60 60 m 80 80 90 60 v S\n"                         // path 3: v curve (first control = current)
      "100 60 m 110 80 130 60 y S\n"                      // path 4: y curve (second control = end)
      "150 10 40 30 re S\n"                               // path 5: rectangle
      "200 10 m 250 10 l 225 40 l h S\n"                  // path 6: closed triangle
      "0 0 1 RG 1 w 1 0 0 1 50 100 cm 0 0 m 30 0 l S\n";  // path 7: under a cm
  // Page 2: circles and arcs drawn both ways.
  pages[1].content = "0 0 0 RG 1 w\n" + circle(60, 100, 40, true) + "S\n" + circle(160, 100, 40, false) +
                     "S\n" +
                     "200 100 m 200 127.614 222.386 150 250 150 c S\n"  // quarter arc counterclockwise
                     "250 50 m 222.386 50 200 72.386 200 100 c S\n";    // quarter arc clockwise
  // Page 3: dashes.
  pages[2].content =
      "0 0 0 RG 1 w [6 3] 0 d 10 20 m 290 20 l S\n"
      "[2] 1 d 10 40 m 290 40 l S\n"
      "[] 0 d 10 60 m 290 60 l S\n";
  // Page 4: fills with holes, opacity, fill and stroke.
  pages[3].resources = "<< /ExtGState << /Half " + PdfWriter::ref(gs) + " >> >>";
  pages[3].content =
      "0 1 0 rg 10 10 100 100 re 30 30 60 60 re f*\n"   // path 1: even-odd square with a hole
      "0 0 1 rg 120 10 100 100 re 140 30 60 60 re f\n"  // path 2: nonzero (same direction: no hole)
      "q /Half gs 1 0 0 rg 230 10 60 60 re f Q\n"       // path 3: opacity 0.5
      "1 1 0 rg 0 0 1 RG 3 w 230 120 60 60 re B\n";     // path 4: filled and stroked
  // Page 5: clips.
  pages[4].content =
      "q 20 20 100 100 re W n\n"             // rectangular clip
      "0 0 0 RG 0 0 m 200 200 l S\n"         // path 1 under it
      "0 0 m 200 0 l S\n"                    // path 2 under the same clip
      "q 20 20 m 120 20 l 70 120 l h W n\n"  // nested triangular clip
      "1 0 0 rg 0 0 300 200 re f\n"          // path 3 under both clips
      "Q Q\n"
      "0 0 1 RG 250 10 m 250 190 l S\n";  // path 4: no clip
  return save("paths.pdf", VxTools::writeDocument(w, pages));
}

// A run of points as one stroked path ("x y m x y l ... S").
std::string pointRun(const std::vector<std::pair<double, double>>& points) {
  std::string out;
  char buf[64];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%.4f %.4f %s\n", points[i].first, points[i].second, i == 0 ? "m" : "l");
    out += buf;
  }
  return out + "S\n";
}

// Points of the ellipse about (cx, cy) with radii a, b at parameters from t0 to t1 (degrees).
std::vector<std::pair<double, double>> ellipsePoints(double cx, double cy, double a, double b, double t0,
                                                     double t1, int n) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < n; ++i) {
    const double t = (t0 + (t1 - t0) * i / (n - 1)) * 3.14159265358979323846 / 180;
    points.emplace_back(cx + a * std::cos(t), cy + b * std::sin(t));
  }
  return points;
}

// shapes.pdf: curves and fills that are easy to get wrong.
bool makeShapes() {
  PdfWriter w;
  const int gs = w.add("<< /Type /ExtGState /ca 0.3 /CA 1 >>");
  std::vector<PdfPageSpec> pages(5);
  // Page 1: filled circles of radius 40, clockwise about (80, 100), counterclockwise about
  // (220, 100).
  pages[0].content = "0 0 0 rg\n" + circle(80, 100, 40, false) + "f\n" + circle(220, 100, 40, true) + "f\n";
  // Page 2: 500 points of the semicubical parabola y^2 = 2 x^3 (x 0 to 20, y up), from (10, 10).
  {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 500; ++i) {
      const double x = 20.0 * i / 499;
      points.emplace_back(10 + 5 * x, 10 + std::sqrt(2 * x * x * x));
    }
    pages[1].content = "0 0 0 RG 1 w\n" + pointRun(points);
  }
  // Page 3: arcs of the ellipse about (150, 100) with radii 150 and 50 (parameters -60 to 60
  // and 0 to 90 degrees, 41 points each), each its own path.
  pages[2].mediaBox = "[0 0 320 200]";
  pages[2].content = "0 0 0 RG 1 w\n" + pointRun(ellipsePoints(150, 100, 150, 50, -60, 60, 41)) +
                     pointRun(ellipsePoints(150, 100, 150, 50, 0, 90, 41));
  // Page 4: a cubic that ends where it starts (a loop), stroked.
  pages[3].content = "0 0 0 RG 1 w 50 50 m 150 150 -50 150 50 50 c S\n";
  // Page 5: a white page background, then a black line over it, a black line it partly
  // covers below a white square, and a red pentagon at fill opacity 0.3.
  pages[4].resources = "<< /ExtGState << /Faint " + PdfWriter::ref(gs) + " >> >>";
  pages[4].content =
      "1 1 1 rg 0 0 300 200 re f\n"                                            // path 1: the white background
      "0 0 0 RG 2 w 10 150 m 290 150 l S\n"                                    // path 2: a line over it
      "0 0 0 RG 10 100 m 290 100 l S\n"                                        // path 3: a line ...
      "1 1 1 rg 100 80 100 40 re f\n"                                          // path 4: ... partly hidden
      "q /Faint gs 1 0 0 rg 20 20 m 60 20 l 70 50 l 40 70 l 10 50 l h f Q\n";  // path 5
  // Page 6: a quarter arc of radius 50 about (100, 100) drawn there and back again in one path,
  // stroked (above) and filled (below, which encloses nothing).
  pages.emplace_back();
  pages[5].content =
      "0 0 0 RG 1 w 150 100 m 150 127.614 127.614 150 100 150 c 127.614 150 150 127.614 150 100 c S\n"
      "0 0 0 rg 150 20 m 150 47.614 127.614 70 100 70 c 127.614 70 150 47.614 150 20 c f\n";
  return save("shapes.pdf", VxTools::writeDocument(w, pages));
}

// text.pdf: text in several fonts, sizes, colours and angles.
bool makeText() {
  PdfWriter w;
  const int f1 = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int f2 =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Times-Bold /Encoding /WinAnsiEncoding >>");
  const int f3 =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique /Encoding /WinAnsiEncoding >>");
  std::vector<PdfPageSpec> pages(2);
  pages[0].mediaBox = "[0 0 400 300]";
  pages[0].resources = "<< /Font << /F1 " + PdfWriter::ref(f1) + " /F2 " + PdfWriter::ref(f2) + " /F3 " +
                       PdfWriter::ref(f3) + " >> >>";
  pages[1].resources = pages[0].resources;
  pages[1].content =  // text rendering modes: fill and stroke, stroke only, invisible
      "BT /F1 12 Tf 2 Tr 1 0 0 1 20 150 Tm (FillStroke) Tj ET\n"
      "BT /F1 12 Tf 1 Tr 1 0 0 1 20 100 Tm (StrokeOnly) Tj ET\n"
      "BT /F1 12 Tf 3 Tr 1 0 0 1 20 50 Tm (Invisible) Tj ET\n";
  pages[0].content =
      "BT /F1 12 Tf 0 0 0 rg 1 0 0 1 20 250 Tm (Hello World) Tj ET\n"                     // run 1
      "BT /F2 20 Tf 1 0 0 rg 1 0 0 1 20 200 Tm (Bold Times) Tj ET\n"                      // run 2
      "BT /F3 10 Tf 0 0 1 rg 0 1 -1 0 300 50 Tm (Up) Tj ET\n"                             // run 3: 90 degrees
      "BT /F1 16 Tf 0 0.5 0 rg 0.8660254 0.5 -0.5 0.8660254 100 100 Tm (Thirty) Tj ET\n"  // run 4: 30 degrees
      "BT /F1 8 Tf 0 0 0 rg 2 0 0 2 20 20 Tm (C:\\\\temp) Tj ET\n";  // run 5: size 16 in user space
  return save("text.pdf", VxTools::writeDocument(w, pages));
}

// A ToUnicode CMap of one-byte codes with the given code-to-text pairs.
std::string toUnicodeMap(const std::string& pairs, int count) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Glyphs def\n"
         "1 begincodespacerange <00> <FF> endcodespacerange\n" +
         std::to_string(count) + " beginbfchar " + pairs +
         " endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// glyphs.pdf: glyphs whose Unicode is private use or missing, beside glyphs that read.
bool makeGlyphs() {
  PdfWriter w;
  const int helveticaUnicode = w.addStream("", toUnicodeMap("<41> <E001> <42> <0042> <43> <0043>", 3));
  const int f1 =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode " +
            PdfWriter::ref(helveticaUnicode) + " >>");
  // Type 3: a coloured blue square mapped to private use, an uncoloured triangle mapped to the
  // replacement character (as the engine reports a glyph it finds no Unicode for), and a small
  // square that reads "C".
  const int box = w.addStream("", "1000 0 d0 0 0 1 rg 100 0 800 800 re f\n");
  const int mark = w.addStream("", "1000 0 0 0 1000 1000 d1 100 0 m 900 0 l 500 800 l h f\n");
  const int square = w.addStream("", "1000 0 0 0 1000 1000 d1 300 0 400 400 re f\n");
  const int type3Unicode = w.addStream("", toUnicodeMap("<41> <E000> <42> <FFFD> <43> <0043>", 3));
  const int f2 = w.add(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
      " /CharProcs << /box " +
      PdfWriter::ref(box) + " /qx7 " + PdfWriter::ref(mark) + " /sq " + PdfWriter::ref(square) +
      " >> /Encoding << /Type /Encoding /Differences [65 /box /qx7 /sq] >>"
      " /FirstChar 65 /LastChar 67 /Widths [1000 1000 1000] /Resources << >> /ToUnicode " +
      PdfWriter::ref(type3Unicode) + " >>");
  std::vector<PdfPageSpec> pages(1);
  pages[0].resources = "<< /Font << /F1 " + PdfWriter::ref(f1) + " /F2 " + PdfWriter::ref(f2) + " >> >>";
  pages[0].content =
      "BT /F1 40 Tf 1 0 0 rg 1 0 0 1 20 120 Tm (BAC) Tj ET\n"
      "BT /F2 40 Tf 0 0.5 0 rg 1 0 0 1 20 40 Tm (ABC) Tj ET\n"
      "BT /F2 40 Tf 3 Tr 1 0 0 1 200 40 Tm (AB) Tj ET\n";
  return save("glyphs.pdf", VxTools::writeDocument(w, pages));
}

// images.pdf: RGB, grey, soft-masked and stencil images.
bool makeImages() {
  PdfWriter w;
  std::string rgb;  // 4 x 2: red, green, blue, white / black, grey, yellow, cyan
  const unsigned char px[] = {255, 0, 0, 0,   255, 0,   0,   0,   255, 255, 255, 255,
                              0,   0, 0, 128, 128, 128, 255, 255, 0,   0,   255, 255};
  rgb.assign(reinterpret_cast<const char*>(px), sizeof px);
  const int imRgb = w.addStream(
      "/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", rgb);
  const std::string grey = std::string("\x00\x40\x80\xC0\xFF\x20\x60\xA0\xE0", 9);
  const int imGrey = w.addStream(
      "/Type /XObject /Subtype /Image /Width 3 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8", grey);
  const std::string maskBytes = std::string("\xFF\x00\x80\xFF", 4);
  const int smask = w.addStream(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
      maskBytes);
  const std::string blue = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF", 12);
  const int imMasked = w.addStream(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask " +
          PdfWriter::ref(smask),
      blue);
  const std::string stencilBits = std::string("\x50\xA0\x50\xA0", 4);  // 4 x 4, 1 bit, rows padded to bytes
  const int imStencil = w.addStream(
      "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ImageMask true /BitsPerComponent 1", stencilBits);
  std::vector<PdfPageSpec> pages(1);
  pages[0].resources = "<< /XObject << /Rgb " + PdfWriter::ref(imRgb) + " /Grey " + PdfWriter::ref(imGrey) +
                       " /Masked " + PdfWriter::ref(imMasked) + " /Stencil " + PdfWriter::ref(imStencil) +
                       " >> >>";
  pages[0].content =
      "q 80 0 0 40 10 10 cm /Rgb Do Q\n"
      "q 60 0 0 60 100 10 cm /Grey Do Q\n"
      "q 50 0 0 50 170 10 cm /Masked Do Q\n"
      "q 1 0 0 rg 40 0 0 40 230 10 cm /Stencil Do Q\n"
      "0 0 0 RG 10 150 m 290 150 l S\n";
  return save("images.pdf", VxTools::writeDocument(w, pages));
}

// layers.pdf: two optional-content groups, the second off by default.
bool makeLayers() {
  PdfWriter w;
  const int ocA = w.add("<< /Type /OCG /Name (Visible Layer) >>");
  const int ocB = w.add("<< /Type /OCG /Name (Hidden Layer) >>");
  const int ocmd =
      w.add("<< /Type /OCMD /OCGs [" + PdfWriter::ref(ocB) + " " + PdfWriter::ref(ocA) + "] /P /AllOn >>");
  const int form = w.addStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /OC " + PdfWriter::ref(ocB),
                               "0 0 1 RG 10 150 m 100 150 l S");
  const std::string px = std::string("\xFF\x00\x00", 3);
  const int image = w.addStream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /OC " +
          PdfWriter::ref(ocA),
      px);
  std::vector<PdfPageSpec> pages(1);
  pages[0].resources = "<< /Properties << /oc1 " + PdfWriter::ref(ocA) + " /oc2 " + PdfWriter::ref(ocB) +
                       " /md " + PdfWriter::ref(ocmd) + " >> /XObject << /Fm " + PdfWriter::ref(form) +
                       " /Im " + PdfWriter::ref(image) + " >> >>";
  pages[0].content =
      "0 0 0 RG 2 w\n"
      "/OC /oc1 BDC 10 10 m 100 10 l S EMC\n"                     // path 1: Visible Layer
      "/OC /oc2 BDC 10 30 m 100 30 l S EMC\n"                     // path 2: Hidden Layer
      "/Span << /ActualText (x) >> BDC 10 50 m 100 50 l S EMC\n"  // path 3: marked content, no layer
      "/OC /md BDC 10 70 m 100 70 l S EMC\n"                      // path 4: OCMD -> Hidden Layer
      "/OC /oc1 BDC /Artifact BMC 10 90 m 100 90 l S EMC EMC\n"   // path 5: nested -> Visible Layer
      "/Fm Do\n"                                                  // path 6: form with /OC -> Hidden Layer
      "q 20 0 0 20 200 10 cm /Im Do Q\n"                          // image: Visible Layer
      "10 110 m 100 110 l S\n";                                   // path 7: no layer
  const std::string oc = "/OCProperties << /OCGs [" + PdfWriter::ref(ocA) + " " + PdfWriter::ref(ocB) +
                         "] /D << /Order [" + PdfWriter::ref(ocA) + " " + PdfWriter::ref(ocB) + "] /OFF [" +
                         PdfWriter::ref(ocB) + "] >> >>";
  return save("layers.pdf", VxTools::writeDocument(w, pages, oc));
}

// layer-fills.pdf: fills inside optional-content groups, and two layers of one name.
bool makeLayerFills() {
  PdfWriter w;
  const int on = w.add("<< /Type /OCG /Name (Shown) >>");
  const int off = w.add("<< /Type /OCG /Name (Hidden) >>");
  const int twinOn = w.add("<< /Type /OCG /Name (Twin) >>");
  const int twinOff = w.add("<< /Type /OCG /Name (Twin) >>");
  std::vector<PdfPageSpec> pages(1);
  pages[0].resources = "<< /Properties << /on " + PdfWriter::ref(on) + " /off " + PdfWriter::ref(off) +
                       " /t1 " + PdfWriter::ref(twinOn) + " /t2 " + PdfWriter::ref(twinOff) + " >> >>";
  pages[0].content =
      "/OC /on BDC 0 0 1 rg 10 10 50 30 re f EMC\n"                              // fill 1: last in Shown
      "/OC /off BDC 1 0 0 rg 70 10 50 30 re f EMC\n"                             // fill 2: last in Hidden
      "/OC /on BDC 0 0 0 RG 10 60 m 100 60 l S 0 1 0 rg 10 70 50 30 re f EMC\n"  // line, then fill 3
      "/OC /t1 BDC 0 0 0 RG 10 150 m 100 150 l S EMC\n"                          // line on Twin (on)
      "/OC /t2 BDC 0 0 0 RG 10 170 m 100 170 l S EMC\n";                         // line on Twin (off)
  const std::string all = PdfWriter::ref(on) + " " + PdfWriter::ref(off) + " " + PdfWriter::ref(twinOn) +
                          " " + PdfWriter::ref(twinOff);
  const std::string oc = "/OCProperties << /OCGs [" + all + "] /D << /Order [" + all + "] /OFF [" +
                         PdfWriter::ref(off) + " " + PdfWriter::ref(twinOff) + "] >> >>";
  return save("layer-fills.pdf", VxTools::writeDocument(w, pages, oc));
}

// nested-clips.pdf: 5,000 nested clips, each shrinking the last and followed by a line.
bool makeNestedClips() {
  PdfWriter w;
  std::vector<PdfPageSpec> pages(1);
  std::string content = "0 0 0 RG 0.1 w\n";
  char buf[128];
  for (int i = 0; i < 5000; ++i) {
    const double inset = i * 0.02;
    std::snprintf(buf, sizeof buf, "q %.2f %.2f %.2f %.2f re W n %.2f 100 m 300 100 l S\n", inset, inset,
                  300 - 2 * inset, 200 - 2 * inset, inset);
    content += buf;
  }
  for (int i = 0; i < 5000; ++i) content += "Q\n";
  pages[0].content = content;
  return save("nested-clips.pdf", VxTools::writeDocument(w, pages));
}

// boxes.pdf: crop box, rotations, user unit, measure.
bool makeBoxes() {
  PdfWriter w;
  std::vector<PdfPageSpec> pages(6);
  const std::string mark = "0 0 0 rg 0 0 50 25 re f 1 0 0 rg 250 175 50 25 re f\n";
  for (auto& p : pages) p.content = mark;
  pages[0].extra = "/CropBox [20 10 280 190]";
  pages[1].extra = "/Rotate 90";
  pages[2].extra = "/Rotate 270";
  pages[3].extra = "/UserUnit 2";
  const int measure = w.add(
      "<< /Type /Measure /Subtype /RL /R (1 in = 1 ft) /X [<< /Type /NumberFormat /U (ft) /C 0.0138889 /D "
      "100 >>] "
      "/D [<< /Type /NumberFormat /U (ft) /C 1 >>] /A [<< /Type /NumberFormat /U (sq ft) /C 1 >>] >>");
  pages[4].extra =
      "/VP [<< /Type /Viewport /BBox [0 0 300 200] /Name (Plan) /Measure " + PdfWriter::ref(measure) + " >>]";
  pages[5].extra = "/Rotate 180 /CropBox [0 0 150 200]";
  return save("boxes.pdf", VxTools::writeDocument(w, pages));
}

// labels.pdf: six pages with page labels i, ii, 1, 2, App-A, App-B.
bool makeLabels() {
  PdfWriter w;
  std::vector<PdfPageSpec> pages(6);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i].content = "0 0 0 RG 10 10 m " + std::to_string(20 + 10 * i) + " 10 l S\n";
  const std::string labels = "/PageLabels << /Nums [0 << /S /r >> 2 << /S /D >> 4 << /S /A /P (App-) >>] >>";
  return save("labels.pdf", VxTools::writeDocument(w, pages, labels));
}

// annots.pdf: a page with two annotations, and one without any.
bool makeAnnots() {
  PdfWriter w;
  const int ap =
      w.addStream("/Type /XObject /Subtype /Form /BBox [0 0 60 40]", "1 0 0 RG 4 w 2 2 56 36 re S");
  const int ap2 = w.addStream("/Type /XObject /Subtype /Form /BBox [0 0 40 40]", "0 0 1 rg 0 0 40 40 re f");
  const int a1 = w.add("<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /F 4 /AP << /N " +
                       PdfWriter::ref(ap) + " >> >>");
  const int a2 = w.add("<< /Type /Annot /Subtype /Stamp /Rect [200 120 240 160] /F 4 /AP << /N " +
                       PdfWriter::ref(ap2) + " >> >>");
  std::vector<PdfPageSpec> pages(2);
  pages[0].content = "0 0 0 RG 10 100 m 290 100 l S\n";
  pages[0].extra = "/Annots [" + PdfWriter::ref(a1) + " " + PdfWriter::ref(a2) + "]";
  pages[1].content = "0 0 0 RG 10 100 m 290 100 l S\n";
  return save("annots.pdf", VxTools::writeDocument(w, pages));
}

// Damaged files: truncated, garbage, empty, and a document with no pages.
bool makeDamaged() {
  PdfWriter w;
  std::vector<PdfPageSpec> pages(2);
  pages[0].content = "0 0 0 RG 10 10 m 100 100 l S\n";
  pages[1].content = "0 0 0 RG 10 100 m 100 10 l S\n";
  const std::string whole = VxTools::writeDocument(w, pages);
  PdfWriter e;
  const int kids = e.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const int root = e.add("<< /Type /Catalog /Pages " + PdfWriter::ref(kids) + " >>");
  return save("truncated.pdf", whole.substr(0, 60)) && save("empty.pdf", "") &&
         save("garbage.pdf", "This is not a PDF file at all.\n") && save("no-pages.pdf", e.finish(root));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_pdf_fixtures OUTPUT_FOLDER\n";
    return 2;
  }
  g_dir = argv[1];
  const bool ok = makePaths() && makeShapes() && makeText() && makeGlyphs() && makeImages() && makeLayers() &&
                  makeLayerFills() && makeNestedClips() && makeBoxes() && makeLabels() && makeAnnots() &&
                  makeDamaged();
  if (!ok) {
    std::cerr << "make_pdf_fixtures: cannot write into " << g_dir << "\n";
    return 1;
  }
  return 0;
}
