// Tests of the best superposition by chemistry: a ring whose second copy
// is renumbered by its mirror symmetry and moved (the best RMSD over the
// symmetry mappings against numpy's least-squares fit), the in-place
// deviation, one chosen mapping without a fit, the third selection, the
// common-substructure route, the size limits and the byte outputs that
// cannot hold an index, the per-pair deviations, and the array form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "base/values/kivstring.h"
#include "chem/shell/bestsuper.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/chem/shell/atomsfixture.h"

namespace bestsuper_test {

using atomsfixture::AtomsTest;
using atomsfixture::moleculeAtoms;
using atomsfixture::PdbAtom;
using testscript::drain;

const double kNoFit = 1.8446743523953730e19;

// A rigid motion (a rotation about a skew axis and a shift) with a small
// offset per atom so that no fit is exact.
std::vector<PdbAtom> moved(const std::vector<PdbAtom>& v) {
  std::vector<PdbAtom> out;
  const double c = std::cos(0.7), s = std::sin(0.7);
  int k = 0;
  for (const PdbAtom& a : v) {
    const double e = 0.03 * ((k * 7) % 5 - 2), f = 0.02 * ((k * 3) % 4 - 1.5);
    const double x = c * a.x - s * a.y + 4 + e, y = s * a.x + c * a.y - 1 + f, z = a.z + 2 - e;
    out.push_back({a.name, ' ', x, y, z});
    k++;
  }
  return out;
}

// The ring with a methyl; the copy carries the coordinates of c6, c5 on
// c2, c3 (and back): the same molecule numbered through its mirror.
// A ring puckered at c2 and c3 only, so that its chemical mirror is no
// rigid motion of it.
std::vector<PdbAtom> puckered() {
  std::vector<PdbAtom> v = atomsfixture::ring6(true);
  v[1].z += 0.4, v[2].z -= 0.3;
  return v;
}

std::vector<PdbAtom> mirrored() {
  std::vector<PdbAtom> v = puckered();
  std::swap(v[1].x, v[5].x), std::swap(v[1].y, v[5].y), std::swap(v[1].z, v[5].z);
  std::swap(v[2].x, v[4].x), std::swap(v[2].y, v[4].y), std::swap(v[2].z, v[4].z);
  return moved(v);
}

// The RMSD after the least-squares fit of q onto p by numpy (Kabsch).
double numpyRmsd(const std::vector<S_AT*>& p, const std::vector<S_AT*>& q) {
  std::string a, b;
  char buf[100];
  for (size_t k = 0; k < p.size(); k++) {
    std::snprintf(buf, sizeof buf, "[%.6f,%.6f,%.6f],", p[k]->x, p[k]->y, p[k]->z);
    a += buf;
    std::snprintf(buf, sizeof buf, "[%.6f,%.6f,%.6f],", q[k]->x, q[k]->y, q[k]->z);
    b += buf;
  }
  const std::string cmd =
      "/usr/bin/python3 -c 'import numpy as n\n"
      "P=n.array([" + a + "]);Q=n.array([" + b + "])\n"
      "P-=P.mean(0);Q-=Q.mean(0)\n"
      "u,s,vt=n.linalg.svd(Q.T@P);d=n.sign(n.linalg.det(u@vt))\n"
      "e=(P*P).sum()+(Q*Q).sum()-2*(s[0]+s[1]+d*s[2])\n"
      "print(\"%.9f\"%n.sqrt(max(e,0)/len(P)))'";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return -1;
  double r = -1;
  if (std::fscanf(f, "%lf", &r) != 1) r = -1;
  pclose(f);
  return r;
}

// The bonds as the ring's chemistry has them (the distance rules would
// read the puckered ring as a cyclohexene): six aromatic ring bonds and a
// single bond to the seventh atom.
void aromaticRing(S_ML* ml) {
  std::vector<S_AT*> v = moleculeAtoms(ml);
  for (int k = 0; k < 6; k++) atomsfixture::setCode(v[k], v[(k + 1) % 6], 4);
  if (v.size() > 6) atomsfixture::setCode(v[0], v[6], 1);
}

class BestSuper : public AtomsTest {
protected:
  S_ML* a = nullptr;
  S_ML* b = nullptr;
  // Object a in slot 1, object b in slot 2.
  void load(const std::vector<PdbAtom>& first, const std::vector<PdbAtom>& second) {
    a = readHet("first", "TOL", first);
    b = readHet("second", "TOL", second);
    ASSERT_TRUE(a && b);
    for (S_AT* x : moleculeAtoms(a)) x->selMask |= 2u;
    for (S_AT* x : moleculeAtoms(b)) x->selMask |= 4u;
    ptobna("first")->selMask |= 2u;
    ptobna("second")->selMask |= 4u;
    aromaticRing(a);
    aromaticRing(b);
  }
  int super(int slotC, unsigned long long options, int mapping, double* d, unsigned char* ma = nullptr,
            unsigned char* mb = nullptr, double* rm = nullptr) {
    drain(out), drain(err);
    testing::internal::CaptureStderr();
    int n = chemical_best_super(1, 2, slotC, nullptr, nullptr, nullptr, nullptr, d, rm, options, ma, mb, mapping);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    return n;
  }
};

// The copy numbered through the mirror: the in-order pairing is poor, the
// best mapping is numpy's fit of the mirrored pairing, and the paired
// atoms carry the same names crosswise.
TEST_F(BestSuper, BestMappingIsTheLowestFitOverTheSymmetry) {
  load(puckered(), mirrored());
  const std::vector<S_AT*> pa = moleculeAtoms(a), pb = moleculeAtoms(b);
  ASSERT_EQ(pa.size(), 7u);
  ASSERT_EQ(pb.size(), 7u);
  std::vector<S_AT*> crossed = {pb[0], pb[5], pb[4], pb[3], pb[2], pb[1], pb[6]};
  const double inOrder = numpyRmsd(pa, pb), best = numpyRmsd(pa, crossed);
  ASSERT_GE(best, 0) << "python3 with numpy is needed";
  ASSERT_GT(inOrder, best + 0.1);
  setLogical("l_info", 1);
  double d = 0, rm[16] = {0};
  unsigned char ma[8], mb[8];
  ASSERT_EQ(super(-1, 0, -1, &d, ma, mb, rm), 7) << reported;
  EXPECT_NEAR(d, best, 1e-4);
  EXPECT_NE(printed.find(" Info> permutations processed = 2\n"), std::string::npos) << printed;
  for (int k = 0; k < 7; k++) {
    const std::string na = pa[ma[k]]->name, nb = pb[mb[k]]->name;
    const int i = na[na.find_first_of("1234567")] - '1', j = nb[nb.find_first_of("1234567")] - '1';
    EXPECT_EQ(j, (i == 0 || i == 3 || i == 6) ? i : 6 - i) << na << " " << nb;
  }
  // The matrix carries b's paired atoms onto a's.
  double worst = 0;
  for (int k = 0; k < 7; k++) {
    const S_AT* p = pa[ma[k]];
    const S_AT* q = pb[mb[k]];
    const double x = rm[0] * q->x + rm[1] * q->y + rm[2] * q->z + rm[3];
    const double y = rm[4] * q->x + rm[5] * q->y + rm[6] * q->z + rm[7];
    const double z = rm[8] * q->x + rm[9] * q->y + rm[10] * q->z + rm[11];
    worst = std::max(worst, std::sqrt((x - p->x) * (x - p->x) + (y - p->y) * (y - p->y) + (z - p->z) * (z - p->z)));
  }
  EXPECT_LT(worst, 0.2);
}

// Options and mapping numbers against the deviation they leave.
TEST_F(BestSuper, InPlaceAndChosenMappings) {
  std::vector<PdbAtom> same = atomsfixture::ring6(true), shifted = same;
  for (PdbAtom& p : shifted) p.x += 3, p.y -= 4;  // every pair 5 apart
  load(same, shifted);
  struct Case {
    unsigned long long options;
    int mapping;
    int pairs;
    double rmsd;
  } cases[] = {
      {0, -1, 7, 0},                // fitted: the copy lies exactly on the first
      {BS_INPLACE, -1, 7, 5},       // as they stand
      {0, 1, 7, kNoFit},            // one mapping, no fit
      {0, 5, 7, kNoFit},            // beyond the mappings: the first, no fit
  };
  for (const Case& c : cases) {
    double d = -1;
    EXPECT_EQ(super(-1, c.options, c.mapping, &d), c.pairs) << c.options << " " << c.mapping << reported;
    if (c.rmsd == kNoFit) {
      EXPECT_EQ(d, kNoFit);
    } else {
      EXPECT_NEAR(d, c.rmsd, 2e-3) << c.options << " " << c.mapping;
    }
  }
}

// The third selection restricts the fit; none of its atoms on either side
// refuses.
TEST_F(BestSuper, ThirdSelection) {
  load(puckered(), mirrored());
  double d = 0;
  EXPECT_EQ(super(3, 0, -1, &d), 0);
  EXPECT_NE(reported.find("Third selection is empty\n"), std::string::npos) << reported;
  std::vector<S_AT*> pa = moleculeAtoms(a);
  for (int k = 0; k < 4; k++) pa[k]->selMask |= 8u;
  EXPECT_EQ(super(3, BS_DEVIATIONS, -1, &d), 7) << reported;
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_2out", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_EQ(r->size, 4);
  double sum = 0;
  for (int k = 0; k < 4; k++) sum += r->pt[k] * r->pt[k];
  EXPECT_NEAR(std::sqrt(sum / 4), d, 1e-4);
}

// Pyridine onto chlorobenzene: neither holds the other, the common
// substructure gives the pairs.
TEST_F(BestSuper, CommonSubstructureRoute) {
  std::vector<PdbAtom> pyridine = atomsfixture::ring6(false), chloro = atomsfixture::ring6(true);
  pyridine[0].name = " N1 ";
  chloro[6].name = "CL7 ";
  load(pyridine, moved(chloro));
  setLogical("l_info", 1);
  double d = 0;
  const int n = super(-1, 0, -1, &d);
  EXPECT_GE(n, 3) << reported;
  EXPECT_LE(n, 6);
  EXPECT_NE(printed.find(" Info> maximum common substructure mode\n"), std::string::npos) << printed;
  EXPECT_LT(d, 0.2);
}

// Chains of carbons as chemicals: above 500 atoms a side is refused; a
// 300-atom chain pairs, but its indices above 255 cannot be written as
// bytes and fail the call instead of wrapping.
TEST_F(BestSuper, SizeLimitsAndByteOutputs) {
  struct Case {
    int atoms;
    bool maps;
    int pairs;
    const char* message;
  } cases[] = {
      {501, false, 0, "molecule is too large\n"},
      {300, false, 300, nullptr},
      {300, true, 0, "molecule is too large\n"},
      {200, true, 200, nullptr},
  };
  for (const Case& c : cases) {
    Chemical x(KivString(std::string(static_cast<size_t>(c.atoms), 'C').c_str()), nullptr);
    ASSERT_FALSE(x.isNull());
    for (int i = 0; i < x->nAtoms(); i++) x->atom(i).x = 1.5f * i, x->atom(i).y = (i % 2) * 0.8f;
    std::vector<unsigned char> ma(600), mb(600);
    double d = -1;
    drain(err);
    testing::internal::CaptureStderr();
    const int n = chemical_best_super(-1, -1, -1, nullptr, nullptr, x.data(), x.data(), &d, nullptr, BS_INPLACE,
                                      c.maps ? ma.data() : nullptr, c.maps ? mb.data() : nullptr, -1);
    const std::string e = testing::internal::GetCapturedStderr() + drain(err);
    EXPECT_EQ(n, c.pairs) << c.atoms;
    if (c.message) {
      EXPECT_NE(e.find(c.message), std::string::npos) << c.atoms << e;
    } else {
      EXPECT_EQ(d, 0) << c.atoms;
    }
    if (c.maps && n > 0) {
      for (int k = 0; k < n; k++) EXPECT_EQ(ma[k], mb[k]);
    }
  }
}

// The array form: a null entry and a flat chemical give 999, a 3D copy of
// the template its RMSD.
TEST_F(BestSuper, ArrayForm) {
  Chemical t(KivString("CCO"), nullptr), flat(KivString("CCO"), nullptr);
  ASSERT_FALSE(t.isNull());
  const float xyz[3][3] = {{0, 0, 0}, {1.5f, 0, 0.2f}, {2.1f, 1.3f, 0}};
  for (int i = 0; i < 3; i++) t->atom(i).x = xyz[i][0], t->atom(i).y = xyz[i][1], t->atom(i).z = xyz[i][2];
  Chemical copy = t.makeCopy();
  for (int i = 0; i < 3; i++) copy->atom(i).x += 2;
  ChemicalData* list[3] = {copy.data(), nullptr, flat.data()};
  double out[3] = {0, 0, 0};
  chemical_best_super_mutli(list, 3, -1, nullptr, t.data(), out, 0);
  EXPECT_NEAR(out[0], 0, 1e-4);
  EXPECT_EQ(out[1], 999);
  EXPECT_EQ(out[2], 999);
}

}  // namespace bestsuper_test
