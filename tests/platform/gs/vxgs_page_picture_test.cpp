// PNGOUT of an imported PDF page looks like the page: vexo imports the page, zooms to the
// page's rectangle and writes the picture; MuPDF's own rendering (mutool draw) of the same page
// at the same size is the reference. The score is the F1 of dark-pixel overlap, each picture's
// dark pixels counted as matched when the other has a dark pixel within two pixels.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "page_overlap.h"

namespace fs = std::filesystem;
using namespace page_overlap;

namespace {

int run(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct PageCase {
  const char* name;
  std::string pdf;
  int page;
  double minimum;  // the score below which the picture no longer looks like the page
};

class PagePicture : public testing::TestWithParam<PageCase> {};

TEST_P(PagePicture, LooksLikeMuPdfsRenderingOfThePage) {
  const PageCase& c = GetParam();
  ASSERT_TRUE(fs::exists(c.pdf)) << c.pdf;
  fs::path dir =
      fs::temp_directory_path() / ("vxgs_page_" + std::string(c.name) + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The reference at 72 dpi, at least 300 pixels across.
  fs::path reference = dir / "mupdf.png";
  double dpi = 72;
  std::string draw = "mutool draw -q -r %g -o '" + reference.string() + "' '" + c.pdf + "' " +
                     std::to_string(c.page) + " 2>/dev/null";
  char command[2048];
  std::snprintf(command, sizeof command, draw.c_str(), dpi);
  ASSERT_EQ(run(command), 0);
  Mask ref = loadMask(reference);
  ASSERT_GT(ref.width, 0);
  if (ref.width < 300) {
    dpi = dpi * 300 / ref.width;
    std::snprintf(command, sizeof command, draw.c_str(), dpi);
    ASSERT_EQ(run(command), 0);
    ref = loadMask(reference);
  }
  // The page in drawing units is its size in inches; the import puts its corner at 0,0. The
  // window zoomed to is the page widened to the console window's 4:3 about its centre, and the
  // picture has that shape; the page is then the middle of the picture.
  double w = ref.width / dpi, h = ref.height / dpi;
  double vw = std::max(w, h * 4 / 3), vh = vw * 3 / 4;
  int pw = static_cast<int>(std::lround(vw * dpi)), ph = static_cast<int>(std::lround(vh * dpi));
  fs::path ours = dir / "vexo.png";
  std::ofstream(dir / "run.scr") << "SETVAR PDFIMPORTFILTER 0\nSETVAR PDFIMPORTIMAGEPATH \""
                                 << (dir / "images").string() << "\"\n-PDFIMPORT\n\n"
                                 << c.pdf << "\n"
                                 << c.page << "\n0,0\n1\n0\nZOOM W " << (w - vw) / 2 << "," << (h - vh) / 2
                                 << " " << (w + vw) / 2 << "," << (h + vh) / 2 << "\nPNGOUT \""
                                 << ours.string() << "\" " << pw << " " << ph << "\n";
  std::string vexo = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
                     dir.string() + "' " VX_TEST_BIN_DIR "/vexo --script run.scr > out.txt 2>&1 < /dev/null";
  ASSERT_EQ(run(vexo), 0) << std::ifstream(dir / "out.txt").rdbuf();
  Mask picture = loadMask(ours);
  ASSERT_EQ(picture.width, pw);
  ASSERT_EQ(picture.height, ph);
  Mask mine = crop(picture, (pw - ref.width) / 2, (ph - ref.height) / 2, ref.width, ref.height);
  double score = overlapScore(mine, ref);
  std::printf("[ overlap  ] %s page %d: %.3f (dark pixels: vexo %zu, mutool %zu)\n", c.name, c.page, score,
              mine.count(), ref.count());
  EXPECT_GE(score, c.minimum) << "pictures kept in " << dir;
  if (score >= c.minimum) fs::remove_all(dir);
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
                    PageCase{"text", fixture("text.pdf"), 1, 0.75},
                    PageCase{"google_doc", realPdf("google-doc-document.pdf"), 1, 0.9},
                    PageCase{"pdflatex_image", realPdf("pdflatex-image.pdf"), 1, 0.95},
                    PageCase{"geotopo", realPdf("GeoTopo-komprimiert.pdf"), 1, 0.95},
                    PageCase{"habibi_rotated", realPdf("habibi-rotated.pdf"), 1, 0.4},
                    PageCase{"inline_image", realPdf("inline-image.pdf"), 1, 0.95},
                    PageCase{"grayscale_image", realPdf("grayscale-image.pdf"), 1, 0.95},
                    PageCase{"cmyk_image", realPdf("cmyk-image.pdf"), 1, 0.95},
                    PageCase{"imagemagick_images", realPdf("imagemagick-images.pdf"), 3, 0.95},
                    PageCase{"imagemagick_lzw", realPdf("imagemagick-lzw.pdf"), 1, 0.95},
                    PageCase{"imagemagick_ccitt", realPdf("imagemagick-CCITTFaxDecode.pdf"), 1, 0.95},
                    PageCase{"geotopo_busy", realPdf("GeoTopo-komprimiert.pdf"), 35, 0.5}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
