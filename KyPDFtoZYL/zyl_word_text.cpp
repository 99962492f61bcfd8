// Word text: the statistics and text walks over a recognised word, the MText it becomes with
// its style, layer and colour, and the recognition pass body that resolves and commits words.
#include "zyl_word_text.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "ed/vxed_output.h"
#include "ed/vxed_view.h"
#include "pal/pal_files.h"
#include "rx/vxdb_host_services.h"
#include "zyl_box_index.h"
#include "zyl_clustering.h"
#include "zyl_font_resolver.h"
#include "zyl_glyph_geometry.h"
#include "zyl_words.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// Two characters are of one height when they differ by at most this share.
constexpr double kHeightTolerance = 0.2;

bool broken(ZylTextRecognizer& r) {
  if (r.aborted || vxedUsrBrk() == 1) {
    r.aborted = true;
    return true;
  }
  return false;
}

double characterHeight(const VxPdfCluster& c) {
  return c.glyphHeightRatio != 0.0 ? boxHeight(c.extents) / c.glyphHeightRatio : 0.0;
}

// Advance (pen x at the end) and ink x range of a glyph drawn at the font's above value.
struct GlyphSpan {
  double advance = 0.0, inkMin = 0.0, inkMax = 0.0;
};
GlyphSpan glyphSpan(const VxDbZylFile& font, uint16_t code) {
  const ZylGlyphMetrics& g = glyphMetricsAtAbove(font, code);
  GlyphSpan s;
  if (g.status != 0) return s;
  s.advance = g.pen.x;
  if (!g.extents.isEmpty()) {
    s.inkMin = g.extents.minPoint().x;
    s.inkMax = g.extents.maxPoint().x;
  } else {
    s.inkMax = s.advance;
  }
  return s;
}

void appendCharacter(std::u16string& text, uint16_t code) {
  switch (code) {
    case 0:
      break;
    case 0x5C:
      text += u"\\\\";
      break;
    case 0x7B:
      text += u"\\{";
      break;
    case 0x7D:
      text += u"\\}";
      break;
    default:
      text += static_cast<char16_t>(code);
      break;
  }
}

}  // namespace

void getGroupLayerAndColor(const VxPdfCluster& cluster, VxDbObjectId& layer, VxCmColor& color) {
  if (cluster.entityIds.empty()) return;
  VxDbObjectPointer<VxDbEntity> e(cluster.entityIds.front(), VxDb::kForRead);
  if (!e) return;
  layer = e->layerId();
  color = e->color();
}

int makeWordText(ZylTextRecognizer& r, RecognizedWord w, std::unique_ptr<VxDbMText>& mtext) {
  VxDbObjectId layerId;
  VxCmColor color;
  if (!w.clusters.empty()) getGroupLayerAndColor(w.clusters.front(), layerId, color);
  VxString fontName = r.font ? r.font->path : VxString();
  std::stable_sort(w.clusters.begin(), w.clusters.end(), [](const VxPdfCluster& a, const VxPdfCluster& b) {
    return a.extents.minPoint().x < b.extents.minPoint().x;
  });

  // Statistics walk.
  VxDbExtents box;
  double aspectSum = 0.0, heightSum = 0.0, gapSum = 0.0, firstHeight = 0.0;
  size_t aspects = 0, heights = 0, gaps = 0;
  for (size_t i = 0; i < w.clusters.size(); ++i) {
    if (broken(r)) return kZylUserBreak;
    VxPdfCluster& c = w.clusters[i];
    const double h = characterHeight(c);  // before the extension below
    if (c.glyphBottomRatio > 0.0 && !c.extents.isEmpty()) {
      const double down = boxHeight(c.extents) * c.glyphBottomRatio;
      c.extents.addPoint(
          VxGePoint3d(c.extents.minPoint().x, c.extents.minPoint().y - down, c.extents.minPoint().z));
    }
    box.addExt(c.extents);
    if (c.aspectRatio != -1.0) aspectSum += c.aspectRatio, ++aspects;
    if (h != 0.0) {
      heightSum += h, ++heights;
      if (firstHeight == 0.0) firstHeight = h;
    }
    if (i > 0) {
      const double gap = c.extents.minPoint().x - w.clusters[i - 1].extents.maxPoint().x;
      if (gap <= firstHeight * 2.0 / 3.0) gapSum += gap, ++gaps;
    }
  }
  const bool aspectCounts = aspects > w.clusters.size() / 2 && aspects > 0;
  const double meanAspect = aspectCounts ? aspectSum / aspects : 0.0;
  const double meanHeight = heights ? heightSum / heights : 0.0;
  const double meanGap = gaps ? gapSum / gaps : 0.0;

  if (r.calibrating) {
    r.meanCharGap = meanGap != 0.0 ? meanGap : -1.0;
    return 0;
  }

  // Text walk.
  std::u16string text;
  const double H = meanHeight != 0.0 ? meanHeight : firstHeight;
  const double A = w.aspectRatio != -1.0 ? w.aspectRatio : 1.0;
  for (size_t i = 0; i < w.clusters.size(); ++i) {
    if (broken(r)) return kZylUserBreak;
    const VxPdfCluster& c = w.clusters[i];
    if (i > 0 && r.font && r.font->above > 0) {
      const VxPdfCluster& p = w.clusters[i - 1];
      const double above = r.font->above;
      const GlyphSpan prev = glyphSpan(*r.font, p.charCode), cur = glyphSpan(*r.font, c.charCode);
      const double E = ((prev.advance - prev.inkMax) + cur.inkMin) * H * A / above;
      const double S = r.font->spaceAdvance * H * A / above;
      double G = c.extents.minPoint().x - p.extents.maxPoint().x;
      if (S > 0.0) {
        while (E < G && std::fabs(G - (E + S)) <= std::fabs(G - E)) {
          text += u' ';
          G -= S;
        }
      }
    }
    appendCharacter(text, c.charCode);
  }
  VxString contents(text);
  if (aspectCounts && std::fabs(meanAspect - 1.0) > 0.025)
    contents = VxString::format(u"{\\W%lf;%s}", meanAspect, contents.c_str());

  const VxGePoint3d location = box.isEmpty() ? VxGePoint3d() : box.minPoint();
  if (fontName.isEmpty()) fontName = VxString(u"romans");
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  VxString layerName(u"0");
  const VxDbObjectId useLayer = r.useCurrentLayer && db ? db->clayer() : layerId;
  if (!useLayer.isNull()) {
    VxDbObjectPointer<VxDbLayerTableRecord> layer(useLayer, VxDb::kForRead);
    if (layer) layerName = layer->getName();
  }
  VxString fontPath;
  if (lookUpFontFile(fontPath, fontName, vxdbHostApplicationServices()) != VXED_NORMAL)
    return Vexo::eInvalidInput;
  // The text runs along the UCS x axis, as it was read.
  double rotation = 0.0;
  VxGeMatrix3d ucs;
  if (vxdbUcsMatrix(ucs, db) == Vexo::eOk && isUcsRotated(ucs)) {
    const VxGeVector3d x = ucs * VxGeVector3d::kXAxis;
    rotation = std::atan2(x.y, x.x);
    if (rotation < 0) rotation += 2 * 3.141592653589793;
  }
  return createRecognizedMText(mtext, db, contents, location, H, rotation, 1.0, fontPath, layerName, color);
}

void findOrAddTextStyle(const VxString& fontPath, const VxString& name, VxDbDatabase* db,
                        VxDbObjectId& styleId) {
  if (!db) return;
  {
    VxDbTextStyleTable* table = nullptr;
    if (db->getTextStyleTable(table, VxDb::kForRead) != Vexo::eOk) return;
    VxDbObjectId id;
    const bool has = table->getAt(name, id) == Vexo::eOk;
    static_cast<void>(table->close());  // close() cannot fail
    if (has) {
      VxDbObjectPointer<VxDbTextStyleTableRecord> style(id, VxDb::kForRead);
      if (style && !style->isShapeFile()) styleId = id;
      return;
    }
  }
  const VxString full = PAL::FileSystem::absolutePath(fontPath);
  auto record = std::make_unique<VxDbTextStyleTableRecord>();
  VxDbTextStyleTableRecord* raw = record.get();
  if (full.isEmpty() || record->setFileName(PAL::Path::fileName(full)) != Vexo::eOk ||
      record->setName(name) != Vexo::eOk)
    return;
  VxDbTextStyleTable* table = nullptr;
  if (db->getTextStyleTable(table, VxDb::kForWrite) != Vexo::eOk) return;
  std::unique_ptr<VxDbSymbolTableRecord> base = std::move(record);
  VxDbObjectId id;
  if (table->add(id, base) == Vexo::eOk) {
    styleId = id;
    static_cast<void>(raw->close());  // close() cannot fail
  }
  static_cast<void>(table->close());  // close() cannot fail
}

int createRecognizedMText(std::unique_ptr<VxDbMText>& mtext, VxDbDatabase* db, const VxString& contents,
                          const VxGePoint3d& location, double height, double rotation, double baseSize,
                          const VxString& fontPath, const VxString& layerName, const VxCmColor& color) {
  VxDbObjectId styleId;
  // Every drawing has the Standard style.
  if (db) static_cast<void>(VxDbSymbolUtilities::getTextStyleStandardId(styleId, db));
  if (!fontPath.isEmpty()) findOrAddTextStyle(fontPath, PAL::Path::fileName(fontPath), db, styleId);
  if (styleId.isNull()) return Vexo::eInvalidInput;
  auto m = std::make_unique<VxDbMText>();
  // A refused value keeps the default.
  static_cast<void>(m->setTextStyle(styleId));
  static_cast<void>(m->setAttachment(7));
  VxGePoint3d at = location;
  VxGeMatrix3d ucs;
  if (vxdbUcsMatrix(ucs, db) == Vexo::eOk && isUcsRotated(ucs)) at = ucs * at;
  // A refused value keeps the default.
  static_cast<void>(m->setLocation(at));
  static_cast<void>(m->setTextHeight(height != 0.0 ? height : 0.15 * baseSize));
  static_cast<void>(m->setRotation(rotation));
  static_cast<void>(m->setContents(contents));
  static_cast<void>(m->setColor(color, true));
  static_cast<void>(m->setLayer(layerName, true));
  mtext = std::move(m);
  return Vexo::eOk;
}

Vexo::ErrorStatus postRecognizedEntity(std::unique_ptr<VxDbEntity> entity, VxDbObjectId& id) {
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  if (!db || !entity) return Vexo::eMissingPrerequisite;
  VxDbObjectPointer<VxDbBlockTableRecord> space(VxDbSymbolUtilities::getCurrentSpaceId(db), VxDb::kForWrite);
  if (!space) return space.openStatus();
  return space->appendVxDbEntity(id, entity);
}

namespace {

// A cluster of one straight stroke (a line, or a polyline of two points without bulge): the
// shape of I, l, 1 or - in many fonts, and of every frame and divider line.
bool isPlainStroke(const VxPdfCluster& c) {
  if (c.entityIds.size() != 1) return false;
  VxDbObjectPointer<VxDbEntity> e(c.entityIds.front(), VxDb::kForRead);
  if (!e) return false;
  if (VxDbLine::cast(e.get())) return true;
  const VxDbPolyline* p = VxDbPolyline::cast(e.get());
  return p && p->numVerts() == 2 && !p->isClosed() && p->vertices()[0].bulge == 0.0;
}

// Words of several characters, not all of them plain strokes: text beyond doubt.
bool isStrongWord(const RecognizedWord& w) {
  if (w.clusters.size() < 2 || !(w.charHeight > 0.0)) return false;
  return std::any_of(w.clusters.begin(), w.clusters.end(),
                     [](const VxPdfCluster& c) { return !isPlainStroke(c); });
}

}  // namespace

double typicalCharacterHeight(const std::vector<RecognizedWord>& words, double fallback) {
  // One entry per character, so that a word counts by its size.
  std::vector<double> heights, all;
  for (const RecognizedWord& w : words) {
    if (!(w.charHeight > 0.0)) continue;
    const bool strong = isStrongWord(w);
    for (size_t k = 0; k < w.clusters.size(); ++k) {
      all.push_back(w.charHeight);
      if (strong) heights.push_back(w.charHeight);
    }
  }
  if (heights.empty()) heights.swap(all);
  if (heights.empty()) return fallback;
  std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                   heights.end());
  return heights[heights.size() / 2];
}

std::vector<bool> wordsWithEvidence(const std::vector<RecognizedWord>& words) {
  std::vector<double> textHeights;
  std::vector<bool> out(words.size(), false);
  for (size_t i = 0; i < words.size(); ++i)
    if (isStrongWord(words[i])) {
      out[i] = true;
      textHeights.push_back(words[i].charHeight);
    }
  std::sort(textHeights.begin(), textHeights.end());
  for (size_t i = 0; i < words.size(); ++i) {
    if (out[i]) continue;
    // A lone character, or a run of plain strokes, is text only beside text of its height.
    const double h = words[i].charHeight;
    if (!(h > 0.0)) continue;
    auto it = std::lower_bound(textHeights.begin(), textHeights.end(), h / (1.0 + kHeightTolerance));
    out[i] = it != textHeights.end() && *it <= h * (1.0 + kHeightTolerance);
  }
  return out;
}

size_t countCurvesBesideWords(const ZylTextRecognizer& r, const std::vector<size_t>& wordIndices) {
  if (wordIndices.empty() || r.entityIds.empty()) return 0;
  // Each word's line: its box lengthened by two character heights each way, from a little
  // below the baseline to above its tallest character.
  std::vector<VxDbExtents> bands;
  std::vector<double> heights;
  double pitch = 0.0;
  for (size_t i : wordIndices) {
    const RecognizedWord& w = r.words[i];
    VxDbExtents box;
    for (const VxPdfCluster& c : w.clusters) box.addExt(c.extents);
    const double h = w.charHeight > 0.0 ? w.charHeight : boxHeight(box);
    if (box.isEmpty() || !(h > 0.0)) continue;
    bands.emplace_back(VxGePoint3d(box.minPoint().x - 2 * h, w.baseline - 0.4 * h, 0),
                       VxGePoint3d(box.maxPoint().x + 2 * h, w.baseline + 1.2 * h, 0));
    heights.push_back(h);
    pitch = std::max(pitch, h);
  }
  ZylBoxIndex index(4 * pitch);
  for (size_t k = 0; k < bands.size(); ++k) index.insert(k, bands[k]);
  size_t count = 0;
  std::vector<size_t> near;
  for (const VxDbObjectId& id : r.entityIds) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    if (!e) continue;
    VxDbExtents box;
    addEntityExtents(e.get(), box, false);
    if (box.isEmpty()) continue;
    const VxGePoint3d mid = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
    index.query(VxDbExtents(mid, mid), near);
    const double size = std::max(boxWidth(box), boxHeight(box));
    for (size_t k : near)
      if (size <= 1.5 * heights[k]) {
        ++count;
        break;
      }
  }
  return count;
}

bool matchAndCreateText(ZylTextRecognizer& r) {
  groupRecognizedClusters(r);
  groupClustersIntoWords(r, r.words);
  auto stop = [&r] {
    r.words.clear();
    return false;
  };

  if (r.calibrating) {
    std::vector<VxDbExtents> boxes(r.words.size());
    size_t largest = 0;
    double pitch = 0.0;
    for (size_t i = 0; i < r.words.size(); ++i) {
      if (broken(r)) return stop();
      for (const VxPdfCluster& c : r.words[i].clusters) boxes[i].addExt(c.extents);
      pitch = std::max(pitch, boxHeight(boxes[i]));
      if (r.words[i].clusters.size() > r.words[largest].clusters.size()) largest = i;
    }
    // Overlapping words, found through a grid of their boxes: the one with fewer characters
    // (the later one on a tie) is dissolved, sweep after sweep until none overlap.
    ZylBoxIndex index(pitch > 0.0 ? 4.0 * pitch : 1.0);
    for (size_t i = 0; i < boxes.size(); ++i) index.insert(i, boxes[i]);
    std::vector<size_t> dissolved;  // descending
    std::vector<size_t> near;
    for (bool any = true; any;) {
      any = false;
      for (size_t a = 0; a < r.words.size(); ++a) {
        if (broken(r)) return stop();
        if (!index.contains(a)) continue;
        index.query(boxes[a], near);
        for (size_t b : near) {
          if (b == a) continue;
          const size_t loser = r.words[a].clusters.size() < r.words[b].clusters.size() ? a : b;
          const std::vector<VxPdfCluster>& cs = r.words[loser].clusters;
          for (size_t k = cs.size(); k-- > 0;) dissolveCluster(r, cs[k]);
          dissolved.insert(std::upper_bound(dissolved.begin(), dissolved.end(), loser, std::greater<>()),
                           loser);
          index.remove(loser);
          any = true;
          break;
        }
      }
    }
    for (size_t i = 0; i < r.words.size(); ++i) {
      if (broken(r)) return stop();
      if (i == largest) {
        std::unique_ptr<VxDbMText> none;
        makeWordText(r, r.words[i], none);
      }
    }
    for (size_t i : dissolved) r.words.erase(r.words.begin() + static_cast<std::ptrdiff_t>(i));
    r.referenceHeight = typicalCharacterHeight(r.words, r.referenceHeight);
    std::vector<VxPdfCluster> kept;
    for (const RecognizedWord& w : r.words)
      for (const VxPdfCluster& c : w.clusters) kept.push_back(c);
    std::reverse(kept.begin(), kept.end());  // each went to the front in turn
    r.clusters.insert(r.clusters.begin(), std::make_move_iterator(kept.begin()),
                      std::make_move_iterator(kept.end()));
    r.words.clear();
    return false;
  }

  if (!r.committing) {
    r.referenceHeight = typicalCharacterHeight(r.words, r.referenceHeight);
    return true;
  }

  dissolveAllClusters(r);
  r.textRate = 0.0;
  // Words without evidence of being text go back to the curves; the rest are made first, so
  // that a word whose text cannot be made counts as not converted.
  const std::vector<bool> evidence = wordsWithEvidence(r.words);
  std::vector<std::pair<size_t, std::unique_ptr<VxDbMText>>> made;
  std::vector<size_t> convertedWords;
  for (size_t i = 0; i < r.words.size(); ++i) {
    if (broken(r)) return stop();
    std::unique_ptr<VxDbMText> m;
    if (!evidence[i] || makeWordText(r, r.words[i], m) != 0 || !m) {
      if (r.aborted) return stop();
      dissolveWord(r, r.words[i]);
      continue;
    }
    made.emplace_back(i, std::move(m));
    convertedWords.push_back(i);
  }
  // How closely the font fits: the match rings, and how far each character's proportions
  // stray from its word's (text drawn with the font has one proportion throughout; a similar
  // font reads the same shapes at varying proportions).
  size_t converted = 0, characters = 0;
  double closeness = 0.0;
  for (size_t i : convertedWords) {
    double logSum = 0.0;
    size_t logs = 0;
    for (const VxPdfCluster& c : r.words[i].clusters)
      if (c.aspectRatio > 0.0) {
        logSum += std::log(c.aspectRatio);
        ++logs;
      }
    const double meanLog = logs ? logSum / double(logs) : 0.0;
    for (const VxPdfCluster& c : r.words[i].clusters) {
      converted += c.entityIds.size();
      closeness += c.matchRing;
      if (c.aspectRatio > 0.0) closeness += 10.0 * std::fabs(std::log(c.aspectRatio) - meanLog);
      ++characters;
    }
  }
  r.meanMatchRing = characters ? closeness / double(characters) : 0.0;
  const size_t participating = converted + countCurvesBesideWords(r, convertedWords);
  r.textRate = participating ? double(converted) / double(participating) : 0.0;
  if (r.threshold > r.textRate || made.empty()) {
    for (size_t i : convertedWords) dissolveWord(r, r.words[i]);
    r.words.clear();
    return false;
  }
  for (auto& [i, m] : made) {
    VxDbMText* raw = m.get();
    VxDbObjectId id;
    if (postRecognizedEntity(std::move(m), id) != Vexo::eOk) {
      dissolveWord(r, r.words[i]);  // not posted: the entity is deleted and the word's curves stay
      continue;
    }
    static_cast<void>(raw->close());  // close() cannot fail
    if (!id.isNull()) r.createdIds.push_back(id);
    for (const VxPdfCluster& c : r.words[i].clusters)
      r.eraseIds.insert(r.eraseIds.end(), c.entityIds.begin(), c.entityIds.end());
  }
  r.words.clear();
  return true;
}
