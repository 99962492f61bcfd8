// PNGOUT of an attached PDF page looks like the page: vexo attaches the page with PDFATTACH,
// zooms to it and writes the picture; MuPDF's own rendering (mutool draw) of the same page at
// the same size is the reference, scored by the overlap of dark pixels (page_overlap.h). The
// rendering is left at its default (background rendering on): the console shows the page at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "page_overlap.h"
#include "pdf_writer.h"

namespace fs = std::filesystem;
using namespace page_overlap;

namespace {

int run(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct PageCase {
  const char* name;
  std::string pdf;  // empty: the rotated fixture written by the test
  int page;
  double minimum;  // the score below which the picture no longer looks like the page
};

// A page with a quarter turn and a crop box: an L of two thick lines and a filled disc.
std::string writeRotated(const fs::path& dir) {
  VxTools::PdfWriter writer;
  VxTools::PdfPageSpec page;
  page.extra = "/CropBox [20 10 280 190] /Rotate 90";
  page.content =
      "6 w 40 30 m 40 170 l S 40 30 m 200 30 l S\n"
      "0 0 1 rg 230 140 m 230 156.5 216.5 170 200 170 c 183.5 170 170 156.5 170 140 c "
      "170 123.5 183.5 110 200 110 c 216.5 110 230 123.5 230 140 c f\n";
  const fs::path path = dir / "rotated.pdf";
  std::ofstream(path, std::ios::binary) << VxTools::writeDocument(writer, {page});
  return path.string();
}

void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name << " page " << c.page;
}

class PagePicture : public testing::TestWithParam<PageCase> {};

TEST_P(PagePicture, LooksLikeMuPdfsRenderingOfThePage) {
  const PageCase& c = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / ("underlay_pdf_" + std::string(c.name) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string pdf = c.pdf.empty() ? writeRotated(dir) : c.pdf;
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  // The reference at 72 dpi, at least 300 pixels across.
  const fs::path reference = dir / "mupdf.png";
  double dpi = 72;
  auto draw = [&] {
    char command[2048];
    std::snprintf(command, sizeof command, "mutool draw -q -r %g -o '%s' '%s' %d 2>/dev/null", dpi,
                  reference.c_str(), pdf.c_str(), c.page);
    return run(command);
  };
  ASSERT_EQ(draw(), 0);
  Mask ref = loadMask(reference);
  ASSERT_GT(ref.width, 0);
  if (ref.width < 300) {
    dpi = dpi * 300 / ref.width;
    ASSERT_EQ(draw(), 0);
    ref = loadMask(reference);
  }
  // The page in drawing units is its shown size in inches, its corner at 0,0; the window is
  // the page widened to the console window's 4:3 about its centre, and the picture has that
  // shape, so the page is the middle of the picture.
  const double w = ref.width / dpi, h = ref.height / dpi;
  const double vw = std::max(w, h * 4 / 3), vh = vw * 3 / 4;
  const int pw = static_cast<int>(std::lround(vw * dpi)), ph = static_cast<int>(std::lround(vh * dpi));
  const fs::path ours = dir / "vexo.png";
  std::ofstream(dir / "run.scr") << "PDFATTACH\n"
                                 << pdf << "\n"
                                 << c.page << "\n0,0\n1\n0\nZOOM W " << (w - vw) / 2 << "," << (h - vh) / 2
                                 << " " << (w + vw) / 2 << "," << (h + vh) / 2 << "\nPNGOUT \""
                                 << ours.string() << "\" " << pw << " " << ph << "\nZOOM E\n";
  const std::string vexo = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                           dir.string() + "' TMPDIR='" + dir.string() +
                           "' " VX_TEST_BIN_DIR "/vexo --script run.scr > out.txt 2>&1 < /dev/null";
  ASSERT_EQ(run(vexo), 0) << std::ifstream(dir / "out.txt").rdbuf();
  // Unload took the page's conversion file with it.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("PDF", 0), 0u) << e.path() << " left behind";
  const Mask picture = loadMask(ours);
  ASSERT_EQ(picture.width, pw);
  ASSERT_EQ(picture.height, ph);
  const Mask mine = crop(picture, (pw - ref.width) / 2, (ph - ref.height) / 2, ref.width, ref.height);
  const double score = overlapScore(mine, ref);
  std::printf("[ overlap  ] %s page %d: %.3f (dark pixels: vexo %zu, mutool %zu)\n", c.name, c.page, score,
              mine.count(), ref.count());
  EXPECT_GE(score, c.minimum) << "pictures kept in " << dir;
  if (score >= c.minimum && !testing::Test::HasFailure()) fs::remove_all(dir);
}

std::string fixture(const char* name) {
  return std::string(VX_TEST_BUILD_DIR "/fixtures/pdf/") + name;
}
std::string realPdf(const char* name) {
  return std::string(VX_TEST_SHARED_DIR "/testdata/realpdfs/") + name;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagePicture,
    testing::Values(PageCase{"paths", fixture("paths.pdf"), 1, 0.95},
                    PageCase{"circles", fixture("paths.pdf"), 2, 0.95},
                    PageCase{"fills", fixture("paths.pdf"), 4, 0.95},
                    PageCase{"annots", fixture("annots.pdf"), 1, 0.95}, PageCase{"rotated", "", 1, 0.95},
                    PageCase{"google_doc", realPdf("google-doc-document.pdf"), 1, 0.9},
                    PageCase{"pdflatex_image", realPdf("pdflatex-image.pdf"), 1, 0.95},
                    PageCase{"geotopo", realPdf("GeoTopo-komprimiert.pdf"), 1, 0.95},
                    PageCase{"habibi_rotated", realPdf("habibi-rotated.pdf"), 1, 0.9},
                    PageCase{"inline_image", realPdf("inline-image.pdf"), 1, 0.95},
                    PageCase{"grayscale_image", realPdf("grayscale-image.pdf"), 1, 0.95},
                    PageCase{"cmyk_image", realPdf("cmyk-image.pdf"), 1, 0.95},
                    PageCase{"imagemagick_images", realPdf("imagemagick-images.pdf"), 3, 0.95},
                    PageCase{"imagemagick_lzw", realPdf("imagemagick-lzw.pdf"), 1, 0.95},
                    PageCase{"imagemagick_ccitt", realPdf("imagemagick-CCITTFaxDecode.pdf"), 1, 0.95}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
