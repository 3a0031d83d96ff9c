// find selection: the residue-pattern search. The query's reference-atom
// distances and side-chain and carbonyl directions are compared with
// every assignment of same-typed target residues, object by object; each
// hit is one line of the "|" table in s_out.
#include "chem/commands/findressel.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"  // obst, renu
#include "engine/objects/model/objgeom.h"   // cotoad, cotoap
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // mkreli, mkreliob
#include "engine/shell/interp/scratch.h"   // banew, bfree
#include "engine/shell/interp/varcounts.h"  // append2sout
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace findressel {

const char kSyntax[] =
    " Syntax: \n  find selection <rs_query> <r|m|os_target(s)> [<r_tolerance>(0.3)] # ca-cb 3D res.patterns. "
    "Output: s_out,i_out\n   read table header separator='|' input=s_out name='F3D'; add header F3D "
    "\"findSelHitDisplay '%@' %#\" name='doubleClick'";
const int kMostQuery = 7;

S_AT* referenceAtom(const S_RE* re) {
  if (re->labelAtom && re->labelAtom->re == re) return re->labelAtom;
  return residueAtoms(re);
}

double squaredDistance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// The bonded atom of a named like the direction: "cb" by its first two
// letters, "c" exactly.
S_AT* neighbour(const S_AT* a, const char* name, bool prefix) {
  if (!a || !a->nb) return nullptr;
  for (S_AT** p = a->nb; *p; p++) {
    const bool hit = prefix ? !std::strncmp((*p)->name, name, 2) : !std::strcmp((*p)->name, name);
    if (hit) return *p;
  }
  return nullptr;
}

// The torsion difference reduced into (-pi, pi].
double wrapped(double t) {
  while (t > VK_PI) t -= 2 * VK_PI;
  while (t <= -VK_PI) t += 2 * VK_PI;
  return t;
}

// The user asked to stop; the user's flag is taken (as the object walks
// take it), the request stays for the command loop to unwind.
bool interrupted() {
  if (!sh->userInterrupt && !sh->interruptRequest) return false;
  sh->userInterrupt = 0;
  return true;
}

// "<molecule>/<number>" of every residue, in the order of the list: the
// hits by their bare numbers (and insertion codes), the query by its
// residue number texts.
std::string residueList(S_RE* const* re, const int* list, int n) {
  std::string text;
  for (int i = 0; i < n; i++) {
    const S_RE* r = list ? re[list[i]] : re[i];
    if (i) text += ",";
    text += r->ml ? r->ml->name : "";
    text += "/";
    if (list) {
      text += std::to_string(r->number);
      if (std::isalpha(static_cast<unsigned char>(r->ins))) text += r->ins;
    } else {
      text += renu(r);
    }
  }
  return text;
}

bool matchAction(const int* list, S_RE* const* tre, int n, double dis, double ang, const std::string& query,
                 int* hits) {
  (*hits)++;
  const S_OB* ob = tre[list[0]]->ml ? tre[list[0]]->ml->ob : nullptr;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "|%.2f|%.2f|%.2f|", dis, ang, dis);
  const std::string line = std::string(ob ? obst(ob) : "") + "|" + residueList(tre, list, n) + numbers + query + "\n";
  return append2sout(line.c_str()) != 0;
}

// The distance test of query pair (i, j) on its target pair, the part of
// queryMatch's first loop that one pair decides; adds delta to *sum.
bool pairDistanceFits(const float* const* qdist, S_RE* const* tre, const int* list, int i, int j, double t,
                      double* sum) {
  const S_AT* a = referenceAtom(tre[list[i]]);
  const S_AT* b = referenceAtom(tre[list[j]]);
  if (!a || !b) return false;
  const double dq = qdist[i][j];
  const double g = squaredDistance(a, b);
  if (g - dq * dq > t * g) return false;
  const double gap = std::fabs(dq - std::sqrt(g));
  const double delta = dq > 0 ? gap / std::sqrt(dq) : (gap > 0 ? HUGE_VAL : 0);
  if (delta > t) return false;
  *sum += delta;
  return true;
}

struct Search {
  int n = 0;
  double tolerance = 0.3;
  std::vector<S_RE*> query;
  std::vector<std::vector<float>> dist;
  std::vector<const float*> rows;
  std::string queryText;
  S_RE** target = nullptr;
  std::vector<std::vector<int>> cand;
  int list[kMostQuery] = {};
  int hits = 0;
  bool stop = false;
};

// The nested enumeration: level k takes each candidate of query residue k
// in list order. A partial assignment whose new position repeats an
// earlier one or whose new pair distances fail the first test of
// queryMatch can complete to no accepted assignment, so its subtree is
// left out; accepted assignments and their order are those of the full
// product.
void enumerate(Search& s, int k) {
  if (s.stop) return;
  if (k == s.n) {
    double dis = 0, ang = 0;
    if (legalList(s.list, s.n) && queryMatch(s.list, s.rows.data(), s.query.data(), s.target, s.tolerance, s.n, &dis, &ang))
      matchAction(s.list, s.target, s.n, dis, ang, s.queryText, &s.hits);
    else if (interrupted())
      s.stop = true;
    return;
  }
  for (int c : s.cand[static_cast<size_t>(k)]) {
    s.list[k] = c;
    bool fits = true;
    double unused = 0;
    for (int i = 0; i < k && fits; i++)
      fits = s.list[i] != c && pairDistanceFits(s.rows.data(), s.target, s.list, i, k, s.tolerance, &unused);
    if (fits)
      enumerate(s, k + 1);
    else if (interrupted())
      s.stop = true;
    if (s.stop) return;
  }
}

// Steps b to e of one target object; its hit count.
int searchObject(Search& s, S_OB* ob, uint32_t bit, bool warn) {
  int m = 0;
  s.target = mkreliob(bit, ob, 0, &m);
  if (!s.target || m < s.n) {
    if (warn)
      wrwarn(" Warning> %s has fewer matching residues than query (%d vs %d). Skipped\n", ob->name, m, s.n);
    return 0;
  }
  s.cand.assign(static_cast<size_t>(s.n), {});
  for (int i = 0; i < s.n; i++) {
    for (int j = 0; j < m; j++)
      if (reFit(s.query[static_cast<size_t>(i)], s.target[j])) s.cand[static_cast<size_t>(i)].push_back(j);
    if (s.cand[static_cast<size_t>(i)].empty()) {
      if (warn) wrwarn(" Warning> residue type '%s' absent in target %s. Skipped\n", s.query[static_cast<size_t>(i)]->name, ob->name);
      return 0;
    }
  }
  for (int k = 0; k < s.n; k++) {
    const int have = static_cast<int>(s.cand[static_cast<size_t>(k)].size());
    if (have >= s.n) continue;
    int need = 0;
    for (int j = k; j < s.n; j++) {
      if (reFit(s.query[static_cast<size_t>(k)], s.query[static_cast<size_t>(j)])) need++;
      if (need > have) {
        if (warn) wrwarn(" Warning> insufficient n_of '%s' in target (%d)\n", s.query[static_cast<size_t>(k)]->name, have);
        return 0;
      }
    }
  }
  s.hits = 0;
  enumerate(s, 0);
  return s.hits;
}

// Takes out of the target slot every residue that fits no query residue.
void pruneTarget(uint32_t bit, const std::vector<S_RE*>& query) {
  int m = 0;
  S_RE** all = mkreli(bit, 0, &m);
  for (int j = 0; j < m; j++) {
    bool fits = false;
    for (S_RE* q : query) fits = fits || reFit(q, all[j]);
    if (!fits) all[j]->selMask &= ~bit;
  }
  if (all) bfree(all);
}

}  // namespace findressel

bool reFit(const S_RE* a, const S_RE* b) {
  if (!a || !b || !a->rety || !b->rety) return false;
  return a->rety->classIndex == b->rety->classIndex && a->rety->code == b->rety->code;
}

bool legalList(const int* list, int n) {
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (list[i] == list[j]) return false;
  return true;
}

bool cotoad2ap(const S_AT* a1, const S_AT* a2, const S_AT* a3, const S_AT* a4, double* d23, double* angle123,
               double* angle234, double* torsion) {
  using findressel::squaredDistance;
  if (squaredDistance(a1, a2) <= 0 || squaredDistance(a2, a3) <= 0 || squaredDistance(a3, a4) <= 0) return false;
  double bond = 0;
  if (!cotoap(a1, a2, a3, d23, angle123)) return false;
  return cotoad(a1, a2, a3, a4, &bond, angle234, torsion) != 0;
}

bool re2fit(const S_RE* q1, const S_RE* q2, const S_RE* t1, const S_RE* t2, double, double* dsum, double* asum) {
  using findressel::neighbour;
  using findressel::referenceAtom;
  struct Direction {
    const char* name;
    bool prefix;
  };
  const Direction directions[] = {{"cb", true}, {"c", false}};
  const S_AT* qa1 = referenceAtom(q1);
  const S_AT* qa2 = referenceAtom(q2);
  const S_AT* ta1 = referenceAtom(t1);
  const S_AT* ta2 = referenceAtom(t2);
  for (const Direction& d : directions) {
    const S_AT* qn1 = neighbour(qa1, d.name, d.prefix);
    const S_AT* qn2 = neighbour(qa2, d.name, d.prefix);
    const S_AT* tn1 = neighbour(ta1, d.name, d.prefix);
    const S_AT* tn2 = neighbour(ta2, d.name, d.prefix);
    if (!qn1 || !qn2 || !tn1 || !tn2) continue;
    double dq = 0, aq = 0, thq = 0, tq = 0, dt = 0, at = 0, tht = 0, tt = 0;
    if (!cotoad2ap(qa1, qn1, qn2, qa2, &dq, &aq, &thq, &tq) || !cotoad2ap(ta1, tn1, tn2, ta2, &dt, &at, &tht, &tt))
      continue;
    *dsum += std::fabs(dq - dt) / std::sqrt(dq);
    *asum += (2 * std::fabs(thq - tht) + std::fabs(findressel::wrapped(tq - tt))) * 180 / VK_PI;
  }
  return true;
}

bool queryMatch(const int* list, const float* const* qdist, S_RE* const* qre, S_RE* const* tre, double tolerance,
                int n, double* dis, double* ang) {
  double dsum = 0, asum = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (!findressel::pairDistanceFits(qdist, tre, list, i, j, tolerance, &dsum)) return false;
  const double cap = 90 * tolerance * 8;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const double before = asum;
      re2fit(qre[i], qre[j], tre[list[i]], tre[list[j]], tolerance, &dsum, &asum);
      if (asum - before > cap) return false;
    }
  const double m = 1.5 * n * (n - 1);
  if (dis) *dis = m > 0 ? dsum / std::sqrt(m) : 0;
  if (ang) *ang = m > 0 ? 0.7071 * asum / std::sqrt(m) : 0;
  return true;
}

int vkFindResSel() {
  using namespace findressel;
  if (gecmop(cm_help)) return wrou("%s", kSyntax), 1;
  const int querySlot = gecmsl(-1);
  const int targetSlot = querySlot >= 0 ? gecmsl(-1) : -1;
  if (targetSlot < 0) return wrer(" need 2 selections. %s", kSyntax);
  Search s;
  s.tolerance = gecmdb(0.3);
  int nq = 0;
  S_RE** q = mkreli(slotBit(querySlot), 0, &nq);
  if (nq > kMostQuery) return wrer(" Too many query residues (%d>%d) ", nq, kMostQuery);
  s.query.assign(q, q + nq);
  s.n = nq;
  const uint32_t bit = slotBit(targetSlot);
  pruneTarget(bit, s.query);
  const bool warn = settingOn("l_warn"), info = settingOn("l_info");
  if (s.n < 2) {
    if (warn) wrwarn(" Warning> empty query (nre=%d). nothing to do\n", s.n);
    return 1;
  }
  s.dist.assign(static_cast<size_t>(s.n), std::vector<float>(static_cast<size_t>(s.n), 0.0f));
  for (int i = 0; i < s.n; i++) {
    s.rows.push_back(s.dist[static_cast<size_t>(i)].data());
    for (int j = 0; j < s.n; j++) {
      const S_AT* a = referenceAtom(s.query[static_cast<size_t>(i)]);
      const S_AT* b = referenceAtom(s.query[static_cast<size_t>(j)]);
      s.dist[static_cast<size_t>(i)][static_cast<size_t>(j)] = a && b ? static_cast<float>(std::sqrt(squaredDistance(a, b))) : 0.0f;
    }
  }
  const S_OB* qob = s.query[0]->ml ? s.query[0]->ml->ob : nullptr;
  const std::string qobName = qob ? obst(qob) : "";
  s.queryText = qobName + "|" + residueList(s.query.data(), nullptr, s.n) + "|";
  append2sout(nullptr);
  append2sout("tob|tre|dis|ang|rms|qob|qre\n");
  int total = 0, objects = 0;
  for (S_OB* ob = sh->firstObject; ob && !s.stop; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (interrupted()) break;
    void* mark = banew(8);
    const int hits = searchObject(s, ob, bit, warn);
    if (mark) bfree(mark);
    if (s.stop) break;
    if (info) wrou(" Info> %s : %d hit%c found\n", ob->name, hits, hits == 1 ? ' ' : 's');
    total += hits;
    if (hits) objects++;
  }
  setSettingInteger("i_out", total);
  if (info) {
    wrou(" Info> query: %s", qobName.c_str());
    for (int i = 0; i < s.n; i++) {
      const S_RE* r = s.query[static_cast<size_t>(i)];
      wrou("%s%s/%s", i ? "," : "", r->ml ? r->ml->name : "", renu(r));
    }
    wrou(" %d hit%c found in %d objects. %s\n", total, total == 1 ? ' ' : 's', objects, kSyntax);
  }
  return 1;
}
