// Geometry check listings (see showchecks.h): the bond check over a
// selection, and the clash and hydrogen-bond listings read from the
// interaction lists of the current object, built for the run with the
// terms they need and the settings put back on every path.
#include "engine/io/write/showchecks.h"

#include <cmath>
#include <unordered_map>

#include "engine/forcefield/energy/pairlists.h"
#include "engine/forcefield/energy/termstack.h"
#include "engine/objects/build/acceptors.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/hbondtest.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace showchecks {

const int kOutSlot = 4;  // as_out
// Index in sh->terms of the entry whose active flag shClash clears while mksfli builds the lists.
const int kHbTerm = 2;


// l_info switched off for a quiet run and put back when the run ends.
struct QuietInfo {
  // Stays null when the run isn't quiet or no l_info record is found; the destructor then changes
  // nothing.
  S_VALO* info = nullptr;
  unsigned char saved = 0;
  explicit QuietInfo(bool quiet) {
    // The record is looked up only for a quiet run, because || stops at !quiet before the
    // assignment.
    if (!quiet || !(info = static_cast<S_VALO*>(settingRecord("l_info", WD_LOGICAL)))) return;
    saved = info->value;
    info->value = 0;
  }
  ~QuietInfo() {
    if (info) info->value = saved;
  }
};

bool wordGiven(int code) { return sh->keywordGiven[code] != 0; }
// Sets the atom's bit for slot and leaves the other slots' bits alone; marking an atom twice does
// no harm.
void mark(S_AT* a, int slot) { a->selMask |= 1u << slot; }
void startOut() {
  zcslat(kOutSlot);
  sh->slotLevel[kOutSlot] = LEVEL_ATOM;
}
void endOut() {
  sh->slotLevel[kOutSlot] = LEVEL_ATOM;
  a_ascend(kOutSlot);
}

bool ionOrMetal(const S_AT* a) {
  // An atom without a code record counts as type 0, so it is neither ion nor metal.
  const int t = a->code ? a->code->mmffType : 0;
  return t == 87 || t == 88 || t >= 92;
}
bool canBeHydrogen(const S_AT* a) { return a->name[0] == 'h' || ionOrMetal(a); }

// The first non-virtual atom bonded to h; null when none.
S_AT* donorOf(const S_AT* h) {
  for (int i = 0; h->nb && h->nb[i]; ++i)
    if (!isVirtual(h->nb[i])) return h->nb[i];
  return nullptr;
}

}  // namespace showchecks

// Walks the atoms of slot s and measures each bond it meets by squared distance. Marks in o are
// set whether or not mute is given; mute only drops the lines for single faults, while the closing
// summary depends on l_info.
int shBondInfo(int s, int o, unsigned long long options) {
  using namespace showchecks;
  if (options & KF_info) {
    wrou(" %s\n", " Syntax:\n  show bond [<as>] [mute] [l_info=no]\n");
    return 1;
  }
  const bool mute = options & KF_mute;
  if (o > 0) {
    zcslat(o);
    sh->slotLevel[o] = LEVEL_ATOM;
  }
  const uint32_t bit = 1u << s;
  long long bonds = 0, bad = 0, over = 0, atoms = 0;
  // Chain places of the object being walked: a bond inside the selection
  // is visited once, from its earlier atom.
  std::unordered_map<const S_AT*, long long> place;
  const S_OB* placed = nullptr;
  for (S_AT* a = fnNextAtom(nullptr, s); a && !sh->pagerStop; a = fnNextAtom(a, s)) {
    const S_OB* ob = a->re && a->re->ml ? a->re->ml->ob : nullptr;
    // The map is rebuilt whenever the walk enters another object, so places compare only within
    // one object.
    if (ob != placed) {
      place.clear();
      long long k = 0;
      for (S_AT* b = ob ? obFirstAtom(ob) : nullptr; b; b = b->next) place[b] = k++;
      placed = ob;
    }
    if (isVirtual(a)) continue;
    ++atoms;
    int visited = 0;
    for (int i = 0; a->nb && a->nb[i]; ++i) {
      S_AT* p = a->nb[i];
      if (isVirtual(p)) continue;
      // A partner outside the selection lacks the bit and is taken from this side. With both
      // selected, places 3 and 7 say, the bond is measured at atom 3 and skipped at atom 7.
      if ((p->selMask & bit) && place[p] <= place[a]) continue;
      const double dx = a->x - p->x, dy = a->y - p->y, dz = a->z - p->z;
      const double d2 = dx * dx + dy * dy + dz * dz;
      // Limits are compared as squares, so the root is taken only for printing. Two radii of 1.7
      // give h = 2.38 and h * h = 5.66: a bond of 2.5 (6.25) is too long, and one of 0.5 (0.25)
      // falls under 0.36 = 0.6 squared.
      const double h = 0.7 * (vdwRadius(a) + vdwRadius(p));
      const bool tooLong = d2 > h * h, tooShort = d2 < 0.36;
      if (tooLong || tooShort) {
        if (o > 0) mark(a, o), mark(p, o);
        ++bad;
        if (!mute)
          wrou(" bad bond> %-22s %-22s %8.2f %s%s\n", atst(a), atst(p), std::sqrt(d2), tooLong ? "is too long" : "",
               tooShort ? "is too short" : "");
      }
      ++visited;
      ++bonds;
    }
    if (visited > 4) {
      if (o > 0) mark(a, o);
      ++over;
      if (!mute) wrou(" bad bond number> %s has %d bonds\n", atst(a), visited);
    }
  }
  if (o > 0) a_ascend(o);
  setSettingInteger("i_out", bonds);
  setSettingInteger("i_2out", bad);
  // Without bonds the fraction is 0 instead of a division by zero. 200 bonds with 3 bad ones and 1
  // over-bonded atom give 0.02.
  const double fraction = bonds ? static_cast<double>(bad + over) / static_cast<double>(bonds) : 0;
  setSettingReal("r_out", fraction);
  if (settingOn("l_info"))
    wrou(" Info> %lld bonds (i_out) for %lld atoms. %lld (i_2out) bad bonds, %lld over-bonded atoms. error fraction "
         "%f (r_out)\n",
         bonds, atoms, bad, over, fraction);
  return 1;
}

// The sign of the number picks the test: negative is a fraction of the radius sum, otherwise it is
// a distance. Pairs come from the lists mksfli builds on the atoms' vk records.
int shClash(int flag) {
  using namespace showchecks;
  // Zeroed before any check can fail, so an error return doesn't leave the count of an earlier
  // run.
  setSettingInteger("i_out", 0);
  if (flag) startOut(), a_ascend(kOutSlot);
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  const S_CMWD* w = gecmnu();
  double c = w ? w->real : -settingReal("clashThreshold", 0.82);
  // A positive number below 1.2 is taken as a fraction: 0.8 becomes -0.8, while 3.0 stays a
  // distance. Zero also stays a distance, and then no pair can be under the limit.
  if (c > 0 && c < 1.2) {
    c = -c;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3900] vek assumes that you wanted to use a fractional limit '-%f', instead of a fixed "
             "distance. Auto-correcting.. %s ",
             -c, "Syntax: \n\tshow clash <as1> <as2> <-r_vwDistFraction>\n\tshow clash <as1> <as2> <r_distance>\n");
  }
  const bool fraction = c < 0;
  const double limit = std::fabs(c);
  const int a = gecmsl(0), b = gecmsl(0);
  const bool mute = wordGiven(cm_mute);
  QuietInfo quiet(mute);
  const unsigned char hb = sh->terms[kHbTerm].active;
  sh->terms[kHbTerm].active = 0;
  const int built = mksfli(a, b, mute ? KF_mute : 0ULL);
  // Put back before built is tested, so a failed build restores the term too.
  sh->terms[kHbTerm].active = hb;
  if (!built) return 0;
  long long count = 0;
  auto test = [&](S_AT* u, S_AT* j, double share) {
    const double e = std::sqrt(fuatdisq(u, j));
    // For a fixed distance v is 1 and share has no effect. As a fraction of 0.82 with radii 1.7
    // and 1.7, the limit is 2.788 at share 1 and 2.23 at share 0.8; the last printed column is e /
    // v, the value held against limit.
    const double v = fraction ? share * (vdwRadius(u) + vdwRadius(j)) : 1;
    if (!(e < limit * v)) return;
    if (flag) mark(u, kOutSlot), mark(j, kOutSlot);
    ++count;
    if (!mute) wrou(" clash> %s \t%s  \t%.3f \t%.3f\n", atst(u), atst(j), e, e / v);
  };
  for (S_AT* u = obFirstAtom(sh->cuob); u && !sh->pagerStop; u = u->next) {
    if (!u->vk) continue;
    // vwList holds pairs of first and last atom, ended by a null first. Each pair stands for the
    // whole stretch of the next chain between them, both ends included; the !j->next test ends the
    // loop if the chain runs out first.
    void** run = static_cast<void**>(u->vk->vwList);
    for (; run && run[0]; run += 2)
      for (S_AT* j = static_cast<S_AT*>(run[0]);; j = j->next) {
        test(u, j, 1.0);
        if (j == run[1] || !j->next) break;
      }
    // list14 names single atoms up to a null, and these pairs are allowed closer contact through
    // the 0.8 share.
    for (S_AT** p = static_cast<S_AT**>(u->vk->list14); p && *p; ++p) test(u, *p, 0.8);
  }
  setSettingInteger("i_out", count);
  if (flag) endOut();
  return 1;
}

// The quality is an angle factor from 0 to 2 times a distance factor from 0 to 1, then the
// optional weights. x is tried first as the hydrogen; when neither atom qualifies, distance and
// angle are left unwritten.
double calc_hbond_ij(S_AT_* x, S_AT_* y, double* distance, double* angle, unsigned long long flags, double r0) {
  using namespace showchecks;
  S_AT* h = canBeHydrogen(x) ? x : canBeHydrogen(y) ? y : nullptr;
  if (!h) return 0;
  S_AT* acc = h == x ? y : x;
  S_AT* donor = donorOf(h);
  const bool donorFactor = donor && (flags & HB_DONOR_AREA);
  double bondAngle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  const int n = calcAcceptorParams(acc, &bondAngle, &step, &r1, &r2);
  // Stays at 9999 when no acceptor centre can be built, which drives the distance factor to
  // practically zero for ordinary r0.
  double d = 9999;
  for (int i = 1; i <= n; ++i) {
    S_AT centre{};
    if (!aftoco(r2, r1, acc, &centre, 0.0, i * step, bondAngle, 1.0)) continue;
    d = std::fmin(d, std::sqrt(fuatdisq(h, &centre)));
  }
  // Full quality up to half of r0, then a Gaussian fall. With r0 = 1.6, d = 0.8 gives 1 and d =
  // 2.4 gives exp(-1), about 0.37.
  const double g = d - 0.5 * r0;
  const double fd = g > 0 ? std::exp(-g * g / (r0 * r0)) : 1;
  double theta = 3.1415926535897403, r = 0;
  // Without a donor, or when cotoap fails, the angle counts as straight and so costs no quality.
  if (donor && !cotoap(donor, h, acc, &r, &theta)) theta = 3.1415926535897403;
  if (angle) *angle = theta;
  double psi = M_PI - theta;
  if (flags & HB_SHARP) psi *= settingReal("GRAPHICS.hbondAngleSharpness", 1.7);
  // Past pi the cosine would rise again, so a sharpened deviation is cut to 0 there. An angle of
  // 120 degrees deviates by 60 and gives 1.5; sharpened by 1.7 it deviates by 102 and gives about
  // 0.79.
  const double af = psi <= M_PI ? 1 + std::cos(psi) : 0;
  double q = af * fd;
  if ((flags & HB_NITROGEN) && acc->name[0] == 'n') q *= 1.25;
  if (donorFactor) q *= donor->area;
  if (settingOn("l_bug"))
    wrou(" hb_exact> H=%s A=%s nac= %d d= %.1f angle= %.1f qf= %.1f\n", atst(h), atst(acc), n, d, theta * 180 / M_PI,
         q);
  if ((flags & HB_UPDATE) && h->vk) {
    S_VK* hv = h->vk;
    const float fq = static_cast<float>(q);
    // An ion or metal adds up all its partners, whereas a hydrogen keeps just its best one.
    if (ionOrMetal(h)) {
      hv->hbSum += fq;
      if (acc->vk) acc->vk->hbSum += fq;
    } else if (q > hv->hbSum) {
      // The old partner gives back what this hydrogen had added before the new one is credited. If
      // A held 0.5 and B now scores 0.9, A loses 0.5, B gains 0.9 and the hydrogen's sum becomes
      // 0.9.
      if (hv->hbPartner && hv->hbPartner->vk) hv->hbPartner->vk->hbSum -= hv->hbSum;
      hv->hbPartner = acc;
      hv->hbSum = fq;
      if (acc->vk) acc->vk->hbSum += fq;
    }
  }
  if (distance) *distance = d;
  return q;
}

int shHbond() {
  using namespace showchecks;
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  const bool mute = wordGiven(cm_mute), exact = wordGiven(cm_exact), sharp = wordGiven(cm_new), field = wordGiven(cm_field);
  startOut();
  const S_CMWD* w = gecmnu();
  // A negative number is a factor on the radius sum, as in shClash, but here small positive
  // numbers stay distances.
  double t = w ? w->real : exact ? 1.6 : 2.5;
  const bool scaled = t < 0;
  t = std::fabs(t);
  const int a = gecmsl(0), b = gecmsl(0);
  QuietInfo quiet(mute);
  pushTerms(sh->terms);
  setEnergyTerms("hb", TERMS_RESET);
  const int built = mksfli(a, b, mute ? KF_mute : 0ULL);
  // The caller's terms return right after the build, ahead of the test of built, so the early
  // return can't leave the hb set active.
  popTerms(sh->terms);
  if (!built) return 0;
  // calc_hbond_ij compares with and subtracts from the stored sums, so values left by an earlier
  // run must be cleared first.
  if (exact)
    for (S_AT* p = obFirstAtom(sh->cuob); p; p = p->next)
      if (p->vk) p->vk->hbSum = 0, p->vk->hbPartner = nullptr;
  const unsigned long long flags = HB_UPDATE | (sharp ? HB_SHARP | HB_NITROGEN : 0ULL) | (field ? HB_DONOR_AREA : 0ULL);
  long long count = 0;
  for (S_AT* p = obFirstAtom(sh->cuob); p && !sh->pagerStop; p = p->next) {
    if (!p->vk) continue;
    for (S_AT** hp = static_cast<S_AT**>(p->vk->hbList); hp && *hp; ++hp) {
      S_AT* h = *hp;
      double d2;
      if (exact) {
        double dist = 0, ang = 0;
        calc_hbond_ij(p, h, &dist, &ang, flags, t);
        // In the exact form the hydrogen's distance to the nearest acceptor centre replaces the
        // distance between the atoms, both for isHbond and in the printed line.
        d2 = dist * dist;
      } else {
        d2 = fuatdisq(p, h);
      }
      const double u = scaled ? t * (vdwRadius(p) + vdwRadius(h)) : t;
      double dev = 0, dist = 0;
      if (!isHbond(p, h, &dev, &dist, d2, u)) continue;
      mark(p, kOutSlot), mark(h, kOutSlot);
      ++count;
      if (!mute) wrou(" hb> %s \t| \t%s  \t%.3f\n", atst(p), atst(h), std::sqrt(d2));
    }
  }
  endOut();
  setSettingInteger("i_out", count);
  return 1;
}
