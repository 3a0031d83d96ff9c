// KivEvalFuncSearch: the evaluator's registry of named constants and
// built-in functions, its fixed table of folders and entries, the call of a
// function by index, and the process's one instance.
#include "base/eval/kivevalfuncs.h"

#include "base/values/kivvariantvector.h"

namespace kivevalfuncs_cpp {

struct FolderRow {
  const char* shortName;
  const char* name;
};

// The children of the root, in order; an entry's folder is its row + 1.
const FolderRow kFolders[] = {
    {"constants", "Constants"}, {"trans", "Transformations"}, {"math", "Math"},
    {"string", "String"},       {"chem", "Chemical"},         {"seq", "Sequence"},
    {"molob", "Molecular"},
};

enum Folder { Constants = 1, Trans, Math, Text, Chem, Seq, Molob };

// What a constant holds.
enum ConstKind { NotConst, ConstYes, ConstNo, ConstNull, ConstPi };

struct EntryRow {
  const char* name;
  Folder folder;
  const char* signature;
  FuncEvalFn fn;        // null for constants
  ConstKind constant;
  // Argument 2's suggested values (split at '|') or keyword table; may be null.
  const char* suggested;
  const char* keywords;
};

// Plain data with constant initialisers only: readable from any static
// initialiser of another file.
const EntryRow kEntries[] = {
    {"yes", Constants, "()->l", nullptr, ConstYes, nullptr, nullptr},
    {"no", Constants, "()->l", nullptr, ConstNo, nullptr, nullptr},
    {"null", Constants, "()->", nullptr, ConstNull, nullptr, nullptr},
    {"Pi", Constants, "()->r", nullptr, ConstPi, nullptr, nullptr},
    {"Normalize", Trans, "(r* s)->r*", ef_Normalize, NotConst, nullptr, nullptr},
    {"Real", Trans, "(irs)->r", ef_Real, NotConst, nullptr, nullptr},
    {"String", Trans, "(ir s:format='')->s", ef_String, NotConst, nullptr, nullptr},
    {"Min", Math, "(r*)->r", ef_Min, NotConst, nullptr, nullptr},
    {"Max", Math, "(r*)->r", ef_Max, NotConst, nullptr, nullptr},
    {"Mean", Math, "(r*)->r", ef_Mean, NotConst, nullptr, nullptr},
    {"Rmsd", Math, "(r*)->r", ef_Rmsd, NotConst, nullptr, nullptr},
    {"Sum", Math, "(r*)->r", ef_Sum, NotConst, nullptr, nullptr},
    {"Ceil", Math, "(ir)->i", ef_Ceil, NotConst, nullptr, nullptr},
    {"Floor", Math, "(ir)->i", ef_Floor, NotConst, nullptr, nullptr},
    {"Sign", Math, "(ir)->i", ef_Sign, NotConst, nullptr, nullptr},
    {"Log", Math, "(ir ir)->r", ef_Log, NotConst, nullptr, nullptr},
    {"Sqrt", Math, "(ir)->r", ef_Sqrt, NotConst, nullptr, nullptr},
    {"Power", Math, "(ir ir)->r", ef_Pow, NotConst, nullptr, nullptr},
    {"Split", Text, "(ss)->S", ef_Split, NotConst, nullptr, nullptr},
    {"Nof", Text, "(*)->i", ef_Nof, NotConst, nullptr, nullptr},
    {"MolWeight", Chem, "(x)->r", ef_MolWeight, NotConst, nullptr, nullptr},
    {"MolFormula", Chem, "(x)->s", ef_MolFormula, NotConst, nullptr, nullptr},
    {"IupacName", Chem, "(x)->s", ef_IupacName, NotConst, nullptr, nullptr},
    {"Nof_Molecules", Chem, "(x)->i", ef_Nof_Molecules, NotConst, nullptr, nullptr},
    {"Nof_Atoms", Chem, "(x s:atom='*')->i", ef_Nof_Atoms, NotConst, "[!H]|[#6]|[!#6]|*|H",
     nullptr},
    {"Nof_Fragments", Chem, "(x s:fragment='*')->i", ef_Nof_Fragments, NotConst, "*", nullptr},
    {"Nof_Chirals", Chem, "(x w:type=any)->i", ef_Nof_Chirals, NotConst, nullptr,
     "any=-1|left=1|right|racemic"},
    {"Nof_RotB", Chem, "(x)->i", ef_Nof_RotB, NotConst, nullptr, nullptr},
    {"Nof_HBA", Chem, "(x)->i", ef_Nof_HBA, NotConst, nullptr, nullptr},
    {"Nof_HBD", Chem, "(x)->i", ef_Nof_HBD, NotConst, nullptr, nullptr},
    {"Nof_Rings", Chem, "(x)->i", ef_Nof_Rings, NotConst, nullptr, nullptr},
    {"Max_Ring_Size", Chem, "(x)->i", ef_Max_Ring_Size, NotConst, nullptr, nullptr},
    {"Min_Ring_Size", Chem, "(x)->i", ef_Min_Ring_Size, NotConst, nullptr, nullptr},
    {"Max_Fused_Rings", Chem, "(x)->i", ef_Max_Fused_Rings, NotConst, nullptr, nullptr},
    {"Smiles", Chem, "(xy w:mode=unique)->s", ef_Smiles, NotConst, nullptr,
     "unique=2|asis=1|topology=3|uniquetopology=4"},
    {"NofSites", Seq, "(e s)->i", ef_NofSites, NotConst, nullptr, nullptr},
};

KivVariant constantValue(ConstKind kind) {
  switch (kind) {
    case ConstYes: return KivVariant(true);
    case ConstNo: return KivVariant(false);
    case ConstPi: return KivVariant(3.141592653589793);
    default: return KivVariant();
  }
}

// Registers one entry; false when its signature text does not parse.
bool addEntry(KivEvalFuncSearch& r, const EntryRow& row, const int* folderIndex) {
  FuncDesc* f = new FuncDesc(KivString(row.name));
  int index = r.addFunc(f);
  r.insertFuncIntoFolder(index, folderIndex[row.folder]);
  if (row.constant != NotConst) {
    if (!f->setSignature(KivString(row.signature), KivString(""), KivString(""))) return false;
    f->constValue = constantValue(row.constant);
  } else if (!f->setEvalFunc(KivString(row.signature), row.fn)) {
    return false;
  }
  if (row.suggested) f->setDefaults(1, KivStringVector(KivString(row.suggested).split('|')));
  if (row.keywords) f->setLocalWords(1, LocalPreference(KivString(row.keywords)));
  return true;
}

}  // namespace kivevalfuncs_cpp

using namespace kivevalfuncs_cpp;

bool KivEvalFuncSearch::initBuiltin() {
  int folderIndex[Molob + 1];
  FuncFolder* root = new FuncFolder(nullptr, "root", "All", "");
  folderIndex[0] = addFolder(root);
  for (int i = 0; i < Molob; ++i)
    folderIndex[i + 1] = addFolder(new FuncFolder(root, kFolders[i].shortName, kFolders[i].name, ""));
  for (const EntryRow& row : kEntries)
    if (!addEntry(*this, row, folderIndex)) return false;
  return true;
}

KivVariant KivEvalFuncSearch::evalFunc(int index, const KivVariantVector& args) {
  if (index < 0 || index >= functions.size()) return KivVariant();
  FuncDesc* f = functions[index];
  FuncEvalFn fn = f->findEvalFn();
  if (!fn) return KivVariant();
  io.current = f;
  KivString mismatch;
  if (!f->checkSignatureMatch(args, &mismatch))
    return io.error(FuncMessageIO::WrongCall, "kiveval argument mismatch: " + mismatch);
  if (args.size() > 0 && args[0].type() == KV_Real && args[0].qualifier() == 1) {
    // A value not determined stays so, whatever the function would make of it.
    KivVariant nd(0.0);
    nd.setQualifier(1);
    return nd;
  }
  return fn(args, io);
}

KivEvalFuncSearch& kivEvalBuiltins() {
  // Built on first use, so that an evaluator made from any static
  // initialiser finds the functions; never destroyed, since evaluators held
  // by other static objects may still call it at exit.
  static KivEvalFuncSearch* registry = [] {
    KivEvalFuncSearch* r = new KivEvalFuncSearch;
    r->initBuiltin();
    return r;
  }();
  return *registry;
}
