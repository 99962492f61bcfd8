// Fixtures of the TVQ underlay tests: a package whose sheets have known geometry, written from
// N3R streams of our own writer (through tvqpack, as a user makes one), a protected copy, and a
// temporary folder that HOME and XDG_CONFIG_HOME point into.
//
// Sheet 1 "Plan": paper (0,0)-(100,50) millimetres ("millimters"), 10 N3R units a millimetre,
// a 4 x 2 thumbnail, layers Red and Blue. Primitives (markers from 1974):
//   0 dark green filled band (100,420)-(900,480), no layer -> paper (10,42)-(90,48)
//   1 black polyline (0,0)-(1000,0)-(1000,500)             -> paper (0,0)-(100,0)-(100,50)
//   2 black circle centre (500,250) radius 100             -> paper centre (50,25) radius 10
//   3 red filled square (100,100)-(400,400) on Red         -> paper (10,10)-(40,40)
//   4 blue filled square (600,100)-(900,400) on Blue       -> paper (60,10)-(90,40)
// Sheet 2 "3": one line. Sheet 3 "Notes": one line, no paper.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/printer/printer_fixtures.h"

namespace tvq_test {

using printer_test::n3rStream;
using printer_test::polyline;
using printer_test::setColor;
using printer_test::setLayer;
using printer_test::TempFolder;
using printer_test::writeBytes;

inline constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kDarkGreen = 0xFF006400u,
                               kBlack = 0xFF000000u;

// Graphics markers of the plan's primitives.
inline constexpr std::intptr_t kBand = 1974, kPolyline = 1975, kCircle = 1976, kRedSquare = 1977,
                               kBlueSquare = 1978;

inline void square(ZT_File& f, int x1, int y1, int x2, int y2) {
  std::vector<ZT_Logical_Point> points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  ZT_Polygon polygon(4, points.data(), true);
  EXPECT_EQ(ZT_Result::Ok, polygon.write(f));
}

inline std::vector<std::uint8_t> planStream() {
  return n3rStream([](ZT_File& f) {
    setColor(f, kDarkGreen);
    square(f, 100, 420, 900, 480);
    setColor(f, kBlack);
    polyline(f, {{0, 0}, {1000, 0}, {1000, 500}});
    ZT_Outline_Ellipse circle({500, 250}, 100, 100, 0, 65536);
    EXPECT_EQ(ZT_Result::Ok, circle.write(f));
    setLayer(f, 1, u"Red");
    setColor(f, kRed);
    square(f, 100, 100, 400, 400);
    setLayer(f, 2, u"Blue");
    setColor(f, kBlue);
    square(f, 600, 100, 900, 400);
  });
}

inline std::vector<std::uint8_t> lineStream() {
  return n3rStream([](ZT_File& f) {
    setColor(f, kBlack);
    polyline(f, {{0, 0}, {100, 50}});
  });
}

// Runs tvqpack; its exit status.
inline int runTvqpack(const std::string& arguments) {
  const std::string command = std::string(VX_TEST_BIN_DIR) + "/tvqpack " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? 0 : 1;
}

// Writes the package "plan.tvq" (and "locked.tvq", protected with "open sesame") into the
// folder, with a paper colour of its own when given.
inline std::string writePlanPackage(const TempFolder& folder, const std::string& name = "plan.tvq",
                                    const std::string& paperColor = "#FFFFFF",
                                    const std::string& password = "") {
  writeBytes(folder.path("plan.n3r"), planStream());
  writeBytes(folder.path("line.n3r"), lineStream());
  writeBytes(folder.path("thumb.png"), printer_test::thumbnailPng());
  std::ofstream(folder.path("plan.json")) << R"({"format": "tvq-package", "version": 1, "sheets": [
             {"name": "Plan", "stream": "plan.n3r", "thumbnail": "thumb.png",
              "paper": {"min": [0, 0], "max": [100, 50], "color": ")"
                                          << paperColor << R"("}, "units": "millimters",
              "transform": [10,0,0,0, 0,10,0,0, 0,0,1,0, 0,0,0,1], "layers": ["Red", "Blue"]},
             {"name": "3", "stream": "line.n3r", "paper": {"min": [0, 0], "max": [10, 5]}, "units": "millimeters"},
             {"name": "Notes", "stream": "line.n3r", "units": "furlongs"}]})";
  std::string arguments = folder.path("plan.json") + " " + folder.path(name);
  if (!password.empty()) {
    std::ofstream(folder.path("password.txt")) << password << "\n";
    arguments = "--password-file " + folder.path("password.txt") + " " + arguments;
  }
  if (runTvqpack(arguments) != 0) throw std::runtime_error("tvqpack failed for " + name);
  return folder.path(name);
}

// A package whose only sheet's stream is not N3R (the sheet does not open).
inline std::string writeBrokenPackage(const TempFolder& folder) {
  RNZ::KyPackageSheet sheet;
  sheet.name = u"Broken";
  sheet.stream = "sheets/1.n3r";
  std::string error;
  const std::string path = folder.path("broken.tvq");
  if (!RNZ::kyWritePackage(path, {sheet}, {{"sheets/1.n3r", {'n', 'o', 't', ' ', 'n', '3', 'r'}}}, "", error))
    throw std::runtime_error(error);
  return path;
}

inline VxString wide(const std::string& utf8) {
  return VxString::fromUtf8(utf8);
}

}  // namespace tvq_test
