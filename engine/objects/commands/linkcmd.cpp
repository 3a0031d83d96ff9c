// The link command: molecules tied to sequences and alignments (explicitly
// or automatically), and internal-coordinate variables tied into groups:
// plain equal-variable groups, groups that follow a dependence type, and
// the crystal-cell group.
#include "engine/objects/commands/linkcmd.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chem/commands/linkgroup.h"  // vkLinkChemicalGroup
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/commands/autolink.h"
#include "engine/shell/interp/objloops.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/objects/commands/seqsstruct.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/molhelp.h"

namespace {

const char* const kSeqSyntax =
    " Syntax: link <ms_>  {<ali1> .. [only] | alignment | sequence | <seq1> <seq2>  ... <seqN>}\n";
// This mark shares the variable's mask word with the selection bits, which are tested as 1u <<
// slot. It is set on the followers of a group and not on the variable that leads it.
const uint32_t kLinkedBit = 1u << 2;

// The second residue decides when there is one, and the first only in a molecule of a single
// residue. A residue without a type counts as the unknown class.
bool chainCandidate(const S_ML* ml) {
  const S_RE* probe = ml->firstRes && ml->firstRes->next ? ml->firstRes->next : ml->firstRes;
  int cls = probe && probe->rety ? probe->rety->classIndex : RETY_UNKNOWN_CLASS;
  return cls == 0 || cls == 2;
}

// Variables of the current object in atom-chain order, torsion, bond
// angle and bond length of each atom.
template <class F>
void eachVariable(S_OB* ob, F f) {
  // The atom chain runs on past the end of a residue, so the test a->re == re is what stops the
  // inner loop. Atoms without vk have no variables and are skipped. The callback gets the mask by
  // value: to change it, it must go through varMask.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (a->vk)
          for (int kind = 0; kind < 3; kind++) f(a, kind, *varMask(a, kind));
}

// Imposes the groups, rebuilds the free variables and the coordinates.
int finishVariables() {
  // When mkFeVa fails, the coordinates are not recomputed, but a group that was already added and
  // its marks remain.
  eqAllImpose();
  if (!mkFeVa(sh->cuob)) return 0;
  vkcoat();
  return 1;
}

// A missing current object gets the same message as one of another type. The comma expression
// reports first and then yields false, whatever wrer returns.
bool trueObject() {
  if (sh->cuob && sh->cuob->type == 0) return true;
  return wrer("[2008] Current object is NOT a true VEK-object, it needs conversion"), false;
}

// A group of the members, each but the first marked linked in kinds
// (kinds[i] for member i); 0 after the allocation message.
int appendGroup(S_OB* ob, int relation, int kind, std::vector<S_AT*> members, const std::vector<int>& kinds) {
  // The vector is taken by value, so the closing null that addEqGroup receives in place of a count
  // does not reach the caller's list. Marks are set only once the group exists. With three atoms
  // the size becomes 4 and the loop marks members 1 and 2, leaving leader 0 and the null alone.
  members.push_back(nullptr);
  if (!addEqGroup(ob, relation, kind, members.data())) return 0;
  for (size_t i = 1; i + 1 < members.size(); i++) *varMask(members[i], kinds[i]) |= kLinkedBit;
  return 1;
}

const char* const kKindWord[3] = {"torsion", "a planar angle", "a bond length"};

// link v1 v2 i_type: the v1 variables follow the v2 variable by the type.
int dependenceGroup(int slot1, int slot2) {
  if (n_cmar(WD_INTCONST) < 1) return wrer("cannot automatocally assign the dependence type yet");
  int type = gecmii(0);
  // Types are numbered from 1, so the highest valid one is the count less one: neqCouplings 5
  // allows types 1 to 4. A count of 0 gives 0 here, and every type is refused.
  int types = sh->neqCouplings > 0 ? sh->neqCouplings - 1 : 0;
  if (type < 1 || type > types || !sh->eqCouplings[type]) return wrer("unknown variable dependence type");
  const S_EQCP* cp = sh->eqCouplings[type];
  uint32_t b1 = 1u << slot1, b2 = 1u << slot2;
  // Place 0 is held free for the main variable, because the walk may meet followers before it.
  // Followers are appended from place 1 on, in atom-chain order.
  std::vector<S_AT*> members(1, nullptr);
  std::vector<int> kinds(1, 0);
  int mainKind = 0;
  bool failed = false;
  eachVariable(sh->cuob, [&](S_AT* a, int kind, uint32_t mask) {
    // eachVariable cannot be stopped early, so after the first error the remaining calls do
    // nothing and only one message appears.
    if (failed) return;
    // A variable in both selections is taken as a follower, since this test comes first.
    if (mask & b1) {
      int p = static_cast<int>(members.size());
      // nMembers includes the main variable. With nMembers 3, followers fit at places 1 and 2, and
      // a third one, p = 3, is refused.
      if (p >= cp->nMembers) {
        failed = true;
        wrer("dependence type %d only has %d variables", type, p);
        return;
      }
      // The place in the chain decides which kind is expected, so the same atoms met in another
      // order can fail this test.
      if (cp->kinds[p] != kind) {
        failed = true;
        wrer("variable %d in the dependence type %d is not supposed to be %s", p + 1, type, kKindWord[kind]);
        return;
      }
      members.push_back(a);
      kinds.push_back(kind);
    } else if (mask & b2) {
      if (members[0]) {
        failed = true;
        wrer("only one main variable expected");
        return;
      }
      members[0] = a;
      mainKind = kind;
    }
  });
  if (failed) return 0;
  if (!members[0]) return wrer("no main variable found");
  // A wrong kind of the main variable only brings a warning, while a wrong follower kind ends the
  // command. The group is then stored with the kind actually selected.
  if (mainKind != cp->kinds[0] && settingOn("l_warn")) wrwarn("main variable type mismatch\n");
  // A member's dependent kind comes from the type: the group keeps only the
  // atoms; the kinds go into the marks.
  if (!appendGroup(sh->cuob, type, mainKind, members, kinds)) return 0;
  return finishVariables();
}

// Explicit sequence linking of the selected molecules.
int sequenceLinking() {
  if (gecmop(cm_help)) return wrou("%s", kSeqSyntax), 1;
  int slot = gecmsl(-1);
  if (slot < 0) return wrer("[2020]\n Syntax: link v_select [v_select2]\n %s", kSeqSyntax);
  bool only = gecmop(cm_only) != 0, alignmentWord = gecmop(cm_alignment) != 0, sequenceWord = gecmop(cm_sequence) != 0;
  bool further = n_cmar(-1) > 0;
  // A bare link with no alignment in the shell has nothing to link to. It warns and still returns
  // 1; with warnings off the code runs on and simply adds no links.
  if (settingOn("l_warn") && !further && !only && !alignmentWord && !sequenceWord && sh->nAlignments == 0) {
    wrwarn(" Warning> no alignments found. %s\n", kSeqSyntax);
    return 1;
  }
  int level = sh->slotLevel[slot & 31];
  // Only these two levels are accepted, as the linking below works on whole molecules.
  if (level != LEVEL_OBJECT && level != LEVEL_MOLECULE) return wrer("[2017] %s", kSeqSyntax);
  if (fncmar(WD_ASELCONST, 0))
    return wrer("[2018] Hint: MERGE two selections into ONE (a_1,2 or a_1 | a_2 instead of a_1 a_2)\n%s", kSeqSyntax);
  std::vector<S_VASE*> sequences;
  std::vector<S_VAAL*> alignments;
  // This loop uses up the rest of the command line. Words that are neither sequences nor
  // alignments are dropped without a message.
  while (S_CMWD* w = gecmar(-1)) {
    if (w->type == WD_SEQCONST || w->type == WD_SEQUENCE) sequences.push_back(static_cast<S_VASE*>(w->value));
    else if (w->type == WD_ALIGNCONST || w->type == WD_ALIGNMENT) alignments.push_back(static_cast<S_VAAL*>(w->value));
  }
  int seqLinks = 0, aliLinks = 0;
  // The first branch links to alignments as a whole, the second to individual sequences. An
  // alignment named alone goes to linkMs2AliSeq with its own sequences; adding "only" or
  // "alignment" sends it to linkMol2Alignment instead, and any sequences named beside it are then
  // ignored. With nothing named, every named alignment of the shell is tried.
  if (only || alignmentWord || (sequences.empty() && alignments.empty() && !sequenceWord)) {
    if (alignments.empty())
      for (int i = 0; i < sh->nAlignments; i++) {
        if (sh->vaal[i].name[0]) linkMol2Alignment(slot, &sh->vaal[i], &aliLinks);
      }
    for (S_VAAL* al : alignments) linkMol2Alignment(slot, al, &aliLinks);
  } else {
    if (sequenceWord) {
      // The word "sequence" replaces the sequences given on the line by all the named ones of the
      // shell.
      sequences.clear();
      for (int i = 0; i < sh->nSequences; i++)
        if (sh->vase[i].name[0]) sequences.push_back(&sh->vase[i]);
    }
    // The plain sequences go first and without an alignment, so this call sets no alignment links.
    // A molecule that already has one of an alignment's sequences then only gains the alignment in
    // the loop below.
    if (!sequences.empty())
      linkMs2AliSeq(slot, nullptr, nullptr, sequences.data(), static_cast<int>(sequences.size()), &seqLinks, &aliLinks,
                    0);
    for (S_VAAL* al : alignments)
      linkMs2AliSeq(slot, nullptr, al, al->se, al->nseq, &seqLinks, &aliLinks, 0);
  }
  if (settingOn("l_info")) wrou(" Info> %d sequence links and %d alignment links added\n", seqLinks, aliLinks);
  return 1;
}

// The kinds (bit 0 torsion, 1 angle, 2 length) of the atom's variables
// selected by the bit.
int selectedKinds(S_AT* a, uint32_t bit) {
  // An atom with its torsion and bond length selected gives 1 | 4 = 5; an atom without vk gives 0.
  int kinds = 0;
  if (a->vk)
    for (int kind = 0; kind < 3; kind++)
      if (*varMask(a, kind) & bit) kinds |= 1 << kind;
  return kinds;
}

// link v_ molecule: the k-th atom with selected variables of the first
// molecule that has any is tied, kind by kind, to the k-th such atom of
// every later molecule of the current object; one plain group per atom
// and kind, built through a spare variable-selection slot.
int linkMolecules(int slot) {
  uint32_t bit = 1u << (slot & 31);
  std::vector<std::vector<S_AT*>> perMol;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) {
    std::vector<S_AT*> atoms;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (selectedKinds(a, bit)) atoms.push_back(a);
    // Molecules before the first one with a selection are left out, so perMol[0] always has atoms
    // and serves as the reference. Later molecules without any are kept as empty lists, which the
    // k < atoms.size() test passes over.
    if (!atoms.empty() || !perMol.empty()) perMol.push_back(std::move(atoms));
  }
  if (perMol.empty()) return wrer("no variables selected\n");
  int spare = takeVarSlot();
  if (spare < 0) return 0;
  uint32_t spareBit = 1u << spare;
  bool bug = settingOn("l_bug");
  for (size_t k = 0; k < perMol[0].size(); k++) {
    // The slot must be emptied for each atom, or the variables of the previous atom would join the
    // new groups.
    zcslva(spare);
    // The reference atom alone decides the kinds. The k-th atom of a later molecule is marked for
    // these kinds even if its own selection covers others.
    int kinds = selectedKinds(perMol[0][k], bit);
    for (const std::vector<S_AT*>& atoms : perMol)
      if (k < atoms.size())
        for (int kind = 0; kind < 3; kind++)
          if (kinds & (1 << kind) && atoms[k]->vk) *varMask(atoms[k], kind) |= spareBit;
    if (bug) {
      wrou(" XXXX setting layer=%d\n", spare);
      eachVariable(sh->cuob, [&](S_AT* a, int kind, uint32_t mask) {
        if (mask & spareBit) wrou("%s\n", varst(a, kind));
      });
    }
    // Kinds the reference atom lacks leave the slot empty for that kind, hence the flag that
    // accepts an empty selection: with kinds 5 the call for kind 1 just returns 1. The walk goes
    // molecule by molecule, so the atom of the reference molecule comes first and leads the group.
    for (int kind = 0; kind < 3; kind++)
      if (!linkChain(spare, 0x40000, kind)) return 0;
  }
  // Without this the variables of the last atom would stay marked in the spare slot.
  zcslva(spare);
  return finishVariables();
}

}  // namespace

bool MolSeqNamesMatch(const S_ML* ml, const S_VASE* se) {
  if (!ml || !se) return false;
  const char* object = ml->ob ? ml->ob->name : "";
  // The object name is shortened so that the whole key fits in 31 characters. A molecule name of 4
  // leaves 26 for the object: 26 + 1 + 4 = 31.
  int keep = 30 - static_cast<int>(std::strlen(ml->name));
  if (keep < 0) keep = 0;
  char key[64];
  std::snprintf(key, sizeof key, "%.*s_%s", keep, object, ml->name);
  // This cut matters only for molecule names longer than 30 characters, where keep is 0: a name of
  // 35 leaves the underscore and its first 30 characters.
  key[31] = 0;
  return std::strstr(se->name, key) != nullptr;
}

int linkMs2AliSeq(int slot, S_OB* object, S_VAAL* alignment, S_VASE** sequences, int count, int* seqLinks,
                  int* aliLinks, unsigned long long flags) {
  if (count < 1 || !sequences) return 0;
  // Slot -1 means bit 0 when no object is given, but bit 31 with one, since -1 & 31 is 31.
  uint32_t bit = slot < 1 && !object ? 1u : 1u << (slot & 31);
  bool info = settingOn("l_info"), warn = settingOn("l_warn");
  // A given object is visited once and its own mask is not tested; its molecules must carry the
  // bit in either case.
  for (S_OB* ob = object ? object : sh->firstObject; ob; ob = object ? nullptr : ob->next) {
    if (!object && !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !chainCandidate(ml)) continue;
      // A molecule already tied to one of the listed sequences keeps it without a new fit test.
      // Only its alignment may change, and the counter grows only when it really does.
      bool given = false;
      for (int i = 0; i < count; i++) given = given || ml->seq == sequences[i];
      if (given) {
        if (alignment) {
          if (ml->ali != alignment && aliLinks) ++*aliLinks;
          ml->ali = alignment;
        }
        continue;
      }
      for (int i = 0; i < count; i++) {
        S_VASE* se = sequences[i];
        if (se && seqFit(se, ml)) {
          if (count == 1) {
            ml->seq = se;
            if (seqLinks) ++*seqLinks;
          } else {
            // The fitting sequence gives way to the first later one that both fits and carries the
            // molecule's name. If sequences[0] fits by content and sequences[2] also holds the
            // name, sequences[2] is linked.
            for (int j = i + 1; j < count; j++)
              if (sequences[j] && MolSeqNamesMatch(ml, sequences[j]) && seqFit(sequences[j], ml)) {
                se = sequences[j];
                break;
              }
            if (seqLinks) ++*seqLinks;
            ml->seq = se;
            if (alignment) {
              if (ml->ali != alignment && aliLinks) ++*aliLinks;
              ml->ali = alignment;
            }
            // A failed copy ends the whole call. The links set up to this point stay, including
            // that of the present molecule.
            if (!(flags & AUTOLINK_NO_SSTRUCTURE) && !copyMolSstructure(se, ml)) return 0;
            if (info) {
              wrou(" Info> a_%s.%s linked to sequence  %s\n", ob->name, ml->name, se->name);
              if (alignment) wrou(" Info> a_%s.%s linked to alignment %s\n", ob->name, ml->name, alignment->name);
            }
          }
        }
        if (ml->seq && (!alignment || ml->ali == alignment)) break;
      }
      if (!alignment && !ml->seq && warn) {
        if (count == 1) wrwarn(" Warning> [2019] %s does not match sequence %s\n", mlst(ml), sequences[0]->name);
        else wrwarn(" Warning> [2019] can not find a matching sequence for %s\n", mlst(ml));
      }
    }
  }
  return 1;
}

const char* varst(const S_AT* atom, int kind) {
  switch (kind) {
    case 0: return tost(atom, 0);
    case 1: return apst(atom, 0);
    case 2: return blst(atom, 0);
    // Callers print the result with %s, so they must pass a kind from 0 to 2.
    default: return nullptr;
  }
}

int linkChain(int slot, unsigned long long flags, int kind) {
  S_OB* ob = sh->cuob;
  uint32_t bit = 1u << (slot & 31);
  std::vector<S_AT*> members;
  if (ob)
    eachVariable(ob, [&](S_AT* a, int k, uint32_t mask) {
      if (!(mask & bit)) return;
      // With kind -1 the first selected variable fixes the kind for the rest of the walk. If that
      // is a torsion, selected angles and lengths are left out without a message.
      if (kind < 0) kind = k;
      if (k == kind) members.push_back(a);
    });
  if (members.empty()) {
    if (flags & 0x40000) return 1;
    // The walk over all objects serves only to choose between the two error texts.
    bool elsewhere = false;
    for (S_OB* o = sh->firstObject; o && !elsewhere; o = o->next)
      eachVariable(o, [&](S_AT*, int, uint32_t mask) { elsewhere = elsewhere || (mask & bit); });
    return wrer(elsewhere ? "[2015] only variables in the current object can be linked"
                          : "[2016] no variables in the current object were selected for linking");
  }
  // The first member in chain order leads the group and stays unmarked.
  if (!appendGroup(ob, EQ_PLAIN, kind, members, std::vector<int>(members.size(), kind))) return 0;
  if (settingOn("l_bug"))
    for (S_AT* a : members) wrou("%s\n", a->name);
  if (settingOn("l_info"))
    wrou(" Info> %d variables linked to %s\n", static_cast<int>(members.size()) - 1, varst(members[0], kind));
  return 1;
}

int linkXrayCell() {
  if (!trueObject()) return 0;
  S_OB* ob = sh->cuob;
  const S_AT* origin = sh->originAtoms;
  std::vector<S_AT*> roots;
  bool reference = true;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        // A root is an atom whose parent lies within the three entries of originAtoms, which means
        // that it hangs directly on the origin.
        if (!a->vk || !origin || a->vk->parent < origin || a->vk->parent >= origin + 3) continue;
        // The first root found is the reference and is not put in the list, so the count of 80
        // below requires 81 roots in all.
        if (reference) reference = false;
        else roots.push_back(a);
      }
  if (roots.size() != 80) return wrer(" could not find the right number of molecules to be linked");
  // The root's three variables, the next atom's torsion and angle, the
  // third atom's torsion.
  auto positional = [](S_AT* r, std::vector<std::pair<S_AT*, int>>* out) {
    // A chain that ends too soon yields null atoms here; the check over all roots catches them
    // before any mask is touched.
    S_AT* second = r->next;
    S_AT* third = second ? second->next : nullptr;
    *out = {{r, 2}, {r, 1}, {r, 0}, {second, 0}, {second, 1}, {third, 0}};
  };
  std::vector<std::pair<S_AT*, int>> vars;
  // All variables are checked before the first mark is set, so a refusal here changes nothing.
  for (S_AT* r : roots) {
    positional(r, &vars);
    for (auto& v : vars)
      if (!v.first || !v.first->vk || !varFree(v.first, v.second)) return wrer("some variables are fixed");
  }
  // Entries 3 to 5 of vars are the orientation variables of the second and third atoms and are
  // marked for every root. The first root keeps its own three variables unmarked, the second keeps
  // two, the third one, and from the fourth on all six are marked. Of 480 variables 474 are marked
  // and 6 are left.
  for (size_t k = 1; k <= roots.size(); k++) {
    positional(roots[k - 1], &vars);
    for (size_t i = 3; i < vars.size(); i++) *varMask(vars[i].first, vars[i].second) |= kLinkedBit;
    if (k >= 2) *varMask(roots[k - 1], 0) |= kLinkedBit;
    if (k >= 3) *varMask(roots[k - 1], 1) |= kLinkedBit;
    if (k >= 4) *varMask(roots[k - 1], 2) |= kLinkedBit;
  }
  roots.push_back(nullptr);
  if (!addEqGroup(ob, EQ_CELL, 0, roots.data())) return 0;
  if (settingOn("l_bug"))
    for (S_AT* a : roots)
      if (a) wrou("%s\n", atst(a));
  return finishVariables();
}

int vkLink() {
  // The group form is the cheminformatics commands' (substituents of a
  // scaffold chemical).
  if (gecmop(cm_group)) return vkLinkChemicalGroup();
  if (vknoob()) return 0;
  if (gecmop(cm_auto)) {
    int slot = gecmsl(-1);
    int mode = settingOn("l_info") ? 0 : AUTOLINK_QUIET;
    if (slot < 0) return autoLink(nullptr, mode);
    // Results for single objects are not looked at: with a selection the command returns 1 even if
    // one of them could not be linked. Without a selection the caller gets autoLink's own result.
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->selMask & (1u << (slot & 31))) autoLink(ob, mode);
    return 1;
  }
  if (gecmop(cm_cell)) return linkXrayCell();
  S_CMWD* v1 = gecmar(WD_VSELCONST);
  // Without a variable selection the command is about molecules, so its help word is also handled
  // there. That form does not need a current object of type 0, which is why trueObject is tested
  // only afterwards.
  if (!v1) return sequenceLinking();
  if (!trueObject()) return 0;
  int slot = static_cast<int>(v1->code);
  // The first selection holds the followers and the second the main variable. A second selection
  // takes precedence over the word "molecule".
  if (S_CMWD* v2 = gecmar(WD_VSELCONST)) return dependenceGroup(slot, static_cast<int>(v2->code));
  if (gecmop(cm_molecule)) return linkMolecules(slot);
  // Flag 4 is not the 0x40000 bit, so an empty selection is reported as an error here.
  if (!linkChain(slot, 4, -1)) return 0;
  return finishVariables();
}
