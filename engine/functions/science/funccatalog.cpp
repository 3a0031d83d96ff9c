// The column and header catalogues of table functions: folders, entries
// with their signatures, command and SQL templates and descriptions, 24 of
// them taken from the expression evaluator's registry; the refresh of the
// table-dependent choices; the SMILES column test.
#include "engine/functions/science/funccatalog.h"

#include <initializer_list>

#include "base/eval/kivevalfuncs.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"  // fnimna, vkfntb
#include "engine/shell/interp/tablecols.h"  // findParrayColumn, isChemPatternsTable
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace funccatalog {

// How an entry is made.
enum Recipe {
  // Only Plain passes the entry's syntax along with its signature; SpecText hands over an empty
  // command text.
  Plain,     // setSignature with its own text
  // Sin could not be written this way, as it has one signature; Random can, because its real and
  // integer ranges are separate templates under one shared syntax.
  NoSig,     // no signature of its own: its templates carry them
  // For this recipe the syntax is assigned after the signature is set, and the templates' own
  // syntax strings are not read.
  EvalSig,   // the evaluator's vectorised signature, flag bit 0
  // The name must be spelled as the evaluator spells it, since it is the lookup key. sig and
  // syntax of such an entry are ignored, while sql, format and description still apply.
  Copied,    // taken from the evaluator's registry
  SpecText   // "Name(args)->result"
};

// One alternative signature of an entry. A null sig marks the end of the list, so an unused slot
// in the middle would hide the ones behind it.
struct Tmpl {
  const char* sig;
  const char* syntax;
};

// The capacity of each entry's template array, not a count in use. Slots without an initializer
// are zeroed, and that null sig is what ends the loop in addTemplates; an entry with more
// templates than this does not compile.
const int kMostTemplates = 20;

// One row of the column catalogue, turned into a registered function by addEntry. Rows are filled
// by position through the E macro, so adding or moving a field means changing every row.
struct Entry {
  // The registered name, except for SpecText, where the part of sig before the "(" takes its
  // place.
  const char* name;
  // An index into kFolders, given by the folder enum.
  int folder;
  Recipe recipe;
  const char* sig;
  // The command template. %1, %2 and so on stand for the arguments in signature order and %n for
  // the number of rows: Order with start 5 in a table of 10 rows gives Count(5 10+5-1), the
  // numbers 5 to 14.
  const char* syntax;
  // Null leaves the function without an SQL form; text that setSqlSyntax rejects makes the whole
  // catalogue fail.
  const char* sql;
  // Read only for EvalSig entries, where it goes to setSpecial together with result.
  const char* display;
  // For EvalSig the second text of setSpecial, such as "Sum" for "+"; for the other recipes it
  // becomes specialText, such as "mol" for Chemical.
  const char* result;
  const char* format;
  const char* description;
  // A fixed array, not an initializer list: the array behind a list held
  // in a table entry may not outlive the table's initialisation.
  Tmpl templates[kMostTemplates];
};

// The values are positions in kFolders and also serve as folder numbers in the catalogue, so both
// lists must keep the same order: TRIG is 5, and kFolders[5] is "trig".
enum { ROOT, CREAT, TRANS, ARITH, MATH, TRIG, SEARCH, STR, CHEM, UNITS, VEKOBJ };

// A folder of either catalogue. parent is an index into the same array, or -1 for the top folder.
struct Folder {
  const char* name;
  const char* label;
  int parent;
};

// A parent has to stand before its children, because addFolders looks it up among the folders
// already added: "trig" at 5 can name MATH at 4, but not the other way round.
const Folder kFolders[] = {
    {"root", "All", -1},          {"creat", "New", ROOT},       {"trans", "Transformations", ROOT},
    {"arith", "Arithmetical", ROOT}, {"math", "Mathematical", ROOT}, {"trig", "Trigonometric", MATH},
    {"search", "Find", ROOT},     {"str", "Text", ROOT},        {"chem", "Chemical", ROOT},
    {"units", "Convert Units", ROOT}, {"vekobj", "Import Array", ROOT},
};

// The macro is variadic because commas inside the braces of the templates split macro arguments;
// __VA_ARGS__ joins them again unchanged.
#define E(...) Entry{__VA_ARGS__}
// Marks a field as not given. It differs from "": addEntry tests the optional fields for null and
// skips them, while an empty string would be set.
const char* const N = nullptr;

// The column catalogue, in registration order.
const Entry kColumns[] = {
    // New
    E("Order", CREAT, Plain, "(i:start=1)->I", "Count(%1 %n+%1-1)", N, N, N, N, "row numbers", {}),
    E("Real", CREAT, Plain, "(r)->R", "Rarray(%n,%1)", "%1", N, N, N, "make real column", {}),
    E("Integer", CREAT, Plain, "(i)->I", "Iarray(%n,%1)", "%1", N, N, N, "make integer column", {}),
    E("String", CREAT, Plain, "(s)->S", "Sarray(%n,%1)", "%1", N, N, N, "make string column", {}),
    E("Chemical", CREAT, Plain, "(s)->X", "Chemical( Sarray( %n,%1 ))", "%1", N, "mol", N,
      "make empty chemical column", {}),
    E("ID", CREAT, Plain, "(s:IDname='ID', i:start=1)->S", "Sarray(%n,%1)+Count(%2,%2+%n-1)", N, N, N, N,
      "Create ID column", {}),
    E("Random", CREAT, NoSig, N, "Random(%1,%2,%n)", N, N, N, N, N,
      {{"(r:from=0. r:to=1.)->R", ""}, {"(i:from=0 i:to=100)->I", ""}}),
    E("Selection", CREAT, Plain, "(l=no)->I", "Iarray( %n %1 logical )", N, N, "sel", N, N, {}),
    E("Formula", CREAT, Plain, "(s)->I", "function=%1", N, N, "expr", N, "make formula column", {}),
    // Transformations
    E("ToInteger", TRANS, Plain, "QRS->I", "Tointeger(%1)", N, N, N, N, N, {}),
    E("ToReal", TRANS, Plain, "QIS->R", "Toreal(%1)", N, N, N, N, N, {}),
    E("ToString", TRANS, Plain, "QIR->S", "String(%1)", N, N, N, N, N, {}),
    E("Round", TRANS, Plain, "R->I", "Tointeger(Floor(%1+0.5))", N, N, N, N, N, {}),
    E("ConvertToTwoClasses", TRANS, NoSig, N, "Tointeger(%1,{%2},{1,-1})", N, N, N, N, N,
      {{"(1I i:positiveLabel)->I", ""}, {"(1S s:positiveLabel)->I", ""},
       {"(1R r:cutoff)->I", "Tointeger(%1,{%2},{-1,1})"}}),
    E("TrimSoft", TRANS, NoSig, N, N, N, N, N, N, "softens outliers",
      {{"(1R r:percentile=0.9)->R", "Trim(%1,%2,1)"},
       {"(1I r:percentile=0.9)->I", "Tointeger(Trim(Toreal(%1),%2,1))"}}),
    E("Copy", TRANS, NoSig, N, "%1", N, N, N, N, N, {{"R->R", ""}, {"I->I", ""}, {"S->S", ""}}),
    // Trigonometric
    E("Sin", TRIG, Plain, "(IR:deg)->R", "Sin(Toreal(%1))", N, N, N, N, N, {}),
    E("Cos", TRIG, Plain, "(IR:deg)->R", "Cos(Toreal(%1))", N, N, N, N, N, {}),
    E("Tan", TRIG, Plain, "(IR:deg)->R", "Tan(Toreal(%1))", N, N, N, N, N, {}),
    E("Sinh", TRIG, Plain, "(IR:deg)->R", "Sinh(Toreal(%1))", N, N, N, N, N, {}),
    E("Cosh", TRIG, Plain, "(IR:deg)->R", "Cosh(Toreal(%1))", N, N, N, N, N, {}),
    E("Tanh", TRIG, Plain, "(IR:deg)->R", "Tanh(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcSin", TRIG, Plain, "(IR)->R", "Asin(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcCos", TRIG, Plain, "(IR)->R", "Acos(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcTan", TRIG, Plain, "(IR)->R", "Atan(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcSinh", TRIG, Plain, "(IR)->R", "Asinh(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcCosh", TRIG, Plain, "(IR)->R", "Acosh(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcTanh", TRIG, Plain, "(IR)->R", "Atanh(Toreal(%1))", N, N, N, N, N, {}),
    E("ArcTan2", TRIG, Plain, "(IR IR)->R", "Atan2(Toreal(%1),Toreal(%2))", N, N, N, N, N, {}),
    // Text
    E("Length", STR, SpecText, "Length(S)->I", N, N, N, N, N, "String length", {}),
    E("TrimTrailingSpace", STR, Plain, "S->S", "Trim(%1,all)", "TRIM( %1 )", N, N, N, N, {}),
    E("UpperCase", STR, Plain, "S->S", "Toupper(%1)", "UPPER( %1 )", N, N, N, N, {}),
    E("LowerCase", STR, Plain, "S->S", "Tolower(%1)", "LOWER( %1 )", N, N, N, N, {}),
    E("SubstrIndex", STR, Plain, "(S:where S:what w:mode)->I", "Index(%1,%2,%3)", N, N, N, N, N, {}),
    E("Substr", STR, Plain, "(s:where i:from=1 i:len=999)->S", "String(%1,%2,%3)", N, N, N, N, N,
      {{"(1S:where 1I:from=1 i:len=999)->S", "String(%1,%2,%3)"},
       {"(1S:where i:from=1  i:len=999)->S", "String(%1,Iarray(%n,%2 ),%3)"}}),
    E("Field", STR, Plain, "(S:where s:separator=' ' i:field=1)->S", "Field(%1,%2,%3)", N, N, N, N, N, {}),
    E("FieldFind", STR, Plain, "(S:where s:separator=' ' s:what)->I", "Index(Split(%1,%2),%3)", N, N, N, N, N,
      {}),
    // Arithmetical ("+" also in Text)
    E("+", ARITH, EvalSig, "(i i)->i", "%1+%2", "%1+%2", "%1 + %2", "Sum", N, N,
      {{"(i r)->r", ""}, {"(r ir)->r", ""}, {"(s sir)->s", ""}}),
    E("-", ARITH, EvalSig, "(i i)->i", "%1-%2", "%1-%2", "%1 - %2", "Diff", N, N,
      {{"(i r)->r", ""}, {"(r ir)->r", ""}}),
    E("*", ARITH, EvalSig, "(i i)->i", "%1*%2", "%1*%2", "%1 * %2", "Product", N, N,
      {{"(i r)->r", ""}, {"(r ir)->r", ""}}),
    E("/", ARITH, EvalSig, "(ir ir)->r", "%1/Real(%2)", "%1/%2", "%1 / %2", "Ratio", N, N, {}),
    E("Div", ARITH, EvalSig, "(i i)->i", "%1/%2", N, N, N, N, "Division of integers", {}),
    E("Mod", ARITH, SpecText, "Mod(I I)->I", N, N, N, N, N, N, {}),
    // Mathematical
    E("Abs", MATH, SpecText, "Abs(I)->I", N, N, N, N, N, N, {{"(R)->R", ""}}),
    E("Ceil", MATH, Copied, N, N, "CEIL(%1)", N, N, N, "Rounding up", {}),
    E("Floor", MATH, Copied, N, N, "FLOOR(%1)", N, N, N, "Rounding down", {}),
    E("Sign", MATH, Copied, N, N, N, N, N, N, "-1 for negative numbers, +1 for positives, 0 for 0", {}),
    E("Sqrt", MATH, EvalSig, "(ir)->r", "%1**0.5", N, N, N, N, N, {}),
    E("Exp", MATH, Plain, "(IR)->R", "Exp(Toreal(%1))", N, N, N, N, N, {}),
    E("Power", MATH, EvalSig, "(i i)->i", "%1**%2", N, N, N, N, N, {{"(i r)->r", ""}, {"(r ir)->r", ""}}),
    E("Ln", MATH, Plain, "(IR)->R", "Log(Toreal(%1))", N, N, N, N, N, {}),
    E("Log", MATH, Plain, "(IR r:base=10.)->R", "Log(Toreal(%1),%2)", N, N, N, N, N, {}),
    E("Log10", MATH, Plain, "(IR)->R", "Log(Toreal(%1),10.)", N, N, N, N, N, {}),
    // Chemical
    E("MolWeight", CHEM, Copied, N, N, "MolWeight(%1)", N, N, "%.3f", "Molecular weight", {}),
    E("MolFormula", CHEM, Copied, N, N, "MolFormula(%1)", N, N, N, "Chemical formula,e.g. C2H6O", {}),
    E("IupacName", CHEM, Copied, N, N, N, N, N, N, "IUPAC nomenclature name", {}),
    E("MolLogP", CHEM, Copied, N, N, "MolLogP(%1)", N, N, "%.2f", "Octanol water partition, -Log(C_w/C_oct)", {}),
    E("MolLogS", CHEM, Copied, N, N, "MolLogS(%1)", N, N, "%.2f", "Water solubility -Log(C_aggr)", {}),
    E("MolPSA", CHEM, Copied, N, N, "MolPSA(%1)", N, N, "%.2f", "Polar surface area", {}),
    E("MolVolume", CHEM, Copied, N, N, "MolVolume(%1)", N, N, "%.2f", "Molecular volume", {}),
    E("MoldHf", CHEM, Copied, N, N, "MoldHf(%1)", N, N, "%.2f", "Heats of formation from elements", {}),
    E("DrugLikeness", CHEM, Copied, N, N, N, N, N, N, "Empirical drug-likeness", {}),
    E("Smiles", CHEM, Copied, N, N, N, N, N, N, "SMILES/SMARTS: string notation of chemical or chemical patterns", {}),
    E("BadGroups", CHEM, Plain, "X->S", "Find(%1,problem)", N, N, N, N, N, {}),
    E("FindChemPatterns", CHEM, Plain, "(X w:patternsTable)->S", "Find(%1,%2)", N, N, N, N, N, {}),
    E("2DfromSmiles", CHEM, Plain, "1S->X", "Chemical(%1,smiles)", N, N, "mol", N, N, {}),
    E("Nof_Atoms", CHEM, Copied, N, N, "MolAtomCount(%1,%2)", N, N, N, "Number of atoms", {}),
    E("Nof_Molecules", CHEM, Copied, N, N, "MolNofMol(%1)", N, N, N, "Number of individual molecules", {}),
    E("Nof_Fragments", CHEM, Copied, N, N, "MolFragCount(%1,%2)", N, N, N, "Number of fragments", {}),
    E("Nof_Chirals", CHEM, Copied, N, N, N, N, N, N, "Number of chiral centers, R,S,or (RS)", {}),
    E("Nof_Rings", CHEM, Copied, N, N, "MolNofRings(%1)", N, N, N, "Number of rings in the SSSR", {}),
    E("Max_Ring_Size", CHEM, Copied, N, N, "MolMaxRingSize(%1)", N, N, N, "Largest independent ring size", {}),
    E("Min_Ring_Size", CHEM, Copied, N, N, "MolMinRingSize(%1)", N, N, N, "Smallest independent ring size", {}),
    E("Max_Fused_Rings", CHEM, Copied, N, N, "MolMaxFusedRings(%1)", N, N, N,
      "Number of elementary rings in the largest fused ring", {}),
    E("Nof_RotB", CHEM, Copied, N, N, "MolRotB(%1)", N, N, N, "Number of freely rotatable bonds", {}),
    E("Nof_HBA", CHEM, Copied, N, N, "MolHBA(%1)", N, N, N, "Number of hydrogen bond acceptors", {}),
    E("Nof_HBD", CHEM, Copied, N, N, "MolHBD(%1)", N, N, N, "Number of hydrogen bond donors", {}),
    // Transformations
    E("Vector_Normalize_by_Range", TRANS, Plain, "R->R", "Normalize(%1,range)", N, N, N, N, N, {}),
    E("Vector_Normalize_by_Length", TRANS, Plain, "R->R", "Normalize(%1,l2)", N, N, N, N, N, {}),
    E("Vector_Normalize_by_CityBlock", TRANS, Plain, "R->R", "Normalize(%1,l1)", N, N, N, N, N, {}),
    E("Vector_Normalize_by_MaxAbs", TRANS, Plain, "R->R", "Normalize(%1,linf)", N, N, N, N, N, {}),
    E("Column_to_Zscore", TRANS, Plain, "R->R", "(%1-Mean(%1))/Rmsd(%1)", N, N, N, N, N, {}),
    E("Column_to_TrimmedZscore", TRANS, Plain, "R->R", "(Trim(%1,0.9,1)-Mean(Trim(%1,0.9,1)))/Rmsd(Trim(%1,0.9,1))",
      N, N, N, N, N, {}),
    E("Column_Scale_by_Rmsd", TRANS, Plain, "R->R", "%1/Norm(%1,rmsd)", N, N, N, N, N, {}),
    E("Column_Scale_by_MeanAbs", TRANS, Plain, "R->R", "%1*%n/Norm(%1,l1)", N, N, N, N, N, {}),
    // Convert Units
    E("Radian_to_Degree", UNITS, Plain, "IR->R", "Toreal(%1)*(180./Pi)", N, N, N, N, N, {}),
    E("Degree_to_Radian", UNITS, Plain, "IR->R", "Toreal(%1)*(Pi/180.)", N, N, N, N, N, {}),
    // Import Array
    E("Rarray", VEKOBJ, Plain, "(w)->R", "%1", N, N, N, N, N, {}),
    E("Iarray", VEKOBJ, Plain, "(w)->I", "%1", N, N, N, N, N, {}),
    E("Sarray", VEKOBJ, Plain, "(w)->S", "%1", N, N, N, N, N, {}),
    E("Mol", VEKOBJ, Plain, "(w)->X", "%1", N, N, N, N, N, {}),
    // All
    E("Sum", ROOT, Plain, "(I)->i", "Sum(%1)", N, N, N, N, N, {{"(R)->r", ""}}),
    E("Min", ROOT, Plain, "(1I)->i", "Min(%1)", N, N, N, N, N, {{"(1R)->r", ""}}),
    E("Max", ROOT, Plain, "(1I)->i", "Max(%1)", N, N, N, N, N, {{"(1R)->r", ""}}),
    E("Range", ROOT, Plain, "(1I)->i", "Max(%1)-Min(%1)", N, N, N, N, N, {{"(1R)->r", ""}}),
    E("Mean", ROOT, Plain, "(1IR)->r", "Mean(%1)", N, N, N, N, N, {}),
    E("RMSD", ROOT, Plain, "(1IR)->r", "Rmsd(%1)", N, N, N, N, N, {}),
    E("Corr", ROOT, Plain, "(1IR 1IR)->r", "Corr(Toreal(%1),Toreal(%2))", N, N, N, N, N, {}),
    E("R^2", ROOT, Plain, "(1IR 1IR)->r", "Corr(Toreal(%1),Toreal(%2))**2", N, N, N, N, N, {}),
    E("RMSError", ROOT, Plain, "(1IR 1IR)->r", "Rmsd(Toreal(%1)-Toreal(%2))", N, N, N, N, N, {}),
    E("Size", ROOT, Plain, "(1IRS)->i", "%n", N, N, N, N, N, {}),
    E("Count_Unique", ROOT, Plain, "(1IS)->i", "Nof(Unique(%1))", N, N, N, N, N, {}),
    E("Count_Match", ROOT, Plain, "(1IR 1IR)->i", "%n - Sum(Sign(Abs(%1-%2)))", N, N, N, N, N, {}),
    E("Count_Mismatch", ROOT, Plain, "(1IR 1IR)->i", "Sum(Sign(Abs(%1-%2)))", N, N, N, N, N, {}),
    E("Vek_Type", ROOT, Plain, "(1IRS)->s", "Type(%1)", N, N, N, N, N, {}),
    // Mathematical
    E("Euclidean_Length", MATH, Plain, "(1R)->r", "Norm(%1)", N, N, N, N, N, {}),
    E("Euclidean_Distance", MATH, Plain, "(1R 1R)->r", "Norm(%1-%2)", N, N, N, N, N, {}),
    E("CityBlock_Length", MATH, Plain, "(1R)->r", "Norm(%1,l1)", N, N, N, N, N, {}),
    E("CityBlock_Distance", MATH, Plain, "(1R 1R)->r", "Norm(%1-%2,l1)", N, N, N, N, N, {}),
    E("L_Infinity_Norm", MATH, Plain, "(1R)->r", "Norm(%1,linf)", N, N, N, N, N, {}),
    E("Dot_Product", MATH, Plain, "(1R 1R)->r", "Sum(%1*%2)", N, N, N, N, N, {{"(1I 1I)->i", ""}}),
    // Find
    E("Index_of_Min", SEARCH, Plain, "(1IR)->i", "Min(index,%1)", N, N, N, N, N, {}),
    E("Index_of_Max", SEARCH, Plain, "(1IR)->i", "Max(index,%1)", N, N, N, N, N, {}),
    // Text
    E("Concatenate", STR, Plain, "(S S)->S", "%1+%2", N, N, N, N, N, {}),
};

// One row of the header catalogue. There is no recipe: initHeaders gives each row its signature
// and syntax directly, as for a Plain column entry.
struct Header {
  const char* name;
  // An index into kHeaderFolders, written as a bare number: 0 for Main, 1 for Random, 2 for Table
  // Actions.
  int folder;
  const char* sig;
  const char* syntax;
  // Stored as specialText, which also tells apart rows with the same signature and syntax, such as
  // Cursor and DoubleClick.
  const char* result;
};

// initHeaders passes the length of this array as the literal 3, so a new folder needs that number
// changed too.
const Folder kHeaderFolders[] = {{"root", "Main", -1}, {"randz", "Random", 0}, {"acts", "Table Actions", 0}};

// The argument order of a signature may differ from that of the command: RandomIarray asks for the
// size first, so size 10, from 1, to 100 becomes Random(Integer(1),Integer(100),10).
const Header kHeaders[] = {
    {"Integer", 0, "(i=0)->i", "Integer(%1)", "i"},
    {"Real", 0, "(r=0.)->r", "Real(%1)", "r"},
    {"String", 0, "(s='')->s", "String(%1)", "s"},
    {"Logical", 0, "(l=yes)->", "Logical(%1)", "l"},
    {"Iarray", 0, "(i:size i:value=0)->", "Iarray(%1,%2)", "I"},
    {"Rarray", 0, "(i:size r:value=0)->", "Rarray(%1,%2)", "R"},
    {"Sarray", 0, "(i:size s:value='')->", "Sarray(%1,%2)", "S"},
    {"ChemicalArray", 0, "(i:size=1 s:smiles='')->", "Chemical( Sarray(%1,%2) )", "mol"},
    {"RandomInteger", 1, "(i:from=1 i:to=100)->i", "Random(Integer(%1),Integer(%2))", "i"},
    {"RandomReal", 1, "(r:from=0 r:to=1)->r", "Random(Real(%1),Real(%2))", "r"},
    {"RandomIarray", 1, "(i:size i:from=1 i:to=100)->i", "Random(Integer(%2),Integer(%3),%1)", "I"},
    {"RandomRarray", 1, "(i:size r:from=0 r:to=1)->i", "Random(Real(%2),Real(%3),%1)", "R"},
    {"RandomMatrix", 1, "(i:rows i:cols r:from=0 r:to=1)->i", "Random(Real(%3),Real(%4),%1,%2)", "M"},
    {"Cursor", 2, "(s='')->s", "String(%1)", "cursor"},
    {"DoubleClick", 2, "(s='')->s", "String(%1)", "doubleClick"},
};

// These two differ on a null pointer: text keeps it as a null KivString, orEmpty turns it into an
// empty one.
KivString text(const char* s) { return s ? KivString(s) : KivString(); }
KivString orEmpty(const char* s) { return KivString(s ? s : ""); }

// Appends the folders in array order. The indexes used by the entries hold only if r has no
// folders yet.
void addFolders(FuncSearch* r, const Folder* f, int n) {
  for (int i = 0; i < n; i++) {
    // Reads r->folders at the parent's index, which works because earlier rows of f have been
    // added by then.
    FuncFolder* parent = f[i].parent >= 0 ? r->folders[f[i].parent] : nullptr;
    const char* label = f[i].label && *f[i].label ? f[i].label : f[i].name;
    r->addFolder(new FuncFolder(parent, KivString(f[i].name), KivString(label), KivString("")));
  }
}

// Registers the function before it has a signature, and the caller fills it in through the
// returned pointer. An entry that fails later is therefore already in the catalogue, which is why
// a failed build is discarded whole.
FuncDesc* created(FuncSearch* r, const KivString& name, int folder) {
  FuncDesc* f = new FuncDesc(name);
  const int index = r->addFunc(f);
  r->insertFuncIntoFolder(index, folder);
  return f;
}

// The entry taken from the evaluator: its vectorised signature, its word
// choices and defaults, the first evaluator function up its parents.
void copyFromEvaluator(FuncDesc* f, const FuncSearch& ev) {
  const FuncDesc* found = ev.funcByName(f->name);
  // A name unknown to the evaluator is no failure: the function stays registered without a
  // signature, and addEntry goes on with its other fields.
  if (!found) return;
  // A function may keep its signatures only in its alternatives; the first of them is then used.
  // With neither, its own signature is taken as it is.
  const FuncDesc* source = found->hasSignature || found->alternatives.size() == 0 ? found : found->alternatives[0];
  f->setSignature(source->signature.vectorizedNonDef());
  // Words and defaults come from the function itself even when the signature came from an
  // alternative.
  f->localWords = found->localWords;
  f->suggestedValues = found->suggestedValues;
  FuncEvalFn fn = nullptr;
  // Stops at the nearest function that has an evaluator, starting with the one found; without any,
  // fn stays null.
  for (const FuncDesc* d = found; d && !fn; d = d->parent) fn = d->evalFn;
  f->evalFn = fn;
  // The flag follows fn in both directions, so a function is marked for the evaluator only when
  // there is something to call.
  if (fn) f->flags |= FuncDesc::EvalFuncFlag;
  else f->flags &= ~FuncDesc::EvalFuncFlag;
}

// Adds the alternative signatures, for every recipe. "+" has (i i)->i as its own signature and
// gets (i r)->r, (r ir)->r and (s sir)->s here.
bool addTemplates(FuncDesc* f, const Entry& e) {
  for (const Tmpl& t : e.templates) {
    if (!t.sig) break;
    FuncDesc* d = f->newTemplate();
    // Templates of an EvalSig entry must go through the same call as its main signature; the
    // others carry their own syntax, which may be empty.
    const bool ok = e.recipe == EvalSig ? setEvalFuncSignature(d, KivString(t.sig))
                                        : d->setSignature(KivString(t.sig), orEmpty(t.syntax), KivString(""));
    if (!ok) return false;
  }
  return true;
}

// Registers one row and fills it in: name and signature first, then what the recipe asks for, the
// optional texts, the templates and last the settings tied to particular names. False means a text
// was rejected, and init then stops.
bool addEntry(VekFuncSearch* r, const Entry& e, const FuncSearch& ev) {
  KivString name(e.name);
  KivString sig = text(e.sig);
  // The text is cut at the first "(": "Mod(I I)->I" gives the name "Mod" and the signature "(I
  // I)->I". The "(" stays with the signature.
  if (e.recipe == SpecText) {
    const int open = sig.find(KivString("("));
    name = sig.mid(0, open);
    sig = sig.mid(open);
  }
  FuncDesc* f = created(r, name, e.folder);
  switch (e.recipe) {
    case Plain:
    case SpecText:
      if (!f->setSignature(sig, orEmpty(e.recipe == Plain ? e.syntax : ""), KivString(""))) return false;
      break;
    case NoSig:
      // The shared syntax is set on the function itself; the signatures follow in addTemplates.
      if (e.syntax) f->syntax = KivString(e.syntax);
      break;
    case EvalSig:
      if (!setEvalFuncSignature(f, sig)) return false;
      f->syntax = orEmpty(e.syntax);
      f->flags |= FuncDesc::EvalFuncFlag;
      break;
    case Copied: copyFromEvaluator(f, ev); break;
  }
  if (e.description) f->description = KivString(e.description);
  // An EvalSig entry with only one of the two texts still sets both, the other as empty. Div has
  // neither and skips both branches.
  if (e.recipe == EvalSig && (e.display || e.result)) f->setSpecial(orEmpty(e.display), orEmpty(e.result));
  else if (e.result) f->specialText = KivString(e.result);
  if (e.sql && !f->setSqlSyntax(KivString(e.sql))) return false;
  if (e.format) f->resultFormat = KivString(e.format);
  if (!addTemplates(f, e)) return false;
  // The table-dependent words and tests.
  if (name == "SubstrIndex") {
    // The two lists pair by position: the word "case-insensitive" stands for "simple" in the
    // command. They must keep the same length and order.
    LocalPreference p;
    p.words = KivStringVector(KivString("case-sensitive|case-insensitive|regexp").split('|'));
    p.syntaxes = KivStringVector(KivString("exact|simple|regexp").split('|'));
    // Arguments count from 0, so 2 is w:mode, the third of (S:where S:what w:mode).
    f->setLocalWords(2, p);
  }
  if (name == "FindChemPatterns") {
    LocalPreference p;
    // Gives a name instead of words: the list depends on the table and is stored by demandFor in
    // globalPreferences under this same name.
    p.name = KivString("patterntables");
    f->setLocalWords(1, p);
  }
  // Ties the first argument to string columns that hold SMILES.
  if (name == "2DfromSmiles") f->arg0Filter = tf_isSmilesColumn;
  // demandFor refreshes these four functions for each table through the pointers kept here,
  // without a null test. Renaming or removing one of the rows would leave its pointer unset.
  if (e.folder == VEKOBJ) {
    if (name == "Rarray") r->importRarray = f;
    if (name == "Iarray") r->importIarray = f;
    if (name == "Sarray") r->importSarray = f;
    if (name == "Mol") r->importMol = f;
  }
  // The last index is still that of this function, since nothing has been registered after
  // created. "+" also joins strings, hence the second folder.
  if (name == "+") r->insertFuncIntoFolder(r->functions.size() - 1, STR);
  return true;
}

// The catalogue built on first demand and kept; a failed build is
// deleted and tried again next time.
VekFuncSearch* demanded(VekFuncSearch** slot, bool (VekFuncSearch::*fill)()) {
  // A finished catalogue is returned as it is, so each fill runs once per slot after it has
  // succeeded. Callers share the object and must not delete it.
  if (*slot) return *slot;
  *slot = new VekFuncSearch();
  // fill is a pointer to a member, init or initHeaders, which lets both catalogues share this
  // code.
  if (((*slot)->*fill)()) return *slot;
  // The slot is cleared before the delete, so it does not point to an object being destroyed.
  VekFuncSearch* failed = *slot;
  *slot = nullptr;
  delete failed;
  return nullptr;
}

// Deletes both catalogues when the program ends or the plug-in is unloaded.
struct Owner {
  // Deleting a null pointer does nothing, so a catalogue that was not demanded needs no test. The
  // pointers are reset so that later code does not find a freed object.
  ~Owner() {
    delete VekFuncSearch::funcList_;
    VekFuncSearch::funcList_ = nullptr;
    delete VekFuncSearch::headerList_;
    VekFuncSearch::headerList_ = nullptr;
  }
} owner;

// A variable offered for import: not a column of this table or of a
// table marked so, not marked itself, as many elements as rows.
bool offered(const S_VAANY* v, int size, const S_VATB* table) {
  // A result of 0 or more is the index of the table the name belongs to. A column of another table
  // without flag bit 0 is still offered when its length fits.
  const int t = vkfntb(v->name);
  if (t >= 0 && (&sh->vatb[t] == table || (sh->vatb[t].flags & 1u))) return false;
  if (v->flags & 1u) return false;
  // With 50 rows, an array of 50 elements is offered and one of 49 is not.
  return size == table->nRow;
}

// Lets importWords compile for all four array types: only S_VAPTAY has an itemKind to look at, so
// the general form accepts everything.
template <class A>
bool isChemicalParray(const A*) {
  return true;
}
// Object arrays can hold items of several kinds; only those of molecules can become a chemical
// column.
template <>
bool isChemicalParray<S_VAPTAY>(const S_VAPTAY* p) {
  return p->itemKind == PT_MOL;
}

// Replaces the word list of an import function with the variables that fit the table. Indexes run
// from first up to but not including count, so count is the end of the store, not the number of
// items after first; the system variables before first are skipped.
template <class A>
void importWords(FuncDesc* f, LocalPreference* p, const A* store, int first, int count, const S_VATB* table,
                 bool chemicalsOnly) {
  // The caller uses one p for several functions, so the words of the previous one must go first.
  p->clearWords();
  for (int i = first; i < count; i++) {
    const A& v = store[i];
    if (chemicalsOnly && !isChemicalParray(&v)) continue;
    if (!offered(&v, v.size, table)) continue;
    p->words.append(KivString(v.name));
  }
  f->setLocalWords(0, *p);
  // The flag is written both ways because the function is shared by all tables: one that had
  // nothing to offer for the last table may have something for this one.
  if (p->words.size() > 0) f->flags &= ~FuncDesc::UnavailableFlag;
  else f->flags |= FuncDesc::UnavailableFlag;
}

}  // namespace funccatalog

// Null until first demanded, and null again after a failed build. Both pointers are
// constant-initialized, so they are valid before any constructor runs.
VekFuncSearch* VekFuncSearch::funcList_ = nullptr;
VekFuncSearch* VekFuncSearch::headerList_ = nullptr;

VekFuncSearch::~VekFuncSearch() { globalPreferences.clear(); }

VekFuncSearch* VekFuncSearch::demand() { return funccatalog::demanded(&funcList_, &VekFuncSearch::init); }

// The table is not used: all tables get the same header catalogue.
VekFuncSearch* VekFuncSearch::demandHeadersFor(const S_VATB*) {
  return funccatalog::demanded(&headerList_, &VekFuncSearch::initHeaders);
}

// Fills the column catalogue and stops at the first row that fails. It expects an empty object,
// because folder numbers are positions.
bool VekFuncSearch::init() {
  using namespace funccatalog;
  kind = KivString("column");
  // The evaluator's registry lives only until init returns, so nothing copied from it may point
  // back into it.
  KivEvalFuncSearch ev;
  ev.initBuiltin();
  // Folders come before the entries, since each entry is put into its folder by index as soon as
  // it is registered.
  addFolders(this, kFolders, sizeof kFolders / sizeof kFolders[0]);
  for (const Entry& e : kColumns)
    if (!addEntry(this, e, ev)) return false;
  return true;
}

// The header counterpart of init. It does not go through addEntry, so the import pointers are not
// set here; demandFor relies on the column catalogue alone.
bool VekFuncSearch::initHeaders() {
  using namespace funccatalog;
  kind = KivString("header");
  addFolders(this, kHeaderFolders, 3);
  for (const Header& h : kHeaders) {
    FuncDesc* f = created(this, KivString(h.name), h.folder);
    if (!f->setSignature(KivString(h.sig), KivString(h.syntax), KivString(""))) return false;
    f->specialText = KivString(h.result);
  }
  return true;
}

// Returns the shared column catalogue with its choices refreshed for this table. The choices hold
// only until the next call with another table, so they should be asked for again whenever the
// table changes.
VekFuncSearch* VekFuncSearch::demandFor(const S_VATB* table) {
  using namespace funccatalog;
  VekFuncSearch* r = demand();
  // Without a table the catalogue is returned with whatever choices the last refresh left.
  if (!r || !table) return r;
  LocalPreference p;
  importWords(r->importRarray, &p, sh->vadbay, sh->nSysRarrays, sh->nRarrays, table, false);
  importWords(r->importIarray, &p, sh->vaiiay, sh->nSysIarrays, sh->nIarrays, table, false);
  importWords(r->importSarray, &p, sh->vastay, sh->nSysSarrays, sh->nSarrays, table, false);
  // The only store filtered by item kind, as the others hold plain values.
  importWords(r->importMol, &p, sh->vaptay, sh->nSysParrays, sh->nParrays, table, true);
  // Both lists are rebuilt below; clearing first removes names that were offered for the previous
  // table.
  r->globalPreferences.clear();
  LocalPreference q;
  for (int i = sh->nSysTables; i < sh->nTables; i++) {
    const S_VATB* t = &sh->vatb[i];
    // Skips tables with flag bit 0 or 13 set, the table itself and tables without a molecule
    // column; -1 means that no such column was found.
    if ((t->flags & 0x2001u) || t == table || findParrayColumn(t, PT_MOL) == -1) continue;
    q.words.append(KivString(t->name));
  }
  r->globalPreferences.add(KivString("moltables"), q);
  LocalPreference q2;
  // A separate pass, because a table can belong in both lists, in one or in neither.
  for (int i = sh->nSysTables; i < sh->nTables; i++) {
    const S_VATB* t = &sh->vatb[i];
    if ((t->flags & 0x2001u) || t == table || !isChemPatternsTable(t, nullptr, nullptr)) continue;
    q2.words.append(KivString(t->name));
  }
  // The name must match the one set for FindChemPatterns in addEntry.
  r->globalPreferences.add(KivString("patterntables"), q2);
  return r;
}

// An unknown name gives an empty preference, not an error. A fresh one is returned in that case,
// so nothing depends on what find may have left in p.
LocalPreference VekFuncSearch::findGlobalPreference(const KivString& name) const {
  LocalPreference p;
  if (globalPreferences.find(name, &p)) return p;
  return LocalPreference();
}

// The test set as arg0Filter of 2DfromSmiles. The name must be that of a string array; only then
// is index a position in sh->vastay, so the type is checked before the array is read.
bool tf_isSmilesColumn(const KivString& name) {
  int index = -1;
  const char* n = name.isNull() ? "" : name.c_str();
  if (fnimna(n, &index) != WD_SARRAY || index < 0) return false;
  return VekTable::isSmiles(&sh->vastay[index]);
}
