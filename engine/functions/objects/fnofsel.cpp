// The forms of Nof on selections, sites and shell variables: letters at an
// alignment column, biological units, stored conformations, sites of
// selected molecules or residues, residue and restraint types, selected
// and shown variables of a class, selected nodes and variables, and the
// atoms of each selected node.
#include <cstring>
#include <vector>

#include "chem/shell/tautosets.h"  // nofTautomer
#include "engine/forcefield/energy/libraries.h"  // ffNeedVrestraintTypes
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/io/write/showchecks.h"  // shBondInfo
#include "engine/io/write/showenergy.h"  // shSelfTether
#include "engine/shell/interp/cmwords.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/sitelist.h"  // siteCount, siteFirst
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace fnofsel {

// Fills the result word with an integer constant, storing the number in both code and real so that
// either field reads the same. It returns 1, the success value here, so callers can return it
// directly.
int countResult(S_CMWD* w, long long n) {
  w->type = WD_INTCONST;
  w->code = static_cast<long>(n);
  w->real = static_cast<double>(n);
  return 1;
}

// Runs a listing's check quietly (l_info off for the run) and returns the
// integer it leaves in the result variable name.
template <class Check>
long long quietResult(Check check, const char* name) {
  // The lookup reports the variable's type here. l_info is touched only when it exists and is
  // logical, and the same test guards the save, the switch-off and the restore.
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  const unsigned char saved = info && type == WD_LOGICAL ? info->value : 0;
  if (info && type == WD_LOGICAL) info->value = 0;
  check();
  // The restore has to come before the next lookup, which overwrites type, the value this test
  // depends on.
  if (info && type == WD_LOGICAL) info->value = saved;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  // A result variable that is missing or not an integer gives 0, which callers cannot tell from a
  // count of zero.
  return v && type == WD_INTEGER ? v->value : 0;
}

// The self-tether check of show selftether on slot s; the count it leaves
// in result (i_out: the self-tethers, i_2out: the deviations).
int selfTetherCount(S_CMWD* w, int s, const char* result) {
  return countResult(w, quietResult([s] { shSelfTether(s, KF_mute, 0.0); }, result));
}

// The bond check of the slot; the count it leaves under name (i_out bonds,
// i_2out bad bonds).
long long bondCheck(int slot, const char* name) {
  return quietResult([slot] { shBondInfo(slot, 0, KF_mute); }, name);
}

// Conformations of the object's stored stack, -1 without a readable one.
int storedConfs(S_OB* ob) {
  // The -1 stays distinct from a stack holding zero conformations; the grid form of nofByKeyword
  // depends on that difference.
  if (!ob->storedStack) return -1;
  S_AK ak = {};
  return readStackHeader(ob, &ak) ? ak.count : -1;
}

// The residue numbers of a site in the order they are tested.
int siteResidues(const S_SWFT* s, int* numbers) {
  // The kind sits in bits 2 to 4 of ftclass: a value of 12 gives 12 >> 2 = 3, a site of three
  // residues. Kinds other than 1, 3 and 4 give two. The caller's array needs room for four
  // numbers.
  int kind = (s->ftclass >> 2) & 7;
  numbers[0] = s->from;
  if (kind == 1) return 1;
  if (kind == 3) return numbers[1] = s->pos3, numbers[2] = s->to, 3;
  if (kind == 4) return numbers[1] = s->pos4, numbers[2] = s->pos3, numbers[3] = s->to, 4;
  numbers[1] = s->to;
  return 2;
}

// Sites of a molecule with a residue in the slot; each residue number is
// checked against the molecule's amino-acid residues before it is used.
int sitesOnResidues(const S_ML* ml, uint32_t bit) {
  // Amino-acid residues are gathered in chain order, so site number k, counted from 1, is amino[k
  // - 1]. Residues without a type or of another class take up no number.
  std::vector<const S_RE*> amino;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (re->rety && re->rety->classIndex == 0) amino.push_back(re);
  int n = static_cast<int>(amino.size()), count = 0;
  static const char* const kBad[4] = {
      "[1532] bad 1st residue number in a site (res.# %d)", "[1533] bad 2nd residue number in a site (res.# %d)",
      "[1535] bad 3rd residue number in a site (res.# %d)", "[1536] bad 4th residue number in a site (res.# %d)"};
  for (const S_SWFT* s = ml->sites; s; s = s->next) {
    int numbers[4];
    int k = siteResidues(s, numbers);
    // The first two are checked for every site, the further ones where the
    // kind uses them.
    int first = s->from, second = s->to;
    // Numbers count from 1, so n itself is valid, and 0 passes too. A site that fails is reported
    // and left out while the loop goes on with the rest.
    if (first < 0 || first > n) {
      wrer(kBad[0], first);
      continue;
    }
    // This applies even to kind 1, whose only tested residue is the first: such a site is dropped
    // when its second number is out of range.
    if (second < 0 || second > n) {
      wrer(kBad[1], second);
      continue;
    }
    bool bad = false;
    // The comma ties the flag to the message. Once the third number is bad the fourth is not
    // checked, so a site gives one message at most.
    if (k >= 3 && (s->pos3 < 0 || s->pos3 > n)) wrer(kBad[2], s->pos3), bad = true;
    if (!bad && k == 4 && (s->pos4 < 0 || s->pos4 > n)) wrer(kBad[3], s->pos4), bad = true;
    // With no amino-acid residues, a site of zeros passes the range checks, yet amino[0] does not
    // exist.
    if (bad || n == 0) continue;
    for (int i = 0; i < k; i++) {
      // Number 5 reads amino[4]; number 0 reads amino[0], the same residue as number 1.
      int index = numbers[i] > 0 ? numbers[i] - 1 : 0;
      if (amino[index]->selMask & bit) {
        count++;
        // Leaving at the first selected residue counts the site once, however many of its residues
        // are selected.
        break;
      }
    }
  }
  return count;
}

// A class keyword's user variables: word type, store size and system count.
struct ClassStore {
  long code;
  int type;
  int* count;
  int* system;
};

// Finds the store for a class keyword. On false, *c is left unwritten, so callers must test the
// result before using it. The entries hold addresses of the shell's counters, so a count read
// through them is the current one.
bool classStore(long code, ClassStore* c) {
  const ClassStore stores[] = {
      {cm_integer, WD_INTEGER, &sh->nIntegers, &sh->nSysIntegers},
      {cm_real, WD_REAL, &sh->nReals, &sh->nSysReals},
      {cm_string, WD_STRING, &sh->nStrings, &sh->nSysStrings},
      {cm_logical, WD_LOGICAL, &sh->nLogicals, &sh->nSysLogicals},
      {cm_iarray, WD_IARRAY, &sh->nIarrays, &sh->nSysIarrays},
      {cm_rarray, WD_RARRAY, &sh->nRarrays, &sh->nSysRarrays},
      {cm_sarray, WD_SARRAY, &sh->nSarrays, &sh->nSysSarrays},
      {cm_matrix, WD_MATRIX, &sh->nMatrices, &sh->nSysMatrices},
      {cm_alignment, WD_ALIGNMENT, &sh->nAlignments, &sh->nSysAlignments},
      {cm_profile, WD_PROFILE, &sh->nProfiles, &sh->nSysProfiles},
      {cm_map, WD_MAP, &sh->nMaps, &sh->nSysMaps},
      {cm_grob, WD_GROB, &sh->nGrobs, &sh->nSysGrobs},
      {cm_table, WD_TABLE, &sh->nTables, &sh->nSysTables},
  };
  for (const ClassStore& s : stores)
    if (s.code == code) return *c = s, true;
  return false;
}

// User variables of the class whose flags pass the test.
template <typename Test>
int countVariables(long code, Test test) {
  ClassStore c;
  // A keyword that names no variable class gives 0 here, not an error.
  if (!classStore(code, &c)) return 0;
  int n = 0;
  for (int i = 0; i < *c.count; i++) {
    // The index runs over system variables as well, so each one is asked about; resetting the flag
    // on every pass keeps the previous answer from carrying over.
    int isSystem = 0;
    const S_VAANY* v = static_cast<const S_VAANY*>(getVarByType(i, c.type, &isSystem));
    if (v && !isSystem && test(v)) n++;
  }
  return n;
}

}  // namespace fnofsel

// Slot 0 holds the alignment, slot 1 the letters and slot 2 the column, counted from 1. A letter
// repeated in the text counts each time: with three sequences showing A in the column, "A" gives 3
// and "AA" gives 6.
int nofAlignmentLetters(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  const S_VAAL* ali = fnSlotPointer<const S_VAAL*>(slot[0]);
  const char* text = fnSlotPointer<const char*>(slot[1]);
  int p = static_cast<int>(slot[2]);
  // This must precede the loop, which indexes with p - 1: a length of 10 admits columns 1 to 10.
  if (p < 1 || p > ali->length) return wrer(" position %d out of alignment length, 1:%d", p, ali->length);
  long long n = 0;
  for (int i = 0; i < ali->nseq && ali->al && ali->se; i++) {
    int k = ali->al[i][p - 1];
    const S_VASE* s = ali->se[i];
    // k indexes the sequence's own letters, not the column. A negative k has no letter, and one at
    // or past the sequence length would read outside it.
    if (k < 0 || !s || !s->se || k >= s->length) continue;
    for (const char* t = text ? text : ""; *t; t++)
      if (*t == s->se[k]) n++;
  }
  return countResult(w, n);
}

int nofBiologicalUnits(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  const char* text = fnSlotPointer<const char*>(slot[1]);
  // Only the first three characters are compared, so any word beginning with "bio" is accepted.
  if (!text || std::strncmp(text, "bio", 3) != 0) {
    wrer("[3849] unrecognized keyword %s' . %s", text ? text : "", nofSyntax());
    return 0;
  }
  S_OB* ob = fsslob(s);
  const S_BIOSY* bio = ob && ob->symmetry ? ob->symmetry->bio : nullptr;
  // An object without symmetry data or without a unit record gives 0 as a normal result.
  return countResult(w, bio ? bio->nUnits : 0);
}

int nofByKeyword(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  const S_CMWD* c = fnSlotPointer<const S_CMWD*>(slot[1]);
  uint32_t bit = slotBit(s);
  switch (c->code) {
    case cm_conf:
    case cm_stack:
    case cm_grid: {
      long long n = 0;
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
        if (!(ob->selMask & bit)) continue;
        int k = storedConfs(ob);
        // The three keywords differ only for objects without a readable stack, which add 1 under
        // grid and nothing otherwise. One object with 5 conformations and one without a stack give
        // 6 for grid and 5 for conf or stack.
        n += k >= 0 ? k : c->code == cm_grid ? 1 : 0;
      }
      return countResult(w, n);
    }
    case cm_tautomer: {
      int level = sh->slotLevel[s];
      if (level != LEVEL_RESIDUE && level != LEVEL_MOLECULE)
        return wrer("wrong selection level. Mol or Res is expected\n");
      // Just one of the two pointers is looked up, depending on the level, and only one node is
      // fetched, so a selection of several does not give a sum.
      S_RE* re = level == LEVEL_RESIDUE ? fnNextRes(nullptr, s) : nullptr;
      S_AT* at = level == LEVEL_RESIDUE ? nullptr : fnNextAtom(nullptr, s);
      if (!re && !at) return wrer("empty selection provided\n");
      // At residue level the residue goes along with its molecule; at molecule level the molecule
      // is reached through the atom's residue, and the null residue marks that case.
      return countResult(w, re ? nofTautomer(re->ml, re) : nofTautomer(at->re ? at->re->ml : nullptr, nullptr));
    }
    case cm_bond: return countResult(w, fnofsel::bondCheck(s, "i_out"));
    case cm_selftether: return selfTetherCount(w, s, "i_out");
    default: return nofWrongArguments();
  }
}

// The second word, error, switches the same two checks from i_out to i_2out; other pairs are
// refused.
int nofByKeywordPair(S_CMWD* w, long long* slot) {
  const S_CMWD* c = fnSlotPointer<const S_CMWD*>(slot[1]);
  const S_CMWD* c2 = fnSlotPointer<const S_CMWD*>(slot[2]);
  if (c->code == cm_selftether && c2->code == cm_error)
    return fnofsel::selfTetherCount(w, fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0])), "i_2out");
  if (c->code == cm_bond && c2->code == cm_error) {
    int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
    return fnofsel::countResult(w, fnofsel::bondCheck(s, "i_2out"));
  }
  return nofWrongArguments();
}

int nofSelectedSites(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[1]));
  int level = sh->slotLevel[s];
  uint32_t bit = slotBit(s);
  long long n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->sites) continue;
      // At molecule level and above all sites of a selected molecule count; at finer levels a site
      // needs a selected residue. The comparison relies on the numeric order of the level
      // constants.
      n += level <= LEVEL_MOLECULE ? moleculeSiteCount(ml) : sitesOnResidues(ml, bit);
    }
  }
  return countResult(w, n);
}

int nofSequenceSites(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  const S_VASE* s = fnSlotPointer<const S_VASE*>(slot[1]);
  return countResult(w, s ? siteCount(siteFirst(s)) : 0);
}

int nofClassKeyword(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  const S_CMWD* c = fnSlotPointer<const S_CMWD*>(slot[0]);
  const S_CMWD* c2 = fnSlotPointer<const S_CMWD*>(slot[1]);
  switch (c2->code) {
    case cm_type:
      if (c->code == cm_residue) return countResult(w, sh->nretys);
      if (c->code == cm_vrestraint) {
        // The types must be loaded before nrsty is read on the next line.
        ffNeedVrestraintTypes();  // a failed read leaves none
        return countResult(w, sh->nrsty);
      }
      if (c->code == cm_drestraint) return countResult(w, sh->ncnty);
      countResult(w, 0);
      return nofWrongArguments();
    case cm_selection:
      return countResult(w, countVariables(c->code, [](const S_VAANY* v) { return (v->flags & VA_SELECTED) != 0; }));
    case cm_display:
      if (c->code == cm_grob) {
        // The cast holds because the cm_grob keyword restricts the walk to the store of graphics
        // objects. Such an object counts once if any element of its display array is nonzero.
        return countResult(w, countVariables(cm_grob, [](const S_VAANY* v) {
          const S_VAGROB* g = static_cast<const S_VAGROB*>(v);
          for (unsigned d : g->display)
            if (d) return true;
          return false;
        }));
      }
      // For the other classes a variable counts as shown while the lowest flag bit is clear.
      return countResult(w, countVariables(c->code, [](const S_VAANY* v) { return !(v->flags & 0x0001); }));
    default: return nofWrongArguments();
  }
}

int nofSelected(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  // The word type in slot 1 tells whether slot 0 points to a variable selection or an atom
  // selection, so it must be tested before the pointer is cast.
  int type = static_cast<int>(slot[1]);
  if (!sh->firstObject) return countResult(w, 0);
  if (type == WD_VSELCONST) return countResult(w, n_slva(fnSlotOf(fnSlotPointer<const S_VASLVA*>(slot[0]))));
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  int level = sh->slotLevel[s];
  // Objects are counted by walking the list; n_slat is asked only for levels from molecule to
  // atom, and any other level gives 0.
  if (level == LEVEL_OBJECT) {
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->selMask & slotBit(s)) n++;
    return countResult(w, n);
  }
  return countResult(w, level >= LEVEL_MOLECULE && level <= LEVEL_ATOM ? n_slat(level, s) : 0);
}

// Returns one number per selected node, in list order. residueNumbers matters at residue level
// only, where it gives the residue's number in place of its atom count.
std::vector<int> realAtomsPerNode(uint32_t bit, int level, bool residueNumbers) {
  auto real = [](const S_AT* a) {
    // Atoms with codes 0 to 301 count; the test's true or false is added to the sums as 1 or 0.
    int code = atomCode(a);
    return code >= 0 && code < 302;
  };
  std::vector<int> counts;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      int n = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += real(a);
      counts.push_back(n);
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      int inMolecule = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        int n = 0;
        // The atom chain can run on into the next residue, so the walk also stops when the owner
        // changes.
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n += real(a);
        // The molecule total takes in unselected residues too. For residues of 5, 8 and 3 atoms,
        // molecule level gives 16, while residue level with only the middle one selected gives 8.
        inMolecule += n;
        if (level == LEVEL_RESIDUE && (re->selMask & bit)) counts.push_back(residueNumbers ? re->number : n);
      }
      if (level == LEVEL_MOLECULE) counts.push_back(inMolecule);
    }
  }
  return counts;
}

// Returns an integer array with one atom count per selected object, molecule or residue; atom
// level is refused with a pointer to the plain form.
int nofAtomsPerNode(S_CMWD* w, long long* slot) {
  using namespace fnofsel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  int level = sh->slotLevel[s];
  if (level == LEVEL_ATOM) {
    wrer("[1534]  use Nof( as_ ) function ");
    return nofWrongArguments();
  }
  const std::vector<int> counts = realAtomsPerNode(slotBit(s), level, false);
  S_VAIIAY* r = mkbfiiay(static_cast<int>(counts.size()));
  // Without an array the result word stays untouched, since its type and value are set only after
  // the array is filled.
  if (!r) return 0;
  for (size_t i = 0; i < counts.size(); i++) r->pt[i] = counts[i];
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}
