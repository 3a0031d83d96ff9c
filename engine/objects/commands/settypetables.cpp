// The parameter-table forms of set type: van der Waals radii of the
// ECEPP/2 types, the three parameter triples of the ECEPP/05 types, and
// the solvation energy densities of the hydration types.
#include <cstring>

#include "engine/forcefield/energy/nbtypes.h"  // S_HDTY
#include "engine/forcefield/energy/vdw.h"      // S_VWTY, S_VWTY05, calcVwsq05
#include "engine/objects/commands/settypes.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace settypetables {

// "vw radii" and "vwel radii": the radius or the second radius of each
// listed type.
int radii(bool second) {
  const S_VAIIAY* types = gecmiiay();
  if (!types) return wrer("[2623] iarray of types not defined");
  const S_VADBAY* r = gecmdbay();
  if (!r) return wrer("[2624] rarray of radii not defined");
  if (r->size != types->size) return wrer("[2625] nonmatching sets of types and radii");
  for (int i = 0; i < types->size; i++) {
    const int t = types->pt[i];
    if (t <= 0 || t >= sh->nvwty) return wrer("[2626] vw type %d beyond the legal range", t);
    (second ? sh->vwty[t].rel : sh->vwty[t].rvw) = r->pt[i];
    // The pair table is combined from the types again at its next use.
    sh->vwsqPending = 1;
  }
  return 1;
}

// "vw vekff", "vwh vekff", "vwm vekff": the plain, h or m triple.
int triples(int which) {
  const S_VAIIAY* types = gecmiiay();
  if (!types) return wrer("[2623] iarray of types not defined");
  const S_VADBAY* abc[3];
  const char* names[3] = {"A", "B", "C"};
  for (int k = 0; k < 3; k++) {
    abc[k] = gecmdbay();
    if (!abc[k]) return wrer("[2624] rarray of %s not defined", names[k]);
  }
  for (const S_VADBAY* a : abc)
    if (a->size != types->size) return wrer("[2625] nonmatching sets of types and parameters");
  int n = 0;
  for (int i = 0; i < types->size; i++) {
    const int t = types->pt[i];
    if (t < 1 || t >= sh->nvwty05) return wrer("[2626] vw type %d beyond the legal range", t);
    S_VWTY05& w = sh->vwty05[t];
    double* triple = which == 0 ? w.p : which == 1 ? w.h : w.mm;
    for (int k = 0; k < 3; k++) triple[k] = abc[k]->pt[i];
    n++;
  }
  calcVwsq05();
  if (settingOn("l_info")) wrou(" Info> %d vw types reset to specfied parameters\n", n);
  return 1;
}

// "apolar", "atomic", "membrane": densities of the hydration types from 0.
int densities(int which) {
  const S_VADBAY* d = gecmdbay();
  if (!d)
    return wrer(which == 0 ? "[2624] rarray of apolar solvation energy densities not defined"
                           : "[2624] rarray of atomic solvation energy densities not defined");
  const bool bug = settingOn("l_bug");
  for (int k = 0; k < d->size && k < sh->nhdty; k++) {
    S_HDTY& h = sh->hdty[k];
    (which == 0 ? h.apolar : which == 1 ? h.water : h.membrane) = d->pt[k];
    if (bug) wrou("%d %.2f\n", k + 1, d->pt[k]);
  }
  return 1;
}

}  // namespace settypetables

int setTypeTable(const char* text, int* result) {
  using namespace settypetables;
  if (!strcmp(text, "vw radii")) return *result = radii(false), 1;
  if (!strcmp(text, "vwel radii")) return *result = radii(true), 1;
  if (!strcmp(text, "vw vekff")) return *result = triples(0), 1;
  if (!strcmp(text, "vwh vekff")) return *result = triples(1), 1;
  if (!strcmp(text, "vwm vekff")) return *result = triples(2), 1;
  if (!strcmp(text, "apolar")) return *result = densities(0), 1;
  if (!strcmp(text, "atomic")) return *result = densities(1), 1;
  if (!strcmp(text, "membrane")) return *result = densities(2), 1;
  return 0;
}
