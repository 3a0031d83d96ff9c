// The evaluator's chemical descriptors: weight, formula, name, atom,
// fragment, stereo centre, rotatable bond, hydrogen-bond and ring counts,
// and SMILES. They read chemicals through the installed chemistry table;
// without one, or for a value that holds no chemical, each gives its
// no-chemical value.
#include <climits>  // for INT_MIN, INT_MAX

#include "base/eval/kivevalfuncs.h"
#include "base/eval/kivevalhooks.h"
#include "base/values/kivvariantvector.h"

namespace kivevalfuncs_chem_cpp {

// The chemical of the first argument for the length of a call. A value
// that holds no chemical (a text that is no structure, such as an
// unclosed ring) gets the no-chemical value without a message: a column
// computed over a table keeps its other rows when one cell is bad.
class ChemArg {
public:
  ChemArg(const KivVariantVector& args, FuncMessageIO&)
      : hooks(kivEvalChemHooks()), chem(nullptr) {
    if (hooks && args.size() > 0) chem = hooks->open(args[0]);
  }
  ~ChemArg() {
    if (chem) hooks->close(chem);
  }
  ChemArg(const ChemArg&) = delete;
  ChemArg& operator=(const ChemArg&) = delete;

  bool present() const { return chem != nullptr; }
  int atoms() const { return hooks->nofAtoms(chem); }

  const KivEvalChemHooks* hooks;
  void* chem;
};

int chemInt32(int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

const int kCarbon = 6, kHydrogen = 1, kNitrogen = 7, kOxygen = 8, kSulfur = 16;

int larger(int a, int b) { return a > b ? a : b; }

// Hydrogen-bond acceptor sites of one atom, from its element, its
// hybridisation and its neighbours plus hydrogens (t).
int acceptorCount(int element, int hybridisation, int t) {
  switch (element) {
    case kOxygen:
      if (hybridisation == 2) return larger(1, 3 - t);
      if (hybridisation == 3) return t < 4 ? 1 : 4 - t;
      return 1;
    case kNitrogen:
      if (hybridisation == 1) return t <= 1 ? 1 : 0;
      if (hybridisation == 2) return t <= 2 ? 3 - t : 0;
      if (hybridisation == 3) return t <= 3 ? 1 : 0;
      return 0;
    case kSulfur:
      if (t > 3) return 0;
      return hybridisation == 2 ? larger(1, 3 - t) : 1;
    default: return 0;
  }
}

// Ring sizes reduced by pick: 0 the number of rings in [lo, hi] (0: open
// end), 1 the largest size, -1 the smallest.
int ringsBy(const ChemArg& c, int pick, int lo, int hi) {
  if (!c.present()) return 0;
  int n = c.hooks->nofRings(c.chem);
  int count = 0, best = 0;
  for (int i = 0; i < n; ++i) {
    int size = c.hooks->ringSize(c.chem, i);
    if ((lo == 0 || size >= lo) && (hi == 0 || size <= hi)) ++count;
    if (i == 0 || (pick > 0 && size > best) || (pick < 0 && size < best)) best = size;
  }
  return pick == 0 ? count : best;
}

// The SMILES writer's option mask for a mode code of the keyword table.
unsigned smilesMask(const KivVariantVector& args) {
  if (args.size() != 2) return 1284;
  switch (args[1].toInt()) {
    case 2: return 6;    // unique
    case 3: return 8;    // topology
    case 4: return 14;   // unique topology
    default: return 1284;  // as is
  }
}

}  // namespace kivevalfuncs_chem_cpp

using namespace kivevalfuncs_chem_cpp;

KivVariant ef_MolWeight(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->weight(c.chem) : 0.0);
}

KivVariant ef_MolFormula(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->formula(c.chem) : KivString(""));
}

KivVariant ef_IupacName(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->iupacName(c.chem) : KivString());
}

KivVariant ef_Nof_Molecules(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->nFragments(c.chem) : 0);
}

KivVariant ef_Nof_Atoms(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  if (!c.present()) return KivVariant(0);
  if (args.size() == 2) return KivVariant(c.hooks->atomCount(c.chem, args[1].toString()));
  return KivVariant(c.atoms());
}

KivVariant ef_Nof_Fragments(const KivVariantVector& args, FuncMessageIO& io) {
  // The declared default fragment is never used: one argument counts nothing.
  if (args.size() < 2) return KivVariant(0);
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->countFragment(c.chem, args[1]) : 0);
}

KivVariant ef_Nof_Chirals(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  if (!c.present()) return KivVariant(0);
  int wanted = args.size() == 2 ? chemInt32(args[1].toInt()) : -1;
  int n = 0;
  for (int i = 0, atoms = c.atoms(); i < atoms; ++i) {
    int code = c.hooks->stereo(c.chem, i);
    if (wanted == -1 ? code != 0 : code == wanted) ++n;
  }
  return KivVariant(n);
}

KivVariant ef_Nof_RotB(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  if (!c.present()) return KivVariant(0);
  int n = 0;
  for (int b = 0, bonds = c.hooks->nofBonds(c.chem); b < bonds; ++b)
    if (c.hooks->isRotb(c.chem, b)) ++n;
  return KivVariant(n);
}

KivVariant ef_Nof_HBA(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  if (!c.present()) return KivVariant(0);
  int n = 0;
  for (int i = 0, atoms = c.atoms(); i < atoms; ++i) {
    int t = c.hooks->neighbours(c.chem, i) + c.hooks->hydrogens(c.chem, i, false);
    n += acceptorCount(c.hooks->element(c.chem, i), c.hooks->hybridisation(c.chem, i), t);
  }
  return KivVariant(n);
}

KivVariant ef_Nof_HBD(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  if (!c.present()) return KivVariant(0);
  int n = 0;
  for (int i = 0, atoms = c.atoms(); i < atoms; ++i) {
    int element = c.hooks->element(c.chem, i);
    if (element == kCarbon || element == kHydrogen || c.hooks->charge(c.chem, i) < 0) continue;
    int h = c.hooks->hydrogens(c.chem, i, true);
    if (h > 0) n += h;
  }
  return KivVariant(n);
}

KivVariant ef_Nof_Rings(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  int lo = 0, hi = 0;
  if (args.size() > 1) {
    lo = chemInt32(args[1].toInt());
    hi = args.size() > 2 ? chemInt32(args[2].toInt()) : lo;
  }
  return KivVariant(ringsBy(c, 0, lo, hi));
}

KivVariant ef_Max_Ring_Size(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(ringsBy(c, 1, 0, 0));
}

KivVariant ef_Min_Ring_Size(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(ringsBy(c, -1, 0, 0));
}

KivVariant ef_Max_Fused_Rings(const KivVariantVector& args, FuncMessageIO& io) {
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->maxFusedRings(c.chem) : 0);
}

KivVariant ef_Smiles(const KivVariantVector& args, FuncMessageIO& io) {
  unsigned mask = smilesMask(args);
  const KivEvalChemHooks* hooks = kivEvalChemHooks();
  KivString text;
  if (hooks && args.size() > 0 && hooks->reactionSmiles(args[0], mask, &text))
    return KivVariant(text);
  ChemArg c(args, io);
  return KivVariant(c.present() ? c.hooks->smiles(c.chem, mask) : KivString());
}
