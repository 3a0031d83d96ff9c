// The least form of the space-group operators; see symops_services.h.
#include "engine/objects/symops_services.h"

namespace symops_services {

// Setting 1: P1.
const double kP1[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Setting 19: P212121, x,y,z; 1/2-x,-y,1/2+z; -x,1/2+y,1/2-z; 1/2+x,1/2-y,-z.
const double kP212121[4 * 12] = {
    1,  0, 0, 0,   0, 1,  0, 0,   0, 0, 1,  0,    //
    -1, 0, 0, 0.5, 0, -1, 0, 0,   0, 0, 1,  0.5,  //
    -1, 0, 0, 0,   0, 1,  0, 0.5, 0, 0, -1, 0.5,  //
    1,  0, 0, 0.5, 0, -1, 0, 0.5, 0, 0, -1, 0,
};

}  // namespace symops_services

int Nsym(int setting, const double** ops) {
  const double* table = nullptr;
  int n = 0;
  if (setting == 1) table = symops_services::kP1, n = 1;
  if (setting == 19) table = symops_services::kP212121, n = 4;
  if (ops) *ops = table;
  return n;
}
