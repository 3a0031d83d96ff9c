// Tests of the best superposition by chemistry: a ring whose second copy
// is renumbered by its mirror symmetry and moved (the best RMSD over the
// symmetry mappings against numpy's least-squares fit), the in-place
// deviation, one chosen mapping without a fit, the third selection, the
// common-substructure route, the superimpose command on conformations
// renumbered by a symmetry (against the peer library's best RMSD), the
// mappings left unfitted by their lower bounds against fitting all of
// them, the size limits and the byte outputs that cannot hold an index,
// the per-pair deviations, and the array form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "base/io/kivfd.h"
#include "base/values/kivstring.h"
#include "chem/shell/bestsuper.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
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
      {BS_ROBUST, -1, 7, 0},        // the outlier-resistant fit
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

// A carboxylate drawn with one C=O and one charged C-O: the copy carries
// the two oxygens' places swapped. Only the symmetry form, in which both
// oxygens are alike, lets the swap be tried; the fit is then exact and the
// oxygens pair crosswise.
TEST_F(BestSuper, CarboxylateOxygensSwap) {
  Chemical a(KivString("CC(=O)[O-]"), nullptr);
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a->nAtoms(), 4);
  const float xyz[4][3] = {{0, 0, 0}, {1.5f, 0, 0}, {2.2f, 1.1f, 0}, {2.2f, -1.1f, 0.3f}};
  for (int i = 0; i < 4; i++) a->atom(i).x = xyz[i][0], a->atom(i).y = xyz[i][1], a->atom(i).z = xyz[i][2];
  Chemical b = a.makeCopy();
  std::swap(b->atom(2).x, b->atom(3).x), std::swap(b->atom(2).y, b->atom(3).y);
  std::swap(b->atom(2).z, b->atom(3).z);
  for (int i = 0; i < 4; i++) b->atom(i).y += 2;
  double d = -1;
  unsigned char ma[4], mb[4];
  ASSERT_EQ(chemical_best_super(-1, -1, -1, nullptr, nullptr, a.data(), b.data(), &d, nullptr, 0, ma, mb, -1), 4);
  EXPECT_NEAR(d, 0, 1e-3);
  for (int k = 0; k < 4; k++) {
    if (ma[k] >= 2) {
      EXPECT_EQ(mb[k], 5 - ma[k]) << k;
    }
  }
  // The caller's chemicals keep their charge and bond orders.
  EXPECT_NE(a->atom(3).common.charge, 0);
}

// The pharmacophore route: a copy matches its own query form after the
// fit; the array form gives its deviation and the unset value for a null
// chemical.
TEST_F(BestSuper, PharmacophoreRoute) {
  load(puckered(), moved(puckered()));
  double d = -1, rm[16] = {0};
  EXPECT_EQ(super(-1, BS_PHARMACOPHORE, -1, &d, nullptr, nullptr, rm), 7) << reported;
  EXPECT_LT(d, 0.1);
  int type = 0;
  fnimnaValue("r_2out", &type);
  EXPECT_EQ(type, WD_REAL);
  Chemical copy = chemical_from_as_li(4u, nullptr, nullptr, nullptr, false, HM_REMOVE, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(copy->nAtoms(), 7);
  ChemicalData* list[2] = {copy.data(), nullptr};
  S_VADBAY* r = chemical_pharm_super_multi(1, list, 2, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->size, 2);
  EXPECT_LT(r->pt[0], 0.1);
  EXPECT_EQ(r->pt[1], 3.4028234663852886e38);
}

// Two conformations of symmetric molecules (heavy atoms; the second
// renumbered by a symmetry of the graph), written by the peer library with
// its best RMSD over the symmetry and the RMSD of the pairing in file
// order: superimpose with chemical finds the former, without it the latter.
struct ConformerCase {
  const char* name;
  int atoms;
  double best, inOrder;
  const char* sd;
};
const ConformerCase kConformers[] = {
    {"tert-butylbenzene", 10, 0.087523, 1.087927,
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 10 10  0  0  0  0  0  0  0  0999 V2000\n"
     "   -1.9862   -1.0773   -0.2130 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.0946    0.0871   -0.0159 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.5030    1.1466   -1.0190 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.3893    0.6169    1.4071 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.3392   -0.1471   -0.0529 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.9809   -1.3578   -0.1109 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.3489   -1.5071   -0.1279 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.1524   -0.3686   -0.0809 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.5346    0.8509   -0.0216 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.1600    0.9756   -0.0067 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  2  1  0\n"
     "  2  3  1  0\n"
     "  2  4  1  0\n"
     "  2  5  1  0\n"
     "  5  6  2  0\n"
     "  6  7  1  0\n"
     "  7  8  2  0\n"
     "  8  9  1  0\n"
     "  9 10  2  0\n"
     " 10  5  1  0\n"
     "M  END\n"
     "$$$$\n"
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 10 10  0  0  0  0  0  0  0  0999 V2000\n"
     "   -1.5400    0.7910   -1.1880 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.1225   -0.1209   -0.0645 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.6711   -1.4857   -0.3088 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.5828    0.3756    1.2975 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.3578   -0.0828   -0.0157 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.1594   -1.1702   -0.1370 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.5260   -1.0063   -0.0653 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.1088    0.2343    0.1268 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.3043    1.3409    0.2505 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.9380    1.1571    0.1765 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  4  2  1  0\n"
     "  2  3  1  0\n"
     "  2  1  1  0\n"
     "  2  5  1  0\n"
     "  5 10  2  0\n"
     " 10  9  1  0\n"
     "  9  8  2  0\n"
     "  8  7  1  0\n"
     "  7  6  2  0\n"
     "  6  5  1  0\n"
     "M  END\n"
     "$$$$\n"
     ""},
    {"diphenylmethane", 13, 0.034913, 0.050955,
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 13 14  0  0  0  0  0  0  0  0999 V2000\n"
     "    0.1202    0.6395   -1.3142 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.2710    0.3678   -0.4406 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.9131   -0.8501   -0.5266 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.0009   -1.1882    0.2554 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.4859   -0.2746    1.1765 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.8507    0.9455    1.2700 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.7556    1.2776    0.4782 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.1703    0.2347   -0.7049 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.9292    1.0827    0.0719 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -3.1256    0.7399    0.6493 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -3.5995   -0.5365    0.4384 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -2.8918   -1.4352   -0.3277 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.6946   -1.0412   -0.8858 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  2  1  0\n"
     "  2  3  2  0\n"
     "  3  4  1  0\n"
     "  4  5  2  0\n"
     "  5  6  1  0\n"
     "  6  7  2  0\n"
     "  1  8  1  0\n"
     "  8  9  2  0\n"
     "  9 10  1  0\n"
     " 10 11  2  0\n"
     " 11 12  1  0\n"
     " 12 13  2  0\n"
     "  7  2  1  0\n"
     " 13  8  1  0\n"
     "M  END\n"
     "$$$$\n"
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 13 14  0  0  0  0  0  0  0  0999 V2000\n"
     "   -0.0041   -0.4952   -1.3881 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.2246   -0.1038   -0.6495 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.7502    1.1713   -0.6806 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -2.8924    1.4793    0.0291 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -3.5652    0.5526    0.7969 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -3.0376   -0.7212    0.8263 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.8956   -1.0393    0.1199 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.2324   -0.3022   -0.5844 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.7384   -1.3100    0.2283 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.8908   -1.1372    0.9804 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.5711    0.0581    0.9377 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.0655    1.0558    0.1298 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.9207    0.8964   -0.6228 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  8  1  0\n"
     "  8 13  2  0\n"
     " 13 12  1  0\n"
     " 12 11  2  0\n"
     " 11 10  1  0\n"
     " 10  9  2  0\n"
     "  1  2  1  0\n"
     "  2  7  2  0\n"
     "  7  6  1  0\n"
     "  6  5  2  0\n"
     "  5  4  1  0\n"
     "  4  3  2  0\n"
     "  9  8  1  0\n"
     "  3  2  1  0\n"
     "M  END\n"
     "$$$$\n"
     ""},
    {"p-cymene", 10, 0.042807, 0.397271,
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 10 10  0  0  0  0  0  0  0  0999 V2000\n"
     "   -2.6235   -0.3447    1.0894 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.8865   -0.4048   -0.2248 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -2.5140    0.6085   -1.1906 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.4412   -0.1982   -0.0938 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.0947    0.9652    0.4500 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.4515    1.0740    0.5342 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.3259    0.0948    0.1102 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.7933    0.2059    0.1982 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.7730   -1.0477   -0.4246 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.4093   -1.1921   -0.5252 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  2  1  0\n"
     "  2  3  1  0\n"
     "  2  4  1  0\n"
     "  4  5  2  0\n"
     "  5  6  1  0\n"
     "  6  7  2  0\n"
     "  7  8  1  0\n"
     "  7  9  1  0\n"
     "  9 10  2  0\n"
     " 10  4  1  0\n"
     "M  END\n"
     "$$$$\n"
     "\n"
     "     RDKit          3D\n"
     "\n"
     " 10 10  0  0  0  0  0  0  0  0999 V2000\n"
     "   -2.5880   -0.2409   -1.0906 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.9447   -0.3452    0.2782 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -2.5164    0.7807    1.1202 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.4776   -0.2257    0.2136 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.3264   -1.2425    0.6604 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.6998   -1.1872    0.6252 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.3099   -0.0625    0.1192 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    3.8007    0.0157    0.0728 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.5440    0.9776   -0.3384 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.1637    0.8954   -0.2910 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  3  2  1  0\n"
     "  2  1  1  0\n"
     "  2  4  1  0\n"
     "  4 10  2  0\n"
     " 10  9  1  0\n"
     "  9  7  2  0\n"
     "  7  8  1  0\n"
     "  7  6  1  0\n"
     "  6  5  2  0\n"
     "  5  4  1  0\n"
     "M  END\n"
     "$$$$\n"
     ""},
    {"mesitylene", 9, 0.022483, 0.044703,
     "\n"
     "     RDKit          3D\n"
     "\n"
     "  9  9  0  0  0  0  0  0  0  0999 V2000\n"
     "   -2.4690   -1.5564   -0.0115 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.1943   -0.7604   -0.0180 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.1887    0.6067   -0.1167 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.0414    1.3751   -0.1263 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.0770    2.8631   -0.2355 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.1706    0.7231   -0.0305 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.2075   -0.6677    0.0717 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.5436   -1.3218    0.1727 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.0338   -1.3915    0.0770 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  1  2  1  0\n"
     "  2  3  2  0\n"
     "  3  4  1  0\n"
     "  4  5  1  0\n"
     "  4  6  2  0\n"
     "  6  7  1  0\n"
     "  7  8  1  0\n"
     "  7  9  2  0\n"
     "  9  2  1  0\n"
     "M  END\n"
     "$$$$\n"
     "\n"
     "     RDKit          3D\n"
     "\n"
     "  9  9  0  0  0  0  0  0  0  0999 V2000\n"
     "   -1.8955   -2.1409   -0.0495 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.8916   -1.0356   -0.0255 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.4690   -1.3057   -0.0560 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    1.3833   -0.2737   -0.0333 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    2.8388   -0.5717   -0.0662 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "    0.8796    1.0167    0.0203 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.4748    1.2754    0.0503 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -0.9650    2.6767    0.1076 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "   -1.3952    0.2483    0.0278 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
     "  5  4  1  0\n"
     "  4  6  2  0\n"
     "  6  7  1  0\n"
     "  7  8  1  0\n"
     "  7  9  2  0\n"
     "  9  2  1  0\n"
     "  2  1  1  0\n"
     "  2  3  2  0\n"
     "  3  4  1  0\n"
     "M  END\n"
     "$$$$\n"
     ""},
};

TEST_F(BestSuper, SuperimposeCommandOverSymmetricConformations) {
  for (const ConformerCase& c : kConformers) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    const std::string path = home + "/pair.sdf";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.sd, f);
    std::fclose(f);
    run(("read mol \"" + path + "\"\nsuperimpose a_m. a_m_1. chemical\nprint r_out i_out\n").c_str());
    double r = 0;
    int n = 0;
    const size_t at = printed.rfind('\n', printed.size() - 2);
    ASSERT_EQ(std::sscanf(printed.c_str() + (at == std::string::npos ? 0 : at + 1), "%lf %d", &r, &n), 2)
        << c.name << printed << reported;
    EXPECT_NEAR(r, c.best, 1e-3) << c.name;
    EXPECT_EQ(n, c.atoms) << c.name;
    run("superimpose a_m. a_m_1.\nprint r_out\n");
    const size_t at2 = printed.rfind('\n', printed.size() - 2);
    ASSERT_EQ(std::sscanf(printed.c_str() + (at2 == std::string::npos ? 0 : at2 + 1), "%lf", &r), 1) << c.name;
    EXPECT_NEAR(r, c.inOrder, 1e-3) << c.name;
  }
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

// A regular hexagon of carbons in the plane, with an atom of element
// first (second) on its first carbon when given, and the same drawing
// turned by 30 degrees about its normal, moved, and shifted per atom by up
// to jitter. Without jitter every mapping of the ring fits exactly, so
// they all tie.
std::string ringPair(const char* first, const char* second, double jitter) {
  std::string sd;
  char line[100];
  for (int copy = 0; copy < 2; copy++) {
    const char* extra = copy ? second : first;
    const int atoms = extra ? 7 : 6;
    std::snprintf(line, sizeof line, "\n      test          3D\n\n%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms,
                  atoms);
    sd += line;
    for (int i = 0; i < atoms; i++) {
      const double t = (60.0 * (i % 6) + 30.0 * copy) * std::acos(-1.0) / 180, r = i < 6 ? 1.39 : 2.89;
      const double e = copy * jitter * ((i * 7) % 5 - 2) / 2, f = copy * jitter * ((i * 3) % 4 - 1.5) / 1.5;
      std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                    r * std::cos(t) + 2 * copy + e, r * std::sin(t) - copy + f, 0.5 * copy - e,
                    i < 6 ? "C" : extra);
      sd += line;
    }
    for (int i = 0; i < 6; i++) {
      std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", i + 1, (i + 1) % 6 + 1, i % 2 ? 2 : 1);
      sd += line;
    }
    if (extra) sd += "  1  7  1  0\n";
    sd += "M  END\n$$$$\n";
  }
  return sd;
}

// The mappings whose lower bound lies above a deviation already found are
// never fitted; with the trace on every mapping is. Both give the same
// deviation to the last bit, the same matrix and the same pairs, in both
// directions, also where mappings tie (the first of them wins) and where
// the pairs leave atoms out.
TEST_F(BestSuper, BoundedFitsAgreeWithFittingEveryMapping) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const ConformerCase& c : kConformers) pairs.emplace_back(c.name, c.sd);
  pairs.emplace_back("benzene", ringPair(nullptr, nullptr, 0));
  pairs.emplace_back("benzene moved apart", ringPair(nullptr, nullptr, 0.08));
  // No side holds the other: the pairs come from the common ring, not
  // every atom of the permuted side.
  pairs.emplace_back("phenol onto aniline", ringPair("O", "N", 0));
  pairs.emplace_back("phenol onto aniline moved apart", ringPair("O", "N", 0.08));
  for (const auto& named : pairs) {
    const std::string path = home + "/pair.sdf";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(named.second.c_str(), f);
    std::fclose(f);
    GVector<Chemical> read;
    {
      KivIn in(path.c_str(), 0, false);
      Chemical::readSDF(in, read, nullptr, nullptr);
    }
    ASSERT_EQ(read.size(), 2) << named.first;
    for (int dir = 0; dir < 2; dir++) {
      double d[2], rm[2][16];
      unsigned char ma[2][64], mb[2][64];
      int n[2];
      std::string trace;
      for (int traced = 0; traced < 2; traced++) {
        setLogical("l_info", traced);
        drain(out);
        n[traced] = chemical_best_super(-1, -1, -1, nullptr, nullptr, read[dir].data(), read[1 - dir].data(),
                                        &d[traced], rm[traced], 0, ma[traced], mb[traced], -1);
        trace = drain(out);
      }
      setLogical("l_info", 0);
      // There were mappings to leave out.
      const size_t at = trace.find("permutations processed = ");
      ASSERT_NE(at, std::string::npos) << named.first << trace;
      EXPECT_GE(std::atoi(trace.c_str() + at + 25), 2) << named.first << trace;
      if (named.first.find("onto") != std::string::npos) {
        EXPECT_NE(trace.find("maximum common substructure mode"), std::string::npos) << trace;
      }
      ASSERT_GT(n[0], 0) << named.first;
      ASSERT_EQ(n[0], n[1]) << named.first;
      EXPECT_EQ(d[0], d[1]) << named.first << " " << dir;
      for (int k = 0; k < 16; k++) EXPECT_EQ(rm[0][k], rm[1][k]) << named.first << " " << dir << " " << k;
      for (int k = 0; k < n[0]; k++) {
        EXPECT_EQ(ma[0][k], ma[1][k]) << named.first << " " << dir << " " << k;
        EXPECT_EQ(mb[0][k], mb[1][k]) << named.first << " " << dir << " " << k;
      }
      if (named.first == "benzene") {
        EXPECT_EQ(d[0], 0) << dir;
      }
    }
  }
}

}  // namespace bestsuper_test
