// The recognition's grid of boxes.
#include "zyl_box_index.h"

#include <algorithm>
#include <cmath>

namespace {
// Cells are counted in 32 bits; coordinates beyond that range share the edge cells.
int64_t cellIndex(double v, double cell) {
  const double c = std::floor(v / cell);
  // The negated test also catches NaN, whose conversion to an integer would be undefined. Both
  // limits fit in 32 bits, so key() loses nothing.
  if (!(c > -2.0e9)) return -2000000000;
  if (c > 2.0e9) return 2000000000;
  return static_cast<int64_t>(c);
}
}  // namespace

ZylBoxIndex::ZylBoxIndex(double cellSize)
    : m_cell(cellSize > 0.0 && std::isfinite(cellSize) ? cellSize : 1.0) {}

ZylBoxIndex::CellRange ZylBoxIndex::cellsOf(const VxDbExtents& box) const {
  return {cellIndex(box.minPoint().x, m_cell), cellIndex(box.minPoint().y, m_cell),
          cellIndex(box.maxPoint().x, m_cell), cellIndex(box.maxPoint().y, m_cell)};
}

void ZylBoxIndex::insert(size_t item, const VxDbExtents& box) {
  if (item >= m_boxes.size()) {
    m_boxes.resize(item + 1);
    m_live.resize(item + 1, false);
    m_seen.resize(item + 1, 0);
  }
  // remove() works out the cells from the stored box, so it has to run before that box is
  // overwritten.
  if (m_live[item]) remove(item);
  m_boxes[item] = box;
  m_live[item] = true;
  // An empty box leaves the item live but in no cell: contains() finds it, query() does not.
  if (box.isEmpty()) return;
  const CellRange r = cellsOf(box);
  // Both ends count: at pitch 10 a box from (0, 0) to (35, 12) covers cells 0 to 3 by 0 to 1, 8
  // entries. 16 by 16 cells still go into the grid, 17 by 16 into m_large.
  if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCells) {
    m_large.push_back(item);
    return;
  }
  for (int64_t cx = r.x0; cx <= r.x1; ++cx)
    for (int64_t cy = r.y0; cy <= r.y1; ++cy) m_cells[key(cx, cy)].push_back(item);
}

void ZylBoxIndex::remove(size_t item) {
  if (!contains(item)) return;
  m_live[item] = false;
  const VxDbExtents& box = m_boxes[item];
  if (box.isEmpty()) return;
  const CellRange r = cellsOf(box);
  // The same test as in insert(), on the same box, so the item is looked for where it was put.
  if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxCells) {
    m_large.erase(std::remove(m_large.begin(), m_large.end(), item), m_large.end());
    return;
  }
  for (int64_t cx = r.x0; cx <= r.x1; ++cx)
    for (int64_t cy = r.y0; cy <= r.y1; ++cy) {
      auto it = m_cells.find(key(cx, cy));
      if (it == m_cells.end()) continue;
      std::vector<size_t>& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), item), v.end());
      // Dropping emptied cells keeps m_cells.size() the number of occupied cells, which query()
      // weighs its range against.
      if (v.empty()) m_cells.erase(it);
    }
}

void ZylBoxIndex::update(size_t item, const VxDbExtents& box) {
  insert(item, box);
}

void ZylBoxIndex::query(const VxDbExtents& box, std::vector<size_t>& out) const {
  out.clear();
  if (box.isEmpty()) return;
  // A new stamp voids the marks in m_seen without touching them. Only when the 32-bit count wraps
  // to 0 are they cleared, since old marks could otherwise match again.
  if (++m_stamp == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    m_stamp = 1;
  }
  auto consider = [&](size_t item) {
    if (m_seen[item] == m_stamp || !m_live[item]) return;
    m_seen[item] = m_stamp;
    const VxDbExtents& b = m_boxes[item];
    if (b.minPoint().x <= box.maxPoint().x && box.minPoint().x <= b.maxPoint().x &&
        b.minPoint().y <= box.maxPoint().y && box.minPoint().y <= b.maxPoint().y)
      out.push_back(item);
  };
  const CellRange r = cellsOf(box);
  if ((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > static_cast<int64_t>(m_cells.size())) {
    // A query wider than the occupied cells walks the cells instead.
    for (const auto& [k, items] : m_cells) {
      // The casts through int32_t bring back the sign: cell -1 is stored as 0xffffffff.
      const int64_t cx = static_cast<int32_t>(k >> 32), cy = static_cast<int32_t>(k & 0xffffffffu);
      if (cx >= r.x0 && cx <= r.x1 && cy >= r.y0 && cy <= r.y1)
        for (size_t item : items) consider(item);
    }
  } else {
    for (int64_t cx = r.x0; cx <= r.x1; ++cx)
      for (int64_t cy = r.y0; cy <= r.y1; ++cy) {
        auto it = m_cells.find(key(cx, cy));
        if (it != m_cells.end())
          for (size_t item : it->second) consider(item);
      }
  }
  for (size_t item : m_large) consider(item);
  std::sort(out.begin(), out.end());
}
