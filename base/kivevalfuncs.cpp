// The evaluator's registry of built-in functions (stub bodies while the
// functions are built).
#include "base/kivevalfuncs.h"

#include "base/kivvariantvector.h"

// Every function here accepts its arguments unread and gives Null, while kivEvalBuiltins hands out
// one shared registry on which initBuiltin has already run.
bool KivEvalFuncSearch::initBuiltin() { return true; }
KivVariant KivEvalFuncSearch::evalFunc(int, const KivVariantVector&) { return KivVariant(); }

KivEvalFuncSearch& kivEvalBuiltins() {
  // The initializer runs on the first call only, and concurrent first callers wait for it. The
  // object is never deleted, so references stay valid even in destructors that run at program
  // exit.
  static KivEvalFuncSearch* registry = [] {
    KivEvalFuncSearch* r = new KivEvalFuncSearch;
    r->initBuiltin();
    return r;
  }();
  return *registry;
}

// Expands to a complete function definition, so uses need no semicolon. The message object is left
// untouched: Null comes back without an explanation.
#define VKB_EF_STUB(f) \
  KivVariant f(const KivVariantVector&, FuncMessageIO&) { return KivVariant(); }
VKB_EF_STUB(ef_Normalize) VKB_EF_STUB(ef_Real) VKB_EF_STUB(ef_String) VKB_EF_STUB(ef_String_dec)
VKB_EF_STUB(ef_Min) VKB_EF_STUB(ef_Max) VKB_EF_STUB(ef_Mean) VKB_EF_STUB(ef_Rmsd)
VKB_EF_STUB(ef_Sum) VKB_EF_STUB(ef_Ceil) VKB_EF_STUB(ef_Floor) VKB_EF_STUB(ef_Sign)
VKB_EF_STUB(ef_Log) VKB_EF_STUB(ef_Sqrt) VKB_EF_STUB(ef_Pow) VKB_EF_STUB(ef_Split)
VKB_EF_STUB(ef_Nof) VKB_EF_STUB(ef_NofSites) VKB_EF_STUB(ef_MolWeight) VKB_EF_STUB(ef_MolFormula)
VKB_EF_STUB(ef_IupacName) VKB_EF_STUB(ef_Nof_Molecules) VKB_EF_STUB(ef_Nof_Atoms)
VKB_EF_STUB(ef_Nof_Fragments) VKB_EF_STUB(ef_Nof_Chirals) VKB_EF_STUB(ef_Nof_RotB)
VKB_EF_STUB(ef_Nof_HBA) VKB_EF_STUB(ef_Nof_HBD) VKB_EF_STUB(ef_Nof_Rings)
VKB_EF_STUB(ef_Max_Ring_Size) VKB_EF_STUB(ef_Min_Ring_Size) VKB_EF_STUB(ef_Max_Fused_Rings)
VKB_EF_STUB(ef_Smiles)
