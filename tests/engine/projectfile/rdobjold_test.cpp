// Tests of the older object record layouts: the short form with its packed
// coordinates, compact integers and relative bonds, and the old form of the
// four old versions; every proper prefix of a record fails cleanly and
// leaves the shell as it was.
#include "engine/projectfile/rdobjold.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testshell.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "legacyrecords.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/ownedobjects.h"

namespace rdobjold_test {

using objbuild::atomsOf;
using objbuild::Bytes;

using legacyrecords::oldRecord;
using legacyrecords::ShortRecord;

// Feeds hand-built record bytes through object_from_bin and compares the resulting atom tree field
// by field. ShortRecord and oldRecord supply the bytes, so a test varies one property of a valid
// record and the rest stays well formed. A test that expects failure looks for a null object
// together with the error number in the captured text.
class LegacyRecordTest : public ownedobjects::OwnedObjectsTest {
protected:
  // Passes the result to keep, so the fixture holds each object and tests don't free it. On
  // failure the return is null; the captured text is handed out only when errors is given.
  S_OB* read(const std::string& bytes, std::string* errors = nullptr) {
    S_OB* ob = nullptr;
    std::string e = testshell::errorsOf([&] {
      ob = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), nullptr, nullptr, KF_local, nullptr);
    });
    if (errors) *errors = e;
    return keep(ob);
  }
  // Sets the shell variable l_warn in place. It has to run before the read whose warnings a test
  // wants to see.
  void setWarnings(bool on) {
    int type = 0;
    S_VALO* w = static_cast<S_VALO*>(fnimnaValue("l_warn", &type));
    if (w) w->value = on;
  }
};

TEST_F(LegacyRecordTest, ShortFormUnpacksCoordinatesNamesAndCodes) {
  ShortRecord r;
  S_OB* ob = read(r.bytes());
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(ob->type, 1);
  EXPECT_STREQ(ob->remark, "short one");
  std::vector<S_AT*> atoms = atomsOf(ob);
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_STREQ(atoms[0]->name, "n");
  EXPECT_EQ(atoms[0]->code, &sh->atomCodes[211]);
  // The byte 255 and 2 start the second residue... here 27 ("o") does.
  EXPECT_STREQ(atoms[3]->name, "o");
  EXPECT_EQ(atoms[3]->re, ob->firstMol->firstRes->next);
  // Each expected coordinate is a sum of two integers times the step 0.5: x is 11 * 0.5 = 5.5, y
  // is 1 and z is -0.5, so a negative term has to keep its sign.
  EXPECT_DOUBLE_EQ(atoms[0]->x, (1 + 10) * 0.5);
  EXPECT_DOUBLE_EQ(atoms[0]->y, (2 + 0) * 0.5);
  EXPECT_DOUBLE_EQ(atoms[0]->z, (3 - 4) * 0.5);
  EXPECT_EQ(atoms[0]->selMask, 1u);
  EXPECT_FLOAT_EQ(atoms[0]->occ, 1.0f);
  EXPECT_FLOAT_EQ(atoms[0]->bfac, 20.0f);
  EXPECT_EQ(atoms[0]->altLoc, ' ');
  EXPECT_STREQ(ob->firstMol->firstRes->name, "ala");
  // No bonds stored: every list is empty.
  for (S_AT* at : atoms) {
    // An atom without bonds still gets a list, holding just the null terminator; a null list
    // pointer would break code that walks nb.
    ASSERT_NE(at->nb, nullptr);
    EXPECT_EQ(at->nb[0], nullptr);
  }
}

TEST_F(LegacyRecordTest, ShortFormMarkerStartsTheNextResidueWithCa) {
  ShortRecord r;
  // Atom byte 18 gives "n" and 2 gives "ca", so the second residue opens with a different atom
  // from the "o" of the default record.
  r.residues = {{18}, {2, 1}};
  S_OB* ob = read(r.bytes());
  ASSERT_NE(ob, nullptr);
  S_AT* ca = ob->firstMol->firstRes->next->firstAtom;
  EXPECT_STREQ(ca->name, "ca");
  EXPECT_EQ(ca->code, &sh->atomCodes[113]);
}

TEST_F(LegacyRecordTest, ShortFormBondsAreRelativeToTheAtom) {
  ShortRecord r;
  r.residues = {{18, 2, 1}};
  // n: +1; ca: -1 +1; c: -1 (the final end is not stored).
  r.bonds = {{1, 0, 0xff, 1, 0, 0xff}};
  S_OB* ob = read(r.bytes());
  ASSERT_NE(ob, nullptr);
  std::vector<S_AT*> a = atomsOf(ob);
  EXPECT_EQ(a[0]->nb[0], a[1]);
  EXPECT_EQ(a[0]->nb[1], nullptr);
  EXPECT_EQ(a[1]->nb[0], a[0]);
  EXPECT_EQ(a[1]->nb[1], a[2]);
  EXPECT_EQ(a[2]->nb[0], a[1]);
  EXPECT_EQ(a[2]->nb[1], nullptr);
}

TEST_F(LegacyRecordTest, ShortFormVersionsZeroAndOne) {
  // Both versions must yield the same five atoms as the default record.
  for (int s : {0, 1}) {
    ShortRecord r;
    r.s = s;
    S_OB* ob = read(r.bytes());
    ASSERT_NE(ob, nullptr) << s;
    EXPECT_EQ(atomsOf(ob).size(), 5u) << s;
  }
}

TEST_F(LegacyRecordTest, BadShortRecordsFail) {
  struct Case {
    const char* what;
    ShortRecord r;
    const char* error;
  } cases[3];
  cases[0] = {"kind 0", ShortRecord{}, "[2398] ain't no such thing as an VEK short object!"};
  cases[0].r.kind = 0;
  cases[1] = {"atom byte 39", ShortRecord{}, "[2400] while reading short stripped object from file"};
  cases[1].r.residues = {{39}};
  cases[2] = {"bond beyond the object", ShortRecord{}, "[2400]"};
  cases[2].r.residues = {{18, 2}};
  // The first atom's offset 5 points to index 5, while the object has just atoms 0 and 1.
  cases[2].r.bonds = {{5, 0, 0xff}};
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(read(c.r.bytes(), &errors), nullptr) << c.what;
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
  }
  // A molecule index that jumps past the next molecule: the second
  // residue's index byte (version 2: compact) is patched from 0 to 2.
  ShortRecord r;
  std::string bytes = r.bytes();
  // The explicit length 5 matters: built from the bare literal, the string would end at its first
  // zero byte, and searching for an empty string would match at position 0 and patch the wrong
  // byte.
  size_t second = bytes.find(std::string("\x00\x00\x00\x02\x01", 5));
  ASSERT_NE(second, std::string::npos);
  bytes[second] = 2;
  std::string errors;
  EXPECT_EQ(read(bytes, &errors), nullptr);
  EXPECT_NE(errors.find("[2400]"), std::string::npos) << errors;
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(LegacyRecordTest, OldFormVersions) {
  for (int v = 0; v <= 3; v++) {
    // The list holds the occupancies and also sets the atom count, one atom per value.
    S_OB* ob = read(oldRecord(v, {0.5f, 1.0f}));
    ASSERT_NE(ob, nullptr) << v;
    std::vector<S_AT*> a = atomsOf(ob);
    ASSERT_EQ(a.size(), 2u) << v;
    EXPECT_STREQ(a[1]->name, "ca") << v;
    EXPECT_EQ(a[1]->altLoc, 'B') << v;
    EXPECT_FLOAT_EQ(a[0]->occ, 0.5f) << v;
    EXPECT_FLOAT_EQ(a[0]->bfac, 30.0f) << v;
    // Version 0 alone brings a charge and residue marks into the object; the later versions leave
    // both at 0.
    EXPECT_EQ(a[0]->fcharge12, v == 0 ? -1 : 0) << v;
    EXPECT_EQ(ob->firstMol->firstRes->marks, v == 0 ? 3 : 0) << v;
    if (v != 3) {
      EXPECT_STREQ(ob->origName, "maker") << v;
      ASSERT_NE(ob->symmetry, nullptr) << v;
      EXPECT_STREQ(ob->symmetry->group, "P 1") << v;
    }
  }
}

TEST_F(LegacyRecordTest, OldFormWithInternalCoordinates) {
  for (int v : {0, 2}) {
    S_OB* ob = read(oldRecord(v, {1.0f, 1.0f, 1.0f}, "ic", true));
    ASSERT_NE(ob, nullptr) << v;
    EXPECT_EQ(ob->type, 0);
    std::vector<S_AT*> a = atomsOf(ob);
    ASSERT_EQ(a.size(), 3u);
    // The first atom has no predecessor in the object, so its parent is one of the shell's origin
    // atoms; the third hangs on the second.
    EXPECT_EQ(a[0]->vk->parent, &sh->originAtoms[2]);
    EXPECT_EQ(a[2]->vk->parent, a[1]);
    EXPECT_EQ(a[0]->vk->chainNext, a[1]);
    EXPECT_EQ(a[2]->vk->chainPrev, a[1]);
    EXPECT_DOUBLE_EQ(a[1]->vk->angle, 1.9);
    EXPECT_STREQ(a[1]->vk->tName, "phi");
    EXPECT_EQ(a[1]->vk->tMask, 1u);
    EXPECT_FLOAT_EQ(a[1]->vk->chargeCopy, 0.5f);
  }
}

TEST_F(LegacyRecordTest, OldVersionThreeTakesItsMakerFromTheDescription) {
  // At 60 characters the description is longer than the name can hold, so the cut shows: origName
  // keeps 47, "first" and 42 times "d".
  std::string remark(60, 'd');
  remark.replace(0, 5, "first");
  S_OB* ob = read(oldRecord(3, {1.0f}, remark.c_str()));
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(std::string(ob->origName), remark.substr(0, 47));
  EXPECT_EQ(ob->symmetry, nullptr);
}

TEST_F(LegacyRecordTest, OldFormWithoutSymmetry) {
  for (int v = 0; v <= 3; v++) {
    std::string errors;
    S_OB* ob = read(oldRecord(v, {1.0f, 0.5f}, "old form", false, false), &errors);
    ASSERT_NE(ob, nullptr) << v << ": " << errors;
    EXPECT_EQ(ob->symmetry, nullptr) << v;
    std::vector<S_AT*> a = atomsOf(ob);
    ASSERT_EQ(a.size(), 2u) << v;
    // The last atom's values show that the reader stays aligned when the symmetry is absent; a
    // wrong skip would shift them.
    EXPECT_FLOAT_EQ(a[1]->occ, 0.5f) << v;
    EXPECT_DOUBLE_EQ(a[1]->x, 1.0) << v;
  }
}

TEST_F(LegacyRecordTest, OldFormOfAnUnknownVersionFails) {
  // rdOldObject is called directly with the version as an argument, so the first four bytes of the
  // record are dropped.
  std::string bytes = oldRecord(0, {1.0f}).substr(4);
  // The values just outside the accepted range 0 to 3.
  for (int v : {-1, 4}) {
    S_OB ob{};
    const char* p = bytes.data();
    // Starts at 1 so that the 0 checked below must come from the call.
    int r = 1;
    std::string errors = testshell::errorsOf([&] { r = rdOldObject(&ob, &p, p + bytes.size(), v, "x"); });
    EXPECT_EQ(r, 0) << v;
    EXPECT_NE(errors.find("[2401] this file is not an VEK (or stripped) object. What is that?"), std::string::npos)
        << v << ": " << errors;
    EXPECT_EQ(ob.firstMol, nullptr) << v;
  }
}

TEST_F(LegacyRecordTest, OldFormOccupancies) {
  setWarnings(true);
  std::string errors;
  // When every occupancy is zero, all become 1 under a single warning.
  S_OB* ob = read(oldRecord(1, {0.0f, 0.0f}), &errors);
  ASSERT_NE(ob, nullptr);
  for (S_AT* at : atomsOf(ob)) EXPECT_FLOAT_EQ(at->occ, 1.0f);
  EXPECT_NE(errors.find(" Warning> [270] occupancies for all atoms reset to 1\n"), std::string::npos) << errors;
  EXPECT_NE(errors.find(" Warning> [267] obsolete object file format!"), std::string::npos) << errors;
  // An occupancy of 2 is reset for that atom alone, with a warning naming it.
  ob = read(oldRecord(1, {2.0f, 0.25f}), &errors);
  ASSERT_NE(ob, nullptr);
  EXPECT_FLOAT_EQ(atomsOf(ob)[0]->occ, 1.0f);
  EXPECT_NE(errors.find(" Warning> [269] abnormal occupancy 2.000000 for atom n , reset to 1\n"),
            std::string::npos)
      << errors;
}

TEST_F(LegacyRecordTest, EveryProperPrefixFailsCleanly) {
  ShortRecord bonded;
  bonded.residues = {{18, 2, 1}};
  bonded.bonds = {{1, 0, 0xff, 1, 0, 0xff}};
  // The bonded record and the one with internal coordinates put cuts inside those sections too.
  const std::string records[] = {ShortRecord{}.bytes(), bonded.bytes(), oldRecord(0, {1.0f, 1.0f}),
                                 oldRecord(3, {1.0f}), oldRecord(1, {1.0f, 1.0f}, "ic", true)};
  for (const std::string& full : records) {
    // The whole record must read first, so that each later failure is due to the cut alone.
    ASSERT_NE(read(full), nullptr);
    for (size_t n = 9; n < full.size(); n++) {
      std::string errors;
      EXPECT_EQ(read(full.substr(0, n), &errors), nullptr) << n << " of " << full.size();
      EXPECT_TRUE(errors.find("[2400]") != std::string::npos || errors.find("[2403]") != std::string::npos)
          << n << ": " << errors;
    }
  }
  // Holds although the full records were read successfully: reading returns an object without
  // linking it into the shell's list.
  EXPECT_EQ(sh->firstObject, nullptr);
}

}  // namespace rdobjold_test
