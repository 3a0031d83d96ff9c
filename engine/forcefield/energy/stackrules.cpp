// The stack rules over the shell's conformation stack: where the current
// conformation of a search enters it, the sort by energy, and the
// compressions (standard, tree and iterative). Deviations come from vkdicf
// (engine/objects/model/compare.h), which writes them into each
// conformation's header (S_CF::further); the header's counters are the
// visits (counter1) and the conformations an entry stands for (counter2).
#include "engine/forcefield/energy/stackrules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "learn/cluster/aligntree.h"  // clusterVectors
#include "engine/forcefield/energy/energy.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/compare.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace stackwork {

const double kNone = 3.4028234663852886e38;  // no conformation compared
const int kAtomsStatic = 1;                  // compareMethod index of "atoms static"

size_t strideOf(const S_AK* ak) { return static_cast<size_t>(ak->blocks) * CF_BLOCK; }
unsigned char* confBytes(const S_AK* ak, int k) { return static_cast<unsigned char*>(ak->data) + k * strideOf(ak); }
S_CF* confAt(const S_AK* ak, int k) { return reinterpret_cast<S_CF*>(confBytes(ak, k)); }

// The counters are 16 bits wide: sums stop at the top instead of wrapping
// round to a small count.
void addCount(int16_t* to, int n) {
  int sum = static_cast<uint16_t>(*to) + n;
  *to = static_cast<int16_t>(static_cast<uint16_t>(std::min(sum, 65535)));
}
int countOf(int16_t c) { return static_cast<uint16_t>(c); }

S_VAII* iOut() {
  int type = 0;
  void* v = fnimnaValue("i_out", &type);
  return type == WD_INTEGER ? static_cast<S_VAII*>(v) : nullptr;
}
void addIout(long long n) {
  if (S_VAII* v = iOut()) v->value += n;
}
long long iOutValue() {
  S_VAII* v = iOut();
  return v ? v->value : 0;
}

// Moves every conformation from first on not flagged in removed[] down to
// the next free place, keeping their order; the count becomes what is
// left, and a prepared comparison series follows. The number removed.
int compact(S_AK* ak, const unsigned char* removed, int first) {
  int n = ak->count, j = first;
  size_t stride = strideOf(ak);
  for (int i = first; i < n; i++) {
    if (removed[i]) continue;
    if (i != j) std::memmove(confBytes(ak, j), confBytes(ak, i), stride);
    j++;
  }
  dicfCompact(removed, first, n);
  ak->count = j;
  if (ak->current >= j) ak->current = j - 1;  // the current one may have moved away
  return n - j;
}

unsigned char* newFlags(const S_AK* ak) { return static_cast<unsigned char*>(banew0(static_cast<size_t>(ak->count))); }

// The conformation of the smallest deviation among first to last-1 (the
// first on a tie); -1 for an empty range. The headers lie a conformation
// apart: the walk steps through them directly.
int nearest(const S_AK* ak, int first, int last) {
  int best = -1;
  double low = 0;
  size_t stride = strideOf(ak);
  const unsigned char* at = confBytes(ak, first);
  for (int k = first; k < last; k++, at += stride) {
    double d = reinterpret_cast<const S_CF*>(at)->further;
    if (best < 0 || d < low) best = k, low = d;
  }
  return best;
}

// Tree method: the compared atoms' coordinates of every conformation of
// the range as float rows, clustered; all but each cluster's lowest member
// are flagged. A clustering that fails flags nothing, so that the stack
// stays as it was. 1, or 0 when the rows could not be allocated (*noMemory
// set) or a conformation not loaded.
int treeFlags(S_AK* ak, int first, int last, unsigned char* removed, bool* noMemory) {
  int number = geopii(cm_number);
  std::vector<S_AT*> atoms;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (a->selMask & 2u) atoms.push_back(a);
  int n = static_cast<int>(atoms.size()), count = last - first;
  long long dim = 3LL * n;
  float* rows = NNEW(float, std::max(1LL, dim * count));
  if (!rows) return *noMemory = true, 0;
  std::vector<float> energies(static_cast<size_t>(count));
  std::vector<unsigned char> keep(static_cast<size_t>(count), 0);
  for (int k = 0; k < count; k++) {
    if (!loadConfFast(ak, first + k, CONF_FAST_LOAD)) {
      free(rows);
      return 0;
    }
    float* row = rows + static_cast<size_t>(k) * dim;
    for (int i = 0; i < n; i++) {
      row[3 * i] = static_cast<float>(atoms[i]->x);
      row[3 * i + 1] = static_cast<float>(atoms[i]->y);
      row[3 * i + 2] = static_cast<float>(atoms[i]->z);
    }
    energies[k] = static_cast<float>(confAt(ak, first + k)->energy);
  }
  double bound = number > 0 ? number : settingReal("vicinity", 15.0) * std::sqrt(static_cast<double>(n));
  bool clustered = clusterVectors(rows, static_cast<int>(dim), count, number > 0 ? CLUSTER_NUMBER : 0, energies.data(),
                                  keep.data(), bound);
  free(rows);
  if (!clustered) {
    wrwarn(" Warning> conformations could not be clustered, none removed\n");
    return 1;
  }
  for (int k = 0; k < count; k++)
    if (!keep[k]) removed[first + k] = 1;
  return 1;
}

// Standard method: from the top of the range down, each conformation
// against all below it; merged into the nearest when within vicinity.
int standardFlags(S_AK* ak, int first, int last, unsigned char* removed) {
  double vicinity = settingReal("vicinity", 15.0);
  for (int i = last - 1; i > first && !sh->userInterrupt; i--) {
    if (!loadConfFast(ak, i, CONF_FAST_LOAD)) return 0;
    dicfReference(i);
    if (!vkdicf(first, i, DICF_LOADED)) return 0;
    int j = nearest(ak, first, i);
    if (j >= 0 && confAt(ak, j)->further < vicinity) {
      removed[i] = 1;
      addCount(&confAt(ak, j)->counter2, countOf(confAt(ak, i)->counter2));
    }
  }
  return 1;
}

int socmey(const void* a, const void* b) {
  double ea = static_cast<const S_CF*>(a)->energy, eb = static_cast<const S_CF*>(b)->energy;
  return ea < eb ? -1 : ea > eb ? 1 : 0;
}

// The conformations are sorted through an index (qsort with socmey) and
// then put in place by following the permutation's cycles, so that each
// record is copied about once rather than at every exchange of a sort.
void socfak(int first, int last) {
  S_AK* ak = sh->ak;
  if (!ak || !ak->data || first < 0 || last > ak->count || last - first < 2) return;
  int n = last - first;
  std::vector<const S_CF*> order(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) order[k] = confAt(ak, first + k);
  std::qsort(order.data(), static_cast<size_t>(n), sizeof(const S_CF*), [](const void* a, const void* b) {
    return stackwork::socmey(*static_cast<const S_CF* const*>(a), *static_cast<const S_CF* const*>(b));
  });
  size_t stride = strideOf(ak);
  std::vector<int> from(static_cast<size_t>(n));  // position k takes the record now at from[k]
  for (int k = 0; k < n; k++)
    from[k] = static_cast<int>((reinterpret_cast<const unsigned char*>(order[k]) - confBytes(ak, first)) / stride);
  std::vector<unsigned char> held(stride);
  for (int k = 0; k < n; k++) {
    if (from[k] == k || from[k] < 0) continue;
    std::memcpy(held.data(), confBytes(ak, first + k), stride);
    int at = k;
    while (from[at] != k) {
      std::memcpy(confBytes(ak, first + at), confBytes(ak, first + from[at]), stride);
      int next = from[at];
      from[at] = -1;
      at = next;
    }
    std::memcpy(confBytes(ak, first + at), held.data(), stride);
    from[at] = -1;
  }
}

double vkcmcf() {
  S_AK* ak = sh->ak;
  if (!ak || !ak->data || ak->reserved >= ak->count) return kNone;
  int first = std::max(ak->reserved, 0);
  if (!vkdicf(first, ak->count, DICF_CURRENT)) return -1;
  int best = nearest(ak, first, ak->count);
  if (best < 0) return kNone;
  ak->current = best;
  return confAt(ak, best)->further;
}

int mccfak(int* code, int* count, unsigned long long flags) {
  S_AK* ak = sh->ak;
  if (!ak) return wrer("[1003] stack is empty");
  double e = sh->terms[TM_FUNC].val;
  if (!ak->data) {
    if (!storeConf(ak, 0, flags)) return 0;
    *code = MC_NEW;
    *count = 0;
    return 1;
  }
  double d = vkcmcf();
  if (d < 0) return 0;
  if (d < settingReal("vicinity", 15.0)) {
    S_CF* s = confAt(ak, ak->current);
    if (s->energy > e) {
      if (!storeConf(ak, ak->current, flags)) return 0;
      confAt(ak, ak->current)->counter1 = 0;
      *count = 0;
      *code = MC_IMPR;
      return 1;
    }
    addCount(&s->counter1, 1);
    addCount(&s->counter2, 1);
    *code = countOf(s->counter1) >= settingInteger("mnvisits", 50) ? MC_VLM : MC_VISI;
    return 1;
  }
  if (ak->count < settingInteger("mnconf", 50)) {
    if (!storeConf(ak, -1, flags)) return 0;
    *count = 0;
    *code = MC_NEW;
    return 1;
  }
  int high = -1;
  for (int k = std::max(ak->reserved, 0); k < ak->count; k++)
    if (high < 0 || confAt(ak, k)->energy > confAt(ak, high)->energy) high = k;
  if (high >= 0 && confAt(ak, high)->energy > e) {
    ak->current = high;
    if (!storeConf(ak, high, flags)) return 0;
    *count = 0;
    *code = MC_SBST;
    return 1;
  }
  ++*count;
  *code = MC_HIGH;
  return 1;
}

int cmcfak(double window, int first, int last) {
  S_AK* ak = sh->ak;
  if (!ak || last - first < 1 || last > ak->count || first < 0) return wrer("[1981] wrong conformation range");
  if (last - first == 1) return 1;
  socfak(first, last);
  unsigned char* removed = newFlags(ak);
  if (!removed || !vkdicf(first, last, DICF_PREPARE)) return 0;
  if (!loadConfFast(ak, 0, CONF_FAST_PREPARE)) {
    vkdicf(0, 0, DICF_END);
    return 0;
  }
  int before = ak->count;
  bool tree = settingChoice("compareMethod", 0) == kAtomsStatic && fncmop(cm_tree);
  bool noMemory = false;
  int ok = tree ? treeFlags(ak, first, last, removed, &noMemory) : standardFlags(ak, first, last, removed);
  loadConfFast(ak, 0, CONF_FAST_END);
  vkdicf(0, 0, DICF_END);
  // The restoring allocations succeed and clear the failure flag: it is
  // the compression's to report.
  if (noMemory) sh->noMemory = 1;
  if (!ok) return 0;
  double eymi = confAt(ak, first)->energy;
  for (int k = first; k < last; k++) eymi = std::min(eymi, confAt(ak, k)->energy);
  for (int k = last - 1; k >= first; k--)
    if (!removed[k] && confAt(ak, k)->energy - eymi > window) removed[k] = 1;
  compact(ak, removed, first);
  if (settingOn("l_info"))
    wrou(" Info> Stack compressed from %d to %d conformations, eymi=%.2f. \n", before, ak->count, eymi);
  return 1;
}

int cmcfak_next(int first) {
  S_AK* ak = sh->ak;
  int n = ak->count;
  if (first < 0 || first >= n) return 1;
  unsigned char* removed = newFlags(ak);
  if (!removed || !loadConfFast(ak, first, CONF_FAST_LOAD)) return 0;
  double vicinity = settingReal("vicinity", 15.0);
  int ref = first, loads = 0, limit = static_cast<int>((n - first) * 0.3);
  for (int i = first + 1; i < n && !sh->userInterrupt; i++) {
    if (!vkdicf(i, i + 1, DICF_LOADED)) return 0;
    addIout(1);
    if (confAt(ak, i)->further < vicinity) {
      removed[i] = 1;
      addCount(&confAt(ak, ref)->counter2, countOf(confAt(ak, i)->counter2));
      continue;
    }
    if (!loadConfFast(ak, i, CONF_FAST_LOAD)) return 0;
    ref = i;
    if (++loads > limit) break;
  }
  if (compact(ak, removed, first) && settingOn("l_info"))
    wrou("#%d [%dloads %dcmps] ", ak->count, loads, static_cast<int>(iOutValue()));
  return 1;
}

int cmcfak_one(int from, int ref) {
  S_AK* ak = sh->ak;
  if (!ak || ref < 0 || ref >= ak->count || from < 0) return wrer("[1981] wrong conformation range");
  int n = ak->count;
  if (!loadConfFast(ak, ref, CONF_FAST_LOAD) || !vkdicf(from, n, DICF_LOADED)) return 0;
  if (from < n) addIout(n - from);
  unsigned char* removed = newFlags(ak);
  if (!removed) return 0;
  double vicinity = settingReal("vicinity", 15.0);
  for (int k = from; k < n; k++)
    if (k != ref && confAt(ak, k)->further < vicinity) {
      removed[k] = 1;
      addCount(&confAt(ak, ref)->counter2, countOf(confAt(ak, k)->counter2));
    }
  if (compact(ak, removed, std::min(from, n)) && settingOn("l_info")) wrou("%d ", ak->count);
  return 1;
}

int cmcfak_iter(int first, double) {
  S_AK* ak = sh->ak;
  if (!ak || first < 0 || first >= ak->count) return wrer("[1981] wrong conformation range");
  if (S_VAII* v = iOut()) v->value = 0;
  socfak(first, ak->count);
  if (!loadConfFast(ak, 0, CONF_FAST_PREPARE)) return 0;
  bool info = settingOn("l_info");
  if (info) wrou(" Info> Iterative stack compression: %d ", ak->count);
  int ok = vkdicf(0, ak->count, DICF_PREPARE) && cmcfak_next(first);
  for (int r = first; ok && r + 1 < ak->count && !sh->userInterrupt; r++) ok = cmcfak_one(r + 1, r);
  vkdicf(0, 0, DICF_END);
  // The object gets its free variables back on failure too.
  loadConfFast(ak, 1, CONF_FAST_END);
  if (!ok) return 0;
  if (info) wrou("%d [%d total cmps]\n", ak->count, static_cast<int>(iOutValue()));
  return 1;
}

}  // namespace stackwork

// The entry points, over the family's own namespace (the unity build joins
// source files, so working names stay apart).
int socmey(const void* a, const void* b) { return stackwork::socmey(a, b); }
void socfak(int first, int last) { return stackwork::socfak(first, last); }
double vkcmcf() { return stackwork::vkcmcf(); }
int mccfak(int* code, int* count, unsigned long long flags) { return stackwork::mccfak(code, count, flags); }
int cmcfak(double window, int first, int last) { return stackwork::cmcfak(window, first, last); }
int cmcfak_next(int first) { return stackwork::cmcfak_next(first); }
int cmcfak_one(int from, int ref) { return stackwork::cmcfak_one(from, ref); }
int cmcfak_iter(int first, double window) { return stackwork::cmcfak_iter(first, window); }
