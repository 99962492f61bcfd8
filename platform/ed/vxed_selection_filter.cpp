// Selection filters and the display-plane geometry of selection.
#include "ed/vxed_selection_filter.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_curves.h"
#include "db/vxdb_entities.h"
#include "ed/vxed_view.h"

// Decides which entities a selection filter accepts and measures entities on the display plane. A
// result-buffer list is parsed into a tree of Node: all, any and negate combine their children,
// while entityType and layer compare one name with patterns; accepts walks that tree for each
// entity. The geometry half turns an entity into runs of display points, which are then tested
// against a polygon or measured from a pick point. Outline, polygon and pick point must share
// display coordinates, which the two conversion functions provide.
struct VxEdSelectionFilter::Node {
  enum Kind { all, any, negate, entityType, layer } kind = all;
  // Used by all, any and negate; the two name kinds leave it empty and use patterns instead.
  std::vector<std::shared_ptr<Node>> children;
  std::vector<std::u16string> patterns;  // comma-separated names, each possibly "~" negated
};

namespace {

// Folds a to z only; other letters, accented ones included, must match exactly.
char16_t fold(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// "*" any run, "?" one character, "#" a digit; without regard to case.
bool wildMatch(std::u16string_view pattern, std::u16string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == u'*') {
    // Tries each possible end of the run, the empty one included. "*LINE" against "LWPOLYLINE"
    // succeeds at i = 6, where "LINE" is left; "A*" also matches "A".
    for (size_t i = 0; i <= text.size(); ++i)
      if (wildMatch(pattern.substr(1), text.substr(i))) return true;
    return false;
  }
  // A pattern with something other than "*" still to match fails once the text is used up.
  if (text.empty()) return false;
  bool one = pattern[0] == u'?' || (pattern[0] == u'#' && text[0] >= u'0' && text[0] <= u'9') ||
             fold(pattern[0]) == fold(text[0]);
  return one && wildMatch(pattern.substr(1), text.substr(1));
}

// One satisfied pattern is enough. With "LINE,~ARC", CIRCLE passes through the second pattern,
// while ARC fails both.
bool matchesList(const std::vector<std::u16string>& patterns, const std::u16string& name) {
  for (const std::u16string& p : patterns) {
    bool negated = !p.empty() && p[0] == u'~';
    bool hit = wildMatch(negated ? std::u16string_view(p).substr(1) : std::u16string_view(p), name);
    if (hit != negated) return true;
  }
  return false;
}

// Empty parts are kept: "A,,B" gives "A", "" and "B", and the empty pattern matches only an empty
// name.
std::vector<std::u16string> splitCommas(const std::u16string& text) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(u',', start);
    parts.push_back(text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
    if (comma == std::u16string::npos) return parts;
    start = comma + 1;
  }
}

using NodePtr = std::shared_ptr<VxEdSelectionFilter::Node>;

// Parses entries from pos up to the closing operator (or the end), into parent's children.
bool parseEntries(const VxResBufList& list, size_t& pos, VxEdSelectionFilter::Node& parent,
                  const char16_t* closing, int depth, VxString& message) {
  using Node = VxEdSelectionFilter::Node;
  // The top level is depth 0, so 32 nested groups are accepted and the 33rd is refused, which
  // bounds the recursion here and in evaluate.
  if (depth > 32) {
    message = u"The selection filter is nested too deeply.";
    return false;
  }
  while (pos < list.size()) {
    // pos is shared with the recursive calls, so after a group closes, the outer level carries on
    // right behind its closing operator.
    const resbuf& rb = list[pos++];
    if (rb.restype == -4) {
      VxString op = rb.resval.rstring.upper();
      // Checked before the opening operators, and only against the operator that closes this
      // level. A stray "AND>", or one that tries to close "<OR", ends up as an unknown operator
      // below.
      if (closing && op == VxString(closing)) return true;
      auto node = std::make_shared<Node>();
      const char16_t* close = nullptr;
      if (op == VxString(u"<AND"))
        node->kind = Node::all, close = u"AND>";
      else if (op == VxString(u"<OR"))
        node->kind = Node::any, close = u"OR>";
      else if (op == VxString(u"<NOT"))
        node->kind = Node::negate, close = u"NOT>";
      if (!close) {
        message = VxString(u"The selection filter has an unknown operator ") + rb.resval.rstring + u".";
        return false;
      }
      if (!parseEntries(list, pos, *node, close, depth + 1, message)) return false;
      // evaluate reads the first child of a negate node without a check and relies on this test.
      if (node->kind == Node::negate && node->children.size() != 1) {
        message = u"\"<NOT\" takes exactly one condition.";
        return false;
      }
      parent.children.push_back(node);
      continue;
    }
    if ((rb.restype == 0 || rb.restype == 8) && rb.resval.rstring.length() > 0) {
      auto node = std::make_shared<Node>();
      node->kind = rb.restype == 0 ? Node::entityType : Node::layer;
      node->patterns = splitCommas(rb.resval.rstring.str());
      parent.children.push_back(node);
      continue;
    }
    message =
        VxString::format(u"The selection filter uses group code %d, which this host does not filter by.",
                         static_cast<int>(rb.restype));
    return false;
  }
  // The list ran out inside a group; at the top level closing is null and the end of the list is
  // the normal finish.
  if (closing) {
    message = VxString(u"The selection filter misses its closing \"") + VxString(closing) + u"\".";
    return false;
  }
  return true;
}

bool evaluate(const VxEdSelectionFilter::Node& node, const VxDbEntity* e) {
  using Node = VxEdSelectionFilter::Node;
  switch (node.kind) {
    case Node::all:
      // With no children this is true and the any case below is false, so an empty "<AND" group
      // accepts and an empty "<OR" group rejects.
      return std::all_of(node.children.begin(), node.children.end(),
                         [e](const NodePtr& c) { return evaluate(*c, e); });
    case Node::any:
      return std::any_of(node.children.begin(), node.children.end(),
                         [e](const NodePtr& c) { return evaluate(*c, e); });
    case Node::negate:
      return !evaluate(*node.children.front(), e);
    case Node::entityType:
      return matchesList(node.patterns, vxUtf8ToUtf16(vxedDxfName(e)));
    case Node::layer:
      return matchesList(node.patterns, e->layer().str());
  }
  return false;
}

// Positive when b lies to the left of the line from o to a, negative to the right, zero when the
// three are in line: (0,0), (1,0), (0,1) gives 1.
double cross(const VxGePoint2d& o, const VxGePoint2d& a, const VxGePoint2d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool segmentsCross(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& c, const VxGePoint2d& d) {
  // d1 and d2 tell on which side of cd the ends of ab lie, d3 and d4 the reverse. Opposite signs
  // in both pairs mean a true crossing: (0,0)-(4,0) with (2,-1)-(2,1) gives 4, -4, -4, 4.
  double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](const VxGePoint2d& p, const VxGePoint2d& q, const VxGePoint2d& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // A zero means an end lies on the other segment's line; the box check then tells whether it is
  // on the segment itself, so touching and overlapping segments count as crossing.
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
         (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

// Even-odd test; points on the boundary count as inside.
bool insidePolygon(const std::vector<VxGePoint2d>& poly, const VxGePoint2d& p) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const VxGePoint2d &a = poly[i], &b = poly[j];
    // Passing p twice makes a zero-length segment, which turns the crossing test into a test for p
    // lying on this edge.
    if (segmentsCross(a, b, p, p)) return true;
    // Counts edges to the right of p. The strict comparison on both ends counts a shared corner
    // once and skips level edges, so the division never meets a zero height. In the rectangle
    // (0,0)-(4,2), point (1,1) has only the edge x = 4 to its right: one flip, inside.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

double segmentDistance(const VxGePoint2d& a, const VxGePoint2d& b, const VxGePoint2d& p) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t is the position of the nearest point along the segment, held between its ends. For
  // (0,0)-(4,0) and p = (6,0), 1.5 becomes 1 and the distance is 2. A zero-length segment is
  // measured from a.
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

VxGePoint2d worldToDisplay(const VxGePoint3d& w) {
  const double in[3] = {w.x, w.y, w.z};
  double out[3];
  resbuf from = vxrbShort(0), to = vxrbShort(2);
  vxedTrans(in, &from, &to, 0, out);
  return {out[0], out[1]};
}

}  // namespace

bool VxEdSelectionFilter::parse(const VxResBufList* list, VxString& message) {
  // The old tree goes first, so after a failed parse, as after an empty list, accepts lets any
  // entity through; callers must act on the false result.
  m_root.reset();
  if (!list || list->empty()) return true;
  auto root = std::make_shared<Node>();
  size_t pos = 0;
  if (!parseEntries(*list, pos, *root, nullptr, 0, message)) return false;
  // Assigned only after a full parse, so a half-built tree is never used. Copies of a filter share
  // the tree, which is not changed after this.
  m_root = root;
  return true;
}

bool VxEdSelectionFilter::accepts(const VxDbEntity* entity) const {
  return entity && (!m_root || evaluate(*m_root, entity));
}

std::string vxedDxfName(const VxDbEntity* e) {
  // Most derived first: a PDF underlay is also an underlay reference.
  if (dynamic_cast<const VxDbPdfReference*>(e)) return "PDFUNDERLAY";
  // A class added here has to be tested before any class it derives from, or the base's name is
  // returned.
  if (dynamic_cast<const VxDbLine*>(e)) return "LINE";
  if (dynamic_cast<const VxDbPolyline*>(e)) return "LWPOLYLINE";
  if (dynamic_cast<const VxDbArc*>(e)) return "ARC";
  if (dynamic_cast<const VxDbCircle*>(e)) return "CIRCLE";
  if (dynamic_cast<const VxDbEllipse*>(e)) return "ELLIPSE";
  if (dynamic_cast<const VxDbSpline*>(e)) return "SPLINE";
  if (dynamic_cast<const VxDbHatch*>(e)) return "HATCH";
  if (dynamic_cast<const VxDbSolid*>(e)) return "SOLID";
  if (dynamic_cast<const VxDbMText*>(e)) return "MTEXT";
  if (dynamic_cast<const VxDbRasterImage*>(e)) return "IMAGE";
  if (dynamic_cast<const VxDbBlockReference*>(e)) return "INSERT";
  if (dynamic_cast<const VxDbUnderlayReference*>(e)) return "UNDERLAY";
  // Kinds not listed go by their class name. A null pointer fails each dynamic_cast and gives an
  // empty name.
  return e ? e->className() : "";
}

// Also true when there are no runs at all.
bool VxEdOutline::empty() const {
  return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.empty(); });
}

VxEdOutline vxedDisplayOutline(const VxDbEntity* entity) {
  VxEdOutline outline;
  if (!entity) return outline;
  VxEdView view;
  static_cast<void>(vxedGetCurrentView(view));  // cannot fail
  std::vector<std::vector<VxGePoint3d>> runs;
  // The first argument follows the view: 0.2 for a view 800 by 400, and smaller when zoomed in.
  // The outline therefore depends on the current view and shouldn't be kept across view changes.
  entity->getOutline(std::max(view.height, view.width) / 4000.0, runs, outline.closed);
  for (const auto& run : runs) {
    std::vector<VxGePoint2d> points;
    points.reserve(run.size());
    for (const VxGePoint3d& p : run) points.push_back(worldToDisplay(p));
    // Repeats the first point so that code walking neighbouring points also meets the closing
    // edge; a closed triangle becomes four points.
    if (outline.closed && points.size() > 1) points.push_back(points.front());
    outline.runs.push_back(std::move(points));
  }
  return outline;
}

bool vxedOutlineInPolygon(const VxEdOutline& outline, const std::vector<VxGePoint2d>& polygon,
                          VxEdAreaTest test) {
  // Without the check for an empty outline the loops would find nothing to reject, and the inside
  // test would return true.
  if (outline.empty() || polygon.size() < 3) return false;
  for (const auto& run : outline.runs) {
    for (size_t i = 0; i < run.size(); ++i) {
      bool inside = insidePolygon(polygon, run[i]);
      // One point outside settles the inside test; for crossing, one point inside or one edge that
      // meets the polygon settles it the other way.
      if (test == VxEdAreaTest::inside && !inside) return false;
      if (test == VxEdAreaTest::crossing) {
        if (inside) return true;
        // The last point starts no edge. Edges are needed because a long line can pass through the
        // polygon with both ends outside; j starting at the last corner includes the polygon's
        // closing edge.
        if (i + 1 < run.size())
          for (size_t k = 0, j = polygon.size() - 1; k < polygon.size(); j = k++)
            if (segmentsCross(run[i], run[i + 1], polygon[j], polygon[k])) return true;
      }
    }
  }
  // Reached when nothing settled the matter: for inside each point passed, for crossing nothing
  // touched. An outline that merely surrounds the polygon is thus no crossing.
  return test == VxEdAreaTest::inside;
}

double vxedOutlineDistance(const VxEdOutline& outline, const VxGePoint2d& point) {
  double best = INFINITY;
  for (const auto& run : outline.runs) {
    // A run of one point has no edges, so the loop below would skip it.
    if (run.size() == 1) best = std::min(best, std::hypot(run[0].x - point.x, run[0].y - point.y));
    for (size_t i = 0; i + 1 < run.size(); ++i)
      best = std::min(best, segmentDistance(run[i], run[i + 1], point));
  }
  return best;
}

// Differs from worldToDisplay only in the source system, 1 instead of 0; the display z is dropped.
VxGePoint2d vxedUcsToDisplay(const VxGePoint3d& ucs) {
  const double in[3] = {ucs.x, ucs.y, ucs.z};
  double out[3];
  resbuf from = vxrbShort(1), to = vxrbShort(2);
  vxedTrans(in, &from, &to, 0, out);
  return {out[0], out[1]};
}

double vxedPickAperture() {
  VxEdView view;
  static_cast<void>(vxedGetCurrentView(view));  // cannot fail
  int w = 0, h = 0;
  vxedGetViewportWindowSize(w, h);
  // The smaller scale is used, which gives the larger aperture. A window of 1000 by 500 pixels on
  // a view 200 wide and 50 high has 5 and 10 pixels per unit; 5 is taken and the result is 3 / 5 =
  // 0.6.
  double pixelsPerUnit = std::min(w / view.width, h / view.height);
  constexpr double kPickBoxPixels = 3;
  return kPickBoxPixels / pixelsPerUnit;
}
