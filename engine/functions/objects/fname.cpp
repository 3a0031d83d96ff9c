// Name: the order of its forms and the forms on files, texts and new
// names (file roots, project owners, variable names, unique object and
// molecule names, cleaned texts, temporary file names, names of maps,
// graphics objects and sequences); the forms on selections are in
// fnamesel.cpp, those on tables, alignments and item arrays in
// fnameitems.cpp, those on shell variables, GUI lists and the database in
// fnameshell.cpp, those on models in fnmodel.cpp, those on cluster trees
// in ftreeforms.cpp.
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnitems.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnmodel.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/objects/fnresult.h"

// Shell variables, GUI lists and the database session (fnameshell.cpp).
int nameClass(S_CMWD* w, long long* slot);
int nameFlaggedStrings(S_CMWD* w, long long* slot);
int nameGuiOrder(S_CMWD* w, long long* slot);
int nameByTwoKeywords(S_CMWD* w, long long* slot);
int nameDatabaseTables(S_CMWD* w, long long* slot);
int nameConnection(S_CMWD* w, long long* slot);
int nameDatabaseColumns(S_CMWD* w, long long* slot);
int nameSequenceItems(S_CMWD* w, long long* slot);
int nameClosestSequence(S_CMWD* w, long long* slot);
// Cluster trees (ftreeforms.cpp).
int nameTreeItem(S_CMWD* w, long long* slot);
int nameTreeItemKeyword(S_CMWD* w, long long* slot);

namespace fname {

const char* const kSyntax =
    "Syntax:\n Name( <class> [selection] ) => <S_objNames> # eg Name(sequence)\n Name( string html|script ) => "
    "<S_specificStringNames>\n Name( <s_filename> ) => <s_filenameRoot> # eg Name('a/b/fn.vek')->'fn' \n "
    "Name( <s_vkbFile> user ) => <s_fileOwner>\n Name( system <s_patternXXXX> ) => <s_tempFileName>\n Name( "
    "<as|rs|ms|os|vs> [object|molecule|residue] ) => <S_names>\n Name( <as>|<rs>|<ms>|<os> full ) => "
    "<S_selections> # eg {'a_1crn.a/12'}\n Name( <s_root>,[object] unique) => <s_uniqueNewVekName>\n Name( "
    "<s_root>,<os1> unique ) => <s_uniqueMolName>\n Name( <s|S> simple ) => <s|S_oddSymbolsOut>\n Name( <T> "
    "[ column | number | selection [all] |header ] ) => <S_tabMemberNames>\n Name( <T> table ) => "
    "<s_table_name>\n Name( <ali> ) => <S_seqNames>\n Name( <ali> <seq> ) => <s_closestSeqName>\n Name( "
    "<ali> alignment ) => <s_alignment_name>\n Name( <ms> sequence|alignment|swiss ) => "
    "<S_linkedMolecules>\n Name( <treeArray> <i_at> [index|label|matrix|sort|split] ) => <s_name>\n Name( "
    "<chemArray> [iupac] ) => <s_name>\n Name( chemical property ) => <S_builtinChemFunc>\n Name( "
    "foreground|gui {table|alignment|html} ) => <s_activeGUItabs>|<S_alltabs>\n Name( <model> test ) => "
    "<S_statsNames>\n Name( <seqArray>|<slideArray>|<imageArray> ) => <S_names>\n Name( <vecArray>|<model> "
    "column ) => <S_columnNames>\n Name( sql [connect] ) => <s_current_connection_id>| "
    "<S_default_connection_parameters>\\n Name( sql database ) => <S_list_databases>\n Name( sql|dravex "
    "table [<s_dbname>] ) => <S_list_all|chemical_tables>\n Name( <s_table_name> sql column ) => "
    "<S_list_columns>\n";

// 1 when a file of that name may be asked about and exists. Under the
// start-up mark a name outside the viewer's private directory is answered
// as missing, without probing it.
int fileExists(const char* path) {
  struct stat st;
  return pageMayReadQuietly(path) && stat(path, &st) == 0;
}

// 1. The root of a file name.
int fileRoot(S_CMWD* w, long long* slot) {
  const char* name = fnSlotPointer<const char*>(slot[0]);
  S_FINA fina;
  if (!finadiv(name ? name : "", &fina)) return 0;
  return fnStringResult(w, fina.base ? fina.base : "");
}

// 2. The owner stored in a project file.
int fileOwner(S_CMWD* w, long long* slot) {
  const char* name = fnSlotPointer<const char*>(slot[0]);
  if (!name) name = "";
  S_VKBNFILE container = {};
  if (!pageMayReadQuietly(name) || !binopen(name, 0, &container))
    return wrer("Cannot open '%s' for reading (or incorrect VKB file)\n", name);
  char user[16];
  std::snprintf(user, sizeof user, "%s", binUserName(&container));
  binclose(&container, 0);
  return fnStringResult(w, user);
}

// 3. The name of a variable's record.
int variableName(S_CMWD* w, long long* slot) {
  const S_VAANY* v = fnSlotPointer<const S_VAANY*>(slot[1]);
  char name[VA_NAME_SIZE] = "";
  if (v) std::snprintf(name, sizeof name, "%.*s", VA_NAME_MAX, v->name);
  return fnStringResult(w, name);
}

int emptyName(S_CMWD* w, long long*) { return fnStringResult(w, ""); }

int newName(S_CMWD* w, const char* text, E_MKNAME options) {
  return fnStringResult(w, makeVekName(text ? text : "", -1, options));
}

// 5. A new unique object name.
int uniqueObjectName(S_CMWD* w, long long* slot) {
  return newName(w, fnSlotPointer<const char*>(slot[0]), MKNAME_VALID | MKNAME_UNIQUE | MKNAME_OBJECT);
}

// The number after root in a molecule name whose rest begins with a digit;
// -1 for any other name. Saturates instead of overflowing.
long long numberAfter(const char* name, const char* root, size_t n) {
  if (std::strncmp(name, root, n) != 0 || !std::isdigit(static_cast<unsigned char>(name[n]))) return -1;
  long long v = 0;
  for (const char* p = name + n; std::isdigit(static_cast<unsigned char>(*p)); p++) {
    int d = *p - '0';
    v = v > (LLONG_MAX - 1 - d) / 10 ? LLONG_MAX - 1 : v * 10 + d;
  }
  return v;
}

// 7. A molecule name free in the first selected object: the root itself,
// or the root followed by one more than the largest number after it.
int uniqueMoleculeName(S_CMWD* w, long long* slot) {
  const char* text = fnSlotPointer<const char*>(slot[0]);
  const S_VASLAT* sel = fnSlotPointer<const S_VASLAT*>(slot[1]);
  int bit = sel ? sel->slot : 0;
  const S_OB* o = sh->firstObject;
  while (o && !(bit >= 0 && bit < 32 && (o->selMask & (1u << bit)))) o = o->next;
  if (!o) return wrer(" object not selected");
  while (text && *text == ' ') text++;
  char root[32];
  std::snprintf(root, sizeof root, "%s", text ? text : "");
  size_t n = std::strlen(root);
  bool taken = false;
  long long top = 0;
  for (const S_ML* m = o->firstMol; m; m = m->next) {
    if (std::strcmp(m->name, root) == 0) taken = true;
    long long v = numberAfter(m->name, root, n);
    if (v > top) top = v;
  }
  if (!taken) return fnStringResult(w, root);
  // The number keeps all its digits; the root gives way to fit 31.
  std::string number = std::to_string(top + 1);
  size_t keep = number.size() >= 31 ? 0 : 31 - number.size();
  if (n > keep) root[keep] = '\0';
  return fnStringResult(w, (std::string(root) + number).c_str());
}

// Letters and digits stay; every run of other characters becomes one
// underscore after a letter or digit, and vanishes at the start.
std::string simpleText(const char* s) {
  std::string out;
  for (const char* p = s ? s : ""; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) out += static_cast<char>(c);
    else if (!out.empty() && std::isalnum(static_cast<unsigned char>(out.back()))) out += '_';
  }
  return out;
}

// 11. New names and the cleaned text by the keyword.
int textByKeyword(S_CMWD* w, long long* slot) {
  const char* text = fnSlotPointer<const char*>(slot[0]);
  const S_CMWD* c = fnSlotPointer<const S_CMWD*>(slot[1]);
  switch (c->code) {
    case cm_object: return newName(w, text, MKNAME_VALID | MKNAME_UNIQUE | MKNAME_OBJECT);
    case cm_unique: return newName(w, text, MKNAME_VALID | MKNAME_UNIQUE);
    case cm_sequence: return newName(w, text, MKNAME_VALID | MKNAME_UNIQUE | MKNAME_NUMBERS);
    default: return fnStringResult(w, simpleText(text).c_str());
  }
}

// 12. Each element without its leading white space, every character that
// is not printable a blank.
int simpleArray(S_CMWD* w, long long* slot) {
  const S_VASTAY* a = fnSlotPointer<const S_VASTAY*>(slot[0]);
  S_VASTAY* r = mkbfstay(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    const char* s = a->pt[i] ? a->pt[i] : "";
    while (*s && std::isspace(static_cast<unsigned char>(*s))) s++;
    char* t = bstrdup(s);
    if (!t) return 0;
    for (char* p = t; *p; p++)
      if (!std::isprint(static_cast<unsigned char>(*p))) *p = ' ';
    r->pt[i] = t;
  }
  w->value = r;
  return 1;
}

int recordName(S_CMWD* w, const void* record) {
  char name[VA_NAME_SIZE] = "";
  if (record) std::snprintf(name, sizeof name, "%.*s", VA_NAME_MAX, static_cast<const S_VAANY*>(record)->name);
  return fnStringResult(w, name);
}

// 24, 35, 36. The name of the map, graphics object or sequence given.
int firstRecordName(S_CMWD* w, long long* slot) { return recordName(w, fnSlotPointer<const void*>(slot[0])); }

// 27. The first free file name made of the pattern with its X characters
// (at most 9, in the file-name part) replaced by a zero-padded counter.
int temporaryName(S_CMWD* w, long long* slot) {
  const char* pattern = fnSlotPointer<const char*>(slot[1]);
  std::string path = pattern ? pattern : "";
  size_t start = path.find_last_of('/');
  start = start == std::string::npos ? 0 : start + 1;
  std::string positions;
  for (size_t i = start; i < path.size(); i++)
    if (path[i] == 'X') positions += static_cast<char>(i - start);
  size_t k = positions.size();
  if (k <= 9) {
    long long end = 1;
    for (size_t i = 0; i < k; i++) end *= 10;
    std::string candidate = path;
    for (long long n = 0; n < end; n++) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(k), n);
      for (size_t i = 0; i < k; i++) candidate[start + static_cast<unsigned char>(positions[i])] = digits[i];
      if (!fileExists(candidate.c_str())) return fnStringResult(w, candidate.c_str());
    }
  }
  return wrer("[3829] Name(system s_root): cannot find temporary name for '%s'\n", path.c_str());
}

struct S_NAMELINE {
  S_FNLINE line;
  int (*form)(S_CMWD* w, long long* slot);  // null: a later handler's form
};

// Every line in testing order; a condition on a keyword makes the line fit
// only for the keywords named.
const S_NAMELINE kLines[] = {
    {{"s(s)", -1, nullptr}, fileRoot},
    {{"s(s{user})", -1, nullptr}, fileOwner},
    {{"s({variable}y)", -1, nullptr}, variableName},
    {{"s()", -1, nullptr}, emptyName},
    {{"s(s{object}c)", 2, "unique"}, uniqueObjectName},
    {{"S(s{sql}c)", 2, "column"}, nameDatabaseColumns},
    {{"s(sac)", 2, "unique"}, uniqueMoleculeName},
    {{"S(a{field})", -1, nullptr}, nameFields},
    {{"s(a{table})", -1, nullptr}, nameLinkedTable},
    {{"S(a)", -1, nullptr}, nameNodes},
    {{"S(ac)", -1, nullptr}, nameNodesByKeyword},
    {{"s(sc)", 1, "object sequence unique simple"}, textByKeyword},
    {{"S(S)", -1, nullptr}, simpleArray},
    {{"S(Sc)", 1, "simple"}, simpleArray},
    {{"S(v)", -1, nullptr}, nameVariables},
    {{"S(k)", -1, nullptr}, nameCollectionKeys},
    {{"S(T)", -1, nullptr}, nameTableMembers},
    {{"s(T{table})", -1, nullptr}, nameTable},
    {{"S(F{column})", -1, nullptr}, nameModelColumns},
    {{"S(T{column})", -1, nullptr}, nameTableColumns},
    {{"S(T{header})", -1, nullptr}, nameTableHeaders},
    {{"S(T{selection})", -1, nullptr}, nameSelectedColumns},
    {{"S(T{selection}{all})", -1, nullptr}, nameSelectedOrAllColumns},
    {{"S(T{number})", -1, nullptr}, nameNumericColumns},
    {{"S(A)", -1, nullptr}, nameAlignmentSequences},
    {{"s(m)", -1, nullptr}, firstRecordName},
    {{"s(AC)", -1, nullptr}, nameClosestSequence},
    {{"s(Ac)", 1, "alignment"}, nameAlignment},
    {{"s(cs)", 0, "system"}, temporaryName},
    {{"s({sql})", -1, nullptr}, nameConnection},
    {{"S(c)", -1, nullptr}, nameClass},
    {{"S({string}c)", -1, nullptr}, nameFlaggedStrings},
    {{"S({gui}c)", -1, nullptr}, nameGuiOrder},
    {{"S(X)", -1, nullptr}, nameChemicals},
    {{"S(Xc)", 1, "iupac"}, nameChemicalsIupac},
    {{"S(cc)", -1, nullptr}, nameByTwoKeywords},
    {{"S(ccs)", -1, nullptr}, nameDatabaseTables},
    {{"s(g)", -1, nullptr}, firstRecordName},
    {{"s(gc)", 1, "grob"}, firstRecordName},
    {{"s(C)", -1, nullptr}, firstRecordName},
    {{"s(Cc)", 1, "sequence"}, firstRecordName},
    {{"s(Yi)", -1, nullptr}, nameTreeItem},
    {{"s(Yic)", -1, nullptr}, nameTreeItemKeyword},
    {{"S(Fc)", 1, "test"}, nameModelStatistics},
    {{"S(E)", -1, nullptr}, nameSequenceItems},
    {{"S(W)", -1, nullptr}, nameSlides},
    {{"S(w)", -1, nullptr}, nameImages},
    {{"S(O)", -1, nullptr}, nameObjects},
    {{"S(Vc)", 1, "column"}, nameVectorColumns},
};

}  // namespace fname

int nameWrongArguments() { return wrer("[1530] wrong arguments. %s", fname::kSyntax); }
const char* nameSyntax() { return fname::kSyntax; }

int f_nAME(S_CMWD* w) {
  using namespace fname;
  long long slot[12];
  for (const S_NAMELINE& l : kLines)
    if (tryLineInto(l.line, slot)) return l.form ? l.form(w, slot) : wrer("[1511] vek-absurd in f_nAME");
  return nameWrongArguments();
}
