// A uniform grid over 2D boxes, so that the recognition's "what lies near this box" questions
// cost the neighbours rather than the whole region. Items are numbered by the caller; an item's
// box may be replaced or the item removed. A query returns each item whose box overlaps the
// query box (closed intervals) once, in ascending item order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ge/vxge_extents.h"

class ZylBoxIndex {
public:
  // cellSize: the grid's pitch (about the size of a typical item); values <= 0 become 1.
  explicit ZylBoxIndex(double cellSize);

  void insert(size_t item, const VxDbExtents& box);
  void remove(size_t item);
  // The item's box, replacing any earlier one.
  void update(size_t item, const VxDbExtents& box);
  bool contains(size_t item) const { return item < m_boxes.size() && m_live[item]; }
  const VxDbExtents& box(size_t item) const { return m_boxes[item]; }

  // Items whose boxes overlap `box`; `out` is cleared first.
  void query(const VxDbExtents& box, std::vector<size_t>& out) const;

private:
  struct CellRange {
    int64_t x0, y0, x1, y1;
  };
  CellRange cellsOf(const VxDbExtents& box) const;
  static uint64_t key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }

  double m_cell;
  std::vector<VxDbExtents> m_boxes;
  std::vector<bool> m_live;
  // An item spanning more than this many cells is kept in the list of large items instead.
  static constexpr int64_t kMaxCells = 256;
  std::vector<size_t> m_large;
  std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
  mutable std::vector<uint32_t> m_seen;
  mutable uint32_t m_stamp = 0;
};
