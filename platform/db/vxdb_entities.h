// Entities that are not curves: 2D solid, hatch, multiline text, raster image (and its
// definition object), block reference, underlay reference (and its definition object).
#pragma once

#include "db/vxdb_curves.h"
#include "db/vxdb_underlay_layer.h"

class VxDbRegion;

// A filled triangle or quadrilateral. Corners are taken crosswise: an outline p0 p1 p2 p3
// is stored as corners p0, p1, p3, p2; a triangle repeats its third corner.
class VxDbSolid : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbSolid)
  VxDbSolid() = default;
  VxDbSolid(const VxGePoint3d& p0, const VxGePoint3d& p1, const VxGePoint3d& p2);
  VxDbSolid(const VxGePoint3d& p0, const VxGePoint3d& p1, const VxGePoint3d& p2, const VxGePoint3d& p3);
  Vexo::ErrorStatus getPointAt(unsigned index, VxGePoint3d& p) const;
  Vexo::ErrorStatus setPointAt(unsigned index, const VxGePoint3d& p);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);
  // The outline in drawing order p0, p1, p3, p2 (three points for a triangle).
  std::vector<VxGePoint3d> outline() const;

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxGePoint3d m_points[4];
  VxGeVector3d m_normal{0, 0, 1};
  double m_thickness = 0;
};

// One boundary edge of a hatch loop, in the hatch's plane. Arc angles are the real angles
// (parameters for elliptical arcs); a clockwise edge (ccw false) runs from startAngle down to
// endAngle.
struct VxDbHatchEdge {
  enum Type { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };
  Type type = kLine;
  VxGePoint2d start, end;        // line
  VxGePoint2d center;            // arcs
  double radius = 0;             // circular arc
  VxGeVector2d majorAxis{1, 0};  // elliptical arc: centre to major end
  double ratio = 1;              // elliptical arc: minor / major
  double startAngle = 0, endAngle = 2 * M_PI;
  bool ccw = true;
  int degree = 3;  // spline
  bool rational = false, periodic = false;
  std::vector<double> knots, weights;
  std::vector<VxGePoint2d> controlPoints;
  bool operator==(const VxDbHatchEdge&) const;
  // Plane points along the edge, start to end.
  void sample(double chordTol, std::vector<VxGePoint2d>& out) const;
};

class VxDbHatch : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbHatch)
  enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
  enum HatchLoopType {
    kDefault = 0,
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 0x10
  };
  enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
  struct Loop {
    int type = kExternal;
    bool isPolyline = false;
    std::vector<VxGePoint2d> vertices;  // polyline loop (always closed)
    std::vector<double> bulges;         // one per vertex, or empty
    std::vector<VxDbHatchEdge> edges;   // edge loop
    bool operator==(const Loop&) const = default;
  };
  VxDbHatch() = default;

  Vexo::ErrorStatus setPattern(HatchPatternType type, const VxString& name);
  HatchPatternType patternType() const { return m_patternType; }
  VxString patternName() const { return m_patternName; }
  bool isSolidFill() const { return m_patternName.compareNoCase(u"SOLID") == 0; }
  Vexo::ErrorStatus setAssociative(bool a);
  bool associative() const { return m_associative; }
  Vexo::ErrorStatus setHatchStyle(HatchStyle s);
  HatchStyle hatchStyle() const { return m_style; }
  double elevation() const { return m_elevation; }
  Vexo::ErrorStatus setElevation(double e);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);

  // A polyline loop (bulges empty or one per vertex); eInvalidInput under 2 vertices.
  Vexo::ErrorStatus appendLoop(int loopType, const std::vector<VxGePoint2d>& vertices,
                               const std::vector<double>& bulges);
  // An edge loop; eInvalidInput when empty.
  Vexo::ErrorStatus appendLoop(int loopType, const std::vector<VxDbHatchEdge>& edges);
  // A loop from closed curves or chained curves, copied as a polyline loop in the hatch's
  // plane (the hatch stays non-associative).
  Vexo::ErrorStatus appendLoop(int loopType, const std::vector<const VxDbCurve*>& curves);
  Vexo::ErrorStatus appendLoop(int loopType, const std::vector<VxDbObjectId>& curveIds);
  int numLoops() const { return static_cast<int>(m_loops.size()); }
  const Loop& loopAt(int i) const { return m_loops[static_cast<size_t>(i)]; }
  Vexo::ErrorStatus getLoopAt(int i, int& loopType, std::vector<VxGePoint2d>& vertices,
                              std::vector<double>& bulges) const;
  Vexo::ErrorStatus removeLoopAt(int i);
  // Plane points of each loop.
  void loopPoints(int i, double chordTol, std::vector<VxGePoint2d>& out) const;
  // Nothing to compute: the fill is the loops (kept for callers that evaluate after edits).
  Vexo::ErrorStatus evaluateHatch(bool = false) { return Vexo::eOk; }
  // The hatch's area as a region (in platform/region); null for a hatch without loops.
  std::unique_ptr<VxDbRegion> getRegionArea() const;

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  HatchPatternType m_patternType = kPreDefined;
  VxString m_patternName = u"SOLID";
  bool m_associative = false;
  HatchStyle m_style = kNormal;
  double m_elevation = 0;
  VxGeVector3d m_normal{0, 0, 1};
  std::vector<Loop> m_loops;
};

class VxDbMText : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbMText)
  enum AttachmentPoint {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
  };
  VxDbMText() = default;
  VxGePoint3d location() const { return m_location; }
  Vexo::ErrorStatus setLocation(const VxGePoint3d& p);
  double textHeight() const { return m_height; }
  Vexo::ErrorStatus setTextHeight(double h);
  double width() const { return m_width; }
  Vexo::ErrorStatus setWidth(double w);
  double rotation() const { return m_rotation; }
  Vexo::ErrorStatus setRotation(double r);
  AttachmentPoint attachment() const { return m_attachment; }
  Vexo::ErrorStatus setAttachment(int a);  // 1-9, else eInvalidInput
  VxDbObjectId textStyle() const { return m_style; }
  Vexo::ErrorStatus setTextStyle(VxDbObjectId style);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  // Text direction in world coordinates (from the rotation in the text's plane).
  VxGeVector3d direction() const;
  // Contents with format codes (\P paragraph, {\f...;} fonts, \\ etc.).
  VxString contents() const { return m_contents; }
  Vexo::ErrorStatus setContents(const VxString& text);
  // The contents without format codes (\P as a line break).
  VxString text() const;

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  // An estimate: text height by the longest line at 0.7 height per character.
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxGePoint3d m_location;
  VxGeVector3d m_normal{0, 0, 1};
  double m_height = 0.2, m_width = 0, m_rotation = 0;
  AttachmentPoint m_attachment = kTopLeft;
  VxDbObjectId m_style;
  VxString m_contents;
};

// An image file referenced by raster images; lives in the image dictionary.
class VxDbRasterImageDef : public VxDbObject {
  VXDB_DECLARE_MEMBERS(VxDbRasterImageDef)
  VxDbRasterImageDef() = default;
  Vexo::ErrorStatus setSourceFileName(const VxString& path);
  VxString sourceFileName() const { return m_path; }
  // Reads the image's size (PNG and JPEG headers); eCannotOpenFile when the file is missing
  // or not an image it knows.
  Vexo::ErrorStatus load();
  bool isLoaded() const { return m_loaded; }
  // Size in pixels (0 until loaded or set).
  VxGeVector2d size() const { return m_size; }
  Vexo::ErrorStatus setSize(double w, double h);
  // The database's image dictionary ("ACAD_IMAGE_DICT" in the named objects), or null.
  static VxDbObjectId imageDictionary(VxDbDatabase* db);
  static Vexo::ErrorStatus createImageDictionary(VxDbDatabase* db, VxDbObjectId& dictId);

private:
  VxString m_path;
  VxGeVector2d m_size;
  bool m_loaded = false;
};

// Links an image definition to one image that uses it: it is owned by the image (its owner
// id) and listed among the definition's persistent reactors; the image names it as its
// reactor. setEnable(false) keeps the definition reactors quiet while one is attached.
class VxDbRasterImageDefReactor : public VxDbObject {
  VXDB_DECLARE_MEMBERS(VxDbRasterImageDefReactor)
  VxDbRasterImageDefReactor() = default;
  static void setEnable(bool enable) { s_enabled = enable; }
  static bool isEnabled() { return s_enabled; }

private:
  static inline bool s_enabled = true;
};

class VxDbRasterImage : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbRasterImage)
  VxDbRasterImage() = default;
  Vexo::ErrorStatus setImageDefId(VxDbObjectId def);
  VxDbObjectId imageDefId() const { return m_def; }
  // The definition reactor of this image (see VxDbRasterImageDefReactor).
  VxDbObjectId reactorId() const { return m_reactor; }
  Vexo::ErrorStatus setReactorId(VxDbObjectId r);
  // Erases (or unerases) the image and the reactor it owns, so that the definition no longer
  // lists an image that is gone.
  Vexo::ErrorStatus erase(bool erasing = true) override;
  // Placement: the lower-left corner and the vectors along the image's full width and height.
  Vexo::ErrorStatus setOrientation(const VxGePoint3d& origin, const VxGeVector3d& u, const VxGeVector3d& v);
  void getOrientation(VxGePoint3d& origin, VxGeVector3d& u, VxGeVector3d& v) const;
  // Image size in pixels (from the definition when loaded, or as set).
  VxGeVector2d imageSize() const { return m_size; }
  Vexo::ErrorStatus setImageSize(double w, double h);
  int brightness() const { return m_brightness; }
  int contrast() const { return m_contrast; }
  int fade() const { return m_fade; }

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxDbObjectId m_def, m_reactor;
  VxGePoint3d m_origin;
  VxGeVector3d m_u{1, 0, 0}, m_v{0, 1, 0};
  VxGeVector2d m_size{1, 1};
  int m_brightness = 50, m_contrast = 50, m_fade = 0;
};

// An insertion of a block.
class VxDbBlockReference : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbBlockReference)
  VxDbBlockReference() = default;
  VxDbBlockReference(const VxGePoint3d& position, VxDbObjectId block)
      : m_position(position), m_block(block) {}
  VxDbObjectId blockTableRecord() const { return m_block; }
  Vexo::ErrorStatus setBlockTableRecord(VxDbObjectId block);
  VxGePoint3d position() const { return m_position; }
  Vexo::ErrorStatus setPosition(const VxGePoint3d& p);
  VxGeScale3d scaleFactors() const { return m_scale; }
  Vexo::ErrorStatus setScaleFactors(const VxGeScale3d& s);
  double rotation() const { return m_rotation; }
  Vexo::ErrorStatus setRotation(double r);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  // Block coordinates (less the block's origin) to world coordinates.
  VxGeMatrix3d blockTransform() const;

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxGePoint3d m_position;
  VxDbObjectId m_block;
  VxGeScale3d m_scale;
  double m_rotation = 0;
  VxGeVector3d m_normal{0, 0, 1};
};

// An underlay file (a PDF page); lives in a named dictionary ("ACAD_PDFDEFINITIONS").
class VxDbUnderlayDefinition : public VxDbObject {
  VXDB_DECLARE_CAST(VxDbUnderlayDefinition)
public:
  Vexo::ErrorStatus setSourceFileName(const VxString& path);
  VxString getSourceFileName() const { return m_path; }
  // The item (page) of the file: a PDF page number as text.
  Vexo::ErrorStatus setItemName(const VxString& item);
  VxString getItemName() const { return m_item; }
  bool isLoaded() const { return m_loaded; }
  void setLoaded(bool l) { assertWriteEnabled(), m_loaded = l; }
  // Name of the named dictionary that holds definitions of this kind.
  virtual const char16_t* dictionaryKey() const = 0;

protected:
  VxDbUnderlayDefinition() = default;
  VxDbUnderlayDefinition(const VxDbUnderlayDefinition&) = default;
  VxDbUnderlayDefinition& operator=(const VxDbUnderlayDefinition&) = default;

private:
  VxString m_path, m_item;
  bool m_loaded = false;
};

class VxDbPdfDefinition : public VxDbUnderlayDefinition {
  VXDB_DECLARE_MEMBERS(VxDbPdfDefinition)
  VxDbPdfDefinition() = default;
  const char16_t* dictionaryKey() const override { return u"ACAD_PDFDEFINITIONS"; }
};

class VxDbUnderlayReference : public VxDbEntity {
  VXDB_DECLARE_CAST(VxDbUnderlayReference)
public:
  VxDbObjectId definitionId() const { return m_def; }
  Vexo::ErrorStatus setDefinitionId(VxDbObjectId def);
  VxGePoint3d position() const { return m_position; }
  Vexo::ErrorStatus setPosition(const VxGePoint3d& p);
  VxGeScale3d scaleFactors() const { return m_scale; }
  Vexo::ErrorStatus setScaleFactors(const VxGeScale3d& s);
  double rotation() const { return m_rotation; }
  Vexo::ErrorStatus setRotation(double r);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  // Underlay units (the page's, in drawing units at scale 1) to world coordinates.
  VxGeMatrix3d transform() const;
  // Clip boundary in underlay coordinates (empty: not clipped).
  const std::vector<VxGePoint2d>& clipBoundary() const { return m_clip; }
  Vexo::ErrorStatus setClipBoundary(const std::vector<VxGePoint2d>& points);
  int contrast() const { return m_contrast; }
  int fade() const { return m_fade; }
  Vexo::ErrorStatus setContrast(int c);
  Vexo::ErrorStatus setFade(int f);
  // Extents of the underlay in its own units, set by whoever opens the file.
  void setItemExtents(const VxDbExtents2d& e) { assertWriteEnabled(), m_itemExtents = e; }
  VxDbExtents2d itemExtents() const { return m_itemExtents; }
  // Monochrome, on and the sheet's layer states.
  const VxDbUnderlaySettings& settings() const { return m_settings; }
  void setSettings(const VxDbUnderlaySettings& s) { assertWriteEnabled(), m_settings = s; }

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;

protected:
  VxDbUnderlayReference() = default;
  VxDbUnderlayReference(const VxDbUnderlayReference&) = default;
  VxDbUnderlayReference& operator=(const VxDbUnderlayReference&) = default;

private:
  VxDbObjectId m_def;
  VxGePoint3d m_position;
  VxGeScale3d m_scale;
  double m_rotation = 0;
  VxGeVector3d m_normal{0, 0, 1};
  std::vector<VxGePoint2d> m_clip;
  int m_contrast = 100, m_fade = 0;
  VxDbExtents2d m_itemExtents;
  VxDbUnderlaySettings m_settings;
};

class VxDbPdfReference : public VxDbUnderlayReference {
  VXDB_DECLARE_MEMBERS(VxDbPdfReference)
  VxDbPdfReference() = default;
};
