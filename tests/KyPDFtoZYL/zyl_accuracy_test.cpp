// The recognition over whole drawings at the default settings, measured the way a user judges
// it: how many characters and whole strings come back, how far the texts sit from where they
// were drawn and at what angle, and which curves were kept or erased wrongly. Each scene is a
// drawing of its own; the figures over all of them are printed and held to their goals.
#include <cstdio>
#include <map>

#include "zyl_font_cache.h"
#include "zyl_recognition_run.h"
#include "zyl_recognition_test_support.h"
#include "zyl_scenes.h"
#include "zyl_text_settings.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The text of an MText's contents without a width-factor wrapper.
std::string plainContents(const VxDbMText& m) {
  std::string s = m.contents().toUtf8();
  if (s.rfind("{\\W", 0) == 0 && s.back() == '}') {
    const size_t semi = s.find(';');
    if (semi != std::string::npos) s = s.substr(semi + 1, s.size() - semi - 2);
  }
  return s;
}

double angleDifference(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 2 * kPi);
  return std::min(d, 2 * kPi - d);
}

// What a scene gave back.
struct Tally {
  size_t characters = 0, charactersRight = 0;
  size_t strings = 0, stringsExact = 0;
  double worstPosition = 0.0;  // in text heights, over the strings read exactly
  double worstAngle = 0.0;     // degrees
  size_t textKept = 0;         // text curves left in the drawing
  size_t geometryErased = 0;   // curves that were not text, erased
  std::vector<std::string> misses;

  void add(const Tally& t) {
    characters += t.characters;
    charactersRight += t.charactersRight;
    strings += t.strings;
    stringsExact += t.stringsExact;
    worstPosition = std::max(worstPosition, t.worstPosition);
    worstAngle = std::max(worstAngle, t.worstAngle);
    textKept += t.textKept;
    geometryErased += t.geometryErased;
    misses.insert(misses.end(), t.misses.begin(), t.misses.end());
  }
  double characterAccuracy() const { return characters ? double(charactersRight) / characters : 1.0; }
  double exactShare() const { return strings ? double(stringsExact) / strings : 1.0; }
};

class RecognitionAccuracyTest : public SimplexRecogFixture {
protected:
  void SetUp() override {
    SimplexRecogFixture::SetUp();
    font = std::make_unique<VxDbZylFile>(simplex.fontPath);
  }

  // The default settings with the one test font.
  VxPdfZylTextSettings defaults() const {
    const VxPdfZylText::SettingsDefaults d{VxString()};
    auto data = std::make_unique<VxPdfZylTextSettingsData>(VxPdfZylTextSettingsData::fromDefaults(d));
    data->fonts.push_back({1, simplex});
    return VxPdfZylTextSettings(std::move(data));
  }

  // A new drawing for the next scene.
  RecogScene& scene() {
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    current = std::make_unique<RecogScene>(*db, *font);
    return *current;
  }

  // Runs the recognition over everything the scene drew and measures it.
  Tally recognise(const std::string& name) {
    const RecogScene& s = *current;
    RecognitionOutcome outcome;
    recognizeCurves(s.all(), defaults(), VxRxResourceInstance(), outcome);
    clearGlyphTemplateCache();

    std::vector<const VxDbMText*> made;
    std::vector<VxDbObjectPointer<VxDbMText>> open;
    {
      VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
      for (const VxDbObjectId& id : space->entityIds()) {
        open.emplace_back(id, VxDb::kForRead);
        if (!open.back())
          open.pop_back();
        else
          made.push_back(open.back().get());
      }
    }
    Tally t;
    std::vector<bool> used(made.size(), false);
    for (const SceneText& e : s.texts) {
      // The texts whose insertion point lies on this string's line, in reading order.
      std::vector<std::pair<double, size_t>> hits;
      for (size_t k = 0; k < made.size(); ++k) {
        const VxGeVector3d d = made[k]->location() - e.inkStart;
        const double along = d.x * std::cos(e.angle) + d.y * std::sin(e.angle);
        const double across = -d.x * std::sin(e.angle) + d.y * std::cos(e.angle);
        if (along > -0.5 * e.height && along < e.length + 0.5 * e.height &&
            std::fabs(across) < 0.6 * e.height)
          hits.emplace_back(along, k);
      }
      std::sort(hits.begin(), hits.end());
      std::string got;
      for (const auto& [along, k] : hits) {
        got += (got.empty() ? "" : " ") + plainContents(*made[k]);
        used[k] = true;
      }
      const size_t distance = editDistance(e.text, got);
      t.characters += e.text.size();
      t.charactersRight += e.text.size() - std::min(distance, e.text.size());
      ++t.strings;
      if (got == e.text) {
        ++t.stringsExact;
      } else {
        t.misses.push_back(name + ": \"" + e.text + "\" read \"" + got + "\"");
      }
      // Position and angle of the strings read right (a string missing its first letter starts
      // elsewhere, which its character count already shows).
      if (got == e.text) {
        const VxDbMText& first = *made[hits.front().second];
        t.worstPosition = std::max(t.worstPosition, (first.location() - e.inkStart).length() / e.height);
        t.worstAngle = std::max(t.worstAngle, angleDifference(first.rotation(), e.angle) / kDeg);
      }
    }
    for (size_t k = 0; k < made.size(); ++k)
      if (!used[k]) t.misses.push_back(name + ": stray text \"" + plainContents(*made[k]) + "\"");
    auto alive = [](const VxDbObjectId& id) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      return static_cast<bool>(e);
    };
    for (const VxDbObjectId& id : s.textCurves) t.textKept += alive(id);
    for (const VxDbObjectId& id : s.geometry) t.geometryErased += !alive(id);
    return t;
  }

  std::unique_ptr<VxDbZylFile> font;
  std::unique_ptr<RecogScene> current;
};

TEST_F(RecognitionAccuracyTest, DrawingsAtTheDefaultSettings) {
  std::map<std::string, Tally> tallies;

  // Lone shapes, each a drawing of its own, stay geometry.
  {
    scene().line(100, 0, 100, 360);
    tallies["lone line"] = recognise("lone line");
    scene().circle(50, 50, 10);
    tallies["lone circle"] = recognise("lone circle");
    scene().polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    tallies["lone square"] = recognise("lone square");
    scene().polyline({{0, 20}, {0, 0}, {12, 0}});
    tallies["lone L"] = recognise("lone L");
    RecogScene& cross = scene();
    cross.line(-5, 0, 5, 0);
    cross.line(0, -5, 0, 5);
    tallies["lone cross"] = recognise("lone cross");
    scene().line(0, 0, 30, 40);
    tallies["lone diagonal"] = recognise("lone diagonal");
  }

  // A sheet: frame, title block with dividers and its entries, circles with notes beside them.
  {
    RecogScene& s = scene();
    s.rectangle(0, 0, 420, 297);
    s.rectangle(10, 10, 410, 287);
    s.rectangle(230, 10, 410, 60);
    s.line(230, 35, 410, 35);
    s.line(320, 10, 320, 60);
    s.text("PUMP ROOM B3", 5.0, {236, 45, 0});
    s.text("DRAWN: K. SMITH", 3.5, {236, 20, 0});
    s.text("SCALE 1:50", 3.5, {326, 45, 0});
    s.text("SHEET 2 OF 7", 3.5, {326, 20, 0});
    for (int k = 0; k < 4; ++k) {
      const double y = 240 - 45.0 * k;
      s.circle(60, y, 15);
      s.circle(60, y, 4);
      s.text("Gate " + std::to_string(k + 1) + " at 40 mm", 3.5, {82, y - 1.75, 0});
      s.line(30, y, 90 + 60, y + 30);
    }
    s.text("NOTES: CHECK EVERY JOINT", 3.5, {250, 200, 0});
    tallies["sheet"] = recognise("sheet");
  }

  // Text at several angles: each is read along its own baseline and gets its angle.
  {
    RecogScene& s = scene();
    const double angles[] = {0, 5, 30, 90, 180};
    for (size_t k = 0; k < 5; ++k) {
      const double a = angles[k] * kDeg;
      s.text("Turn " + std::to_string(int(angles[k])) + " degrees", 5.0, {200.0 + 150.0 * k, 200.0, 0}, a);
    }
    tallies["angles"] = recognise("angles");
  }

  // A paragraph of 300 words with tight line spacing: 1.4 text heights from line to line, so
  // that the descenders of one line end 0.07 text heights above the capitals of the next.
  {
    RecogScene& s = scene();
    const std::vector<std::string> lines = sceneLines(sceneWords(300), 60);
    for (size_t k = 0; k < lines.size(); ++k) s.text(lines[k], 2.5, {0, -1.4 * 2.5 * double(k), 0});
    tallies["paragraph"] = recognise("paragraph");
  }

  // A long paragraph whose lines all start in one column: the dot of an i lies as near the
  // descenders of the line above as its own stem, and a line's first character meets the
  // characters above and below it before any of its own line.
  {
    RecogScene& s = scene();
    const std::vector<std::string> lines = sceneLines(sceneWords(1300, 11), 60);
    for (size_t k = 0; k < lines.size(); ++k) s.text(lines[k], 2.5, {0, -1.4 * 2.5 * double(k), 0});
    tallies["long paragraph"] = recognise("long paragraph");
  }

  // Small text at 60 positions, coordinates rounded to 0.02 mm.
  {
    RecogScene& s = scene();
    for (int k = 0; k < 60; ++k)
      s.text("R" + std::to_string(100 + 7 * k), 2.0,
             {13.37 * (k % 6) + 0.011 * k, 9.13 * (k / 6) + 0.007 * k, 0}, 0.0, 0.02);
    tallies["small"] = recognise("small");
  }

  // Strings with dashes.
  {
    RecogScene& s = scene();
    const char* const texts[] = {"-42", "x-y", "-7.5", "A-B-C", "--5"};
    for (int k = 0; k < 5; ++k) s.text(texts[k], 5.0, {0, 20.0 * k, 0});
    tallies["dashes"] = recognise("dashes");
  }

  // Tighter line spacing, 1.15 text heights: descenders reach 0.18 text heights into the
  // capitals of the next line, so strokes of two lines cross. Held to a floor of its own.
  Tally tight;
  {
    RecogScene& s = scene();
    const std::vector<std::string> lines = sceneLines(sceneWords(300, 3), 60);
    for (size_t k = 0; k < lines.size(); ++k) s.text(lines[k], 2.5, {0, -1.15 * 2.5 * double(k), 0});
    tight = recognise("tight 1.15");
    for (auto& m : tight.misses) std::printf("  %s\n", m.c_str());
  }

  Tally all;
  for (const auto& [name, t] : tallies) {
    std::printf(
        "%-14s chars %5zu/%-5zu strings %3zu/%-3zu pos %.3f h angle %.2f deg text kept %zu geometry erased "
        "%zu\n",
        name.c_str(), t.charactersRight, t.characters, t.stringsExact, t.strings, t.worstPosition,
        t.worstAngle, t.textKept, t.geometryErased);
    all.add(t);
  }
  for (const std::string& m : all.misses) std::printf("  %s\n", m.c_str());
  std::printf(
      "character accuracy %.2f %%, exact strings %.2f %%, worst position %.3f h, worst angle %.2f deg, "
      "text curves kept %zu, geometry erased %zu\n",
      100 * all.characterAccuracy(), 100 * all.exactShare(), all.worstPosition, all.worstAngle, all.textKept,
      all.geometryErased);
  EXPECT_GE(all.characterAccuracy(), 0.99);
  EXPECT_GE(all.exactShare(), 0.95);
  EXPECT_EQ(all.geometryErased, 0u);
  EXPECT_LT(all.worstPosition, 0.05);
  EXPECT_LT(all.worstAngle, 0.5);

  std::printf("tight 1.15     chars %5zu/%-5zu strings %3zu/%-3zu geometry erased %zu\n",
              tight.charactersRight, tight.characters, tight.stringsExact, tight.strings,
              tight.geometryErased);
  EXPECT_GE(tight.characterAccuracy(), 0.9);
  EXPECT_EQ(tight.geometryErased, 0u);
}

}  // namespace
