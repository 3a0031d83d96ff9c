// The vocabulary tables of the command language and the split of the
// keyword table into its classes (itcmpt, vkcmty).
#include "engine/shell/interp/vocabulary.h"

#include <cstring>  // for strcmp

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/interrupt.h"  // for vkExitVEK
#include "engine/shell/interp/vkshell.h"

// Codes that the lexer and the start-up check rely on.
static_assert(cm_unix == 63, "unix takes the raw rest of its line");
// The assert holds because alias directly follows write, code 65, as the first word of the second
// class. A keyword added or removed ahead of it shifts the code and stops the build.
static_assert(cm_alias == 66, "a line starting with alias is not lexed");
static_assert(cm_macro == 74, "macro definitions");
// Ties the word list to its declared size: one more keyword without raising VK_N_COMMANDS makes
// cm_xplor 322 against 321, and compilation fails.
static_assert(cm_xplor == VK_N_COMMANDS - 1, "xplor ends the keyword table");

// The texts come from the same word list as the cm_ codes, so commands_[cm_x] is the spelling of x
// by construction. The # operator must take the word directly: GNU compilers may predefine unix as
// a macro, and a forwarding macro in between would turn that entry into "1".
const char* const commands_[VK_N_COMMANDS + 1] = {
#define VK_CMWD_TEXT(w) #w,
    VK_COMMAND_WORDS(VK_CMWD_TEXT)
#undef VK_CMWD_TEXT
    ""};

// The order is only roughly alphabetical (Atan2 precedes Array, VekSequence sits between Iarray
// and Image), so a binary search would miss words. Since the position is the code, inserting a
// name renumbers the ones after it.
const char* const functions_[VK_N_FUNCTIONS + 1] = {
  "Abs", "Acc", "Acos", "Acosh", "Align", "Align_wl", "Angle", "Area",
  "Asin", "Asinh", "Ask", "Askg", "Atan", "Atanh", "Atan2", "Array",
  "Atom", "Audio", "Augment", "Axis", "Bfactor", "Boltzmann", "Box",
  "Bracket", "Cad", "Ceil", "Cell", "Charge", "Chemical", "Cluster",
  "Color", "Consensus", "Corr", "Cos", "Cosh", "Count", "Collection",
  "CubicRoot", "Contour", "Date", "Deletion", "Descriptor", "Det",
  "Disgeo", "Distance", "Distribution", "Eigen", "Energy", "Error",
  "Exist", "Existenv", "Eval", "Exp", "Extension", "Field", "File", "Find",
  "Floor", "Formula", "Getenv", "Getarg", "Gradient", "Grob", "Group",
  "Header", "Histogram", "Iarray", "VekSequence", "Image", "Index",
  "Indexx", "Info", "Insertion", "Integer", "Integral", "Interrupt",
  "Iproc", "Label", "Laplacian", "Length", "LinearFit", "LinearModel",
  "Link", "Log", "Logical", "Map", "Mass", "Match", "Matrix", "Max",
  "MaxHKL", "Mean", "Min", "Mod", "Mol", "Moment", "Money", "Name",
  "Namex", "Newer", "Next", "Nof", "Norm", "Normalize", "NotInList", "Obj",
  "Occupancy", "Path", "Page", "Pattern", "Pi", "Parray", "Potential",
  "Power", "Predict", "Probability", "Profile", "Property", "Putenv",
  "Putarg", "Radius", "Random", "Rarray", "Real", "Reference", "Remainder",
  "Replace", "Res", "Resolution", "Ring", "Rfactor", "Rfree", "Rmsd",
  "Rot", "Sarray", "Score", "Select", "Sequence", "Shuffle", "Sign", "Sin",
  "Sinh", "Site", "Size", "Slide", "SolveCubic", "SolveQuadratic",
  "SolveLinear", "Smiles", "Smooth", "Sort", "SoapMessage", "Sphere",
  "Split", "Sql", "Sqrt", "Srmsd", "String", "Sstructure", "Sum",
  "Symgroup", "Table", "Tan", "Tanh", "Temperature", "Tensor", "Time",
  "To", "Tointeger", "Tolower", "Toreal", "Torsion", "Tostring", "Toupper",
  "Tr123", "Tr321", "Trace", "Trans", "Transform", "Transpose", "Trim",
  "Turn", "Type", "Unix", "Unique", "Value", "Vector", "Version", "View",
  "Volume", "Warning", "Xyz",
  ""};

const char* const controls_[VK_N_CONTROLS + 1] = {
  "if", "then", "else", "elseif", "endif", "for", "endfor", "break",
  "continue", "goto", "while", "endwhile", "endmacro", "return", "call",
  "endfunction", ""};

// Texts are not unique: "-" is both 27 and 30, "+" both 26 and 31, so a search from the front
// finds the binary form and the unary code has to come from context. Short operators also precede
// longer ones, as "=" (0) does "==" (17), so a prefix match in table order would stop too early.
const char* const arithms_[VK_N_ARITHMS + 1] = {
  "=", "+=", "-=", "*=", "/=", "//=",               // 0-5 assignments
  "(", ")", "[", "]", "{", "}", ":", "|",           // 6-13
  "^", "&", "!", "==", ">", ">=", "<", "<=",        // 14-21
  "!=", "~", "!~", "//", "+", "-", "*", "/",        // 22-29
  "-", "+",                                         // 30-31 unary
  ""};

const char* const lo2st_[2] = {"no", "yes"};

// Unlike the word tables, this one has no terminating empty text, and its only empty entry is kind
// 0. An index must be checked against VK_N_PARRAY_KIND_NAMES before use.
const char* const parrayty_[VK_N_PARRAY_KIND_NAMES] = {
    "", "mol", "genome", "model", "tree", "sequence", "slide", "reaction", "image",
    "bitvector", "rvector", "ivector", "object", "sparservector", "sparseivector", "vector",
    "label3d", "comment", "soapMessage", "soapType", "page", "grob", "svector", "date"};

// val, code, active, grid, saved, description, reserved
S_TERM terms_[VK_N_TERMS + 1] = {
    {0, "vw", 1, 0, 0, "(vw) Van der Waals", 0},
    {0, "14", 1, 0, 0, "(14) 1-4 Van der Waals", 0},
    {0, "hb", 1, 0, 0, "(hb) Hydrogen bonding", 0},
    {0, "el", 1, 0, 0, "(el) Electrostatics", 0},
    {0, "to", 1, 0, 0, "(to) Torsion energy", 0},
    {0, "af", 0, 0, 0, "(af) Phase angle bending", 0},
    {0, "bb", 0, 0, 0, "(bb) Bond angle bending", 0},
    {0, "bs", 0, 0, 0, "(bs) Bond stretching", 0},
    {0, "cn", 0, 0, 0, "(cn) Distance constraints", 0},
    {0, "ss", 1, 0, 0, "(ss) Disulfide and covalent bridges", 0},
    {0, "tz", 0, 0, 0, "(tz) Tethers", 0},
    {0, "rs", 0, 0, 0, "(rs) Variable restraints", 0},
    {0, "xr", 0, 0, 0, "(xr) X-ray term, amplitude correlation", 0},
    {0, "gh", 0, 1, 0, "(gh) proton vw grid energy", 0},
    {0, "gc", 0, 1, 0, "(gc) heavy atoms vw grid energy", 0},
    {0, "gb", 0, 1, 0, "(gb) hydrogen bonding grid energy", 0},
    {0, "ge", 0, 1, 0, "(ge) electrostatic grid energy", 0},
    {0, "gs", 0, 1, 0, "(gs) surface grid energy", 0},
    {0, "gp", 0, 1, 0, "(gp) atomic properties field grid energy", 0},
    {0, "dc", 0, 0, 0, "(dc) Density correlation", 0},
    {0, "mf", 0, 0, 0, "(mf) potential of mean force", 0},
    {0, "nm", 0, 0, 0, "(nm) NMR multy-atom distance restraints", 0},
    {0, "en", 0, 0, 0, "(en) Entropic term", 0},
    {0, "sf", 0, 0, 0, "(sf) Surface term", 0},
    {0, "ts", 0, 0, 0, "(ts) Tethers to self", 0},
    {0, "dp", 0, 0, 0, "(dp) Cell dipole", 0},
    {0, "func", 0, 0, 0, "", 0},
    {0, "ener", 0, 0, 0, "", 0},
    {0, "pnlt", 0, 0, 0, "", 0},
    {0, "", 0, 0, 0, "", 0}};

namespace {

// Nouns that stand out of alphabetical order in the table (renamed in the
// runs of "i", "m" and "m"/"n" words). The first-letter rule passes over
// them: taken literally it would open classes at "image" and "dravex" and
// leave "add" (256) and "fast" (270) in the wrong classes.
const char* const kRenamedKeywords[] = {"vekdb", "zdb", "dravex", "pirtal"};

bool isRenamedKeyword(const char* word) {
  for (const char* renamed : kRenamedKeywords)
    if (std::strcmp(word, renamed) == 0) return true;
  return false;
}

bool isEndOfTable(const char* word) { return word == nullptr || word[0] == 0; }

}  // namespace

// Needs a current shell with commandWords set, and has to run before vkcmty, which reads the
// boundaries stored here.
int itcmpt() {
  char** words = sh->commandWords;
  sh->p_verb = words;
  sh->p_ambi = sh->p_noun = sh->p_misc = sh->p_misc2 = nullptr;
  // Listed in table order, because the loop fills the next member at each drop in first letter.
  char** S_VKSHELL_::* const starts[] = {&S_VKSHELL_::p_ambi, &S_VKSHELL_::p_noun,
                                         &S_VKSHELL_::p_misc, &S_VKSHELL_::p_misc2};
  const int nStarts = sizeof starts / sizeof starts[0];

  // A class starts where the first letter drops below the previous one.
  int n = 0;
  int found = 0;
  unsigned char previous = 0;
  for (; words && !isEndOfTable(words[n]); ++n) {
    // The word still counts towards n, so later codes stay right, but previous keeps the letter
    // before it: after iarray, vekdb and zdb, image is compared with 'i', not 'z'.
    if (isRenamedKeyword(words[n])) continue;
    unsigned char first = static_cast<unsigned char>(words[n][0]);
    // Alias after write ('a' < 'w') sets p_ambi to 66; accessibility after web gives 78, add after
    // xstick 256 and fast after join 270. Equal letters open nothing, and the bound on found keeps
    // further drops from writing past starts.
    if (first < previous && found < nStarts) sh->*starts[found++] = words + n;
    previous = first;
  }
  sh->p_end = words ? words + n : nullptr;
  sh->nCommands = n;

  // A null word list also ends here, before words is dereferenced below.
  if (!sh->p_ambi || !sh->p_noun || !sh->p_misc)
    return wrer("[1854]  itcmpt: can not initialize pointers p_ambi,p_noun,p_misc");
  // The codes are fixed: the table must still end with "xplor" at 321.
  if (n != VK_N_COMMANDS || std::strcmp(words[VK_N_COMMANDS - 1], "xplor") != 0) {
    wrou(" itcmpt: error in dictionary\n");
    vkExitVEK(1);
    return 0;
  }
  return 1;
}

int vkcmty(int code) {
  // The difference of the two pointers is the number of keywords, so valid codes run from 0 to end
  // - 1.
  const long end = sh->p_end - sh->p_verb;
  if (code < 0 || code >= end) {
    wrer("[1353] vek-absurd. impossible command number");
    vkExitVEK(1);
    // Class 0 is also that of the verbs, so the result alone does not reveal a bad code.
    return 0;
  }
  char** const upper[] = {sh->p_ambi, sh->p_noun, sh->p_misc, sh->p_misc2};
  const int nUpper = sizeof upper / sizeof upper[0];
  for (int k = 0; k < nUpper; ++k)
    if (upper[k] && code < upper[k] - sh->p_verb) return k;
  return nUpper;
}
