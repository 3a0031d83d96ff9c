// A row-pointer matrix of floats over its own storage, for the tests of the matrix checks.
#ifndef VKB_TESTS_ENGINE_UTIL_ROWMATRIX_H
#define VKB_TESTS_ENGINE_UTIL_ROWMATRIX_H

#include <utility>
#include <vector>

namespace rowmatrix {

struct Rows {
  explicit Rows(std::vector<std::vector<float>> v) : cells(std::move(v)) {
    for (auto& r : cells) rows.push_back(r.data());
  }
  Rows(int n, int m) : Rows(std::vector<std::vector<float>>(n, std::vector<float>(m))) {}
  float** p() { return rows.data(); }
  std::vector<std::vector<float>> cells;
  std::vector<float*> rows;
};

}  // namespace rowmatrix

#endif
