// Nof: the order of its forms and the first form, the size of one value or
// the count of a class; the forms of selections and sites are in
// fnofsel.cpp, those of texts, files, arrays and maps in fnoftext.cpp,
// those of cluster trees in ftreeforms.cpp, those of chemicals in
// fnofchem.cpp and fnofsym.cpp, those of databases in fnofsql.cpp.
#include <cstring>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnmodel.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/confstack.h"  // S_AK
#include "engine/io/read/rdsegment.h"  // S_VEBA
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/sequence/align/seqstore.h"  // n_vase
#include "engine/sequence/analysis/seqfnroutines.h"  // nobj
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/environ.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"

// Largest symmetric fragments of chemical arrays (fnofsym.cpp).
int nofSymmetricFragmentsAny(S_CMWD* w, long long* slot);
// Matched only when an integer stands between the array and the symmetry keyword; the form without
// it has its own line just before this one in kLines.
int nofSymmetricFragmentsOf(S_CMWD* w, long long* slot);
// Self-superpositions of 3D chemical arrays, hydrogens removed or kept.
int nofSelfSuperpositionsHeavy(S_CMWD* w, long long* slot);
// Taken for superimpose followed by the hydrogen keyword. The same prototype with another keyword
// falls through to nofByChemicalKeyword.
int nofSelfSuperpositionsAll(S_CMWD* w, long long* slot);
// Chemicals (fnofchem.cpp).
int nofRingsInRange(S_CMWD* w, long long* slot);
// A text that names a property, such as HBA or minRing, is answered from that property; other text
// is read as a SMARTS pattern and its occurrences are counted.
int nofChemicalText(S_CMWD* w, long long* slot);
// The keyword changes the pattern count: with binary, 3 occurrences in a chemical are reported as
// 1. A text that names a property is answered before the keyword is looked at.
int nofChemicalTextKeyword(S_CMWD* w, long long* slot);
// Gives one row per chemical and one column per text. All the patterns are parsed before the
// matrix is made, so one unreadable text fails the whole call.
int nofMatchMatrix(S_CMWD* w, long long* slot);
// The distance is read from slot 2, not slot 1, because the {clash} keyword takes an out-argument
// of its own.
int nofClashes(S_CMWD* w, long long* slot);
// Shares its prototype with nofChemicalTextKeyword, and is reached because that line admits only
// binary, fast and group.
int nofAtomsMatchingText(S_CMWD* w, long long* slot);
int nofChiralOfKind(S_CMWD* w, long long* slot);
// Serves two prototypes without a keyword condition, so its lines must stay after the superimpose
// lines; placed before them it would take that keyword and answer with wrong arguments.
int nofByChemicalKeyword(S_CMWD* w, long long* slot);
// Looks at the first chemical only. If it carries R-groups 1 and 3, the result has three entries
// and the second is 0.
int nofGroupSubstituents(S_CMWD* w, long long* slot);
// Counts the pairs of the first set in the parray; further sets are not added.
int nofDistances(S_CMWD* w, long long* slot);
// Rows and distinct chemicals of database tables (fnofsql.cpp).
int nofSqlRows(S_CMWD* w, long long* slot);
int nofSqlRowsOf(S_CMWD* w, long long* slot);
int nofUniqueChemicals(S_CMWD* w, long long* slot);
// Graphics objects, texts, files, arrays, columns and maps (fnoftext.cpp).
int nofGrobParts(S_CMWD* w, long long* slot);
int nofSubstrings(S_CMWD* w, long long* slot);
int nofPatternMatches(S_CMWD* w, long long* slot);
int nofFileObjects(S_CMWD* w, long long* slot);
int nofEqualIntegers(S_CMWD* w, long long* slot);
int nofEqualStrings(S_CMWD* w, long long* slot);
int nofColumns(S_CMWD* w, long long* slot);
int nofMapLayers(S_CMWD* w, long long* slot);
int nofMapGrid(S_CMWD* w, long long* slot);
int nofZdbRecords(S_CMWD* w, long long* slot);
// Cluster trees (ftreeforms.cpp).
int nofTreeEntriesOf(S_CMWD* w, long long* slot);
int nofTreeEntriesFirst(S_CMWD* w, long long* slot);
int nofTreeClustersOf(S_CMWD* w, long long* slot);
int nofTreeClustersFirst(S_CMWD* w, long long* slot);

namespace fnof {

// Handed to wrer as a %s argument, never as the format itself, so the text may be edited without
// regard to format characters.
const char* const kSyntax =
    "Syntax:\n Nof(<class>|<I|R|S|ali|M|T|as|vs|map|grob..>) => <n> # e.g. Nof(matrix) or Nof(t)\n  classes: "
    "alignment,aselection,atom,color,command,conf,frame,function,grob,iarray,integer,label,library,logical,"
    "macro,map,matrix,mmff,molecule,object,plane,pmf,profile,rarray,real,residue,sarray,segment,sequence,"
    "site,string,symmetry,table,vselection\n Nof( <P_distArray>, distance ) => <i_nofDistances> # see make "
    "distance\n Nof( <X>, <s|S_smarts> ) => <I|M_nOfChemMatches>\n Nof( <X>, atom|molecule )  => "
    "<nAt|nMol|nChiralCenters>\n Nof( <X>, library )  => <enumeration library size>\n Nof( <X>, chiral, "
    "{0|1|2|3} )  => <nChiralCenters of particular type>\n Nof( site <rs_>|<seq_> ) => <i_nSites>\n Nof( "
    "<model> vector ) => <i_nLatentVectors>\n Nof( residue|vrestraint|drestraint type ) => <i>\n Nof( <as> "
    "{bond [error] | selftether [error]| tautomer} ) => <i>\n Nof( stack ) => the number of stack atoms\n "
    "Nof( <os_1>, \"bio\" ) => <nBiomol> # see: Select|Transform(<os> \"bio\" <i>)\n Nof( [<os_1>] stack ) "
    "=> the number of stack confs\n Nof( fork ) => the number of CPU cores available\n Nof( <map> grid ) => "
    "the number of 4D layers in map\n Nof( <g> {1|2|3} ) => <nVertex|nLines|nTriangles>\n Nof( <s> "
    "<s_substring> [pattern] ) => <nMatches>\n Nof( <s_file> ) => <i_filesize>, nof of elements in  .ob "
    "and .cnf files\n Nof( <tree> [<i_at=1>|all] ) => <nEntries>\n Nof( <tree> [<i_at=1>] tree|auto ) => "
    "<nClusters|nSuggestedClusters>\n Nof( zdb <s_indexedZDBfile> ) => <nRecords>\n Nof( <I|S> <i|s> ) => "
    "<nElements>\n Nof( <S> <s> regexp ) => <I_nMatches>\n Nof( <s_table_name> sql [<s_connectionID>] ) => "
    "<nRows>\n Nof( <s_table_name> dravex unique ) => <nUniqueChemicals>\n";

// Pairs a prototype line with the form that answers it. The order of the table matters wherever
// prototypes repeat: a line with a keyword condition has to precede the unconditional line with
// the same prototype, or it would never be reached.
struct S_NOFLINE {
  S_FNLINE line;
  // Receives the slots that tryLineInto filled for this very line, so a form's slot indexes must
  // agree with its prototype. Its return value becomes that of f_nOF.
  int (*form)(S_CMWD* w, long long* slot);
};

// The lines after the first, in testing order, with the keywords their
// conditions admit.
const S_NOFLINE kLines[] = {
    {{"i(Asi)", -1, nullptr}, nofAlignmentLetters},
    {{"i(as)", -1, nullptr}, nofBiologicalUnits},
    {{"i(ac)", 1, "conf stack grid tautomer bond selftether"}, nofByKeyword},
    {{"i(acc)", -1, nullptr}, nofByKeywordPair},
    {{"I(Xii{ring})", -1, nullptr}, nofRingsInRange},
    {{"I(Xs)", -1, nullptr}, nofChemicalText},
    {{"I(Xsc)", 2, "binary fast group"}, nofChemicalTextKeyword},
    {{"M(XS)", -1, nullptr}, nofMatchMatrix},
    {{"I(X{clash}d)", -1, nullptr}, nofClashes},
    {{"I(Xci)", 1, "chiral"}, nofChiralOfKind},
    {{"I(X{group})", -1, nullptr}, nofGroupSubstituents},
    {{"I(X{symmetry})", -1, nullptr}, nofSymmetricFragmentsAny},
    {{"I(Xi{symmetry})", -1, nullptr}, nofSymmetricFragmentsOf},
    {{"I(Xc)", 1, "superimpose"}, nofSelfSuperpositionsHeavy},
    {{"I(Xc{hydrogen})", 1, "superimpose"}, nofSelfSuperpositionsAll},
    {{"I(Xc)", -1, nullptr}, nofByChemicalKeyword},
    {{"I(Xc{hydrogen})", -1, nullptr}, nofByChemicalKeyword},
    {{"i(r{distance})", -1, nullptr}, nofDistances},
    {{"I(Xsc)", 2, "atom"}, nofAtomsMatchingText},
    {{"i(s{sql})", -1, nullptr}, nofSqlRows},
    {{"i(s{sql}s)", -1, nullptr}, nofSqlRowsOf},
    {{"i(s{dravex})", -1, nullptr}, nofSqlRows},
    {{"i(s{dravex}{unique})", -1, nullptr}, nofUniqueChemicals},
    {{"i({site}a)", -1, nullptr}, nofSelectedSites},
    {{"i(cC)", 0, "site"}, nofSequenceSites},
    {{"i(cc)", -1, nullptr}, nofClassKeyword},
    {{"i([av])", -1, nullptr}, nofSelected},
    {{"I(ac)", 1, "atom"}, nofAtomsPerNode},
    {{"i(gi)", -1, nullptr}, nofGrobParts},
    {{"i(ss)", -1, nullptr}, nofSubstrings},
    {{"i(ssc)", 2, "pattern"}, nofPatternMatches},
    {{"i(s)", -1, nullptr}, nofFileObjects},
    {{"i(Yi)", -1, nullptr}, nofTreeEntriesOf},
    {{"i(Y{all})", -1, nullptr}, nofTreeEntriesFirst},
    {{"i(Yic)", 2, "auto tree"}, nofTreeClustersOf},
    {{"i(Yc)", 1, "auto tree"}, nofTreeClustersFirst},
    {{"i(cs)", -1, nullptr}, nofZdbRecords},
    {{"i(Ii)", -1, nullptr}, nofEqualIntegers},
    {{"i(Ss)", -1, nullptr}, nofEqualStrings},
    {{"i(T{column})", -1, nullptr}, nofColumns},
    {{"i(m{grid})", -1, nullptr}, nofMapLayers},
    {{"i(mi)", -1, nullptr}, nofMapGrid},
    {{"i(F{vector})", -1, nullptr}, nofLatentVectors},
};

int wrongArguments() { return wrer("[4051] wrong arguments. %s", kSyntax); }

// Atoms of a residue: its run of the atom chain.
int residueAtomCount(const S_RE* r) {
  // The chain runs on into the next residue, so the walk ends at the first atom whose re is
  // another residue, not only at the end of the chain. A residue without atoms gives 0.
  int n = 0;
  for (const S_AT* a = r->firstAtom; a && a->re == r; a = a->next) n++;
  return n;
}

// Accepts a null object and returns 0, which classCount relies on when there is no current object.
int atomCount(const S_OB* o) {
  int n = 0;
  for (const S_ML* m = o ? o->firstMol : nullptr; m; m = m->next)
    for (const S_RE* r = m->firstRes; r; r = r->next) n += residueAtomCount(r);
  return n;
}

int moleculeCount(const S_OB* o) {
  int n = 0;
  for (const S_ML* m = o ? o->firstMol : nullptr; m; m = m->next) n++;
  return n;
}

int residueCount(const S_OB* o) {
  int n = 0;
  for (const S_ML* m = o ? o->firstMol : nullptr; m; m = m->next)
    for (const S_RE* r = m->firstRes; r; r = r->next) n++;
  return n;
}

// Sites of the object's molecules.
int siteCount(const S_OB* o) {
  // Each molecule is counted separately, so a continued site is merged only within its own
  // molecule.
  int n = 0;
  for (const S_ML* m = o ? o->firstMol : nullptr; m; m = m->next) n += moleculeSiteCount(m);
  return n;
}

// Restraints and tethers live in the internal-coordinate records, so a
// Cartesian-only object holds none.
bool internalCoordinates(const S_OB* o) { return o && o->type == 0; }

// Distance restraints held by the atoms of the object: each atom's array
// ends with an entry without partner.
int distanceRestraintCount(const S_OB* o) {
  // The partner test in the inner loop is the only end mark of an atom's array; code that builds
  // these arrays has to keep the closing entry. Atoms without a vk record or without an array add
  // nothing.
  if (!internalCoordinates(o)) return 0;
  int n = 0;
  for (const S_AT* a = obFirstAtom(o); a; a = a->next)
    for (const S_CNLI* c = a->vk ? a->vk->cn : nullptr; c && c->partner; c++) n++;
  return n;
}

// Adds at most one per atom, for atoms whose vk record has tetherTo set.
int tetherCount(const S_OB* o) {
  if (!internalCoordinates(o)) return 0;
  int n = 0;
  for (const S_AT* a = obFirstAtom(o); a; a = a->next)
    if (a->vk && a->vk->tetherTo) n++;
  return n;
}

// The object's variable restraints end with an entry without variables.
int varRestraintCount(const S_OB* o) {
  // The walk stops at the first entry whose on is null, so an entry cleared in the middle would
  // hide those behind it.
  if (!internalCoordinates(o)) return 0;
  int n = 0;
  for (const S_RS* r = o->rs; r && r->on; r++) n++;
  return n;
}

// Bit 0 and the bits above 7 are ignored: a mask of 0x83 has bits 0, 1 and 7 set and gives 2.
int bitsOneToSeven(unsigned int mask) {
  int n = 0;
  for (int b = 1; b <= 7; b++)
    if (mask & (1u << b)) n++;
  return n;
}

// The count of a class keyword; false for a keyword that is no class.
bool classCount(long code, long long* n) {
  // May be null; the helpers called with it below return 0 in that case, so a class count without
  // a current object is 0 and not an error.
  const S_OB* o = sh->cuob;
  switch (code) {
    // Here and in the similar cases the nSys count is taken off the total: 12 held with 3 of them
    // in nSys gives 9.
    case cm_alignment: *n = sh->nAlignments - sh->nSysAlignments; return true;
    case cm_grob: *n = sh->nGrobs - sh->nSysGrobs; return true;
    case cm_iarray: *n = sh->nIarrays - sh->nSysIarrays; return true;
    case cm_integer: *n = sh->nIntegers - sh->nSysIntegers; return true;
    case cm_logical: *n = sh->nLogicals - sh->nSysLogicals; return true;
    case cm_map: *n = sh->nMaps - sh->nSysMaps; return true;
    case cm_matrix: *n = sh->nMatrices - sh->nSysMatrices; return true;
    case cm_rarray: *n = sh->nRarrays - sh->nSysRarrays; return true;
    case cm_real: *n = sh->nReals - sh->nSysReals; return true;
    case cm_sarray: *n = sh->nSarrays - sh->nSysSarrays; return true;
    case cm_string: *n = sh->nStrings - sh->nSysStrings; return true;
    case cm_table: *n = sh->nTables - sh->nSysTables; return true;
    case cm_profile: *n = sh->nProfiles - sh->nSysProfiles; return true;
    case cm_sequence: *n = n_vase() - sh->nSysSequences; return true;
    case cm_macro: *n = sh->nMacros; return true;
    case cm_command: *n = sh->nCommands; return true;
    case cm_function: *n = VK_N_FUNCTIONS; return true;
    case cm_aselection: *n = sh->nAtomSelections - sh->nSysAtomSelections; return true;
    case cm_vselection: *n = sh->nVarSelections - sh->nSysVarSelections; return true;
    case cm_object: *n = nobj(); return true;
    // From here to vrestraint the number comes from walking the current object's own lists rather
    // than from a shell counter, so other loaded objects do not contribute.
    case cm_atom: *n = atomCount(o); return true;
    case cm_molecule: *n = moleculeCount(o); return true;
    case cm_residue: *n = residueCount(o); return true;
    case cm_site: *n = siteCount(o); return true;
    case cm_drestraint: *n = distanceRestraintCount(o); return true;
    case cm_tether: *n = tetherCount(o); return true;
    case cm_vrestraint: *n = varRestraintCount(o); return true;
    // Each link down to bio may be absent, and a missing one gives 0.
    case cm_symmetry:
      *n = o && o->symmetry && o->symmetry->bio ? o->symmetry->bio->nUnits : 0;
      return true;
    // conf and stack read the same record: conf gives its number of entries, stack its number of
    // atoms. Both are 0 while sh->ak is null.
    case cm_conf: *n = sh->ak ? sh->ak->count : 0; return true;
    case cm_stack: *n = sh->ak ? sh->ak->nAtoms : 0; return true;
    case cm_fork: *n = nofCPU(); return true;
    case cm_color: *n = nofColors(); return true;
    case cm_frame: *n = sh->trajNofFrames; return true;
    case cm_label: *n = nofLabels(); return true;
    // Answers 1 or 0, for whether natcd is set, not a size.
    case cm_library: *n = sh->natcd != 0; return true;
    case cm_mmff: *n = nofMmffTables(); return true;
    // Reports one less than nofPmfTypes and never goes below zero: 5 gives 4, and 0 stays 0.
    case cm_pmf: {
      int p = nofPmfTypes();
      *n = p > 0 ? p - 1 : 0;
      return true;
    }
    case cm_plane: *n = bitsOneToSeven(nofPlaneMask()); return true;
    case cm_segment: *n = sh->veba ? sh->veba->count : 0; return true;
    // Leaves *n untouched; sizeOrCount turns the false into the wrong-arguments message.
    default: return false;
  }
}

// Rows of a table in the row subset that its word names.
int tableRows(const S_VATB* t, long code) {
  // The code is reduced to a bit position from 0 to 31, so the shift stays defined: code 34 tests
  // bit 2. The unsigned cast keeps the remainder from being negative.
  unsigned int bit = 1u << (static_cast<unsigned long>(code) % 32);
  int n = 0;
  for (int i = 0; t->ms && i < t->nRow; i++)
    if (static_cast<unsigned int>(t->ms[i]) & bit) n++;
  // A table without the ms array gives 0, whatever its nRow.
  return n;
}

// Form 1: the size of one value or the count of a class.
int sizeOrCount(S_CMWD* w, S_CMWD* arg, void* value, int type) {
  // Wider than int because the product of a map's three sizes can exceed 32 bits.
  long long n = 0;
  // The type reported by the argument check decides how value is cast, so each case must name the
  // structure that belongs to its word type.
  switch (type) {
    case WD_IARRAYCONST: n = static_cast<S_VAIIAY*>(value)->size; break;
    case WD_RARRAYCONST: n = static_cast<S_VADBAY*>(value)->size; break;
    case WD_SARRAYCONST: n = static_cast<S_VASTAY*>(value)->size; break;
    case WD_ALIGNCONST: n = static_cast<S_VAAL*>(value)->nseq; break;
    // Only the rows count: a 3 by 4 matrix gives 3.
    case WD_MATRIXCONST: n = static_cast<S_VAMT*>(value)->rows; break;
    // The first factor is widened before multiplying, so the whole product is computed in 64 bits:
    // 2000 by 2000 by 2000 gives 8000000000.
    case WD_MAPCONST: {
      int nx, ny, nz;
      mapSizes(static_cast<S_VAMP*>(value), &nx, &ny, &nz);
      n = static_cast<long long>(nx) * ny * nz;
      break;
    }
    case WD_GROBCONST: n = static_cast<S_VAGROB*>(value)->npoints; break;
    // The row subset is not in the table but in the argument word's code, which is why arg is
    // passed along with value.
    case WD_TABLECONST: n = tableRows(static_cast<S_VATB*>(value), arg->code); break;
    // For a collection the number comes from collectionNof instead of the size field.
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<S_VAPTAY*>(value);
      n = p->itemKind == PT_COLLECTION ? collectionNof(p) : p->size;
      break;
    }
    // An unknown name is a valid question with the answer 0, not an error.
    case WD_UNKNOWN: n = 0; break;
    // A bare keyword has no value to measure, so it is looked up as a class by its code.
    case WD_COMMAND:
      if (!classCount(arg->code, &n)) return wrongArguments();
      break;
    default: return wrer("[1531] vek-absurd in Nof. %s", kSyntax);
  }
  // The number is stored both as an integer and as a real, as nofLatentVectors and nofDistances
  // also do for their single counts.
  w->code = static_cast<long>(n);
  w->real = static_cast<double>(n);
  return 1;
}

}  // namespace fnof

// A run of consecutive parts of one site (SITE_CONTINUED) with the same
// name counts once.
int moleculeSiteCount(const S_ML* m) {
  // Only neighbours in the list are compared. With A and A continued, then B, then A and A
  // continued again, the result is 3, because B ends the first run.
  int n = 0;
  const S_SWFT* previous = nullptr;
  for (const S_SWFT* s = m->sites; s; previous = s, s = s->next) {
    bool continues = previous && (s->flags & SITE_CONTINUED) && (previous->flags & SITE_CONTINUED) &&
                     std::strcmp(s->key, previous->key) == 0 &&
                     std::strcmp(s->de ? s->de : "",
                                 previous->de ? previous->de : "") == 0;
    // Both neighbours must carry the flag and agree in key and de, a null de being equal to an
    // empty one; otherwise the entry starts a new site.
    if (!continues) n++;
  }
  return n;
}

// Gives the forms kept in other files, such as those of chemicals, the same message and return
// value as the dispatcher.
int nofWrongArguments() { return fnof::wrongArguments(); }
const char* nofSyntax() { return fnof::kSyntax; }

// Tries the plain one-argument form first, then kLines in order, and runs the form of the first
// line that fits. This works because tryLineInto clears the slots on each trial and links the
// arguments back when only the keyword condition fails, so every line sees the same call.
int f_nOF(S_CMWD* w) {
  using namespace fnof;
  // The argument word: it stays readable after the checker unlinks it.
  S_CMWD* arg = w->next && w->next->next ? w->next->next : nullptr;
  // Done before the first prototype is tried, so all of them are matched against the word as
  // plurals leaves it. arg is the second word after the function word, past the opening
  // parenthesis.
  if (arg) plurals(arg);
  void* value = nullptr;
  int type = 0;
  if (gefuar(0, "i([IDSAMPTmgcu])", &value, &type)) return sizeOrCount(w, arg, value, type);
  long long slot[12];
  for (const S_NOFLINE& l : kLines)
    if (tryLineInto(l.line, slot)) return l.form(w, slot);
  // Reached only when no line fits; an error inside a chosen form is returned from the loop and
  // does not lead to further lines being tried.
  return wrongArguments();
}
