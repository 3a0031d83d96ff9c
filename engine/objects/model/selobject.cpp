// Items of the object and molecule fields of a selection text: quoted
// remarks, object keywords, numbers and name patterns; molecule numbers,
// names, formulas, letter keywords, sizes, traces and chains. An object
// name that marks nothing may name an object to load.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "chem/shell/ligand.h"  // isLigandMol, isLigandObj
#include "engine/functions/science/chemformula.h"  // chemFormula
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "chem/shell/receptor.h"  // isReceptorObj
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selparse.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/wildcard.h"

namespace selobject {

enum {
  OB_QUOTED, OB_VEK, OB_REC, OB_CURREC, OB_LIG, OB_CATRACE, OB_PH4, OB_SLIDE, OB_LAST,
  OB_NUMBER, OB_NAME
};

// Molecule item forms; an item may carry several (bits of item.bits).
enum : uint32_t {
  ML_NUMBER = 1, ML_BACKSLASH = 2, ML_FORMULA = 4, ML_LETTER = 8, ML_J = 16, ML_O = 32,
  ML_TRACE = 64, ML_CHAIN = 128
};

int lastObjectNumber() { return sh->lastObject ? sh->lastObject->number : 0; }

// An object item is a number when it starts with digits of a value from 1
// to the last object's number not followed by a letter, "*", "?", "[" or
// "_"; "n:m" gives a range.
bool objectNumber(const char* text, long* n1, long* n2) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (n == 0 || n > lastObjectNumber()) return false;
  if (std::isalpha(static_cast<unsigned char>(*end)) || (*end && std::strchr("*?[_", *end))) return false;
  *n1 = *n2 = n;
  if (*end == ':' && std::isdigit(static_cast<unsigned char>(end[1]))) *n2 = std::strtol(end + 1, nullptr, 10);
  return true;
}

bool moleculeNumber(const char* text, long* n1, long* n2) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (n == 0 || std::isalpha(static_cast<unsigned char>(*end)) || (*end && std::strchr("?*[", *end))) return false;
  *n1 = *n2 = n;
  if (*end == ':' && std::isdigit(static_cast<unsigned char>(end[1]))) *n2 = std::strtol(end + 1, nullptr, 10);
  return true;
}

// "J" n, "O" n with an optional ":" m (m absent: no upper bound).
bool letterRange(const char* text, long* n1, long* n2) {
  if (!std::isdigit(static_cast<unsigned char>(text[1]))) return false;
  char* end = nullptr;
  *n1 = std::strtol(text + 1, &end, 10);
  *n2 = -1;
  if (*end == ':' && std::isdigit(static_cast<unsigned char>(end[1]))) *n2 = std::strtol(end + 1, &end, 10);
  return *end == 0;
}

bool inCountRange(long n, const S_SELITEM& it) { return n >= it.n1 && (it.n2 < 0 || n <= it.n2); }

int residueClassOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

// The molecule's type letter, derived from its residues when not set.
char moleculeType(const S_ML* ml) {
  if (ml->type) return ml->type;
  const S_RE* first = ml->firstRes;
  if (!first) return 0;
  const S_RE* probe = first->next ? first->next : first;
  switch (residueClassOf(probe)) {
    case 0: return 'A';
    case 2: return 'N';
    case 10: return 'M';
    case 11: return 'W';
    case 1: return !std::strcmp(first->name, "hoh") || !std::strcmp(first->name, "dod") ? 'W' : 'H';
    case 3: return 'S';
    case 4: return 'L';
    case 9: return 'R';
    case 13: return 'U';
    default: return 0;
  }
}

bool inFirstBioUnit(const S_ML* ml) {
  const S_OB* ob = ml->ob;
  if (!ob || !ob->symmetry || !ob->symmetry->bio) return false;
  const S_BIOSY* bio = ob->symmetry->bio;
  if (bio->nUnits < 1 || !bio->units || !bio->units[0]) return false;
  return ml->chain && std::strchr(bio->units[0], ml->chain) != nullptr;
}

bool letterKeyword(char letter, const S_ML* ml) {
  bool hit = false;
  switch (letter) {
    case 'B': hit = inFirstBioUnit(ml); break;
    case 'D': hit = ml->markD != 0; break;
    case 'G': hit = ml->linkG != nullptr; break;
    case 'K': hit = ml->ali != nullptr; break;
    case 'Q': hit = ml->seq != nullptr; break;
    case 'T': hit = (ml->flags & NODE_KEYWORD_T) != 0; break;
    case 'I': hit = isLigandMol(ml); break;
    case 'P': hit = ml->markP[0] != 0; break;
  }
  return hit || moleculeType(ml) == letter;
}

int countResidues(const S_ML* ml) {
  int n = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) n++;
  return n;
}

// Atoms that are not virtual and came with coordinates (atom slot 0).
int countSourceAtoms(const S_ML* ml) {
  int n = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n += (a->selMask & 1u) && !isVirtual(a);
  return n;
}

bool isTrace(const S_ML* ml) {
  int klass = residueClassOf(ml->firstRes);
  if (klass != 0 && klass != 2) return false;
  int traceAtoms = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) traceAtoms += atomCode(a) < 302;
  return traceAtoms <= 2 * countResidues(ml);
}

bool chainAmong(const S_ML* ml, const char* chars) {
  char c = ml->chain == ' ' || ml->chain == 0 ? '_' : ml->chain;
  return std::strchr(chars, c) != nullptr;
}

bool patternMatch(const char* pattern, const char* text) {
  if (!selHasWildcard(pattern)) return !std::strcmp(pattern, text);
  return pn_match(pattern, text) != 0;
}

// An object name that marked nothing: the object would be read from the
// object directory, or as a PDB entry. Page input must give a name that
// may become a file name. Both readers need the residue and energy
// libraries; without them the item marks nothing.
int loadByName(const S_SELITEM& it) {
  if (pageInput() && !pageMayName(it.text)) return 1;
  if (vknolb(0, 0)) return 1;
  // The object-file and PDB readers of the structure-file subsystem are
  // not built: nothing can be loaded, and the item stays empty.
  return 1;
}

}  // namespace selobject

using namespace selobject;

int selPrepareObject(S_SELPARSE&, S_SELITEM& it) {
  const char* t = it.text;
  it.predicate = true;
  if (*t == '"') {
    it.kind = OB_QUOTED;
    size_t n = std::strlen(t);
    it.text[n - 1] = 0;  // the closing quote: the pattern lies between
    it.pattern = t + 1;
    it.exact = !selHasWildcard(it.pattern);
  } else if (!std::strcmp(t, "VEK")) {
    it.kind = OB_VEK;
  } else if (!std::strcmp(t, "REC")) {
    it.kind = OB_REC;
  } else if (!std::strcmp(t, "CURREC")) {
    it.kind = OB_CURREC;
    it.predicate = false;
  } else if (!std::strcmp(t, "LIG")) {
    it.kind = OB_LIG;
  } else if (!std::strcmp(t, "CATRACE")) {
    it.kind = OB_CATRACE;
  } else if (!std::strcmp(t, "PH4")) {
    it.kind = OB_PH4;
  } else if (!std::strcmp(t, "SLIDE")) {
    it.kind = OB_SLIDE;
  } else if (!std::strcmp(t, "LAST")) {
    it.kind = OB_LAST;
  } else if (*t != '/' && objectNumber(t, &it.n1, &it.n2)) {
    it.kind = OB_NUMBER;
  } else {
    it.kind = OB_NAME;
    it.pattern = t;
    it.exact = !selHasWildcard(t);
  }
  return 1;
}

bool selTestObject(const S_SELPARSE& p, const S_SELITEM& it, S_OB* ob) {
  bool icOnly = p.kind != 'a' && ob->type != 0;
  switch (it.kind) {
    case OB_QUOTED: return !icOnly && selNameMatch(it, ob->remark ? ob->remark : "");
    case OB_VEK: return ob->type == 0;
    case OB_REC: return isReceptorObj(ob);
    case OB_LIG: return isLigandObj(ob);
    case OB_CATRACE: return ob->type == 8;
    case OB_PH4: return ob->type == 10;
    case OB_LAST: return ob == sh->lastObject;
    case OB_SLIDE: return objectIsUsedInSlides(ob->name);
    case OB_NUMBER: return !icOnly && ob->number >= it.n1 && ob->number <= it.n2;
    case OB_NAME: return !icOnly && selNameMatch(it, ob->name);
    default: return false;
  }
}

int selApplyObject(S_SELPARSE& p, S_SELITEM& it) {
  if (it.kind == OB_CURREC) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (isCurrentReceptorObj(ob)) {
        ob->selMask |= p.bit;
        break;
      }
    return 1;
  }
  if (it.kind == OB_NAME && it.hits == 0 && p.kind == 'a' && p.twoCharPrefix && !std::strpbrk(it.text, "*?[]"))
    return loadByName(it);
  return 1;
}

int selPrepareMolecule(S_SELPARSE&, S_SELITEM& it) {
  const char* t = it.text;
  it.predicate = true;
  it.pattern = t;
  it.exact = !selHasWildcard(t);
  it.bits = 0;
  if (moleculeNumber(t, &it.n1, &it.n2)) it.bits |= ML_NUMBER;
  if (t[0] == '\\') it.bits |= ML_BACKSLASH;
  if (t[0] == 'F' && std::isupper(static_cast<unsigned char>(t[1]))) it.bits |= ML_FORMULA;
  if (t[0] && !t[1] && std::strchr("ABDEGHIKLMNPQRSTWU", t[0])) it.bits |= ML_LETTER;
  long n1, n2;
  if ((t[0] == 'J' || t[0] == 'O') && letterRange(t, &n1, &n2)) it.bits |= t[0] == 'J' ? ML_J : ML_O;
  if (!std::strncmp(t, "TRACE", 5)) it.bits |= ML_TRACE;
  if (t[0] == 'C' && t[1]) it.bits |= ML_CHAIN;
  if (it.bits & (ML_J | ML_O)) letterRange(t, &it.n1, &it.n2);
  return 1;
}

bool selTestMolecule(const S_SELPARSE&, const S_SELITEM& it, S_ML* ml) {
  const char* t = it.text;
  if ((it.bits & ML_NUMBER) && ml->number >= it.n1 && ml->number <= it.n2) return true;
  if (selNameMatch(it, ml->name)) return true;
  if ((it.bits & ML_BACKSLASH) && patternMatch(t + 1, ml->name)) return true;
  if (it.bits & ML_FORMULA) {
    const char* formula = chemFormula(ml, FORMULA_HEAVY);
    if (formula && patternMatch(t + 1, formula)) return true;
  }
  if ((it.bits & ML_LETTER) && letterKeyword(t[0], ml)) return true;
  if ((it.bits & ML_J) && inCountRange(countResidues(ml), it)) return true;
  if ((it.bits & ML_O) && inCountRange(countSourceAtoms(ml), it)) return true;
  if ((it.bits & ML_TRACE) && isTrace(ml)) return true;
  return (it.bits & ML_CHAIN) && chainAmong(ml, t + 1);
}

int selApplyMolecule(S_SELPARSE&, S_SELITEM&) { return 1; }
