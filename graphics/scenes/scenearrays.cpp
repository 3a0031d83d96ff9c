// putSceneArrays and moveSceneArrays: the scene readers' arrays into a
// graphics object.
#include "graphics/scenes/scenearrays.h"

#include <climits>
#include <cstring>
#include <type_traits>

#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace scenearrays {

template <typename T>
T* block(bool scratch, long long n) {
  return scratch ? static_cast<T*>(banew(static_cast<size_t>(n) * sizeof(T))) : NNEW(T, n);
}

// Drops v when the caller gave it up (a non-const vector).
template <typename V>
void release(V& v) {
  // A const V compiles to an empty body, so one put serves both callers; otherwise assigning a
  // fresh vector drops the elements.
  if constexpr (!std::is_const<V>::value) v = V();
}

template <typename F>
bool put(S_VAGROB* grob, bool scratch, F& points, F& normals, const GVector<int>& triangles, bool normalsAlways) {
  if (!grob) return false;
  // Division drops an incomplete tail: 10 floats make 3 points and the tenth is not copied.
  const long long count = points.size() / 3;
  const long long ntr = triangles.size() / 3;
  // Keeps 3 * count and 3 * ntr, the lengths of the arrays, within an int.
  if (count > INT_MAX / 3 || ntr > INT_MAX / 3) return false;
  grob->npoints = static_cast<int>(count);
  grob->norm = nullptr;
  if (count > 0) {
    float* p = block<float>(scratch, 3 * count);
    if (!p || sh->noMemory) return false;
    std::memcpy(p, points.data(), sizeof(float) * 3 * count);
    grob->points = p;
    // Given up before the normals block is requested, so the two need not be held at once. From
    // here on use count, since points may be empty.
    release(points);
    if (normalsAlways || !normals.isEmpty()) {
      float* n = block<float>(scratch, 3 * count);
      if (!n) return false;
      std::memset(n, 0, sizeof(float) * 3 * count);
      // Normals are cut or zero-padded to match the points: with 2 points and 3 normal floats, 6
      // are zeroed and 3 copied, leaving the second normal zero.
      const long long given = normals.size() < 3 * count ? normals.size() : 3 * count;
      if (given > 0) std::memcpy(n, normals.data(), sizeof(float) * given);
      grob->norm = n;
    }
  }
  release(normals);
  grob->ntr = static_cast<int>(ntr);
  if (ntr > 0) {
    int* t = block<int>(scratch, 3 * ntr);
    if (!t) return false;
    std::memcpy(t, triangles.data(), sizeof(int) * 3 * ntr);
    grob->tr = t;
  }
  return true;
}

}  // namespace scenearrays

// The const references make F const, so the caller's vectors stay intact.
bool putSceneArrays(S_VAGROB* grob, bool scratch, const GVector<float>& points, const GVector<float>& normals,
                    const GVector<int>& triangles, bool normalsAlways) {
  return scenearrays::put(grob, scratch, points, normals, triangles, normalsAlways);
}

// After a false return, points and normals may be still filled or already emptied; triangles is
// never dropped.
bool moveSceneArrays(S_VAGROB* grob, bool scratch, GVector<float>& points, GVector<float>& normals,
                     const GVector<int>& triangles, bool normalsAlways) {
  return scenearrays::put(grob, scratch, points, normals, triangles, normalsAlways);
}
