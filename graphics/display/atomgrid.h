// A cell grid over atoms for neighbour scans that must give what the
// all-pairs scan gives: cells of edge at least the reach, the atoms' list
// places sorted by cell and within a cell by place, so a scan that visits
// the 27 cells around an atom and sorts what it keeps gets the partners in
// list order.
#ifndef VKB_GRAPHICS_DISPLAY_ATOMGRID_H
#define VKB_GRAPHICS_DISPLAY_ATOMGRID_H

#include <cstddef>
#include <vector>

struct S_AT_;

struct AtomGrid {
  double lo[3] = {0, 0, 0};
  double e = 1;
  long long n[3] = {1, 1, 1};
  std::vector<int> start, items, cellOf, fill;
  std::vector<double> xyz;  // the coordinates of items, three a place

  // The cell of an atom, its three indices in k; coordinates outside the
  // box go to the nearest edge cell, those that are not numbers to cell 0
  // (their distances never pass a reach test).
  long long cell(const S_AT_* a, long long* k) const;
  // Cells of edge at least `edge` over the n atoms, widened while they
  // would outnumber about four a atom (far-flung atoms widen the cells,
  // not the grid). False when the atoms span no finite box.
  bool build(S_AT_* const* atoms, size_t count, double edge);

  // Calls f(place, coordinates) for every atom in the 27 cells around a,
  // cell by cell and within a cell in list order; f returns false to
  // leave that cell.
  template <class F>
  void around(const S_AT_* a, F f) const {
    long long k[3];
    cell(a, k);
    for (long long z = k[2] > 0 ? k[2] - 1 : 0; z <= k[2] + 1 && z < n[2]; ++z)
      for (long long y = k[1] > 0 ? k[1] - 1 : 0; y <= k[1] + 1 && y < n[1]; ++y)
        for (long long x = k[0] > 0 ? k[0] - 1 : 0; x <= k[0] + 1 && x < n[0]; ++x) {
          const long long c = (z * n[1] + y) * n[0] + x;
          for (int s = start[c]; s < start[c + 1]; ++s)
            if (!f(items[s], &xyz[3 * static_cast<size_t>(s)])) break;
        }
  }
};

#endif
