// The check the graphics-object harnesses make of what a reader left: a
// graphics object variable of that name, if there is one, has its counts,
// its index lists inside its points, and every point, normal and colour
// readable.
#pragma once
#include <cstdlib>

#include "engine/shell/interp/nametable.h"  // fnimna
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace vkbfuzz {

// needPoints: a reader that may only succeed with points.
inline void checkGrob(const char* name, bool needPoints) {
  int index = -1;
  if (fnimna(name, &index) != WD_GROB || index < 0) return;
  const S_VAGROB* g = &sh->vagrob[index];
  if (g->npoints < 0 || g->ntr < 0 || g->nll < 0 || (g->npoints && !g->points)) abort();
  if (needPoints && g->npoints == 0) abort();
  for (long long i = 0; i < 3LL * g->ntr; i++)
    if (g->tr[i] < 0 || g->tr[i] >= g->npoints) abort();
  for (long long i = 0; i < 2LL * g->nll; i++)
    if (g->ll[i] < 0 || g->ll[i] >= g->npoints) abort();
  volatile float sum = 0;
  for (long long i = 0; i < 3LL * g->npoints; i++)
    sum = sum + g->points[i] + (g->norm ? g->norm[i] : 0) + (g->kr ? g->kr[i] : 0);
}

}  // namespace vkbfuzz
