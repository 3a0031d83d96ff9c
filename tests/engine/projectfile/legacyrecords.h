// Object records of the older layouts written by hand, for the legacy
// reader's tests and fuzz seeds: short-form records of any short version
// and old-form records of the four old versions, Cartesian or with
// internal coordinates. No test framework.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_LEGACYRECORDS_H
#define VKB_TESTS_ENGINE_PROJECTFILE_LEGACYRECORDS_H

#include <string>
#include <vector>

#include "tests/engine/objects/model/objbuild.h"

namespace legacyrecords {

using objbuild::Bytes;

// A short-form record of version s: one molecule, residues of the given
// atom counts, atoms by table byte; bonds only for version 2 and up, as
// relative offsets per atom (0 ends a list, the last end is not stored).
struct ShortRecord {
  int s = 2;
  int kind = 1;
  std::vector<std::vector<int>> residues{{18, 2, 1}, {27, 2}};  // atom bytes
  std::vector<std::vector<int>> bonds;  // per residue, stored entries
  std::string bytes() const {
    Bytes b;
    b.i4(77899).u1(s).u1(kind).f4(2.0f).f8(0.5).i2(10).i2(0).i2(-4).text("short one");
    int atoms = 0;
    for (const auto& r : residues) atoms += static_cast<int>(r.size());
    b.i4(1).i4(static_cast<int>(residues.size())).i4(atoms);
    b.u1(1).u1(0).u1(0).u1('A').text("m");
    for (size_t i = 0; i < residues.size(); i++) {
      const auto& r = residues[i];
      std::vector<int> list = i < bonds.size() ? bonds[i] : std::vector<int>();
      int nb = list.empty() ? 0 : static_cast<int>(list.size()) + 1 - static_cast<int>(r.size());
      if (s == 0) b.i4(0).i4(0);
      else if (s == 1) b.i4(0).u1(0);
      else b.u1(0).u1(0);
      b.i2(static_cast<int>(i) + 1).u1(1);
      if (s == 0) b.u1(0);
      b.u1(' ').u1(0).u1('_');
      if (s == 0) b.u1(0).text("ala");
      else b.raw("ala\0", 4);
      if (s < 2) b.i4(static_cast<int>(r.size())).i4(nb);
      else b.u1(static_cast<int>(r.size())).u1(nb);
      for (int e : list) b.u1(e & 0xff);
    }
    bool first = true;
    for (const auto& r : residues) {
      bool start = !first;
      for (int c : r) {
        if (start) b.u1(255);
        start = false;
        b.u1(c).i2(1).i2(2).i2(3);
      }
      first = false;
    }
    return b.b;
  }
};

// An old-form record of old version v, one molecule with one residue of n
// atoms and the given occupancies; full: with internal coordinates, each
// atom hanging on the one before; without symmetry: a space-group count
// of 0, which ends the symmetry fields.
inline std::string oldRecord(int v, const std::vector<float>& occ, const char* remark = "old form",
                             bool full = false, bool symmetry = true) {
  Bytes b;
  int n = static_cast<int>(occ.size());
  b.i4(77880 - v).u1(full ? 0 : 1).f4(1.5f).text(remark);
  if (v != 3) b.text("maker");
  if (v != 3 && symmetry) b.text("P 1").i4(1).f4(10).f4(10).f4(10).f4(1).f4(1).f4(1);
  if (v != 3 && !symmetry) b.i4(0);
  b.i4(1).i4(1).i4(n);
  b.u1(1).u1(0).u1(0).u1('A').text("m");
  b.i4(0).i4(0).i2(7).u1(1).u1(0).u1(' ').u1(0).u1('_');
  if (v == 0) b.u1(3);
  b.text("gly").i4(n);
  if (!full) b.i4(0);
  for (int i = 0; i < n; i++) {
    b.i4(60).i4(i + 1 < n ? i + 1 : -1).i4(0).f8(i).f8(1).f8(2).f4(0.5f).f4(30.0f).f4(occ[i]);
    b.text(i == 0 ? "n" : "ca").u1(1);
    if (v == 0) b.u1(0xff);
    if (v <= 1) b.u1(0);
    b.u1('B');
    if (v <= 2) b.i4(0);
    if (full) {
      b.i4(i - 1).i4(-1).i4(0);
      if (v <= 1) b.i4(0);
      b.f8(0.5).f8(1.9).f8(1.5).u1(1).u1(2).u1(3).u1(1).u1(1).u1(1).u1(1);
      b.text("phi").text("ang").text("bnd");
    }
  }
  if (v == 3 && symmetry) b.text("").i4(0).f4(0).f4(0).f4(0).f4(0).f4(0).f4(0);
  if (v == 3 && !symmetry) b.i4(0);
  return b.b;
}

}  // namespace legacyrecords

#endif
