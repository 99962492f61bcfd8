// KyPdfLayers: the layers, colours, lineweights and linetypes of one PDF import's entities. The
// target layer by PDFIMPORTLAYERS (found or created once per name, under a prefix no existing
// layer starts with), the stroke's colour and lineweight, the dashed linetype and the linetypes
// of the PDF's own dash arrays, and the layer-colour bookkeeping of the entities put on each layer.
#pragma once

#include <map>

#include "db/vxdb_database.h"
#include "pal/pal_resource.h"
#include "pdf/pdf_interop.h"

// The layers an import put entities on, and the entities on each, for the layer-colour pass.
class CBylayerColorMap {
public:
  CBylayerColorMap() = default;
  virtual ~CBylayerColorMap() = default;

  // Adds the layer when it is not known yet (with an empty entity list); idempotent.
  void registerLayer(VxDbObjectId layerId);
  // Notes a layer this import created (registered as well).
  void registerCreatedLayer(VxDbObjectId layerId);
  // Files an appended entity under its layer (only while the two lists agree in length).
  void recordEntity(VxDbObjectId layerId, VxDbObjectId entityId);
  // The colour for layer i: for a created layer the most frequent entity colour (first seen wins
  // a tie; left as it was when no entity can be read), else the layer record's own colour.
  void layerColor(size_t index, VxCmEntityColor& color) const;
  // Sets every entity of layer i whose colour equals the given one to ByLayer, polling the user
  // break about a thousand times; a break sets cancelled and stops.
  void setByLayer(size_t index, const VxCmEntityColor& color, bool& cancelled) const;

  bool isCreated(VxDbObjectId layerId) const;
  const std::vector<VxDbObjectId>& createdLayerIds() const { return m_createdLayerIds; }
  const std::vector<VxDbObjectId>& layerIds() const { return m_layerIds; }
  // The appended entities of layer i (empty past the end).
  const std::vector<VxDbObjectId>& layerEntities(size_t index) const;

private:
  std::vector<VxDbObjectId> m_createdLayerIds;
  std::vector<VxDbObjectId> m_layerIds;
  std::vector<std::vector<VxDbObjectId>> m_layerEntities;
};

// What the stroke rules of applyColor read from the path being converted.
struct KyPdfStrokeContext {
  int32_t importMode = 0;   // PDFIMPORTMODE
  double widthScale = 1.0;  // line-width scale of the path
  double pageScale = 1.0;   // import units per point of the page
  bool filled = false, clip = false;
};

class KyPdfLayers {
public:
  explicit KyPdfLayers(const VxRxResourceInstance& resources) : m_resources(resources) {}
  KyPdfLayers(const KyPdfLayers&) = delete;
  KyPdfLayers& operator=(const KyPdfLayers&) = delete;

  // Chooses the prefix of the layers this import creates (none for the current-layer mode).
  void resolveLayerPrefix();
  // Puts the entity on its target layer by PDFIMPORTLAYERS (found or created once per name); an
  // entity of a clip path goes on the current layer.
  void assignLayer(VxDbEntity* entity, const VxString& pdfLayerName, bool clipPath);
  // Stroke colour, lineweight (when PDFIMPORTMODE asks) and layer of an entity from a path, and
  // the linetype of its own dash array (when PDFIMPORTMODE asks, for strokes only).
  void applyColor(VxDbEntity* entity, const VxPdf::PDFPathStyle& style, const VxString& pdfLayerName,
                  const KyPdfStrokeContext& path);
  // The lineweight of the path's scaled line width.
  static int32_t lineweightFromWidth(const VxPdf::PDFPathStyle& style, double widthScale);
  // The dashed linetype, found or created on first use (null when it cannot be had).
  VxDbObjectId getDashedLinetype();
  // The linetype of a stroke's own dash array (found or made once per pattern); null when the
  // array gives none.
  VxDbObjectId dashArrayLinetype(const VxPdf::PDFPathStyle& style, double scale);

  CBylayerColorMap& layerColorMap() { return m_colorMap; }
  const CBylayerColorMap& layerColorMap() const { return m_colorMap; }
  const VxString& layerPrefix() const { return m_layerPrefix; }
  // True once an entity went onto the current layer by the current-layer mode.
  bool usedCurrentLayer() const { return m_usedCurrentLayer; }
  // How many target layer names have been looked up.
  size_t cachedLayerCount() const { return m_layerCache.size(); }

private:
  VxString loadText(unsigned id) const;

  VxRxResourceInstance m_resources;
  VxString m_layerPrefix;
  std::map<VxString, VxDbObjectId> m_layerCache;
  CBylayerColorMap m_colorMap;
  bool m_usedCurrentLayer = false;
  std::map<VxString, VxDbObjectId> m_dashLinetypes;
  VxDbObjectId m_dashedLinetypeId;
};
