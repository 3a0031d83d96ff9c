// Chemical search on molecular objects: graphs from atom selections and
// SMILES, topological distances and profiles (mkcyma), the profile-pruned
// graph match (chemSuper) and common part (chemCommSubstr), and the find
// group, make key and find molecule commands with their output variables.
#include "chem/smiles/objsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chem/shell/bestsuper.h"
#include "engine/forcefield/energy/elements.h"
#include "engine/objects/build/smilesmatrix.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/commands/pairrestraint.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// The cartesian threshold of the last find molecule, for the common
// substructure superposition.
double mcs_distance_threshold = -1;

// The default make-key patterns (* any atom, ? any bond); key i gives bit i.
const char* const chemkeys_[CHEMKEYS_COUNT + 1] = {
    "[CH3]", "[CH2][CH2]", "[CH2][CH2][CH2][CH2]",
    "[CH2][CH2][CH2][CH2][CH2][CH2][CH2][CH2]", "C(*)(*)(*)*",
    "*?*[CH](*?*)*?*", "*?*C(*?*)(*?*)*?*", "C=C", "C=C(*?*)*?*",
    "*?*C(*?*)=C(*?*)*?*", "C#C", "C=CC=C", "*=CC=*", "C=C=C",
    "*:C(:*)C(:*):*", "*:C(:*)C=*", "*:C(:*)C(*)(*)*", "*=[CH2]", "*=O",
    "*O*", "C(=O)=O", "*:C(:*)C(=O)=O", "[CH]=O", "CC(=O)C", "[OH]", "OO",
    "*C(*)[OH]", "*:C(:*)[OH]", "[CH2][OH]", "OCCO", "*:C(:*)O*?*", "COC",
    "OCO", "O(C=O)O", "C(=O)OC", "C(=O)OC(=O)", "CN", "[NH]", "C(=O)NC",
    "C(=O)[NH2]", "*:C(:*)N", "C=N", "C#N", "C:N:C", "N?C(?N)?N", "N?C?N",
    "N=N", "N:N", "NN", "N?N?N", "C?N(?C)?C", "N(=O)=O", "NO", "C=S",
    "C[SH]", "CSC", "*1?*?*?1", "*1?*?*?*?1", "*1?*?*?*?*?1",
    "*1?*?*?*?*?*?1", "*1?*?*?*?*?*?*?1", "*1?*(*?*)?*(*?*)?*?*?1",
    "*1?*(*?*)?*?*(*?*)?*?1",
    "*1?*?*?*?*(?2)?*(?1)?*?*(?3)?*(?*?*?*?*?3)?*?2",
    "*1?*?*?*?*(?2)?*(?1)?*(?3)?*(?*?*?*?*?3)?*?*?2", "*1:*:*:*:*:*:1",
    "*1:C(*?*):C(*?*):*:*:*:1", "*1:C(*?*):*:C(*?*):*:*:1",
    "*1:C(*?*):*:*:C(*?*):*:1", "*1:*:*:*:*(:2):*(:1):*:*:*:*:2",
    "*1:*:*:*:*(2):*(:1)*?*?*?*2", "*1:*:*:*:*(2):*(:1)*?*?*2", "*1=***=*1",
    "*1****1", "*1*****1", "OP(=O)(=O)?O", "OP(O)O", "OP(=O)O", "S(=O)",
    "S(=O)(=O)", "SS", "SN", "SP", "S=P", "PN", "CP", "C[F]", "*[F]",
    "C[Cl]", "*[Cl]", "C[Br]", "*[Br]", "C[I]", "*[I]", "C[Si]", "O[Si]",
    nullptr};

namespace objsearch_cpp {

const int kOutSlot = 4;  // as_out

// Graphs read from SMILES keep null atom pointers, so the fixed text "SM" stands in for a name
// there, and the debug prints work for both kinds of graph.
const char* atomName(const S_CHEMGRAPH& g, int i) { return g.fromSmiles || !g.at[i] ? "SM" : g.at[i]->name; }

// ---- output variables

template <class T>
T* outRecord(const char* name, int type) {
  // The lookup goes by name and then checks the type, so a variable that is absent or of another
  // type gives null. Most writers below treat that null as nothing to write and carry on.
  int t = 0;
  void* r = fnimnaValue(name, &t);
  return r && t == type ? static_cast<T*>(r) : nullptr;
}

void outInt(long long v) {
  if (S_VAII* r = outRecord<S_VAII>("i_out", WD_INTEGER)) r->value = v;
}
void outLogical(bool v) {
  if (S_VALO* r = outRecord<S_VALO>("l_out", WD_LOGICAL)) r->value = v ? 1 : 0;
}
void outReal(double v) {
  if (S_VADB* r = outRecord<S_VADB>("r_out", WD_REAL)) r->value = v;
}

// Replaces the text of a string record; false after the allocation message.
bool setText(char** slot, const char* text) {
  // The copy is made before the old text is released, so a failed allocation leaves the record
  // with its former value.
  char* copy = msncpy(text, -1);
  if (!copy) return false;
  // sh->emptyText is shared by records that hold no text of their own, so it must not go to free.
  if (*slot && *slot != sh->emptyText) std::free(*slot);
  *slot = copy;
  return true;
}

// A missing s_out counts as success; false means only that the text could not be copied.
bool outString(const char* text) {
  S_VAST* r = outRecord<S_VAST>("s_out", WD_STRING);
  return !r || setText(&r->vu, text);
}

// I_out with n elements, all 0; null after the allocation message.
S_VAIIAY* outInts(int n) {
  // Null comes back here also when I_out is absent or of another type, unlike in the other
  // writers. Callers that store results through the pointer therefore have to stop on null.
  S_VAIIAY* r = outRecord<S_VAIIAY>("I_out", WD_IARRAY);
  if (!r) return nullptr;
  // At least one element is requested even for n = 0, so pt stays a usable pointer while size says
  // the array is empty.
  if (!NREALLOC(r->pt, int, n > 0 ? n : 1)) return nullptr;
  r->size = n;
  std::memset(r->pt, 0, sizeof(int) * static_cast<size_t>(n > 0 ? n : 1));
  return r;
}

bool outReals(const double* v, int n) {
  S_VADBAY* r = outRecord<S_VADBAY>("R_out", WD_RARRAY);
  if (!r) return true;
  if (!NREALLOC(r->pt, double, n > 0 ? n : 1)) return false;
  r->size = n;
  for (int k = 0; k < n; k++) r->pt[k] = v[k];
  if (r->spec) std::memset(r->spec, 0, static_cast<size_t>(n));
  return true;
}

// S_out with one text per entry.
bool outStrings(const std::vector<std::string>& texts) {
  S_VASTAY* r = outRecord<S_VASTAY>("S_out", WD_SARRAY);
  if (!r) return true;
  // The old texts are freed and size drops to 0 before the array is resized, so a failure below
  // cannot leave entries pointing at freed memory.
  for (int k = 0; k < r->size; k++) std::free(r->pt[k]);
  r->size = 0;
  if (!NREALLOC(r->pt, char*, texts.empty() ? 1 : texts.size())) return false;
  for (const std::string& t : texts) {
    char* copy = msncpy(t.c_str(), -1);
    if (!copy) return false;
    // size grows only after a copy has succeeded. If a later copy fails, the array still describes
    // exactly the texts it owns.
    r->pt[r->size++] = copy;
  }
  return true;
}

// ---- graphs

// The atoms of the slot that are not hydrogens, with their bonds.
int graphFromSlot(int slot, S_CHEMGRAPH* g, const char* tooMany) {
  // Vertex numbers follow the order of slotGraphAtoms, and at[] maps them back to atoms. Code that
  // numbers the same slot elsewhere has to use that order too.
  g->n = 0;
  g->fromSmiles = false;
  for (S_AT* a : slotGraphAtoms(slot)) {
    if (g->n == CS_MAX_ATOMS) return wrer("%s", tooMany);
    int e = fnMendel(a->name);
    // An element number outside 1 to 254 becomes 254. That keeps 0 and 255 free, which
    // matchWCTypes reads as wildcards on the probe side.
    g->type[g->n] = static_cast<unsigned char>(e > 0 && e < 255 ? e : 254);
    g->at[g->n++] = a;
  }
  const int n = g->n;
  // m holds two n by n planes one after the other: links, later distances, in the first and bond
  // types in the second. The stride is n itself, so the atom count must be final before anything
  // is stored here.
  std::memset(g->m, 0, 2 * static_cast<size_t>(n) * n);
  for (int i = 0; i < n; i++) {
    S_AT* a = g->at[i];
    // Neighbours are looked up among the graph's own atoms, so a bond to an atom outside the
    // selection, or to a skipped hydrogen, simply drops out.
    for (int k = 0; a->nb && a->nb[k]; k++)
      for (int j = 0; j < n; j++) {
        if (j == i || g->at[j] != a->nb[k]) continue;
        // The first eight neighbours have their bond type packed in bondCodes, four bits apiece;
        // later ones go through bondType. With codes 0x21, neighbour 0 has type 1 and neighbour 1
        // has type 2.
        int field = k < 8 ? (a->bondCodes >> (4 * k)) & 0xf : bondType(a, a->nb[k]);
        g->m[i * n + j] = g->m[j * n + i] = 1;
        // Any code with bit 4 set is stored as plain 4, so 5 and 6 compare equal to 4, while 1, 2
        // and 3 stay as they are. Both triangles are written because the matchers read pairs in
        // either order.
        g->m[n * n + i * n + j] = g->m[n * n + j * n + i] = static_cast<unsigned char>(field & 4 ? 4 : field);
      }
  }
  // This replaces the links in the first plane by distances, so it has to come after the last bond
  // is entered. The bond plane is left alone.
  mkcyma(n, g->m, g->prof);
  return 1;
}

// Debug listing: first the distance matrix, in which 0 off the diagonal means no path of up to 32
// bonds, then one profile per atom with its reach in the first column.
void printGraph(const S_CHEMGRAPH& g) {
  for (int i = 0; i < g.n; i++) {
    for (int j = 0; j < g.n; j++) wrou("%4d ", g.dist(i, j));
    wrou("\n");
  }
  for (int i = 0; i < g.n; i++) {
    wrou("%15s ", atomName(g, i));
    for (int d = 0; d < CS_PROFILE; d++) wrou("%4d ", g.prof[i][d]);
    wrou("\n");
  }
}

// ---- graph match

// Candidate t of the target for probe atom p at a depth, given the pairs
// already mapped.
bool accepts(bool typed, bool checkBonds, const S_CHEMGRAPH& tg, int t, const S_CHEMGRAPH& pg, int p,
             const int* targetMap, const int* probeOrder, int depth) {
  // Wildcards are tried before plain equality. Without typed, elements are ignored and only the
  // shape of the graph and, if asked for, its bonds decide.
  if (typed && !matchWCTypes(pg.type[p], tg.type[t]) && pg.type[p] != tg.type[t]) return false;
  const unsigned char* pp = pg.prof[p];
  const unsigned char* tp = tg.prof[t];
  // Entry 0 is one more than the number of consecutive filled distance shells, so a target atom
  // that reaches less far than the probe atom cannot take its place.
  if (tp[0] < pp[0]) return false;
  // The target atom needs at least as many atoms in each shell as the probe atom. For a full match
  // this loses nothing, since the loop below demands equal distances and so every probe neighbour
  // at distance d needs its own target atom at distance d.
  for (int d = 1; d <= pp[0] && d < CS_PROFILE; d++)
    if (tp[d] < pp[d]) return false;
  for (int j = 0; j < depth; j++) {
    // Distances must agree exactly, not just bonds. The two ends of a three-atom chain are 2
    // apart, so the chain does not match a three-membered ring, where they would be 1 apart. Two
    // zeros, meaning no known path in either graph, also agree.
    int dp = pg.dist(probeOrder[j], p), dt = tg.dist(targetMap[j], t);
    if (dp != dt) return false;
    // Bond types matter only between direct neighbours, and a probe bond of type 0 accepts
    // whatever the target has there.
    if (checkBonds && dp == 1) {
      int bp = pg.bond(probeOrder[j], p);
      if (bp && bp != tg.bond(targetMap[j], t)) return false;
    }
  }
  return true;
}

// Steps of a search before the page's time mark is asked again.
const int kStepsPerCheck = 4096;

}  // namespace objsearch_cpp

using namespace objsearch_cpp;

// The arguments are not interchangeable: p is the probe's type and t the target's. Probe type 0
// accepts anything, and 255 accepts anything except type 1. A target of type 255 is therefore
// refused by an ordinary element, which vkChemKey uses to mask atoms.
bool matchWCTypes(int p, int t) { return (p == 255 && t != 1) || p == 0; }

// Turns a symmetric matrix of direct links (1 or 0) into shortest path lengths in place and
// derives a profile per atom. Paths longer than 32 stay 0, as do atoms in separate pieces.
int mkcyma(int n, unsigned char* matrix, unsigned char (*profiles)[CS_PROFILE]) {
  if (n <= 0) return n;
  const int words = n / 32 + 1;
  // One bit row per atom marks the partners whose distance is already known. Intersecting two rows
  // finds the common intermediates 32 at a time instead of testing each atom.
  std::vector<uint32_t> rows(static_cast<size_t>(n) * words, 0);
  auto row = [&](int i) { return rows.data() + static_cast<size_t>(i) * words; };
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      if (i != j && matrix[i * n + j]) row(i)[j / 32] |= 1u << (j % 32);
  // The covered length doubles per pass: once distances up to 2 are known, a path of 3 or 4 splits
  // at a middle atom into two known parts. In a chain of five atoms, pass 2 finds 0-2 and 2-4, and
  // pass 4 adds 2 + 2 = 4 for 0-4.
  for (int limit = 2; limit <= 32; limit *= 2)
    for (int j = 0; j < n; j++)
      for (int b = j + 1; b < n; b++) {
        // A nonzero entry is already the shortest distance, as earlier passes or the input settled
        // it, and must not be overwritten.
        if (matrix[j * n + b]) continue;
        int best = 255;
        const uint32_t *rj = row(j), *rb = row(b);
        for (int w = 0; w < words; w++) {
          uint32_t both = rj[w] & rb[w];
          while (both) {
            int k = w * 32 + __builtin_ctz(both);
            // Clears the lowest set bit, so the loop runs once per common partner.
            both &= both - 1;
            int s = matrix[j * n + k] + matrix[k * n + b];
            if (s < best) best = s;
          }
        }
        // A sum above the limit may not be the shortest yet, so the pair waits for a later pass.
        // It also catches 255, the value left when the two atoms share no known partner.
        if (best > limit) continue;
        matrix[j * n + b] = matrix[b * n + j] = static_cast<unsigned char>(best);
        row(j)[b / 32] |= 1u << (b % 32);
        row(b)[j / 32] |= 1u << (j % 32);
      }
  for (int i = 0; i < n; i++) {
    unsigned char* p = profiles[i];
    std::memset(p, 0, CS_PROFILE);
    for (int j = 0; j < n; j++) {
      int d = matrix[i * n + j];
      if (j != i && d >= 1 && d <= 32) p[d]++;
    }
    int run = 0;
    while (run < 32 && p[run + 1]) run++;
    // Shell counts start at index 1, and index 0 stores the reach plus one. An isolated atom gets
    // 1; the end atom of a three-atom chain has one atom in shell 1 and one in shell 2, which
    // gives 3.
    p[0] = static_cast<unsigned char>(1 + run);
  }
  return n;
}

// Depth-first search with backtracking that places the whole probe in the target and stops at the
// first solution. On success targetMap[k] is the partner of probeOrder[k], both in search order,
// so callers need both arrays. On false their contents are leftovers.
bool chemSuper(bool typed, bool checkBonds, const S_CHEMGRAPH& target, int* targetMap, const S_CHEMGRAPH& probe,
               int* probeOrder) {
  const int np = probe.n, nt = target.n;
  if (np <= 0 || np > nt) return false;
  const bool debug = settingOn("l_bug");
  bool usedT[CS_MAX_ATOMS] = {false}, usedP[CS_MAX_ATOMS] = {false};
  int next[CS_MAX_ATOMS];  // per depth the next target to try
  // The search starts from the probe atom with the longest reach, because the profile test leaves
  // it the fewest target atoms to try.
  int first = 0;
  for (int p = 1; p < np; p++)
    if (probe.prof[p][0] > probe.prof[first][0]) first = p;
  int depth = 0;
  probeOrder[0] = first;
  usedP[first] = true;
  next[0] = 0;
  long steps = 0;
  while (true) {
    // Running out of time is reported like no match, so callers cannot tell the two apart.
    if (++steps % kStepsPerCheck == 0 && pageOutOfTime()) return false;
    int p = probeOrder[depth];
    // After a return to this depth the scan goes on behind the last target tried, so no pairing is
    // repeated under the same earlier pairs.
    int t = next[depth];
    while (t < nt && (usedT[t] || !accepts(typed, checkBonds, target, t, probe, p, targetMap, probeOrder, depth))) t++;
    if (t < nt) {
      targetMap[depth] = t;
      usedT[t] = true;
      next[depth] = t + 1;
      if (debug) wrou(">>>> matched %s <-> %s\n", atomName(probe, p), atomName(target, t));
      if (depth + 1 == np) return true;
      depth++;
      // The lowest unplaced probe atom comes next. The loop must find one, since depth is still
      // below np, and the same atom is chosen whenever this depth is entered again.
      int q = 0;
      while (usedP[q]) q++;
      probeOrder[depth] = q;
      usedP[q] = true;
      next[depth] = 0;
      continue;
    }
    if (depth == 0) return false;
    // Only the probe atom that found no partner is released. The one a level up keeps its place in
    // probeOrder and moves on to its next target, once its old target has been freed below.
    usedP[p] = false;
    depth--;
    int back = targetMap[depth];
    if (debug) wrou(">>>> unmatched %s <-> %s\n", atomName(probe, probeOrder[depth]), atomName(target, back));
    usedT[back] = false;
  }
}

// Grows a connected common part from each probe atom in turn and returns the size of the largest
// found, with the pairs in the two arrays. Unlike in chemSuper, probe atoms may be left out, so
// this search also varies which probe atom is taken at a depth.
int chemCommSubstr(bool typed, bool checkBonds, const S_CHEMGRAPH& target, int* targetMap, const S_CHEMGRAPH& probe,
                   int* probeOrder) {
  const int np = probe.n, nt = target.n;
  if (np <= 0 || nt <= 0) return 0;
  const bool debug = settingOn("l_bug");
  int best = 0;
  int bestT[CS_MAX_ATOMS], bestP[CS_MAX_ATOMS];
  long steps = 0;
  for (int seed = 0; seed < np; seed++) {
    bool usedT[CS_MAX_ATOMS] = {false}, usedP[CS_MAX_ATOMS] = {false};
    // tried[d][p]: probe atom p was tried at depth d.
    std::vector<std::vector<char>> tried(static_cast<size_t>(np) + 1, std::vector<char>(static_cast<size_t>(np), 0));
    int nextT[CS_MAX_ATOMS];
    int depth = 0;
    probeOrder[0] = seed;
    nextT[0] = 0;
    tried[0][seed] = 1;
    bool pickNew = false;
    while (true) {
      // A timeout ends the growth from the current seed only; the best part recorded so far is
      // still returned.
      if (++steps % kStepsPerCheck == 0 && pageOutOfTime()) break;
      if (pickNew) {
        // The next untried probe atom bonded to a mapped one.
        int q = -1;
        for (int p = 0; p < np && q < 0; p++) {
          if (usedP[p] || tried[depth][p]) continue;
          // A distance of 1 to a mapped atom is required, which keeps the common part in one
          // piece.
          for (int j = 0; j < depth; j++)
            if (probe.dist(probeOrder[j], p) == 1) {
              q = p;
              break;
            }
        }
        if (q < 0) {
          // The part can grow no further here, so this is the point where it is compared with the
          // record. Only a strictly larger one replaces it; among equals the first stays.
          if (depth > best) {
            best = depth;
            for (int j = 0; j < depth; j++) bestT[j] = targetMap[j], bestP[j] = probeOrder[j];
          }
          if (depth == 0) break;
          depth--;
          if (debug)
            wrou(">>>> %d unmatched %s <-> %s\n", depth, atomName(probe, probeOrder[depth]),
                 atomName(target, targetMap[depth]));
          usedP[probeOrder[depth]] = false;
          usedT[targetMap[depth]] = false;
          // The probe atom at this depth is kept and its scan resumes at nextT. A different probe
          // atom is chosen only after its targets run out.
          pickNew = false;
          continue;
        }
        tried[depth][q] = 1;
        probeOrder[depth] = q;
        nextT[depth] = 0;
        if (debug) wrou(">>>> trying %s\n", atomName(probe, q));
      }
      int p = probeOrder[depth];
      int t = nextT[depth];
      while (t < nt && (usedT[t] || !accepts(typed, checkBonds, target, t, probe, p, targetMap, probeOrder, depth))) t++;
      if (t >= nt) {
        if (depth == 0) break;
        pickNew = true;  // another probe atom at this depth
        continue;
      }
      nextT[depth] = t + 1;
      targetMap[depth] = t;
      usedT[t] = usedP[p] = true;
      if (debug) wrou(">>>> %d matched %s <-> %s\n", depth, atomName(probe, p), atomName(target, t));
      depth++;
      // With one of the graphs used up no larger part can exist, so the current arrays are already
      // the answer and the saved best is not needed.
      if (depth == np || depth == nt) return depth;
      // The next level inherits the atoms tried here. Parts that contain one of them on top of the
      // same earlier pairs were already explored in that atom's own branch, so trying it again
      // deeper would only repeat work.
      tried[depth] = tried[depth - 1];
      pickNew = true;
    }
  }
  // The working arrays were overwritten by later attempts, so the recorded pairs are copied back.
  for (int j = 0; j < best; j++) targetMap[j] = bestT[j], probeOrder[j] = bestP[j];
  return best;
}

int chemGraphFromSmiles(const char* smiles, S_CHEMGRAPH* g) {
  // n goes in as the capacity of the arrays and is read back as the atom count. el and m point
  // straight into the graph, so its type and matrix fields are the output buffers.
  int n = CS_MAX_ATOMS;
  unsigned char* el = g->type;
  unsigned char* m = g->m;
  if (!bondSmiles(smiles, &n, &el, &m)) return 0;
  g->n = n;
  g->fromSmiles = true;
  // Clears pointers left from an earlier use of the same graph object, since list searches refill
  // one graph many times.
  for (int i = 0; i < n; i++) g->at[i] = nullptr;
  mkcyma(n, g->m, g->prof);
  return 1;
}

// Finds non-overlapping copies of the group one after another and gives the centre of each as
// three coordinates. The slot is consumed on the way: atoms of matched groups are no longer
// selected in it afterwards.
int findGroup(int slot, const char* smiles, double** centres, int* count) {
  *count = 0;
  *centres = nullptr;
  std::unique_ptr<S_CHEMGRAPH> probe(new S_CHEMGRAPH), target(new S_CHEMGRAPH);
  if (!chemGraphFromSmiles(smiles, probe.get())) return 0;
  if (probe->n == 0) return 0;
  double* out = static_cast<double*>(banew(sizeof(double) * 3 * CS_MAX_ATOMS));
  if (!out) return 0;
  const bool debug = settingOn("l_bug");
  int map[CS_MAX_ATOMS], order[CS_MAX_ATOMS];
  while (*count < CS_MAX_ATOMS) {
    // The target is rebuilt in each round because the previous one deselected its matched atoms.
    // That keeps a group from being found twice and makes the loop end.
    if (!graphFromSlot(slot, target.get(), "[914] too many atoms in the probe")) return 0;
    if (debug) printGraph(*target);
    if (!chemSuper(true, true, *target, map, *probe, order)) break;
    double c[3] = {0, 0, 0};
    for (int k = 0; k < probe->n; k++) {
      S_AT* a = target->at[map[k]];
      a->selMask &= ~slotBit(slot);
      c[0] += a->x;
      c[1] += a->y;
      c[2] += a->z;
    }
    // The centre is the plain mean over the matched atoms, without masses. Group i fills entries
    // 3i to 3i + 2.
    for (int d = 0; d < 3; d++) out[3 * *count + d] = c[d] / probe->n;
    ++*count;
  }
  *centres = out;
  return 1;
}

int vkFindGroup() {
  int slot = gecmsl(-1);
  const char* smiles = gecmst(nullptr);
  if (slot < 0) {
    // Without a selection argument, a slot is taken and set up from object level. As findGroup
    // deselects atoms in the slot it is given, a selection passed by the caller is changed
    // instead.
    slot = takeAtomSlot();
    if (slot < 0) return 0;
    slcuob(slot);
    a_propagate(LEVEL_OBJECT, slot);
  }
  if (!smiles) return wrer("[913] smiles-string for the chemical group required");
  double* centres = nullptr;
  int count = 0;
  if (!findGroup(slot, smiles, &centres, &count)) return 0;
  if (settingOn("l_info")) wrou(" Info> %d group(s) found\n", count);
  // No match is still a success: R_out then becomes an empty array.
  return outReals(centres, 3 * count) ? 1 : 0;
}

// ---- make key

int vkChemKey() {
  outInt(0);
  std::unique_ptr<S_CHEMGRAPH> mol(new S_CHEMGRAPH), key(new S_CHEMGRAPH);
  const int slot = gecmsl(-1);
  S_VASTAY* list = gecmstay();
  const char* smiles = gecmst(nullptr);
  // A selection takes precedence over a SMILES string; the string is read as the molecule only
  // when no slot was given.
  if (slot >= 0) {
    if (!graphFromSlot(slot, mol.get(), "[909] too many atoms in the probe")) return 0;
  } else if (smiles) {
    int count = 0;
    uint32_t bits = 0;
    if (!maskSmiles(smiles, &count, &bits)) return 0;
    // The quick scan counts the atoms first, so an oversized molecule is refused with its own
    // message before the graph is built.
    if (count >= CS_MAX_ATOMS) return wrer("[910] too many atoms in the molecule");
    if (!chemGraphFromSmiles(smiles, mol.get())) return 0;
  } else {
    return wrer("[911] selection or smile-string required");
  }
  // The default patterns come from the shell array S_chemkeys, so changing that variable changes
  // the key. If it is missing, there are no patterns and the key is empty.
  if (!list) list = outRecord<S_VASTAY>("S_chemkeys", WD_SARRAY);
  const int nKeys = list ? list->size : 0;
  // Rounds up to whole 32-bit words: 32 patterns need one word and 33 need two.
  S_VAIIAY* bits = outInts((nKeys + 31) / 32);
  if (!bits) return 0;
  const bool debug = settingOn("l_bug"), warn = settingOn("l_warn");
  if (debug) printGraph(*mol);
  // Repeated patterns overwrite atom types in mol, so the originals are kept here for the next
  // different pattern.
  std::vector<unsigned char> types(mol->type, mol->type + mol->n);
  int map[CS_MAX_ATOMS], order[CS_MAX_ATOMS];
  const char* previous = nullptr;
  bool previousMatched = false, previousParsed = false;
  for (int i = 0; i < nKeys && !sh->interruptRequest; i++) {
    const char* text = list->pt[i] ? list->pt[i] : "";
    // A pattern repeated directly after itself asks for one more occurrence. With "C=O" listed
    // twice, the first bit means at least one such group and the second at least two without
    // shared atoms. Once a pattern fails, its further repeats are skipped and their bits stay 0.
    if (previous && std::strcmp(text, previous) == 0) {
      if (!previousParsed || !previousMatched) continue;
      // Type 255 hides the atoms of the last match from ordinary elements in the pattern. Wildcard
      // atoms still accept them, so patterns with wildcards may overlap there.
      for (int k = 0; k < key->n; k++) mol->type[map[k]] = 255;
    } else {
      previous = text;
      previousMatched = previousParsed = false;
      std::memcpy(mol->type, types.data(), types.size());
      // A pattern that cannot be read must not fail the command, so the exit status is saved and
      // put back. Its bit stays 0 and the following patterns keep their positions.
      int status = sh->exitStatus;
      if (!chemGraphFromSmiles(text, key.get())) {
        sh->lastErrorCode = 0;
        sh->exitStatus = status;
        if (warn) wrou(" Warning> [87] skipped compound #%d with error\n", i + 1);
        continue;
      }
      previousParsed = true;
      if (key->n == 0) continue;
    }
    previousMatched = chemSuper(true, true, *mol, map, *key, order);
    if (previousMatched) {
      // Pattern i sets bit i % 32 of word i / 32, so pattern 33 is bit 1 of word 1.
      bits->pt[i / 32] |= 1 << (i % 32);
      if (debug) wrou("matches %s\n", text);
    } else if (debug) {
      wrou("doesn't match %s\n", text);
    }
  }
  std::memcpy(mol->type, types.data(), types.size());
  std::string hex;
  for (int w = 0; w < bits->size; w++) {
    char word[16];
    // Each word gives eight uppercase digits, first word first, and the padding blanks become
    // zeros so that the positions stay fixed. Bits 0 and 33 together read 0000000100000002.
    std::snprintf(word, sizeof word, "%8X", static_cast<unsigned>(bits->pt[w]));
    for (char* c = word; *c; c++)
      if (*c == ' ') *c = '0';
    hex += word;
  }
  if (!outString(hex.c_str())) return 0;
  if (settingOn("l_info")) wrou(" Info> key: %s\n", hex.c_str());
  // An interrupt ends the loop early, but the key built so far has been delivered. The request is
  // cleared so that it does not carry over into the next command.
  sh->interruptRequest = 0;
  return 1;
}

// ---- find molecule

namespace objsearch_cpp {

const char* moleculeName(const S_CHEMGRAPH& g, int atom) {
  if (g.fromSmiles || !g.at[atom] || !g.at[atom]->re || !g.at[atom]->re->ml) return "SMILES";
  return g.at[atom]->re->ml->name;
}

// A target atom joins the output selection; with tether it is tied to
// its probe atom.
void takeTargetAtom(S_AT* t, S_AT* p, bool tether) {
  // The probe atom may be null when the probe came from SMILES, and the tether is set only where
  // the target atom has a vk record.
  t->selMask |= slotBit(kOutSlot);
  if (tether && t->vk && p) t->vk->tetherTo = p;
}

// To be called after the last takeTargetAtom, which sets only the bits on the atoms; the slot's
// level and its parents are settled here.
void finishOutSelection() {
  sh->slotLevel[kOutSlot] = LEVEL_ATOM;
  a_ascend(kOutSlot);
}

// The pairs of one match with a single target from a selection: S_out,
// the output selection (tethered with tether), the message.
int reportSelectionMatch(const S_CHEMGRAPH& target, const S_CHEMGRAPH& probe, const int* map, const int* order,
                         bool tether) {
  std::vector<std::string> names(static_cast<size_t>(probe.n));
  // Names are stored by probe atom number, not search order. If order starts with 2, the first
  // target name goes to entry 2, so S_out lines up with the probe's own atoms.
  for (int k = 0; k < probe.n; k++) names[order[k]] = target.at[map[k]]->name;
  if (!outStrings(names)) return 0;
  for (int k = 0; k < probe.n; k++) takeTargetAtom(target.at[map[k]], probe.at[order[k]], tether);
  finishOutSelection();
  if (settingOn("l_info"))
    wrou(" find molecule> %d matching atoms found %s in %s\n", probe.n, tether ? "and tethered" : "",
         moleculeName(target, map[0]));
  if (settingOn("l_bug"))
    for (int k = 0; k < probe.n; k++) wrou(">> %15s %15s\n", atomName(probe, order[k]), atomName(target, map[k]));
  return 1;
}

// The objects of the target slot's atoms all have internal coordinates.
bool vekTarget(int slot) {
  // An empty slot passes this test, which is why the tether option checks for empty selections
  // separately.
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot))
    if (!a->re || !a->re->ml || !a->re->ml->ob || a->re->ml->ob->type != 0) return false;
  return true;
}

// M_out as the rotation of a 3 x 4 row-major transformation.
bool outRotation(const double* t) {
  S_VAMT* m = outRecord<S_VAMT>("M_out", WD_MATRIX);
  if (!m) return true;
  float** rows = reinterpret_cast<float**>(new_mt(3, 3, sizeof(float)));
  if (!rows) return false;
  // The rows of t are four numbers long, so entries 3, 7 and 11, the translation, are left out
  // here; they reach the user through R_out.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) rows[i][j] = static_cast<float>(t[4 * i + j]);
  // The old matrix is released only once the new one exists, so M_out survives a failed
  // allocation.
  if (m->mt) free_mt(m->mt);
  m->mt = rows;
  m->rows = m->cols = 3;
  return true;
}

// find molecule sstructure: the probe selection superimposed onto the
// target selection by their common substructure. M_out, R_out and r_out
// get the fit; with pairs, S_out "target|probe" per pair (then empty texts
// up to the probe's atom count), the paired target atoms the output
// selection (tethered with tether), each pair a placeholder distance
// restraint with restrain. i_out the number of pairs.
int superimposeMatch(const S_CHEMGRAPH& target, const S_CHEMGRAPH& probe, int targetSlot, int probeSlot,
                     unsigned long long flags, int topology, bool tether, bool restrain) {
  // Starts as the identity, which M_out and R_out then show if no transformation is filled in.
  double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double deviation = 0;
  // Atom numbers are held in single bytes here, so graphs passed to this function must stay within
  // 256 atoms.
  unsigned char mapT[CS_MAX_ATOMS], mapP[CS_MAX_ATOMS];
  const int n = chemical_best_super(targetSlot, probeSlot, -1, nullptr, nullptr, nullptr, nullptr, &deviation, t,
                                    flags, mapT, mapP, topology);
  // The transformation is written before the result is checked, so these variables are replaced
  // even when nothing matched.
  if (!outRotation(t) || !outReals(t, 12)) return 0;
  outReal(deviation);
  outLogical(n > 0);
  outInt(n);
  if (n <= 0) {
    if (settingOn("l_info")) wrou(" find molecule> NO match found\n");
    return 1;
  }
  // Sized by the larger count: 3 pairs for a probe of 5 atoms give three "target|probe" texts
  // followed by two empty ones.
  std::vector<std::string> names(static_cast<size_t>(std::max(probe.n, n)));
  // The returned numbers are used as indices into these graphs, which holds only while both sides
  // number a slot's atoms in the order of slotGraphAtoms.
  for (int k = 0; k < n; k++) names[k] = std::string(target.at[mapT[k]]->name) + "|" + probe.at[mapP[k]]->name;
  if (!outStrings(names)) return 0;
  for (int k = 0; k < n; k++) {
    S_AT* a = target.at[mapT[k]];
    S_AT* b = probe.at[mapP[k]];
    takeTargetAtom(a, b, tether);
    if (restrain && !set_cn_for_two_atoms(a, b, -1, nullptr, 0, nullptr, PR_PLACEHOLDER)) return 0;
  }
  finishOutSelection();
  if (settingOn("l_info"))
    wrou(" find molecule> %d matching atoms found %s in %s\n", n, tether ? "and tethered" : "",
         moleculeName(target, mapT[0]));
  if (settingOn("l_bug"))
    for (int k = 0; k < n; k++) wrou(">> %15s %15s\n", atomName(probe, mapP[k]), atomName(target, mapT[k]));
  return 1;
}

}  // namespace objsearch_cpp

std::vector<S_AT*> slotGraphAtoms(int slot) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    const int code = atomCode(a);
    // Only codes 0 to 49 are dropped; atoms with a negative code stay in the graph.
    if (code >= 0 && code < 50) continue;  // hydrogen codes
    atoms.push_back(a);
  }
  return atoms;
}

int vkChemSuper() {
  outInt(0);
  // The atom and bond options switch comparisons off. Distances between atoms must still agree, so
  // with both given the search compares pure topology.
  const bool noAtoms = gecmop(cm_atom), noBonds = gecmop(cm_bond), superimpose = gecmop(cm_sstructure);
  const bool all = gecmop(cm_all), heavy = gecmop(cm_heavy), fast = gecmop(cm_fast);
  gecmop(cm_distance);
  const bool reverse = gecmop(cm_reverse), simple = gecmop(cm_simple);
  const bool tether = gecmop(cm_tether), restrain = gecmop(cm_drestraint);
  mcs_distance_threshold = geopdb1(cm_cartesian, -1);
  const int topology = geopii1(cm_topology, -1);
  const bool warn = settingOn("l_warn"), info = settingOn("l_info"), debug = settingOn("l_bug");

  std::unique_ptr<S_CHEMGRAPH> probe(new S_CHEMGRAPH), target(new S_CHEMGRAPH);
  int slot1 = gecmsl(-1), slot2 = gecmsl(-1);
  const char* smiles = gecmst(nullptr);
  const char* targetSmiles = nullptr;
  S_VASTAY* list = nullptr;
  int probeCount = 0;
  uint32_t probeMask = 0;
  bool screened = false;
  // The first argument becomes the probe: the first selection if there is one, otherwise the
  // SMILES string, which reverse always forces.
  if (reverse || slot1 < 0) {
    if (!smiles) return wrer("[903] two selections required");
    // With reverse and a single selection, that selection moves to the target side and the string
    // is searched for in it.
    if (reverse && slot1 >= 0 && slot2 < 0) slot2 = slot1, slot1 = -1;
    if (!simple) {
      if (!maskSmiles(smiles, &probeCount, &probeMask)) return 0;
      screened = true;
    } else if (warn) {
      wrou(" Warning> [80] no pre-screening (option simple was used)\n");
    }
    if (!chemGraphFromSmiles(smiles, probe.get())) return 0;
    // The string has been used up by the probe; clearing it makes the target branch below ask for
    // a second one instead of comparing the probe with itself.
    smiles = nullptr;
  } else if (!graphFromSlot(slot1, probe.get(), "[902] too many atoms in the probe")) {
    return 0;
  }
  if (slot2 >= 0) {
    zcslat(kOutSlot);
  } else if (smiles || (smiles = gecmst(nullptr))) {
    targetSmiles = smiles;
  } else {
    list = gecmstay();
    if (!list) return wrer("[905] two selections required");
  }
  if (tether) {
    if (slot1 < 0 || slot2 < 0) return wrer("[906] tether option can only be used with two molecular objects");
    if (!vekTarget(slot2)) return wrer("[907] tether option can only be used with VEK target object");
    // An empty selection ends the command successfully with a warning, before any matching is
    // tried.
    if (!fnNextAtom(nullptr, slot1) || !fnNextAtom(nullptr, slot2)) {
      if (warn) wrou(" Warning> [3907] one of two selections is empty\n");
      return 1;
    }
  }
  if (restrain && (slot2 < 0 || !vekTarget(slot2)))
    return wrer("[907] drestraint option can only be used with VEK object");
  if (debug) printGraph(*probe);
  if (superimpose) {
    if (slot1 < 0 || slot2 < 0) return wrer("two atom selectors required\n");
    if (!graphFromSlot(slot2, target.get(), "[904] too many atoms in the target")) return 0;
    unsigned long long flags = 0;
    if (all) flags |= BS_ALL;
    if (heavy) flags |= BS_HEAVY;
    if (fast) flags |= BS_FAST;
    // -1 stands for no threshold given, so the flag is set only when the user supplied another
    // value.
    if (mcs_distance_threshold != -1) flags |= BS_THRESHOLD;
    return superimposeMatch(*target, *probe, slot2, slot1, flags, topology, tether, restrain);
  }
  if (debug) printGraph(*probe);
  int map[CS_MAX_ATOMS], order[CS_MAX_ATOMS];
  if (!list) {
    if (slot2 >= 0) {
      if (!graphFromSlot(slot2, target.get(), "[904] too many atoms in the target")) return 0;
    } else if (!chemGraphFromSmiles(targetSmiles, target.get())) {
      return 0;
    }
    // The options say what to ignore while chemSuper takes what to check, hence the negations.
    bool found = chemSuper(!noAtoms, !noBonds, *target, map, *probe, order);
    outLogical(found);
    if (!found) {
      if (info) wrou(" find molecule> NO match found\n");
      return 1;
    }
    outInt(probe->n);
    if (slot2 >= 0) return reportSelectionMatch(*target, *probe, map, order, tether);
    if (info) wrou(" find molecule> %d matching atoms found %s in %s\n", probe->n, "", "SMILES");
    return 1;
  }

  // List mode: every SMILES of the array, pre-screened by the probe's scan.
  const int limit = static_cast<int>(settingInteger("mnSolutions", 50));
  // I_out is allocated at the full hit limit so the loop can store without resizing; its size is
  // cut to the real count at the end.
  S_VAIIAY* hits = outInts(limit > 0 ? limit : 0);
  if (!hits) return 0;
  int nHits = 0, screenedOut = 0;
  for (int c = 0; c < list->size && !sh->interruptRequest; c++) {
    const int number = c + 1;
    const char* text = list->pt[c] ? list->pt[c] : "";
    if (screened && number % 10000 == 0 && warn)
      wrou("%7d: %5d hit%c, %.0f%% screenout\n", number, nHits, nHits == 1 ? ' ' : 's',
           100.0 * screenedOut / number);
    if (screened) {
      int count = 0;
      uint32_t mask = 0;
      // A bad entry is skipped with a warning, so the error state it caused is undone and the scan
      // goes on.
      int status = sh->exitStatus;
      if (!maskSmiles(text, &count, &mask)) {
        sh->lastErrorCode = 0;
        sh->exitStatus = status;
        if (warn) wrou(" Warning> [81] skipped compound #%d with error\n", number);
        continue;
      }
      // A containing molecule needs at least as many atoms and every feature bit of the probe.
      // With probe bits 101 and compound bits 100, the last bit is missing and the costly graph
      // search is spared.
      if (count < probeCount || (mask & probeMask) != probeMask) {
        screenedOut++;
        continue;
      }
      if (count > CS_MAX_ATOMS - 1) {
        if (warn)
          wrou(" Warning> [82] skipped compound #%d with too many atoms (%d>%d limit)\n", number, count,
               static_cast<int>(CS_MAX_ATOMS));
        continue;
      }
    }
    int status = sh->exitStatus;
    if (!chemGraphFromSmiles(text, target.get())) {
      sh->lastErrorCode = 0;
      sh->exitStatus = status;
      if (warn) wrou(" Warning> [83] skipped compound #%d with error\n", number);
      continue;
    }
    if (target->n == 0) continue;
    if (!chemSuper(!noAtoms, !noBonds, *target, map, *probe, order)) continue;
    // Checked only when a further hit turns up, so a list with exactly mnSolutions hits ends
    // without the warning.
    if (nHits >= limit) {
      if (warn) wrou(" findMolecule> too many hits, more than mnSolutions=%d \n", limit);
      sh->interruptRequest = 0;
      break;
    }
    // Hits are stored as positions counted from 1, not as indices.
    hits->pt[nHits++] = number;
    if (info) wrou("Hit smile #%d\n", number);
  }
  // After an interrupt, the hits found so far are still reported as a normal result.
  sh->interruptRequest = 0;
  hits->size = nHits;
  outLogical(nHits > 0);
  outInt(nHits);
  if (info) wrou(" find molecule> %d hit%s found in %s\n", nHits, nHits == 1 ? "" : "s", "the SMILES list");
  return 1;
}

// ---- labelled points

int matchQSAR(const char* text, const double* xyz, const char* pattern, const int* first, const int* second,
              const double* low, const double* high, int constraints) {
  // A stretch of equal characters. Runs of text and pattern are paired by order, and a pattern
  // position may only take a place inside its partner run: "AAB" against "AAABB" lets the first
  // two choose among text positions 0 to 2 and the last among 3 and 4.
  struct Run {
    int start, length;
  };
  auto runsOf = [](const char* s) {
    std::vector<Run> runs;
    for (int i = 0; s[i];) {
      int j = i;
      while (s[j] == s[i]) j++;
      runs.push_back({i, j - i});
      i = j;
    }
    return runs;
  };
  std::vector<Run> tr = runsOf(text), pr = runsOf(pattern);
  if (tr.size() != pr.size()) return 0;
  for (size_t r = 0; r < tr.size(); r++)
    if (tr[r].length < pr[r].length) return 0;
  const int np = static_cast<int>(std::strlen(pattern));
  const int nt = static_cast<int>(std::strlen(text));
  // Constraint ends are pattern positions counted from 1; an invalid one makes the call return 0
  // before any coordinate is read.
  for (int g = 0; g < constraints; g++)
    if (first[g] < 1 || first[g] > np || second[g] < 1 || second[g] > np) return 0;
  // Pattern position k ranges over its run's text positions.
  std::vector<int> lo(static_cast<size_t>(np)), hi(static_cast<size_t>(np)), at(static_cast<size_t>(np));
  for (size_t r = 0; r < pr.size(); r++)
    for (int k = 0; k < pr[r].length; k++) {
      int p = pr[r].start + k;
      lo[p] = at[p] = tr[r].start;
      hi[p] = tr[r].start + tr[r].length - 1;
    }
  std::vector<int> used(static_cast<size_t>(nt), 0);
  long steps = 0;
  while (true) {
    if (++steps % kStepsPerCheck == 0 && pageOutOfTime()) return 0;
    bool distinct = true;
    // Positions of one run share the same range, so a combination can name a text position twice.
    // Such combinations are dropped before distances are computed.
    std::fill(used.begin(), used.end(), 0);
    for (int p = 0; p < np; p++)
      if (used[at[p]]++) distinct = false;
    if (distinct) {
      bool ok = true;
      for (int g = 0; g < constraints && ok; g++) {
        const double* a = xyz + 3 * at[first[g] - 1];
        const double* b = xyz + 3 * at[second[g] - 1];
        double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
        // Both limits are inclusive, and the first violated constraint ends the check.
        ok = d >= low[g] && d <= high[g];
      }
      if (ok) {
        S_VAIIAY* out = outInts(np);
        if (!out) return 0;
        for (int p = 0; p < np; p++) out->pt[p] = at[p] + 1;
        return 1;
      }
    }
    // Steps through the combinations like an odometer with position 0 fastest; a position at its
    // end returns to its start and carries on. For "AAB" against "AAABB", 0,0,3 is rejected as not
    // distinct and 1,0,3 follows, which I_out would report as 2,1,4.
    int p = 0;
    while (p < np && at[p] == hi[p]) at[p] = lo[p], p++;
    // The carry ran past the last position, so the combinations are exhausted without a fit.
    if (p == np) return 0;
    at[p]++;
  }
}
