// Type: the value kind of a word, the guessed kind of a file, the kinds of
// the nodes of a selection, the chirality and bond types of atoms, the kind
// name of a parray and the flavour of a string variable, and the MMFF test
// of a bond, the alphabet of a sequence, the dimension and flavour of
// chemicals, and the SQL column types of a database table.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"
#include "chem/model/chemdata.h"
#include "engine/functions/text/ffile.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "engine/objects/build/interlists.h"  // mmffeq_ properties
#include "engine/objects/build/objnames.h"    // for atst
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"  // sarrayFromVec
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/objects/fnresult.h"

namespace ftype {

const char* const kTypeSyntax =
    "Syntax:\n Type( [<anything>] ) => <s_type>\n Type( <s_filename> test ) => <s_guessFileType> #obsolete, use "
    "File(<s> type) instead\n Type( <as_> [mmff|atom] ) => <I_>\n Type( <os>|<ms>|<rs> all|object|molecule|residue "
    ") => <S_types>\n Type( <as_> <as_> [mmff] ) => <i_>\n Type( <as_> [chiral] ) => <I_>\n Type( <as_> [1|2] ) "
    "=> <s_subtype>\n Type( <seq_> 1 ) => <s_subtype>\n Type( <parray> 1 ) => <s_subtype>\n Type( <s_table> sql "
    "column ) => <S_columnSqlTypes>\n";

// Names of the parray item kinds 0 to 23; later kinds have none.
const char* const kParrayKinds[] = {"",        "mol",          "genome",        "model",    "tree",
                                    "sequence", "slide",       "reaction",      "image",    "bitvector",
                                    "rvector",  "ivector",     "object",        "sparservector",
                                    "sparseivector", "vector", "label3d",       "comment",  "soapMessage",
                                    "soapType", "page",        "grob",          "svector",  "date"};
const int kNamedParrayKinds = sizeof kParrayKinds / sizeof kParrayKinds[0];

// The kind name of a word matched by its group letter's word type.
const char* kindName(int type, const void* value) {
  switch (type) {
    case WD_INTCONST: case WD_INTEGER: return "integer";
    case WD_STRCONST: case WD_STRING: return "string";
    case WD_LOGCONST: case WD_LOGICAL: return "logical";
    case WD_IARRAYCONST: case WD_IARRAY: return "iarray";
    case WD_RARRAYCONST: case WD_RARRAY: return "rarray";
    case WD_SARRAYCONST: case WD_SARRAY: return "sarray";
    case WD_SEQCONST: case WD_SEQUENCE: return "sequence";
    case WD_ALIGNCONST: case WD_ALIGNMENT: return "alignment";
    case WD_PARRAYCONST: case WD_PARRAY: {
      int kind = value ? static_cast<const S_VAPTAY*>(value)->itemKind : -1;
      return kind == PT_COLLECTION ? "collection" : (kind == PT_VARIANT ? "array" : "parray");
    }
    case WD_MATRIXCONST: case WD_MATRIX: return "matrix";
    case WD_TABLECONST: case WD_TABLE: return "table";
    case WD_PROFCONST: case WD_PROFILE: return "profile";
    case WD_MAPCONST: case WD_MAP: return "map";
    case WD_GROBCONST: case WD_GROB: return "grob";
    case WD_COMMAND: return "command";
    case WD_MACRO: return "macro";
    case WD_PREFCONST: case WD_PREFERENCE: return "preference";
    case WD_UNKNOWN: return "unknown";
    case WD_ASELCONST: case WD_ASELECTION: return "aselection";
    case WD_VSELCONST: case WD_VSELECTION: return "vselection";
    default: return nullptr;
  }
}

// 11. A parray's kind name; kinds past the table (collections, variants,
// audio) have none.
// 2 and 3 read the first chemical of a chemical array: its dimension as
// "0D", "2D" or "3D", and whether it is a Markush structure (R-group
// definitions), a scaffold (R-group attachment points) or a plain chemical.
int parrayKind(S_CMWD* w, const S_VAPTAY* a, int which) {
  const bool chemicals = a && a->itemKind == PT_MOL;
  const ChemicalData* first = chemicals && a->pt && a->size > 0 ? static_cast<const ChemicalData*>(a->pt[0]) : nullptr;
  if (which == 2 && chemicals) {
    if (a->size <= 0) return fnStringResult(w, "");
    KivString text = KivStringRep("%1D").arg(first ? first->dim() : 0);
    return fnStringResult(w, text.c_str());
  }
  if (which == 3 && chemicals) {
    const char* flavour = "chemical";
    if (first && !first->rgroups.isEmpty()) flavour = "markush";
    else if (first && first->has_rpoints()) flavour = "scaffold";
    return fnStringResult(w, flavour);
  }
  if (which != 1) return wrer("[1696] Syntax: %s( parray_ 1 )", "Type");
  int kind = a ? a->itemKind : -1;
  return fnStringResult(w, kind >= 0 && kind < kNamedParrayKinds ? kParrayKinds[kind] : "");
}

// 10. The alphabet of the sequence: the kind kept in its extras (a
// sequence without extras of its own has the shared default, protein).
int sequenceAlphabet(S_CMWD* w, const S_VASE* q) {
  const int kind = q && q->seex ? q->seex->reso : 0;
  return fnStringResult(w, kind == 0 ? "protein" : kind == 2 ? "nucleotide" : "unknown");
}

// 13. The SQL type declarations of the table's columns in the current
// connection; a table that does not exist gives none.
int sqlColumnTypes(S_CMWD* w, const char* table) {
  URefPointer<VekSql> db = VekSql::connectedInstance(KivString(), nullptr, 0);
  if (!db) return 0;  // the SQL layer said why
  const KivString name(table ? table : "");
  SqlFieldVector fields;
  if (db->tableExists(name)) fields = db->describeTable(name, 4, nullptr);
  S_VASTAY* r = sarrayFromVec(fields.listColumnSqlTypes(true), true, NumVector<int>());
  if (!r) return 0;
  w->value = r;
  w->type = WD_SARRAYCONST;
  return 1;
}

int slotOf(const S_VASLAT* s) { return s && s->slot > 0 && s->slot < 32 ? s->slot : 0; }

int levelOf(int slot) { return slot ? sh->slotLevel[slot] : LEVEL_NONE; }

// The marked atoms in the walk's order: objects in order, atoms in chain
// order.
std::vector<const S_AT*> markedAtoms(int slot) {
  std::vector<const S_AT*> v;
  if (!slot) return v;
  for (const S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(const_cast<S_AT*>(a), slot)) v.push_back(a);
  return v;
}

int codePosition(const S_AT* a) { return a->code ? static_cast<int>(a->code - sh->atomCodes) : 0; }

const char* classOf(const S_RE* r) {
  int k = r && r->rety ? r->rety->classIndex : 13;
  return reso_[k >= 0 && k < 14 ? k : 13];
}

int intArrayResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return 0;
  w->value = r;
  w->type = WD_IARRAYCONST;
  return 1;
}

int textArrayResult(S_CMWD* w, const std::vector<std::string>& v) {
  S_VASTAY* r = mkbfstay(static_cast<int>(v.size()));
  if (!r) return 0;
  for (size_t i = 0; i < v.size(); i++)
    if (!(r->pt[i] = bstrdup(v[i].c_str()))) return 0;
  w->value = r;
  w->type = WD_SARRAYCONST;
  return 1;
}

// The atom-code positions of the marked atoms.
int atomCodes(S_CMWD* w, int slot) {
  std::vector<int> v;
  for (const S_AT* a : markedAtoms(slot)) v.push_back(codePosition(a));
  return intArrayResult(w, v);
}

// 5. The chirality mark of every marked atom.
int chirality(S_CMWD* w, const S_VASLAT* s) {
  std::vector<int> v;
  for (const S_AT* a : markedAtoms(slotOf(s))) v.push_back(static_cast<int>(a->stereo & 3));
  return intArrayResult(w, v);
}

// Names of the nodes marked at a level: object kinds, molecule type
// letters or residue classes; atoms have none.
std::vector<std::string> nodeKinds(int slot, int level) {
  std::vector<std::string> v;
  if (!slot || level == LEVEL_NONE) return v;
  if (level == LEVEL_ATOM) return std::vector<std::string>(markedAtoms(slot).size());
  unsigned bit = 1u << slot;
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      v.push_back(stobty_[o->type >= 0 && o->type < 11 ? o->type : 0]);
      continue;
    }
    for (const S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        v.push_back(std::string(1, m->type));
        continue;
      }
      for (const S_RE* r = m->firstRes; r; r = r->next)
        if (r->selMask & bit) v.push_back(classOf(r));
    }
  }
  return v;
}

// 6. Atom codes, MMFF types or the kinds of the marked nodes.
int selectionTypes(S_CMWD* w, const S_VASLAT* s, const S_CMWD* keyword) {
  int slot = slotOf(s);
  if (isKeywordOf(keyword, "atom")) return atomCodes(w, slot);
  if (isKeywordOf(keyword, "mmff")) {
    std::vector<int> v;
    for (const S_AT* a : markedAtoms(slot)) v.push_back(a->code ? a->code->mmffType : 0);
    return intArrayResult(w, v);
  }
  int level;
  if (isKeywordOf(keyword, "object")) level = LEVEL_OBJECT;
  else if (isKeywordOf(keyword, "molecule")) level = LEVEL_MOLECULE;
  else if (isKeywordOf(keyword, "residue")) level = LEVEL_RESIDUE;
  else if (isKeywordOf(keyword, "all")) level = levelOf(slot);
  else return wrer("%s\n", kTypeSyntax);
  return textArrayResult(w, nodeKinds(slot, level));
}

// The position of b in a's bond list, or -1.
int bondPosition(const S_AT* a, const S_AT* b) {
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (a->nb[k] == b) return k;
  return -1;
}

// The two single atoms of forms 7 and 8; 0 after the message.
int singleAtoms(const S_VASLAT* s1, const S_VASLAT* s2, const S_AT** a, const S_AT** b) {
  *a = slotOf(s1) ? singleAtom(slotOf(s1)) : nullptr;
  if (!*a) return wrer("[1689] single atom expected in as_1 in function %s(as_1 as_2)", "Type");
  *b = slotOf(s2) ? singleAtom(slotOf(s2)) : nullptr;
  if (!*b) return wrer("[1690] single atom expected in as_2 in function %s(as_1 as_2)", "Type");
  return 1;
}

// Bond codes are kept for the first eight bonds of an atom only (four bits
// each in one word): later bonds answer 0.
enum { CODED_BONDS = 8 };

// 7. The bond code between two atoms; -1 when they are not bonded.
int bondType(S_CMWD* w, const S_VASLAT* s1, const S_VASLAT* s2) {
  const S_AT *a, *b;
  if (!singleAtoms(s1, s2, &a, &b)) return 0;
  int k = bondPosition(a, b);
  long v = k < 0 ? -1 : (k < CODED_BONDS ? static_cast<long>((a->bondCodes >> (4 * k)) & 15u) : 0);
  w->code = v;
  w->real = static_cast<double>(v);
  return 1;
}

// 8. Whether the bond is a single bond between conjugated MMFF types (both
// aromatic, or both with single bonds between multiple bonds); not
// bonded gives -1.
int mmffSingle(S_CMWD* w, const S_VASLAT* s1, const S_VASLAT* s2) {
  const S_AT *a, *b;
  if (!singleAtoms(s1, s2, &a, &b)) return 0;
  int k = bondPosition(a, b);
  long v = -1;
  if (k >= 0) {
    unsigned code = k < CODED_BONDS ? (a->bondCodes >> (4 * k)) & 15u : 0u;
    bool single = code == 0 || code == 1 || code == 10;
    int common = mmffProp(mmffTypeOf(a)) & mmffProp(mmffTypeOf(b));
    v = single && (common & (MM_SBMB | MM_AROM)) ? 1 : 0;
    if (v && settingOn("l_bug")) wrou(" bt=1> bond %s--%s\n", atst(a), b->name);
  }
  w->code = v;
  w->real = static_cast<double>(v);
  return 1;
}

// 9, subtype of objects, molecules and residues: the first marked node's
// kind; each further one is reported and ends the walk of its parent.
int firstKind(S_CMWD* w, int slot, int level) {
  unsigned bit = 1u << slot;
  std::string found;
  bool have = false;
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    if (level == LEVEL_OBJECT) {
      if (!(o->selMask & bit)) continue;
      if (have) {
        wrer("[1693] More than one object selected. Ignoring %s  ...", o->name);
        return fnStringResult(w, found.c_str());
      }
      found = stobty_[o->type >= 0 && o->type < 11 ? o->type : 0];
      have = true;
      continue;
    }
    for (const S_ML* m = o->firstMol; m; m = m->next) {
      if (level == LEVEL_MOLECULE) {
        if (!(m->selMask & bit)) continue;
        if (have) {
          wrer("[1694] More than one molecule selected. Ignoring %s  ...", m->name);
          break;
        }
        const S_RE* r = m->firstRes && m->firstRes->next ? m->firstRes->next : m->firstRes;
        found = classOf(r);
        have = true;
        continue;
      }
      for (const S_RE* r = m->firstRes; r; r = r->next) {
        if (!(r->selMask & bit)) continue;
        if (have) {
          wrer("[1695] More than one residue selected. Ignoring %s  ...", r->name);
          break;
        }
        found = classOf(r);
        have = true;
      }
    }
  }
  if (!have) {
    static const char* const kMissing[] = {nullptr, " Warning> [171] Type: object not found\n",
                                           " Warning> [172] Type: molecule not found\n",
                                           " Warning> [173] Type: residue not found\n"};
    if (settingOn("l_warn")) wrwarn("%s", kMissing[level]);
    return fnStringResult(w, "empty");
  }
  return fnStringResult(w, found.c_str());
}

// 9. The level's name (1) or the subtype of what is marked (2).
int levelOrSubtype(S_CMWD* w, const S_VASLAT* s, int which) {
  if (which != 1 && which != 2) return wrer("[1692] Syntax: %s(as_ {1|2})", "Type");
  int slot = slotOf(s), level = levelOf(slot);
  if (which == 1) return fnStringResult(w, stslatty_[level >= 0 && level <= 4 ? level : 0]);
  if (level == LEVEL_ATOM) return atomCodes(w, slot);
  if (level < LEVEL_OBJECT || level > LEVEL_RESIDUE) return wrer("[1697] wrong arguments. %s", kTypeSyntax);
  return firstKind(w, slot, level);
}

// 14. A string variable's flavour.
int stringFlavour(S_CMWD* w, const void* value, int type, int which) {
  if (type != WD_STRING && type != WD_STRCONST) return wrer("[1697] wrong arguments. %s", kTypeSyntax);
  if (which == 1) return fnStringResult(w, "string");
  unsigned flags = value ? static_cast<const S_VAST*>(value)->flags : 0;
  if (which == 2 && (flags & VA_HTML_TEXT)) return fnStringResult(w, "html");
  if (which == 2 && (flags & VA_COMMAND_TEXT)) return fnStringResult(w, "script");
  return fnStringResult(w, "");
}

}  // namespace ftype

int f_tYPE(S_CMWD* w) {
  using namespace ftype;
  long long s[12];
  if (tryLineInto({"s()", -1, nullptr}, s)) return fnStringResult(w, "none");
  if (tryLineInto({"s(s{test})", -1, nullptr}, s)) {
    if (settingOn("l_warn")) wrwarn(" Warning> this function is deprecated. Use File(<s> type) instead\n");
    const char* name = fnSlotPointer<const char*>(s[0]);
    KivString kind;
    if (name && pageMayReadQuietly(name)) kind = guessFileType(KivString(name));
    return fnStringResult(w, kind.isNull() || kind.isEmpty() ? "unknown" : kind.c_str());
  }
  if (tryLineInto({"s([islIDSCAPMThmgczpuav])", -1, nullptr}, s)) {
    const char* name = kindName(static_cast<int>(s[1]), fnSlotPointer<const void*>(s[0]));
    if (!name) return wrer("[1688] VEK-absurd in Type()");
    return fnStringResult(w, name);
  }
  if (tryLineInto({"s(d)", -1, nullptr}, s)) return fnStringResult(w, "real");
  if (tryLineInto({"I(a{chiral})", -1, nullptr}, s)) return chirality(w, fnSlotPointer<const S_VASLAT*>(s[0]));
  if (tryLineInto({"I(ac)", -1, nullptr}, s))
    return selectionTypes(w, fnSlotPointer<const S_VASLAT*>(s[0]), fnSlotPointer<const S_CMWD*>(s[1]));
  if (tryLineInto({"i(aa)", -1, nullptr}, s))
    return bondType(w, fnSlotPointer<const S_VASLAT*>(s[0]), fnSlotPointer<const S_VASLAT*>(s[1]));
  if (tryLineInto({"i(aac)", 2, "mmff"}, s))
    return mmffSingle(w, fnSlotPointer<const S_VASLAT*>(s[0]), fnSlotPointer<const S_VASLAT*>(s[1]));
  if (tryLineInto({"s(ai)", -1, nullptr}, s))
    return levelOrSubtype(w, fnSlotPointer<const S_VASLAT*>(s[0]), static_cast<int>(s[1]));
  if (tryLineInto({"s(Ci)", -1, nullptr}, s)) {
    if (static_cast<int>(s[1]) != 1) return wrer("[1696] Syntax: %s( seq_ 1)", "Type");
    return sequenceAlphabet(w, fnSlotPointer<const S_VASE*>(s[0]));
  }
  if (tryLineInto({"s(Pi)", -1, nullptr}, s))
    return parrayKind(w, fnSlotPointer<const S_VAPTAY*>(s[0]), static_cast<int>(s[1]));
  if (tryLineInto({"s(ui)", -1, nullptr}, s)) return fnStringResult(w, "unknown");
  if (tryLineInto({"S(s{sql}c)", 2, "column"}, s)) return sqlColumnTypes(w, fnSlotPointer<const char*>(s[0]));
  if (tryLineInto({"s(yi)", -1, nullptr}, s))
    return stringFlavour(w, fnSlotPointer<const void*>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]));
  return wrer("[1697] wrong arguments. %s", kTypeSyntax);
}
