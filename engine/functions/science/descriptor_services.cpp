// Least form of the built-in Descriptor until its owner is built: the table
// of molecular descriptors of a chemical array (Descriptor(<X> number)). The
// fingerprint, model-vector, sequence and count forms are recognised and
// answer "not supported", so their arguments never get the wrong-arguments
// report meant for calls of no form.
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

namespace {

const char* syntax() {
  static const char* const text =
      "Syntax:\n"
      " Descriptor( <chemArr> ) => <bitvecArr>\n"
      " Descriptor( <chemArr> <P_model> ) => <rarrayArr>\n"
      " Descriptor( <seqArr> <s_prop> ) => <rvecArr>\n"
      " Descriptor( <seqArr> binary ) => <bitvecArr>\n"
      " Descriptor( <seqArr> number <i_gapfr> <i_gapto> ) => <sivecArr>\n";
  return text;
}

// One row per chemical, one real column per descriptor name; a row whose
// values do not come out in full keeps the columns' initial values.
int descriptorTable(S_CMWD* w, const S_VAPTAY* chemicals) {
  int n = chemicals && chemicals->pt && chemicals->size > 0 ? chemicals->size : 0;
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull()) return 0;
  KivStringVector names = ChemicalData::descriptorNames();
  std::vector<S_VADBAY*> columns;
  for (int l = 0; l < names.size(); ++l) {
    S_VADBAY* c = t.addRarrayColumn(names[l], -1);
    if (!c) return 0;
    columns.push_back(c);
  }
  for (int k = 0; k < n; ++k) {
    NumVector<double> v = ChemicalData::calcDescriptors(static_cast<ChemicalData*>(chemicals->pt[k]));
    if (v.size() != int(columns.size())) continue;
    for (int l = 0; l < v.size(); ++l) columns[l]->pt[k] = v[l];
  }
  w->value = t.record();
  w->code = 0;  // every row
  return 1;
}

}  // namespace

int f_dESCRIPTOR(S_CMWD* w) {
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (tryLine({"L(X)", -1, nullptr})) return notSupported();
  if (gefuar(0, "T(X{number})", &p, &k)) return descriptorTable(w, p);
  if (tryLine({"B(XF)", -1, nullptr}) || tryLine({"B(Es)", -1, nullptr}) || tryLine({"N(XIS)", -1, nullptr}) ||
      tryLine({"L(Ec)", 1, "binary"}) || tryLine({"n(Ecii)", 1, "number"}))
    return notSupported();
  return wrer("[4019] wrong arguments. %s", syntax());
}
