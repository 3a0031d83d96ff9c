// The chemistry SQL functions that convert and describe one structure:
// mol2bin, bin2bin, mol2conf, the keys fp, fp3d and uniquekey, and the
// per-molecule properties (weight, formula, SMILES, hydrogen-bond counts,
// rings, atom counts, predicted values).
#include <cstring>

#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"
#include "chem/shell/predmodel_services.h"
#include "sql/dravex/sqlite/sqlfuncargs.h"

namespace sqlfunc_convert_cpp {

// The SQL entry points here decode their arguments on each call, compute one value and leave that
// value, a NULL or an error on the SQLite context. Those that go through chemicalArgument work on
// a chemical with at least one atom, because NULL, empty and undecodable input is settled there.
// Simple properties are small functions handed to propertyFrame, and predicted ones are model
// names handed to predicted. bin2bin and fp3d decode through sqlliteGetChemicalFrom3dOrConf and
// set no result of their own when it fails.
enum { kStoredKeyBits = 1536, kStoredKey3dBits = 8192 };

// The first argument as a chemical: 1 to go on, 0 when the result is NULL
// (NULL or empty input, already set), -1 when the error is set.
int chemicalArgument(sqlite3_context* c, sqlite3_value* v, const char* error, Chemical& out) {
  if (!sqliteGetChemicalFromAnything(v, out)) {
    sqliteResultError(c, error);
    return -1;
  }
  // The null test must stay first, because the atom count is read through the chemical.
  if (out.isNull() || out->nAtoms() == 0) {
    sqlite3_result_null(c);
    return 0;
  }
  return 1;
}

// The acceptor count of one atom, from its element, its hyb and the places that neighbours n and
// hydrogens h have used up. An oxygen with hyb 2, one neighbour and no hydrogen gives 3 - 1 - 0 =
// 2; one with hyb 3 and two neighbours gives 1, as 4 - 2 - 0 is above 0.
int hbaContribution(const S_KIV_AT& a) {
  int n = a.nNbr;
  int h = a.H(false);
  switch (a.element()) {
    case 8:
      if (a.hyb == 2) return 3 - n - h > 1 ? 3 - n - h : 1;
      if (a.hyb == 3) return 4 - n - h > 0 ? 1 : 4 - n - h;
      return 1;
    case 7:
      if (a.hyb == 1 && n + h <= 1) return 1;
      // A nitrogen with two neighbours and no hydrogen gives 3 - 2 - 0 = 1. With n + h = 3 the
      // condition fails, and so does the hyb test below, so the result is 0.
      if (a.hyb == 2 && n + h <= 2) return 3 - n - h;
      if (a.hyb == 3 && n + h <= 3) return 1;
      return 0;
    case 16:
      // This test precedes the hyb cases, so a sulphur with four neighbours counts 0 whatever its
      // hyb.
      if (n + h > 3) return 0;
      if (a.hyb == 2) return 3 - n - h > 1 ? 3 - n - h : 1;
      return 1;
    default:
      return 0;
  }
}

typedef void (*Property)(sqlite3_context*, ChemicalData*);

// The property runs only on a return of 1; for 0 and -1 the result is already set and must not be
// overwritten. The local m keeps the chemical alive while p uses the bare pointer.
void propertyFrame(sqlite3_context* c, sqlite3_value* v, Property p) {
  Chemical m;
  if (chemicalArgument(c, v, "incorrect chemical format", m) == 1) p(c, m.data());
}

void weightOf(sqlite3_context* c, ChemicalData* m) { sqlite3_result_double(c, m->weight(true)); }
void formulaOf(sqlite3_context* c, ChemicalData* m) { sqliteResultText(c, m->formula(true, true)); }
void smilesOf(sqlite3_context* c, ChemicalData* m) { sqliteResultText(c, m->smiles(1, -1)); }

void hbaOf(sqlite3_context* c, ChemicalData* m) {
  long n = 0;
  for (int i = 0; i < m->nAtoms(); ++i) n += hbaContribution(m->atom(i));
  sqlite3_result_int64(c, n);
}

// Adds up hydrogens, not the atoms that carry them: a nitrogen with two hydrogens adds 2. Carbons,
// hydrogens and negatively charged atoms add nothing.
void hbdOf(sqlite3_context* c, ChemicalData* m) {
  long n = 0;
  for (int i = 0; i < m->nAtoms(); ++i) {
    const S_KIV_AT& a = m->atom(i);
    if (a.element() == 6 || a.element() == 1 || a.common.charge < 0) continue;
    int h = a.H(true);
    if (h > 0) n += h;
  }
  sqlite3_result_int64(c, n);
}

void rotbOf(sqlite3_context* c, ChemicalData* m) {
  int n = 0;
  for (int k = 0; k < m->nBonds(); ++k)
    if (m->isRotb(&m->bond(k), false)) ++n;
  sqlite3_result_int(c, n);
}

void fragmentsOf(sqlite3_context* c, ChemicalData* m) { sqlite3_result_int(c, m->nFragments()); }
void ringsOf(sqlite3_context* c, ChemicalData* m) { sqlite3_result_int(c, m->rings.size()); }

void ringSizeOf(sqlite3_context* c, ChemicalData* m, bool largest) {
  // 0 stands for "no ring seen yet", so the first ring is taken in either direction. Rings of 5
  // and 6 atoms give 5 for the smallest and 6 for the largest; a chemical without rings gives 0,
  // not NULL.
  int best = 0;
  for (int r = 0; r < m->rings.size(); ++r) {
    int s = m->rings[r].size();
    if (best == 0 || (largest ? s > best : s < best)) best = s;
  }
  sqlite3_result_int(c, best);
}
void minRingOf(sqlite3_context* c, ChemicalData* m) { ringSizeOf(c, m, false); }
void maxRingOf(sqlite3_context* c, ChemicalData* m) { ringSizeOf(c, m, true); }
void fusedOf(sqlite3_context* c, ChemicalData* m) { sqlite3_result_int(c, m->maxFusedRings()); }

// A predicted value by the installation's standard model of that name.
void predicted(sqlite3_context* c, sqlite3_value* v, const char* model) {
  Chemical m;
  // The structure is checked before the model is loaded, so a NULL structure gives NULL even when
  // the model cannot be found.
  if (chemicalArgument(c, v, "incorrect chemical format", m) != 1) return;
  VekPredModel* p = loadStandardPredictionModel(model);
  if (!p) {
    sqliteResultError(c, KivString("model ") + model + " not found");
    return;
  }
  // chemPredict takes an array of chemicals and an array for the values; here both hold a single
  // element.
  ChemicalData* one = m.data();
  double value = 0;
  // A model that cannot predict this chemical gives NULL, not a number.
  if (chemPredict(p, &one, 1, &value, 0x40000) < 1) {
    sqlite3_result_null(c);
    return;
  }
  sqlite3_result_double(c, value);
}

}  // namespace sqlfunc_convert_cpp

using namespace sqlfunc_convert_cpp;

void mol2binFunc(sqlite3_context* c, int, sqlite3_value** v) {
  KivString text = sqliteGetText(v[0]);
  KivString format = sqliteGetText(v[1]);
  Chemical m;
  if (format == "mol") {
    // Unlike the property functions, a NULL text is an error here and does not give NULL.
    if (text.isNull() || !m.fromMol(text, nullptr) || m.isNull()) {
      sqliteResultError(c, "bad mol format string");
      return;
    }
  } else if (format == "smiles" || format == "smarts") {
    // SMILES and SMARTS share one parser, so a bad SMILES text is reported with the smarts message
    // too.
    if (text.isNull() || !m.fromSmarts(text, nullptr, 0) || m.isNull()) {
      sqliteResultError(c, "bad smarts format string");
      return;
    }
    if (format == "smarts" && m->nAtoms()) m->autoDegreeAsDrawn(true);
  } else {
    sqliteResultError(c, KivString("unsupported format: ") + (format.isNull() ? KivString("") : format));
    return;
  }
  sqliteResultVariantBlob(c, KivVariant(m));
}

void bin2binFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  Chemical m;
  // Only kConfFailed stops here; with any other outcome m is stored as it stands.
  if (sqlliteGetChemicalFrom3dOrConf(m, c, n, v) == kConfFailed) return;
  sqliteResultVariantBlob(c, KivVariant(m));
}

void mol2confFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n != 1) {
    sqlite3_result_null(c);
    return;
  }
  Chemical m;
  // A NULL or empty structure is an error here, while a wrong number of arguments gives NULL.
  if (!sqliteGetChemicalFromAnything(v[0], m) || m.isNull() || m->nAtoms() == 0) {
    sqliteResultError(c, "unsupported mol argument");
    return;
  }
  sqliteResultVariantBlob(c, KivVariant(NumVector<double>(m->flatConf())));
}

void fpFunc(sqlite3_context* c, int, sqlite3_value** v) {
  Chemical m;
  // The structure is settled before the key name is looked at: a NULL structure with an unknown
  // name gives NULL, not the error.
  if (chemicalArgument(c, v[0], "unsupported mol argument", m) != 1) return;
  KivString kind = sqliteGetText(v[1]);
  KivBitSet key;
  if (kind == "sss")
    key = m->get_fp(0x80000, atom_sss_map, bond_sss_map, 6, kStoredKeyBits);
  else if (kind == "sim")
    key = m->get_fp(0x80000, atom_sim_map1, bond_sim_map1, 6, kStoredKeyBits);
  else if (kind == "triplet")
    // The key tables' generator asks for triplet keys; they are the keys
    // the pattern side builds for the key type "triplett".
    key = m->get_triplet_fp(kStoredKeyBits);
  else {
    sqliteResultError(c, "unsupported key requested");
    return;
  }
  sqliteResultVariantBlob(c, KivVariant(key));
}

void fp3dFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  Chemical m;
  if (sqlliteGetChemicalFrom3dOrConf(m, c, n, v) == kConfFailed) return;
  // The key starts with all 8192 bits clear and stays so for a chemical that is empty or not
  // three-dimensional. Such a row thus gets a key of full length instead of NULL.
  KivBitSet key(kStoredKey3dBits, 0);
  if (!m.isNull() && m->nAtoms() && m->dim() == 3) key = m->get_recore_fp2(kStoredKey3dBits, false, nullptr);
  sqliteResultVariantBlob(c, KivVariant(key));
}

void uniquekeyFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  Chemical m;
  if (chemicalArgument(c, v[0], "unsupported mol argument", m) != 1) return;
  // The default 6 is 4 + 2: "nostereo" drops the 4, and "cistrans" adds 256 to give 262. Keys made
  // with different flags should not be compared with each other.
  unsigned flags = 6;
  if (n > 1) {
    KivString kind = sqliteGetText(v[1]);
    if (kind == "nostereo")
      flags = 2;
    else if (kind == "cistrans")
      flags = 262;
    else {
      sqliteResultError(c, "unsupported key requested");
      return;
    }
  }
  sqliteResultText(c, m.uniqueKeySmiles(flags));
}

// These wrappers read v[0] without looking at the argument count, so they must be registered with
// at least one argument.
void MolWeightFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], weightOf); }
void MolFormulaFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], formulaOf); }
void MolSmilesFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], smilesOf); }
void MolHBAFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], hbaOf); }
void MolHBDFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], hbdOf); }
void MolRotBFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], rotbOf); }
void MolNofMolFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], fragmentsOf); }
void MolNofRingsFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], ringsOf); }
void MolMinRingSizeFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], minRingOf); }
void MolMaxRingSizeFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], maxRingOf); }
void MolMaxFusedRingsFunc(sqlite3_context* c, int, sqlite3_value** v) { propertyFrame(c, v[0], fusedOf); }

void MolAtomCountFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  Chemical m;
  if (chemicalArgument(c, v[0], "incorrect chemical format", m) != 1) return;
  if (n < 2) {
    sqlite3_result_int(c, m->nAtoms());
    return;
  }
  KivString kind = sqliteGetText(v[1]);
  // A NULL kind is passed on as the pattern "*".
  sqlite3_result_int(c, m->atomCount(kind.isNull() ? "*" : kind.c_str()));
}

// The text is the name the model is loaded by, and it also appears in the error when no such model
// is found.
void MolLogPFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "MolLogP"); }
void MolLogSFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "MolLogS"); }
void MolVolumeFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "Volume"); }
void MoldHfFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "MoldHf"); }
void MolPSAFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "MolPSA"); }
void MolDrugLikenessFunc(sqlite3_context* c, int, sqlite3_value** v) { predicted(c, v[0], "DrugLikeness"); }
