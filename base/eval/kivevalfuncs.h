// The evaluator's own registry of named constants and built-in functions
// (KivEvalFuncSearch, filled by initBuiltin and shared by every evaluator
// through kivEvalBuiltins) and the evaluator functions it runs.
#ifndef VKB_BASE_EVAL_KIVEVALFUNCS_H
#define VKB_BASE_EVAL_KIVEVALFUNCS_H

#include "base/eval/funcsearch.h"

class KivEvalFuncSearch : public FuncSearch {
public:
  FuncMessageIO io;

  // Builds the folders, constants and functions; false when a signature
  // text does not parse (the entries made before stay).
  bool initBuiltin();
  // Runs function index on the values; Null with a message in io when the
  // call does not match, Null without one when there is no evaluator
  // function.
  KivVariant evalFunc(int index, const KivVariantVector& args);
};

// The process's one registry, built and filled on first use.
KivEvalFuncSearch& kivEvalBuiltins();

// The evaluator functions; each receives the values as written in the call.
KivVariant ef_Normalize(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Real(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_String(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_String_dec(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Min(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Max(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Mean(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Rmsd(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Sum(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Ceil(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Floor(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Sign(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Log(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Sqrt(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Pow(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Split(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_NofSites(const KivVariantVector& args, FuncMessageIO& io);
// Chemical descriptors (base/eval/kivevalfuncs_chem.cpp).
KivVariant ef_MolWeight(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_MolFormula(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_IupacName(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_Molecules(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_Atoms(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_Fragments(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_Chirals(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_RotB(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_HBA(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_HBD(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Nof_Rings(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Max_Ring_Size(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Min_Ring_Size(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Max_Fused_Rings(const KivVariantVector& args, FuncMessageIO& io);
KivVariant ef_Smiles(const KivVariantVector& args, FuncMessageIO& io);

#endif
