// The expression evaluators over one chemical and over one atom of a
// chemical. ChemEval answers counts and masses of the bound chemical and
// the R-group values of an enumeration (R1, R2 ...), so that enumeration
// and reaction products can be filtered by an expression; AtomChemEval
// answers properties of the bound atom, for selections by expression.
// The expression text, its parsing and the operators are KivEval's.
#ifndef VKB_CHEM_FINGERPRINTS_CHEMEVAL_H
#define VKB_CHEM_FINGERPRINTS_CHEMEVAL_H

#include "base/eval/kiveval.h"      // the base class
#include "base/values/gvector.h"    // for the R-group values
#include "chem/model/chemical.h"    // for the R-group values

class ChemicalData;
class KivStringVector;
struct S_KIV_AT;

// Use: setExpression once, then evalChemical per chemical. The owner
// fills rgroups (value k is bound to the name R(k+1)) before evaluating.
class ChemEval : public KivEval {
public:
  // Identifiers of funcHash: positions in funcList, RGroupBase + n for the
  // name Rn (n not 0).
  enum : int {
    MolWeight = 0,
    NofMolecules = 1,
    NofChirals = 2,
    NofRotB = 3,
    NofHBA = 4,
    NofHBD = 5,
    NofAtoms = 6,
    NofFrags = 7,
    FunctionCount = 8,
    RGroupBase = 200
  };

  // The base evaluator's defaults (folding), or its flags; always with
  // OwnNamesFirst, since the registry knows several of these names.
  ChemEval();
  explicit ChemEval(int flags);
  ~ChemEval() override;

  // The current chemical as a Chemical value (a null chemical when none).
  KivVariant defaultArgument() const override;
  // The 8 names of funcList, then R1 ... up to the number of R-group values.
  KivStringVector supportedFunctions() const override;
  // The value of a function or R-group name; Null for others, and while
  // a parse runs (nothing is bound then, so no call is folded). The counts
  // read a lone Chemical argument (as "MolWeight(R1)") in place of the
  // current chemical, as the registry's functions of their names do.
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  // Rn (n a non-zero base-10 number, the whole rest of the name): type
  // Chemical, RGroupBase + n; else the position in funcList (exact case,
  // type untouched); else UnknownName.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  // Binds the chemical (may be null; not owned) and evaluates the parsed
  // expression. The binding stays until the next call.
  KivVariant evalChemical(ChemicalData* chemical);
  // Replaces the R-group values (shared, copy on write).
  void setRGroups(const GVector<Chemical>& values) { rgroups = values; }

  // The function names by identifier (chem/fingerprints/chemeval.cpp),
  // filled at program start.
  static KivStringVector funcList;

  ChemicalData* chemical = nullptr;  // the current chemical, not owned
  GVector<Chemical> rgroups;         // value k is R(k+1)
};

// Use: setExpression once, then evalAtom per atom (ChemicalData::set_atms).
class AtomChemEval : public KivEval {
public:
  // Identifiers of funcHash: positions in funcList.
  enum : int {
    Mass = 0,
    NofHeavyBonds = 1,
    NofHydrogens = 2,
    Name = 3,
    Color = 4,
    HBA = 5,
    HBD = 6,
    Chiral = 7,
    NRng = 8,
    Code = 9,
    IsOrganic = 10,
    Valency = 11,
    Hyb = 12,
    AtomNum = 13,
    Aromatic = 14,
    AtomRings = 15,
    IsAPO = 16,
    HBALpair = 17,
    HBDLpair = 18,
    FunctionCount = 19
  };

  AtomChemEval();
  explicit AtomChemEval(int flags);
  ~AtomChemEval() override;

  // The 19 names of funcList.
  KivStringVector supportedFunctions() const override;
  // The value of a function on the current atom; Null without an atom,
  // for other identifiers, and while a parse runs.
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  // The position in funcList (exact case, type untouched); else type Null
  // and UnknownName.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  // Binds both (either may be null; not owned) and evaluates the parsed
  // expression. The bindings stay until the next call.
  KivVariant evalAtom(S_KIV_AT* atom, ChemicalData* chemical);

  // The function names by identifier (chem/fingerprints/atomchemeval.cpp),
  // filled at program start.
  static KivStringVector funcList;

  // The atom answers ChemEval's counts share: the stereo code of the two
  // chirality marks (3 both, 1 the first alone, 2 the second alone, 0
  // neither), the acceptor and donor tests, the acceptor lone pairs and
  // the donor hydrogens.
  static int stereoCode(const S_KIV_AT& atom);
  static bool isAcceptor(const S_KIV_AT& atom);
  static bool isDonor(const S_KIV_AT& atom);
  static int acceptorPairs(const S_KIV_AT& atom);
  static int donorHydrogens(const S_KIV_AT& atom);

  ChemicalData* chemical = nullptr;  // not owned
  S_KIV_AT* atom = nullptr;          // an atom of chemical
};

#endif
