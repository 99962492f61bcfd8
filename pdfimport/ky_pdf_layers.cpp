// Layers, colours and linetype of imported entities: the layer prefix, the target layer by
// PDFIMPORTLAYERS (found or created once per name), symbol-name repair, the exact-colour table,
// lineweights from line widths, the dashed linetype and the layer-colour bookkeeping.
#include "ky_pdf_layers.h"

#include <algorithm>
#include <cmath>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_messages.h"
#include "pdf_import_settings.h"

using namespace VxPdf;

namespace {

// Counted in UTF-16 units, because it is compared with the size of a u16string.
constexpr size_t kMaxSymbolNameLength = 255;
// The colour index that stands for ByLayer.
constexpr uint16_t kByLayerIndex = 256;

// The repair below tests whole names, single characters and the substitute through this one check,
// so all of them follow the host's own rule.
bool hostAcceptsName(const VxString& name) {
  return VxDbSymbolUtilities::validateSymbolName(name, false) == Vexo::eOk;
}

// True when one of the names in the table starts with the prefix (its first `length`
// characters, the whole name when shorter), without regard to case.
bool prefixTaken(const VxDbLayerTable* table, const VxString& prefix, size_t length) {
  // The head of each name is compared for equality, so a match needs `length` to be exactly the
  // prefix's own length. A name shorter than the prefix never matches, and a record that cannot be
  // opened counts as not taken.
  for (VxDbObjectId id : table->recordIds()) {
    VxDbObjectPointer<VxDbLayerTableRecord> record(id, VxDb::kForRead);
    if (!record) continue;
    const VxString name = record->getName();
    const VxString head(name.view().substr(0, std::min(length, name.length())));
    if (head.compareNoCase(prefix) == 0) return true;
  }
  return false;
}

}  // namespace

// Repairs a name by testing it piece by piece and putting "$" in place of each refused character.
// An empty input leaves both out and changed untouched, so the caller has to initialise them. The
// result is not validated again, so callers still have to check what setName returns.
void makeValidSymbolName(const VxString& in, VxString& out, bool& changed) {
  if (in.isEmpty()) return;
  changed = false;
  if (hostAcceptsName(in)) {
    out = in;
    return;
  }
  out = in;
  // Without an acceptable substitute no repair is possible: out keeps the original text and
  // changed stays false.
  if (!hostAcceptsName(VxString(u"$"))) return;
  std::u16string& text = out.str();
  size_t i = 0;
  while (i < text.size()) {
    size_t unit = 1;
    // A format unit \U+XXXX or \M+XXXXX counts whole, and only when it lies inside the name.
    if (text[i] == u'\\' && i + 2 < text.size() && text[i + 2] == u'+') {
      // The unit is the backslash, the letter, the plus sign and four digits, 7 in all; the M form
      // has five digits and so 8. At i = 3 a \U+ unit needs a text of at least 10 characters; in a
      // shorter one the backslash is tested on its own.
      if (text[i + 1] == u'U' && i + 7 <= text.size()) unit = 7;
      if (text[i + 1] == u'M' && i + 8 <= text.size()) unit = 8;
    }
    const VxString piece(text.substr(i, unit));
    if (!hostAcceptsName(piece)) {
      if (unit != 1) break;
      // One character replaces one character, so the length and the positions still to be visited
      // do not shift.
      text[i] = u'$';
      changed = true;
    }
    i += unit;
  }
  // A name the host would still refuse for its length is cut to the longest it takes.
  if (text.size() > kMaxSymbolNameLength) {
    text.resize(kMaxSymbolNameLength);
    // The cut can fall between the halves of a surrogate pair. A leading half left at the end is
    // dropped, which makes the name 254 units long.
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    changed = true;
  }
}

// The bytes come in blue, green, red order: {0, 0, 255} is red and gives index 1. Only exact
// matches become an index, so {0, 0, 254} stays a true colour, and so does white, which is not in
// the table. The argument itself is returned so that the call can stand inside setColor.
VxCmColor& rgbToCmColor(VxCmColor& color, const uint8_t bgr[3]) {
  const uint8_t b = bgr[0], g = bgr[1], r = bgr[2];
  struct Exact {
    uint8_t r, g, b;
    uint16_t index;
  };
  static constexpr Exact kExact[] = {{0, 0, 0, 7},     {255, 0, 0, 1}, {255, 255, 0, 2}, {0, 255, 0, 3},
                                     {0, 255, 255, 4}, {0, 0, 255, 5}, {255, 0, 255, 6}};
  for (const Exact& e : kExact)
    if (e.r == r && e.g == g && e.b == b) {
      color.setColorIndex(e.index);
      return color;
    }
  color.setRGB(r, g, b);
  return color;
}

void entityLayerName(const VxDbEntity* entity, VxString& name) {
  name = entity ? entity->layer() : VxString();
}

VxString KyPdfLayers::loadText(unsigned id) const {
  VxString text;
  text.loadString(m_resources, id);
  return text;
}

// Has to run before the first assignLayer, which builds its names and cache keys from the prefix.
// Each early return leaves the prefix as it was. If every number up to 999 is taken, the last one
// tried is kept.
void KyPdfLayers::resolveLayerPrefix() {
  VxDbDatabase* db = importWorkingDatabase();
  if (!db || getPdfImportLayers() == PdfImportLayers::kCurrentLayer) return;
  VxDbLayerTable* table = nullptr;
  if (db->getLayerTable(table, VxDb::kForRead) != Vexo::eOk) return;
  m_layerPrefix = loadText(kMsgLayerPrefix);
  if (prefixTaken(table, m_layerPrefix, 4)) {
    const VxString numbered = loadText(kMsgLayerPrefixNumbered);
    for (int n = 2; n <= 999; ++n) {
      m_layerPrefix = VxString::format(numbered.c_str(), n);
      // The compared length grows with the digits of n: 5 for 2 to 9, 6 for 10 to 99, 7 from 100
      // on. It fits only while the numbered text has four characters besides the number; a
      // resource text of another length would never be found taken.
      const size_t k = n < 10 ? 5 : n < 100 ? 6 : 7;
      if (!prefixTaken(table, m_layerPrefix, k)) break;
    }
  }
  static_cast<void>(table->close());  // close() cannot fail
}

// Works in three steps: choose a name by mode, resolve it to a layer id through the cache, the
// layer table or a new record, then set it on the entity. If no id can be had, the entity keeps
// the layer it has.
void KyPdfLayers::assignLayer(VxDbEntity* entity, const VxString& pdfLayerName, bool clipPath) {
  VxDbDatabase* db = importWorkingDatabase();
  if (!entity || !db) return;
  // Comes before the mode is looked at, so clip paths neither set m_usedCurrentLayer nor register
  // a layer for the colour pass.
  if (clipPath) {
    static_cast<void>(entity->setLayer(db->clayer(), true));  // a refused value keeps the default
    return;
  }
  const int mode = getPdfImportLayers();
  auto objectTypeName = [&]() {
    unsigned id = kMsgLayerGeometry;
    if (entity->isKindOf<VxDbHatch>() || entity->isKindOf<VxDbSolid>())
      id = kMsgLayerFills;
    else if (entity->isKindOf<VxDbMText>())
      id = kMsgLayerText;
    else if (entity->isKindOf<VxDbRasterImage>())
      id = kMsgLayerImages;
    return m_layerPrefix + loadText(id);
  };
  VxString name;
  switch (mode) {
    case PdfImportLayers::kCurrentLayer:
      m_usedCurrentLayer = true;
      static_cast<void>(entity->setLayer(db->clayer(), true));  // a refused value keeps the default
      return;
    case PdfImportLayers::kObjectTypeLayers:
      name = objectTypeName();
      break;
    case PdfImportLayers::kPdfLayers:
      // An entity without a PDF layer falls back to the layer of its object type, so it still gets
      // a prefixed name.
      name = pdfLayerName.isEmpty() ? objectTypeName() : m_layerPrefix + pdfLayerName;
      break;
    default:
      name = pdfLayerName;
      break;
  }

  // The key is the name before repair, so a name is repaired only until its layer is found. The
  // lookup inserts a null entry, and a failure leaves it null, so the next entity with this name
  // tries again.
  VxDbObjectId& entry = m_layerCache[name];
  if (entry.isNull()) {
    VxDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, VxDb::kForRead) == Vexo::eOk) {
      if (table->getIdAt(name, entry, false) != Vexo::eOk) entry.setNull();
      static_cast<void>(table->close());  // close() cannot fail
    }
    if (!entry.isNull()) {
      m_colorMap.registerLayer(entry);
    } else {
      // The table is opened for writing only when the read pass found nothing; it was closed above
      // before being opened again.
      if (db->getLayerTable(table, VxDb::kForWrite) != Vexo::eOk) return;
      VxString repaired = name;
      bool changed = false;
      makeValidSymbolName(name, repaired, changed);
      // Only a changed name needs a second lookup, since the original was just not found. This
      // lets two PDF names that are repaired to the same text share one layer.
      if (changed && table->getIdAt(repaired, entry, false) != Vexo::eOk) entry.setNull();
      if (entry.isNull()) {
        auto record = std::make_unique<VxDbLayerTableRecord>();
        VxDbObjectId id;
        // Until add succeeds the unique_ptr owns the record and frees it on failure; ownership is
        // released only afterwards.
        if (record->setName(repaired) == Vexo::eOk && table->add(id, record.get()) == Vexo::eOk) {
          // close() cannot fail.
          static_cast<void>(record.release()->close());  // the database owns it now
          entry = id;
          // Marking the layer as created makes layerColor take its colour from the entities
          // instead of from the record.
          m_colorMap.registerCreatedLayer(id);
        }
      } else {
        m_colorMap.registerLayer(entry);
      }
      static_cast<void>(table->close());  // close() cannot fail
    }
  } else {
    m_colorMap.registerLayer(entry);
  }
  if (!entry.isNull()) static_cast<void>(entity->setLayer(entry, true));  // a refused value keeps the default
}

int32_t KyPdfLayers::lineweightFromWidth(const PDFPathStyle& style, double widthScale) {
  // Points become inches, then millimetres, then hundredths of a millimetre. A 1 point line at
  // scale 1 gives 35.28, which falls in the row up to 37.5 and returns 35; 2 points give 70.56 and
  // return 70.
  const double w = widthScale * style.lineWidth * (1.0 / 72.0) * 25.4 * 100.0;
  if (w < 2.5) return 0;
  struct Row {
    double upTo;
    int32_t weight;
  };
  // The first row whose limit is not below w wins, so the limits must stay in ascending order.
  static constexpr Row kRows[] = {{7.0, 5},     {11.0, 9},    {14.0, 13},   {16.5, 15},   {19.0, 18},
                                  {22.5, 20},   {27.5, 25},   {32.5, 30},   {37.5, 35},   {45.0, 40},
                                  {51.5, 50},   {56.5, 53},   {65.0, 60},   {75.0, 70},   {85.0, 80},
                                  {95.0, 90},   {103.0, 100}, {113.0, 106}, {130.0, 120}, {149.0, 140},
                                  {179.0, 158}, {205.5, 200}};
  for (const Row& row : kRows)
    if (w <= row.upTo) return row.weight;
  return 211;
}

void KyPdfToKrt::applyColor(VxDbEntity* entity, const PDFPathStyle& style) {
  KyPdfStrokeContext path;
  path.importMode = importMode;
  path.widthScale = widthScale;
  // The length of the transformed x unit vector, which a rotation does not change: a = 0, b = 2
  // gives 2.
  path.pageScale = std::hypot(pageTransform.a, pageTransform.b);
  path.filled = isFilledPath;
  path.clip = isClipPath;
  m_layers.applyColor(entity, style, currentLayerName, path);
}

// Sets colour, lineweight and layer in every case; the linetype is added only for a dashed stroke
// that is neither filled nor a clip path.
void KyPdfLayers::applyColor(VxDbEntity* entity, const PDFPathStyle& style, const VxString& pdfLayerName,
                             const KyPdfStrokeContext& path) {
  if (!entity) return;
  VxCmColor color;
  static_cast<void>(
      entity->setColor(rgbToCmColor(color, style.strokeColor), true));  // a refused value keeps the default
  const int32_t weight = (path.importMode & PdfImportMode::kLineweights)
                             ? lineweightFromWidth(style, path.widthScale)
                             : VxDb::kLnWtByLwDefault;
  static_cast<void>(entity->setLineWeight(static_cast<VxDb::LineWeight>(weight),
                                          true));  // a refused value keeps the default
  assignLayer(entity, pdfLayerName, path.clip);
  if ((path.importMode & PdfImportMode::kDashedLinetypes) && style.dashCount > 0 && !path.filled &&
      !path.clip) {
    // Dash lengths in drawing units: the path's width scale, then the page's scale.
    const VxDbObjectId linetype = dashArrayLinetype(style, path.widthScale * path.pageScale);
    if (!linetype.isNull())
      static_cast<void>(entity->setLinetype(linetype, true));  // a refused value keeps the default
  }
}

// Builds a linetype whose name spells out its pattern, so equal patterns meet in the cache or in
// the table. Dashes {3, 1, 2} at scale 1 become 3, -1, 2, -3, 1, -2 with a total of 12; a single
// {3} at scale 2 becomes 6, -6.
VxDbObjectId KyPdfLayers::dashArrayLinetype(const PDFPathStyle& style, double scale) {
  VxDbDatabase* db = importWorkingDatabase();
  if (!db || style.dashCount <= 0 || style.dashCount > PDFPathStyle::kMaxDashes) return VxDbObjectId();
  // An odd array repeats once, as the page does; on and off alternate, an "on" of 0 is a dot.
  std::vector<double> lengths;
  const int count = style.dashCount % 2 ? 2 * style.dashCount : style.dashCount;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    // The sign comes from the position alone: even entries are drawn, odd ones are gaps, whatever
    // sign the array held.
    const double d = std::fabs(style.dashes[i % style.dashCount]) * scale;
    if (!std::isfinite(d)) return VxDbObjectId();
    lengths.push_back(i % 2 ? -d : d);
    total += d;
  }
  // A pattern of nothing but zeros has no length to repeat, so the stroke gets no linetype of its
  // own.
  if (!(total > 0)) return VxDbObjectId();
  VxString name = loadText(kMsgDashedLinetype);
  // Four significant digits are kept, so patterns that agree that far, such as 6 and 6.00001,
  // share the linetype made first.
  for (double d : lengths) name += VxString::format(u" %.4g", std::fabs(d));
  VxString valid;
  bool changed = false;
  makeValidSymbolName(name, valid, changed);
  VxDbObjectId& entry = m_dashLinetypes[valid];
  if (!entry.isNull()) return entry;
  VxDbLinetypeTable* table = nullptr;
  if (db->getLinetypeTable(table, VxDb::kForWrite) != Vexo::eOk) return VxDbObjectId();
  // A linetype already in the drawing under this name is used as it is; its dashes are not
  // compared.
  if (table->getIdAt(valid, entry, false) != Vexo::eOk || entry.isNull()) {
    entry = VxDbObjectId();
    auto record = std::make_unique<VxDbLinetypeTableRecord>();
    // The number of dashes has to be set before the lengths, which are written by index.
    if (record->setName(valid) == Vexo::eOk &&
        record->setNumDashes(static_cast<int>(lengths.size())) == Vexo::eOk) {
      static_cast<void>(record->setPatternLength(total));  // a refused value keeps the default
      // The index is in range.
      for (size_t i = 0; i < lengths.size(); ++i)
        static_cast<void>(record->setDashLengthAt(static_cast<int>(i), lengths[i]));
      VxDbObjectId added;
      if (table->add(added, record.get()) == Vexo::eOk) {
        static_cast<void>(record.release()->close());  // close() cannot fail
        entry = added;
      }
    }
  }
  static_cast<void>(table->close());  // close() cannot fail
  return entry;
}

// Serves the dash chains inferred from separate short strokes, while dashArrayLinetype serves
// explicit arrays and appends lengths to the same base name. Only success is remembered, so a
// failed attempt is repeated on the next call.
VxDbObjectId KyPdfLayers::getDashedLinetype() {
  if (!m_dashedLinetypeId.isNull()) return m_dashedLinetypeId;
  VxDbDatabase* db = importWorkingDatabase();
  if (!db) return m_dashedLinetypeId;
  const VxString name = loadText(kMsgDashedLinetype);
  VxDbLinetypeTable* table = nullptr;
  if (db->getLinetypeTable(table, VxDb::kForWrite) != Vexo::eOk) return m_dashedLinetypeId;
  VxDbObjectId id;
  if (table->getIdAt(name, id, false) == Vexo::eOk && !id.isNull()) {
    static_cast<void>(table->getIdAt(name, m_dashedLinetypeId, true));  // the name was found just above
  } else {
    auto record = std::make_unique<VxDbLinetypeTableRecord>();
    VxDbObjectId added;
    if (record->setName(name) == Vexo::eOk && record->setNumDashes(2) == Vexo::eOk) {
      // The pattern is one unit long, 0.8 drawn and 0.2 gap, so that the entity's linetype scale
      // sets its size: the chain's longest dash is used as that scale, and 5 gives 4 drawn and 1
      // gap.
      static_cast<void>(record->setPatternLength(1.0));  // a refused value keeps the default
      // The index is in range.
      static_cast<void>(record->setDashLengthAt(0, 0.8));
      static_cast<void>(record->setDashLengthAt(1, -0.2));
      if (table->add(added, record.get()) == Vexo::eOk) {
        static_cast<void>(record.release()->close());  // close() cannot fail
        m_dashedLinetypeId = added;
      }
    }
  }
  static_cast<void>(table->close());  // close() cannot fail
  return m_dashedLinetypeId;
}

// The two vectors run in parallel: position i in one belongs to position i in the other, so they
// must grow together.
void CBylayerColorMap::registerLayer(VxDbObjectId layerId) {
  if (std::find(m_layerIds.begin(), m_layerIds.end(), layerId) != m_layerIds.end()) return;
  m_layerIds.push_back(layerId);
  m_layerEntities.emplace_back();
}

void CBylayerColorMap::registerCreatedLayer(VxDbObjectId layerId) {
  m_createdLayerIds.push_back(layerId);
  registerLayer(layerId);
}

bool CBylayerColorMap::isCreated(VxDbObjectId layerId) const {
  return std::find(m_createdLayerIds.begin(), m_createdLayerIds.end(), layerId) != m_createdLayerIds.end();
}

const std::vector<VxDbObjectId>& CBylayerColorMap::layerEntities(size_t index) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::vector<VxDbObjectId> kNone;
  return index < m_layerEntities.size() ? m_layerEntities[index] : kNone;
}

// An entity whose layer was never registered is left out, so the layer has to be registered first.
void CBylayerColorMap::recordEntity(VxDbObjectId layerId, VxDbObjectId entityId) {
  if (m_layerIds.size() != m_layerEntities.size()) return;
  const auto it = std::find(m_layerIds.begin(), m_layerIds.end(), layerId);
  if (it != m_layerIds.end())
    m_layerEntities[static_cast<size_t>(it - m_layerIds.begin())].push_back(entityId);
}

void CBylayerColorMap::layerColor(size_t index, VxCmEntityColor& color) const {
  if (index >= m_layerIds.size()) return;
  const VxDbObjectId layer = m_layerIds[index];
  // A layer the drawing already had keeps its own colour; its entities have no say.
  if (!isCreated(layer)) {
    VxDbObjectPointer<VxDbLayerTableRecord> record(layer, VxDb::kForRead);
    if (record) color = record->entityColor();
    return;
  }
  // A vector keeps the colours in the order they were first seen, which the tie rule below depends
  // on.
  std::vector<std::pair<VxCmEntityColor, size_t>> counts;
  for (VxDbObjectId id : m_layerEntities[index]) {
    VxDbObjectPointer<VxDbEntity> entity(id, VxDb::kForRead);
    if (!entity) continue;
    const VxCmEntityColor c = entity->entityColor();
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
    if (it == counts.end())
      counts.emplace_back(c, 1);
    else
      ++it->second;
  }
  const std::pair<VxCmEntityColor, size_t>* best = nullptr;
  // Strictly greater, so with three red and three blue entities the colour met first stays the
  // best.
  for (const auto& e : counts)
    if (!best || e.second > best->second) best = &e;
  if (best) color = best->first;
}

// Changes entities only, not the layer record; they keep their look only if the layer itself has
// the given colour. The cancelled flag is never cleared here, so the caller has to start it as
// false.
void CBylayerColorMap::setByLayer(size_t index, const VxCmEntityColor& color, bool& cancelled) const {
  if (index >= m_layerEntities.size()) return;
  const std::vector<VxDbObjectId>& ids = m_layerEntities[index];
  // 500 entities give a step of 1 and 500 polls, 2500 give a step of 2 and 1250 polls. The minimum
  // of 1 keeps the modulo below from dividing by zero.
  const size_t step = std::max<size_t>(1, ids.size() / 1000);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i % step == 0 && vxedUsrBrk()) {
      cancelled = true;
      // Entities already switched to ByLayer stay switched; nothing is rolled back here.
      return;
    }
    VxDbObjectPointer<VxDbEntity> entity(ids[i], VxDb::kForWrite);
    if (!entity) continue;
    if (entity->entityColor() == color)
      static_cast<void>(entity->setColorIndex(kByLayerIndex, true));  // a refused value keeps the default
  }
}
