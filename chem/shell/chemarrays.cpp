// Vectors of chemicals built from shell arrays for the searches, the
// chemical function, R-group enumeration and the link command: from the
// texts of a string array, or from the items of a chemical parray shared
// or copied.
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/vars/vkvars.h"

GVector<Chemical> sarray2chemarray(const S_VASTAY* strings) {
  GVector<Chemical> out;
  if (!strings || !strings->pt) return out;
  for (int i = 0; i < strings->size; i++) {
    const char* text = strings->pt[i];
    // A text that does not read leaves its place empty: callers line the
    // vector up with the array.
    out.append(text ? Chemical(KivString(text), nullptr) : Chemical());
  }
  return out;
}

GVector<Chemical> parray2chemarray(const S_VAPTAY* chemicals, bool copy, int limit) {
  GVector<Chemical> out;
  if (!chemicals || !chemicals->pt) return out;
  int n = chemicals->size;
  if (limit >= 0 && limit < n) n = limit;
  for (int i = 0; i < n; i++) {
    ChemicalData* d = static_cast<ChemicalData*>(chemicals->pt[i]);
    if (!d) {
      out.append(Chemical());
      continue;
    }
    // The handle adopts one reference: take it for the shared record.
    d->refCount++;
    Chemical shared(d);
    out.append(copy ? shared.makeCopy() : shared);
  }
  return out;
}
