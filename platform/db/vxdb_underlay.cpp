// The underlay framework's drawing side: the items' default answers, the colour adjustment
// and HSL conversions, TVQ definitions and references, the sheets kept for definitions, and
// attaching a sheet.
#include "db/vxdb_underlay.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "rx/vxdb_host_services.h"

VX_RX_DEFINE_MEMBERS(VxDbTvqDefinition, VxDbUnderlayDefinition)
VX_RX_DEFINE_MEMBERS(VxDbTvqReference, VxDbUnderlayReference)

namespace {
[[maybe_unused]] const bool g_registered = [] {
  VxDbTvqDefinition::desc();
  VxDbTvqReference::desc();
  return true;
}();
}  // namespace

// ---- items: what a sheet that does not say otherwise answers

Vexo::ErrorStatus VxDbUnderlayItem::getThumbnail(const void*& bitmap) const {
  bitmap = nullptr;
  return Vexo::eNoThumbnail;
}
Vexo::ErrorStatus VxDbUnderlayItem::sheetExtents(VxGePoint2d&, VxGePoint2d&) const {
  return Vexo::eSheetNotOpened;
}
unsigned VxDbUnderlayItem::sheetUnits() const {
  return 0;
}
bool VxDbUnderlayItem::usesGeometryExtents() const {
  return false;
}
Vexo::ErrorStatus VxDbUnderlayItem::draw(const void*, VxGiViewportDraw*, const VxDbUnderlayDrawContext&) {
  return Vexo::eSheetNotOpened;
}
Vexo::ErrorStatus VxDbUnderlayItem::sheetTransform(VxGeMatrix3d& matrix) const {
  matrix = VxGeMatrix3d::kIdentity;
  return Vexo::eOk;
}
Vexo::ErrorStatus VxDbUnderlayItem::snapPoints(const VxGeMatrix3d&, int, std::intptr_t, const VxGePoint3d&,
                                               const VxGePoint3d&, const VxGeMatrix3d&,
                                               std::vector<VxGePoint3d>&, std::vector<int>&) const {
  return Vexo::eOk;
}
VxDbEntity* VxDbUnderlayItem::getSubentity(const VxGeMatrix3d&, std::intptr_t) const {
  return nullptr;
}
Vexo::ErrorStatus VxDbUnderlayItem::intersections(const VxGeMatrix3d&, const VxDbEntity*, int, const void*,
                                                  std::vector<VxGePoint3d>&, std::intptr_t,
                                                  std::intptr_t) const {
  return Vexo::eOk;
}
int VxDbUnderlayItem::layerCount() const {
  return -1;
}
Vexo::ErrorStatus VxDbUnderlayItem::layerAt(int, VxUnderlayLayer&) const {
  return Vexo::eIndexOutOfRange;
}
DrawableOwnerDraw* VxDbUnderlayItem::newOwnerDraw(const int[4], const VxGeMatrix3d&, const VxGeMatrix3d&,
                                                  unsigned, const VxDbUnderlayDrawContext&, std::vector<int>&,
                                                  const std::vector<VxGePoint3d>&) {
  return nullptr;
}

// ---- colours

void vxdbConvertRgbToHsl(const double rgb[3], double hsl[3]) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  double l = (hi + lo) / 2, d = hi - lo;
  double h = 0, s = 0;
  if (d > 0) {
    s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    if (hi == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  hsl[0] = h, hsl[1] = s, hsl[2] = l;
}

namespace {
double hueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}
}  // namespace

void vxdbConvertHslToRgb(const double hsl[3], double rgb[3]) {
  double h = hsl[0] - std::floor(hsl[0]), s = std::clamp(hsl[1], 0.0, 1.0), l = std::clamp(hsl[2], 0.0, 1.0);
  if (s == 0) {
    rgb[0] = rgb[1] = rgb[2] = l;
    return;
  }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  rgb[0] = hueToRgb(p, q, h + 1.0 / 3);
  rgb[1] = hueToRgb(p, q, h);
  rgb[2] = hueToRgb(p, q, h - 1.0 / 3);
}

void VxDbUnderlayHost::getAdjustedColor(double out[3], const double rgb[3], const double background[3],
                                        const double targetHsl[3], const VxDbUnderlayDrawContext& context) {
  double c[3] = {rgb[0], rgb[1], rgb[2]};
  if (context.monochrome) {
    double grey = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    c[0] = c[1] = c[2] = grey;
  }
  double fade = std::min<int>(context.fade, 100) / 100.0;
  for (int i = 0; i < 3; ++i) c[i] += (background[i] - c[i]) * fade;
  double contrast = context.contrast == 0 ? 1.0 : std::min<int>(context.contrast, 100) / 100.0;
  if (contrast < 1) {
    // Lightness drawn towards the target's; hue and saturation kept.
    double hsl[3];
    vxdbConvertRgbToHsl(c, hsl);
    hsl[2] = targetHsl[2] + (hsl[2] - targetHsl[2]) * contrast;
    vxdbConvertHslToRgb(hsl, c);
  }
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(c[i], 0.0, 1.0);
}

// ---- sheets kept for definitions

namespace {

struct KeptSheet {
  VxDbUnderlayHost* host = nullptr;
  VxDbDatabase* database = nullptr;  // the drawing of the definition
  VxString path, itemName;
  std::unique_ptr<VxDbUnderlayFile> file;
  std::unique_ptr<VxDbUnderlayItem> item;
};

// Never destroyed: the sheets are the underlay host's module's objects, which must not be
// deleted after that module is unmapped at the process's end (vxdbUnloadUnderlay lets them go
// while it is loaded). Keyed by the definition's stub, which stays valid as long as its
// drawing: the entries of a drawing go with it (vxdbForgetUnderlaySheetsOf), so a key is never
// a freed stub, and two drawings never share one.
std::map<VxDbStub*, KeptSheet>& keptSheets() {
  static auto* kept = new std::map<VxDbStub*, KeptSheet>;
  return *kept;
}

void releaseKept(KeptSheet& sheet) {
  // Items go before their files.
  sheet.item.reset();
  sheet.file.reset();
}

}  // namespace

Vexo::ErrorStatus vxdbUnderlayItemOf(VxDbUnderlayDefinition* definition, VxDbUnderlayItem*& item,
                                     const char16_t* password) {
  item = nullptr;
  if (!definition) return Vexo::eInvalidInput;
  VxDbUnderlayHost* host = vxdbCurrentTvqHost();
  if (!host) return Vexo::eNoUnderlay;
  VxDbObjectId id = definition->objectId();
  auto& kept = keptSheets();
  // Sheets of a host that is no longer current are let go.
  for (auto k = kept.begin(); k != kept.end();) {
    if (k->second.host == host) {
      ++k;
      continue;
    }
    releaseKept(k->second);
    k = kept.erase(k);
  }
  auto it = id.isNull() ? kept.end() : kept.find(id.stub());
  if (it != kept.end() && it->second.host == host && it->second.path == definition->getSourceFileName() &&
      it->second.itemName == definition->getItemName() && it->second.item) {
    item = it->second.item.get();
    return Vexo::eOk;
  }
  KeptSheet sheet;
  sheet.host = host;
  sheet.path = definition->getSourceFileName();
  sheet.itemName = definition->getItemName();
  if (sheet.path.isEmpty()) return Vexo::eInvalidInput;
  Vexo::ErrorStatus es = host->openFileByPath(sheet.path.c_str(), password, sheet.file);
  if (es != Vexo::eOk) return es;
  if (!sheet.file) return Vexo::eCannotOpenFile;
  es = sheet.itemName.isEmpty() ? sheet.file->sheetAt(0, sheet.item)
                                : sheet.file->sheetByName(sheet.itemName.c_str(), sheet.item);
  if (es != Vexo::eOk) return es;
  if (!sheet.item) return Vexo::ePageMissing;
  if (id.isNull()) return Vexo::eInvalidInput;  // kept by id: a definition in a drawing
  item = sheet.item.get();
  sheet.database = id.database();
  if (it != kept.end()) {
    releaseKept(it->second);
    kept.erase(it);
  }
  kept.emplace(id.stub(), std::move(sheet));
  if (definition->isWriteEnabled()) definition->setLoaded(true);
  return Vexo::eOk;
}

Vexo::ErrorStatus vxdbRefreshUnderlayExtents(VxDbObjectId reference) {
  VxDbObjectPointer<VxDbUnderlayReference> ref(reference, VxDb::kForRead);
  if (!ref) return Vexo::eInvalidInput;
  if (!ref->itemExtents().isEmpty()) return Vexo::eOk;
  VxDbObjectPointer<VxDbUnderlayDefinition> def(ref->definitionId(), VxDb::kForRead);
  VxDbUnderlayItem* item = nullptr;
  Vexo::ErrorStatus es = def ? vxdbUnderlayItemOf(def.get(), item) : Vexo::eNoUnderlay;
  if (es != Vexo::eOk) return es;
  VxGePoint2d lo, hi;
  if ((es = item->sheetExtents(lo, hi)) != Vexo::eOk) return es;
  if ((es = ref->upgradeOpen()) != Vexo::eOk) return es;
  ref->setItemExtents(VxDbExtents2d(lo, hi));
  return Vexo::eOk;
}

void vxdbUnloadUnderlay(VxDbObjectId definition) {
  auto& kept = keptSheets();
  for (auto it = kept.begin(); it != kept.end();) {
    if (!definition.isNull() && it->first != definition.stub()) {
      ++it;
      continue;
    }
    releaseKept(it->second);
    it = kept.erase(it);
  }
}

void vxdbForgetUnderlaySheetsOf(const VxDbDatabase* database) {
  auto& kept = keptSheets();
  for (auto it = kept.begin(); it != kept.end();) {
    if (it->second.database != database) {
      ++it;
      continue;
    }
    releaseKept(it->second);
    it = kept.erase(it);
  }
}

// ---- attaching

namespace {

// The named dictionary of a definition kind, made when missing.
Vexo::ErrorStatus definitionDictionary(VxDbDatabase* db, const char16_t* key, VxDbObjectId& dictId) {
  VxDbObjectPointer<VxDbDictionary> nod(db->namedObjectsDictionaryId(), VxDb::kForWrite);
  if (!nod) return Vexo::eInvalidInput;
  if (nod->getAt(key, dictId) == Vexo::eOk) return Vexo::eOk;
  std::unique_ptr<VxDbObject> dict = std::make_unique<VxDbDictionary>();
  VxDbObject* raw = dict.get();
  Vexo::ErrorStatus es = nod->setAt(key, dict, dictId);
  if (es == Vexo::eOk) static_cast<void>(raw->close());  // close() cannot fail
  return es;
}

// The key of a new definition: the file's name without folders and extension, then the item,
// made unique in the dictionary.
VxString definitionKey(const VxDbDictionary* dict, const VxDbUnderlayAttach& a) {
  std::u16string base = a.path.str();
  size_t slash = base.find_last_of(u"/\\");
  if (slash != std::u16string::npos) base = base.substr(slash + 1);
  size_t dot = base.find_last_of(u'.');
  if (dot != std::u16string::npos && dot > 0) base = base.substr(0, dot);
  std::u16string clean;
  for (char16_t c : base + u" - " + a.itemName.str())
    clean +=
        (c < 0x20 || std::u16string_view(u"<>/\\\":;?*|,=`").find(c) != std::u16string_view::npos) ? u'_' : c;
  if (clean.empty()) clean = u"Underlay";
  VxString key(clean);
  for (int n = 2; dict->has(key); ++n)
    key = VxString(clean + u" (" + VxString::fromUtf8(std::to_string(n)).str() + u")");
  return key;
}

}  // namespace

Vexo::ErrorStatus vxdbAttachUnderlay(VxDbDatabase* db, const VxDbUnderlayAttach& a, VxDbObjectId& reference) {
  reference = VxDbObjectId();
  if (!db || a.path.isEmpty() || !(a.scale != 0) || !std::isfinite(a.scale) || !std::isfinite(a.rotation))
    return Vexo::eInvalidInput;
  std::unique_ptr<VxDbUnderlayDefinition> fresh;
  if (a.pdf)
    fresh = std::make_unique<VxDbPdfDefinition>();
  else
    fresh = std::make_unique<VxDbTvqDefinition>();
  VxDbObjectId dictId;
  Vexo::ErrorStatus es = definitionDictionary(db, fresh->dictionaryKey(), dictId);
  if (es != Vexo::eOk) return es;
  VxDbObjectId defId;
  {
    VxDbObjectPointer<VxDbDictionary> dict(dictId, VxDb::kForWrite);
    if (!dict) return Vexo::eInvalidInput;
    for (const auto& [key, id] : dict->entries()) {
      VxDbObjectPointer<VxDbUnderlayDefinition> old(id, VxDb::kForRead);
      if (old && old->isA() == fresh->isA() && old->getSourceFileName() == a.path &&
          old->getItemName() == a.itemName)
        defId = id;
    }
    if (defId.isNull()) {
      // A refused value keeps the default.
      static_cast<void>(fresh->setSourceFileName(a.path));
      static_cast<void>(fresh->setItemName(a.itemName));
      VxString key = definitionKey(dict.get(), a);
      std::unique_ptr<VxDbObject> obj = std::move(fresh);
      VxDbObject* raw = obj.get();
      es = dict->setAt(key, obj, defId);
      if (es != Vexo::eOk) return es;
      static_cast<void>(raw->close());  // close() cannot fail
    }
  }
  std::unique_ptr<VxDbUnderlayReference> ref;
  if (a.pdf)
    ref = std::make_unique<VxDbPdfReference>();
  else
    ref = std::make_unique<VxDbTvqReference>();
  if ((es = ref->setDefinitionId(defId)) != Vexo::eOk || (es = ref->setPosition(a.position)) != Vexo::eOk ||
      (es = ref->setScaleFactors(VxGeScale3d(a.scale, a.scale, a.scale))) != Vexo::eOk ||
      (es = ref->setRotation(a.rotation)) != Vexo::eOk)
    return es;
  {
    VxDbObjectPointer<VxDbUnderlayDefinition> def(defId, VxDb::kForWrite);
    VxDbUnderlayItem* item = nullptr;
    VxGePoint2d lo, hi;
    if (def && vxdbUnderlayItemOf(def.get(), item) == Vexo::eOk && item->sheetExtents(lo, hi) == Vexo::eOk)
      ref->setItemExtents(VxDbExtents2d(lo, hi));
  }
  VxDbObjectPointer<VxDbBlockTableRecord> space(db->currentSpaceId(), VxDb::kForWrite);
  if (!space) return Vexo::eInvalidInput;
  std::unique_ptr<VxDbEntity> ent = std::move(ref);
  VxDbEntity* raw = ent.get();
  es = space->appendVxDbEntity(reference, ent);
  if (es == Vexo::eOk) static_cast<void>(raw->close());  // close() cannot fail
  return es;
}
