// Tests of the object binary record: the exact bytes of small records, round
// trips of Cartesian and internal-coordinate objects with extras and stacks,
// and truncated or corrupted records, which must fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "objbuild.h"
#include "ownedobjects.h"
#include "base/values/kivstring.h"
#include "base/io/ubinstream.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/projectfile/rdobject.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace objformat_test {

// The type is checked before the pointer is used, so a name that is not a logical variable is not
// written to. The assertion leaves only this helper; the calling test goes on.
void setLogical(const char* name, bool on) {
  int type = WD_UNKNOWN;
  S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
  ASSERT_EQ(type, WD_LOGICAL) << name;
  v->value = on;
}

using objbuild::atomsOf;
using objbuild::Bytes;
using objbuild::freeObject;
using objbuild::makeObject;

// The string is built from pointer and length because records contain zero bytes. A failed write
// is reported as a test failure but still returns whatever was produced, so a test of a refused
// write calls writeBinary itself.
std::string write(const S_OB* ob, unsigned int request = 1, long options = 0,
                  KivString* description = nullptr) {
  OBinStream s;
  EXPECT_TRUE(VekMolob::writeBinary(&s, ob, 0, request, options, description));
  return std::string(s.c_str(), s.length());
}

// Reads on the side with KF_local and checks that the wasRead flag agrees with the result. The
// null record breaks that agreement, being read successfully as no object, so its test calls
// object_from_bin directly. The caller has to pass the returned object to keep.
S_OB* read(const std::string& bytes, int* consumed = nullptr, int* mask = nullptr) {
  bool wasRead = false;
  int used = -1;
  S_OB* ob = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), &used, mask, KF_local,
                             &wasRead);
  if (consumed) *consumed = used;
  EXPECT_EQ(wasRead, ob != nullptr);
  return ob;
}

using ObjectFormatTest = ownedobjects::OwnedObjectsTest;

// Gives a hand-built internal-coordinate object what reading one rebuilds:
// own torsions, tree links, bond lists and partner lists; the current
// object stays current.
void settle(S_OB* ob) {
  // The kind is set on every atom first, because the rebuild in the next step works from it.
  for (S_AT* at : atomsOf(ob)) at->vk->tKind = 1;
  ASSERT_EQ(vkzzob(ob, ZZ_BONDS_CHANGED | ZZ_KEEP_CURRENT), 1);
}

TEST_F(ObjectFormatTest, NullRecordIsNineBytesAndReadsAsNone) {
  std::string bytes = write(nullptr);
  // The first four bytes are 0x0001304B, which is 77899 big-endian; 0x3B is version 59, and the
  // last word is the record length, 9. The explicit length of 9 is needed because the literal
  // contains zeros.
  EXPECT_EQ(bytes, std::string("\x00\x01\x30\x4B\x3B\x00\x00\x00\x09", 9));
  bool wasRead = false;
  int consumed = -1;
  EXPECT_EQ(object_from_bin(9, bytes.data(), &consumed, nullptr, KF_local, &wasRead), nullptr);
  EXPECT_TRUE(wasRead);
  EXPECT_EQ(consumed, 9);
  // Eight bytes or fewer: nothing is read.
  wasRead = false;
  // One byte less than the header: wasRead stays false, which tells this case from a null record
  // that was read, and consumed is reset to 0.
  EXPECT_EQ(object_from_bin(8, bytes.data(), &consumed, nullptr, KF_local, &wasRead), nullptr);
  EXPECT_FALSE(wasRead);
  EXPECT_EQ(consumed, 0);
}

// One Cartesian atom, feature request 0: every byte from the record's rules.
TEST_F(ObjectFormatTest, SmallCartesianRecordHasExactBytes) {
  S_OB* ob = keep(makeObject("x1", {{{{"n", true}}}}, 1));
  ob->resolution = 1.5f;
  S_AT* at = atomsOf(ob)[0];
  // The feature bits that a one-atom Cartesian object gets with request 0. Sections that the
  // request can add, such as sites (0x80) and display data (0x40), are absent.
  const unsigned int mask = 0x100 | 0x400 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x200000 |
                            0x800000 | 0x1000000 | 0x4000000;
  Bytes e;
  // The length is unknown at this point, so a zero word holds its place in bytes 5 to 8 until the
  // record is complete. The 4 is the number of mask bytes that follow.
  e.i4(77899).u1(59).i4(0).u1(4);
  // The mask goes out lowest byte first, unlike the big-endian words around it. Bits 24 to 31
  // therefore end up in byte 13 of the record.
  for (int i = 0; i < 4; i++) e.u1(mask >> (8 * i) & 0xff);
  e.u1(1).f4(1.5f).text("").text("x1").text("").i4(0);
  e.u1(0);                                      // no biological unit
  e.i4(1).u1(0);                                // molecule kinds
  e.i4(1).i4(1).i4(1);                          // counts
  e.u1(0).u1(0).u1(0).text("m0").u1(0);         // molecule, no links
  e.u1(2).i4(4).i4(0);                          // extension: flags block
  // The residue entry starts with its molecule index, 15 bytes before the type name.
  // CorruptedFieldsFail and ResidueMoleculeIndexMustStepByOne rely on that distance.
  e.i4(0).i4(0).i2(1).u1(0).u1(0).u1(0).u1(0).u1(0).raw("ala\0", 4).i4(1).i4(0);
  // The atom entry opens with the atom code, the index of the next atom and the residue index. The
  // value -1 means that no atom follows.
  e.i4(6).i4(-1).i4(0).f8(at->x).f8(at->y).f8(at->z).raw("n\0\0\0", 4).u1(1).u1(0).u1(0).i4(0);
  for (int i = 0; i < 6; i++) e.i2(0);          // residue values
  for (int i = 0; i < 16; i++) e.f4(0.0f);      // object props and intProp
  for (int i = 0; i < 16 + 3; i++) e.f4(0.0f);  // molecule props, residue u v w
  e.i2(0).f4(0.0f);                             // atom stereo, uVal
  e.i4(0);                                      // atom extras
  e.i4(0);                                      // residue colours
  e.i4(0);                                      // reserved word
  e.i4(0).i4(0).i4(0);                          // residue, molecule, object extras
  std::string expected = e.b;
  uint32_t n = static_cast<uint32_t>(expected.size());
  // The length counts the whole record, header included, and is filled in highest byte first.
  for (int i = 0; i < 4; i++) expected[5 + i] = static_cast<char>(n >> (24 - 8 * i) & 0xff);
  KivString description;
  std::string bytes = write(ob, 0, 0, &description);
  EXPECT_EQ(bytes, expected);
  // The suffix "(stripped)" comes with request 0; the same kind of description for request 1, in
  // the internal-coordinate test, has none.
  EXPECT_STREQ(description.c_str(), "object `x1' of 1 molecule, 1 residues and 1 atoms (stripped)");
}

TEST_F(ObjectFormatTest, CartesianRoundTripKeepsTreeValuesExtrasAndStack) {
  // The one unselected atom is the last of the object. Dropping it leaves the first five atoms at
  // the same positions in both lists, so the comparison loop can use one index for a and b.
  S_OB* ob = keep(makeObject("crn", {{{{"n", true}, {"ca", true}, {"c", true}}, {{"n", true}}},
                                     {{{"o", true}, {"h", false}}}},
                             1));
  std::vector<S_AT*> a = atomsOf(ob);
  ob->remark = msncpy("a test object", -1);
  ob->extText = msncpy("comment", -1);
  ob->flags = 0x40;
  ob->props[3] = 2.5f;
  ob->intProp = 17;
  S_ML* m0 = ob->firstMol;
  std::strcpy(m0->markP, "ABCDEFGHIJKLMN");  // 14 characters
  m0->type = 'A';
  m0->flags = 0x123;
  // The molecule's own type has the name its residues use, so the reader can attach the first
  // residue to this type instead of one from elsewhere.
  S_RETY* t = NEW0(S_RETY);
  std::strcpy(t->name, "ala");
  t->code = 'A';
  t->classIndex = 0;
  t->description = msncpy("alanine", -1);
  m0->ownTypes = t;
  // Bonds n-ca, ca-c within the first residue.
  S_RE* r0 = m0->firstRes;
  // Static storage, because the atoms still point at these arrays after the test body has
  // returned. Each list ends with a null pointer.
  static S_AT* nbN[2];
  static S_AT* nbCa[3];
  static S_AT* nbC[2];
  nbN[0] = a[1]; nbN[1] = nullptr;
  nbCa[0] = a[0]; nbCa[1] = a[2]; nbCa[2] = nullptr;
  nbC[0] = a[1]; nbC[1] = nullptr;
  a[0]->nb = nbN;
  a[1]->nb = nbCa;
  a[2]->nb = nbC;
  a[0]->occ = 0.5f;
  a[1]->bfac = 33.0f;
  a[2]->charge = -0.25f;
  a[2]->fcharge12 = -12;
  // One bit more than the record can hold: the value is stored in 16 bits, so 0x1ffff comes back
  // as 0xffff.
  a[3]->stereo = 0x1ffff;
  // A selection bit besides bit 0. It survives only because the write below passes KF_selection;
  // the atom then reads back as 0x11, and the object's own mask shows 0x10 too.
  a[1]->selMask |= 0x10;
  r0->values[5] = 321;
  r0->wVal = 4.5f;
  r0->marks = 0x0B;
  set_atom_label(a[1], "CA label");
  set_res_tag(r0, "flagged");
  set_mol_tag(m0, "mtag");
  set_obj_int(ob, "pubmed", 42);
  ob->storedStack = NEW0(S_COMPRESSED_AK);
  // The length is given explicitly, since these are raw bytes and not a text: two control bytes
  // and five letters make 7.
  ob->storedStack->bytes = msncpy("\x01\x02stack", 7);
  ob->storedStack->size = 7;
  ob->preview = new KivString("PNGDATA");

  int mask = 0;
  std::string bytes = write(ob, 1, static_cast<long>(KF_selection));
  int consumed = 0;
  S_OB* back = keep(read(bytes, &consumed, &mask));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
  EXPECT_TRUE(mask & 0x800);
  EXPECT_TRUE(mask & 0x40000);
  EXPECT_STREQ(back->name, "crn");
  EXPECT_STREQ(back->remark, "a test object");
  EXPECT_STREQ(back->extText, "comment");
  EXPECT_EQ(back->flags, 0x40u);
  EXPECT_EQ(back->props[3], 2.5f);
  EXPECT_EQ(back->intProp, 17);
  // The unselected hydrogen is not written.
  std::vector<S_AT*> b = atomsOf(back);
  ASSERT_EQ(b.size(), 5u);
  S_ML* n0 = back->firstMol;
  ASSERT_NE(n0->next, nullptr);
  EXPECT_STREQ(n0->markP, "ABCDEFGHIJKLMN");
  EXPECT_EQ(n0->type, 'A');
  EXPECT_EQ(n0->flags, 0x123u);
  ASSERT_NE(n0->ownTypes, nullptr);
  EXPECT_STREQ(n0->ownTypes->description, "alanine");
  // Pointer equality: the residue must refer to the type that was read with its molecule, not
  // merely to one of the same name.
  EXPECT_EQ(n0->firstRes->rety, n0->ownTypes);
  EXPECT_EQ(n0->firstRes->values[5], 321);
  EXPECT_EQ(n0->firstRes->wVal, 4.5f);
  EXPECT_EQ(n0->firstRes->marks & 0xF, 0xB);
  for (size_t i = 0; i < b.size(); i++) {
    EXPECT_STREQ(b[i]->name, a[i]->name);
    EXPECT_EQ(b[i]->x, a[i]->x);
    EXPECT_EQ(b[i]->y, a[i]->y);
    EXPECT_EQ(b[i]->occ, a[i]->occ);
    EXPECT_EQ(b[i]->bfac, a[i]->bfac);
    EXPECT_EQ(b[i]->charge, a[i]->charge);
    EXPECT_EQ(b[i]->fcharge12, a[i]->fcharge12);
  }
  EXPECT_EQ(b[3]->stereo, 0xffffu);
  EXPECT_EQ(b[1]->selMask, 0x11u);
  EXPECT_TRUE(back->selMask & 0x10);
  ASSERT_NE(b[1]->nb, nullptr);
  EXPECT_EQ(b[1]->nb[0], b[0]);
  EXPECT_EQ(b[1]->nb[1], b[2]);
  EXPECT_EQ(b[1]->nb[2], nullptr);
  // An atom without bonds gets no list at all, not an empty one.
  EXPECT_EQ(b[3]->nb, nullptr);
  EXPECT_STREQ(atom_exlabel(b[1]), "CA label");
  ASSERT_NE(n0->firstRes->extra, nullptr);
  ASSERT_NE(n0->extra, nullptr);
  EXPECT_EQ(get_obj_int(back, "pubmed", 0), 42);
  ASSERT_NE(back->storedStack, nullptr);
  ASSERT_EQ(back->storedStack->size, 7);
  EXPECT_EQ(std::string(back->storedStack->bytes, 7), std::string("\x01\x02stack", 7));
  ASSERT_NE(back->preview, nullptr);
  EXPECT_STREQ(back->preview->c_str(), "PNGDATA");
  // Without the merged selection masks, writing the copy again gives the
  // same bytes (selection bytes keep only bit 0).
  a[1]->selMask = 1;
  std::string plain = write(ob, 1);
  S_OB* again = keep(read(plain));
  ASSERT_NE(again, nullptr);
  // Reading and writing once more must add, lose and reorder nothing, which also covers fields
  // that are not compared one by one above.
  EXPECT_EQ(write(again, 1), plain);
}

TEST_F(ObjectFormatTest, InternalCoordinateRoundTripKeepsTheTree) {
  S_OB* ob = keep(makeObject("ic", {{{{"n", true}, {"ca", true}, {"c", true}}}}, 0));
  std::vector<S_AT*> a = atomsOf(ob);
  // Bond, angle, torsion and number differ from atom to atom, so values that land on the wrong
  // atom are noticed. Atom 1, for example, gets 2.0, 3.0, -4.0 and 301.
  for (size_t i = 0; i < a.size(); i++) {
    S_VK* vk = a[i]->vk;
    vk->bond = 1.0 + i;
    vk->angle = 2.0 + i;
    vk->torsion = -3.0 - i;
    vk->tNum = static_cast<uint16_t>(300 + i);
    vk->aNum = 2;
    vk->bNum = 3;
    vk->tMask = 7;
    vk->flagWord = 99;
    std::strcpy(vk->tName, "phi");
  }
  settle(ob);
  // The links are added after settle, so the rebuild of the source object has not seen them; the
  // record must carry them by itself.
  a[2]->vk->auxLink = a[0];
  // Two slots for one entry: the second stays null and ends the list.
  a[2]->vk->c2 = NNEW0(S_AT*, 2);
  a[2]->vk->c2[0] = a[0];
  a[1]->vk->tetherPoint[1] = 5.0f;
  a[0]->charge = 0.5f;
  KivString description;
  std::string bytes = write(ob, 1, 0, &description);
  EXPECT_STREQ(description.c_str(), "object `ic' of 1 molecule, 1 residues and 3 atoms");
  int mask = 0;
  S_OB* back = keep(read(bytes, nullptr, &mask));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(mask & 0x80000);
  EXPECT_EQ(back->type, 0);
  std::vector<S_AT*> b = atomsOf(back);
  ASSERT_EQ(b.size(), 3u);
  // The first atom of the tree hangs on an atom of the shell, not of the object. The reader must
  // restore this link to the shared atom rather than look for it in the record's atom table.
  EXPECT_EQ(b[0]->vk->parent, &sh->originAtoms[2]);
  EXPECT_EQ(b[1]->vk->parent, b[0]);
  EXPECT_EQ(b[0]->vk->chainNext, b[1]);
  EXPECT_EQ(b[2]->vk->chainPrev, b[1]);
  EXPECT_EQ(b[2]->vk->chainNext, nullptr);
  EXPECT_EQ(b[2]->vk->auxLink, b[0]);
  EXPECT_EQ(b[2]->vk->c2[0], b[0]);
  EXPECT_EQ(b[2]->vk->c2[1], nullptr);
  EXPECT_EQ(b[1]->vk->tetherPoint[1], 5.0f);
  // The test sets only charge, and does so after settle, so this copy has to be filled in on the
  // way through the record.
  EXPECT_EQ(b[0]->vk->chargeCopy, 0.5f);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(b[i]->vk->bond, 1.0 + i);
    EXPECT_EQ(b[i]->vk->angle, 2.0 + i);
    EXPECT_EQ(b[i]->vk->torsion, -3.0 - i);
    EXPECT_EQ(b[i]->vk->tNum, 300 + i);
    EXPECT_EQ(b[i]->vk->tMask, 5u);  // slots 0 and 2 only
    EXPECT_EQ(b[i]->vk->flagWord, 99);
    EXPECT_STREQ(b[i]->vk->tName, "phi");
  }
}

// n - ca - c with the extra bond c-n; each side's type word as given.
S_OB* ringObject(const char* name, uint32_t types) {
  S_OB* ob = makeObject(name, {{{{"n", true}, {"ca", true}, {"c", true}}}}, 0);
  std::vector<S_AT*> a = atomsOf(ob);
  // The index 2 - i pairs the ends with each other: atom 0 lists atom 2 and atom 2 lists atom 0.
  // Both sides need the entry, and each list has a spare slot for the closing null.
  for (int i : {0, 2}) {
    a[i]->vk->c2 = NNEW0(S_AT*, 2);
    a[i]->vk->c2[0] = a[2 - i];
    a[i]->vk->c2ty = types;
  }
  return ob;
}

// Looks only in the list of a, so a bond is proved on both sides only by asking in both orders. A
// null list counts as having no bonds.
bool bonded(const S_AT* a, const S_AT* b) {
  for (S_AT** nb = a->nb; nb && *nb; nb++)
    if (*nb == b) return true;
  return false;
}

// The type bytes of extra bonds travel in a section of their own, written
// only when an atom has one; bytes for entries the list lacks are dropped.
TEST_F(ObjectFormatTest, ExtraBondTypesRoundTrip) {
  struct Case {
    const char* what;
    // The type word holds one byte for each entry of the list, the first entry in the low byte.
    // With a single entry, 0x0207 keeps 0x07 and loses the 0x02 that belongs to no entry.
    uint32_t written, read;
    bool section;
  } cases[] = {
      {"typed", 0x07, 0x07, true},
      {"a byte past the list's end", 0x0207, 0x07, true},
      {"untyped", 0, 0, false},
  };
  for (const Case& c : cases) {
    S_OB* ob = keep(ringObject("r", c.written));
    settle(ob);
    int mask = 0;
    S_OB* back = keep(read(write(ob), nullptr, &mask));
    ASSERT_NE(back, nullptr) << c.what;
    // The section must be announced in the mask exactly when it is written; with all types zero,
    // both are left out.
    EXPECT_EQ((mask & 0x8000000) != 0, c.section) << c.what;
    std::vector<S_AT*> b = atomsOf(back);
    EXPECT_EQ(b[0]->vk->c2ty, c.read) << c.what;
    EXPECT_EQ(b[2]->vk->c2ty, c.read) << c.what;
    EXPECT_EQ(b[1]->vk->c2ty, 0u) << c.what;
    // The reader rebuilt the bond lists, the extra bond among them.
    EXPECT_TRUE(bonded(b[0], b[2])) << c.what;
    EXPECT_TRUE(bonded(b[2], b[0])) << c.what;
    EXPECT_TRUE(bonded(b[1], b[0])) << c.what;
  }
}

// A record written before the types were stored has neither the bit nor
// the section: it is the typed record without them, and reads untyped.
TEST_F(ObjectFormatTest, RecordWithoutExtraBondTypesStillReads) {
  S_OB* typed = keep(ringObject("r", 0x03));
  settle(typed);
  std::string bytes = write(typed);
  // Bit 0x8000000 is bit 27. With the mask in bytes 10 to 13, lowest first, it lies in byte 13 as
  // 0x08.
  ASSERT_TRUE(bytes[13] & 0x08);
  // The section is the last in the record: a 4-byte count and two entries of 8 bytes each, an atom
  // index and a type word, which makes 20.
  std::string old = bytes.substr(0, bytes.size() - 20);  // count and two entries
  old[13] = static_cast<char>(old[13] & ~0x08);
  // The stored length has to shrink along with the bytes, or the shortened record would be taken
  // for a truncated one.
  old.replace(5, 4, Bytes().i4(static_cast<int>(old.size())).b);
  S_OB* untyped = keep(ringObject("r", 0));
  settle(untyped);
  EXPECT_EQ(write(untyped), old);
  // Warnings are switched on so that the later check means something: bytes left over after
  // decoding would be reported as [272].
  setLogical("l_warn", true);
  int consumed = 0;
  S_OB* back = nullptr;
  testing::internal::CaptureStdout();
  std::string errors = testshell::errorsOf([&] { back = keep(read(old, &consumed)); });
  std::string out = testing::internal::GetCapturedStdout() + errors;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, static_cast<int>(old.size()));
  EXPECT_EQ(out.find("[272]"), std::string::npos) << out;
  std::vector<S_AT*> b = atomsOf(back);
  EXPECT_EQ(b[0]->vk->c2[0], b[2]);
  EXPECT_EQ(b[0]->vk->c2ty, 0u);
  EXPECT_TRUE(bonded(b[0], b[2]));
}

TEST_F(ObjectFormatTest, BadExtraBondTypeSectionsFail) {
  S_OB* ic = keep(ringObject("r", 0x03));
  settle(ic);
  std::string full = write(ic);
  size_t section = full.size() - 20;
  S_OB* xyz = keep(makeObject("x", {{{{"n", true}}}}, 1));
  // A valid Cartesian record is given the section's bit, an empty section and a matching length.
  // Only the combination of object kind and section is then wrong, and even a count of 0 must be
  // refused.
  std::string cartesian = write(xyz, 0);
  cartesian[13] = static_cast<char>(cartesian[13] | 0x08);
  cartesian += Bytes().i4(0).b;
  cartesian.replace(5, 4, Bytes().i4(static_cast<int>(cartesian.size())).b);
  struct Case {
    const char* what;
    // Each case is a complete record with one defect. The three atoms have indices 0 to 2, so 3 is
    // the first invalid one; a count of 3 promises one entry more than the record has.
    std::string bytes;
  } cases[] = {
      {"a Cartesian object", cartesian},
      {"an atom index beyond the table", std::string(full).replace(section + 4, 4, Bytes().i4(3).b)},
      {"no atom", std::string(full).replace(section + 4, 4, Bytes().i4(-1).b)},
      {"more entries than bytes", std::string(full).replace(section, 4, Bytes().i4(3).b)},
      {"cut in the last entry", full.substr(0, full.size() - 2)},
  };
  for (const Case& c : cases) {
    S_OB* back = nullptr;
    std::string errors = testshell::errorsOf([&] { back = keep(read(c.bytes)); });
    EXPECT_EQ(back, nullptr) << c.what;
    EXPECT_NE(errors.find("[2409]"), std::string::npos) << c.what;
  }
}

// Read into the shell, an internal-coordinate object is rebuilt and made
// current; read on the side, it is rebuilt and the current object keeps
// its place and its body table.
TEST_F(ObjectFormatTest, ReadInternalCoordinateObjectIsRebuilt) {
  S_OB* ob = keep(ringObject("ring", 0x03));
  settle(ob);
  std::string bytes = write(ob);
  // The options are 0 here, not KF_local as in the read helper, so the object joins the shell's
  // chain and becomes current. It is not given to keep.
  S_OB* in = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), nullptr, nullptr, 0,
                             nullptr);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(sh->cuob, in);
  EXPECT_EQ(sh->lastObject, in);
  EXPECT_EQ(sh->rbob, in);
  std::vector<S_AT*> a = atomsOf(in);
  ASSERT_NE(a[0]->vk->ex13, nullptr);  // partner lists
  EXPECT_EQ(a[0]->vk->phaseBase, a[0]);  // tree links
  EXPECT_TRUE(bonded(a[0], a[2]));
  // The same bytes read through the helper, and so with KF_local. The three shell pointers below
  // must still name the object read before.
  S_OB* side = keep(read(bytes));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(sh->cuob, in);
  EXPECT_EQ(sh->rbob, in);
  EXPECT_EQ(sh->lastObject, in);
  std::vector<S_AT*> b = atomsOf(side);
  EXPECT_NE(b[0]->vk->ex13, nullptr);
  EXPECT_TRUE(bonded(b[2], b[0]));
  for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(b[i]->x, a[i]->x) << i;
}

// An object whose tree cannot be rebuilt (a bond of length zero opening a
// body) is not kept: the shell's chain and current object are as before.
TEST_F(ObjectFormatTest, ObjectThatCannotBeRebuiltIsNotKept) {
  S_OB* first = keep(makeObject("xyz", {{{{"n", true}}}}, 1));
  std::string other = write(first, 0);
  // Puts one good object into the shell first. Without it, an empty chain could not show whether a
  // failed read disturbs what is already there.
  S_OB* before = object_from_bin(static_cast<int>(other.size()), other.data(), nullptr, nullptr,
                                 0, nullptr);
  ASSERT_NE(before, nullptr);
  S_OB* ob = keep(ringObject("bad", 0));
  std::vector<S_AT*> a = atomsOf(ob);
  // The kind is set by hand instead of through settle: the source is only written, never rebuilt,
  // so the bad geometry gets into the record.
  for (S_AT* at : a) at->vk->tKind = 1;
  // Copying all three coordinates of atom 0 makes the distance between the two atoms exactly zero.
  a[1]->x = a[0]->x;
  a[1]->y = a[0]->y;
  a[1]->z = a[0]->z;
  a[1]->vk->bMask = 1;
  std::string bytes = write(ob);
  // Both ways of reading must undo their work, the one that links the object into the shell and
  // the one that leaves it aside.
  for (long options : {0L, static_cast<long>(KF_local)}) {
    S_OB* back = nullptr;
    std::string errors = testshell::errorsOf([&] {
      back = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), nullptr, nullptr,
                             options, nullptr);
    });
    EXPECT_EQ(back, nullptr) << options;
    EXPECT_NE(errors.find("[860] zero bond length"), std::string::npos) << options << errors;
    EXPECT_EQ(sh->firstObject, before) << options;
    EXPECT_EQ(before->next, nullptr) << options;
    EXPECT_EQ(sh->lastObject, before) << options;
    EXPECT_EQ(sh->cuob, before) << options;
  }
}

// Restraints of an atom as "partner residue:type" items, the type as its
// place among the special restraint types.
std::string restraintsOf(const S_AT* a) {
  // The walk ends at a null list or at the first entry without a partner. The number is a pointer
  // difference, so it has a meaning only for types that lie in the sscnty table: "sg1:4" is atom
  // sg of residue 1 with the table's fifth type.
  std::string s;
  for (const S_CNLI* c = a->vk->cn; c && c->partner; c++)
    s += std::string(s.empty() ? "" : " ") + c->partner->name + std::to_string(c->partner->re->number) + ":" +
         std::to_string(c->type - sh->sscnty);
  return s;
}

// The record keeps no restraints: reading it back restores those of its
// disulfide and peptide bonds from the extra bonds.
TEST_F(ObjectFormatTest, ReadExtraBondsGetTheirRestraints) {
  sh->natcd = sh->nvwty = sh->ntoty = sh->nbbty = sh->nbsty = sh->nretys = 1;
  testshell::errorsOf([] { rd_cnty(nullptr, 0); });
  // The numbers restraintsOf prints are offsets from this table, so the test cannot go on without
  // it.
  ASSERT_NE(sh->sscnty, nullptr);
  // Two cysteines bridged sg-sg.
  S_OB* ss = keep(makeObject("ss", {{{{"cb", true}, {"sg", true}}, {{"cb", true}, {"sg", true}}}}, 0));
  std::vector<S_AT*> a = atomsOf(ss);
  // Hanging the second residue on the shell's atom removes the tree bond between the residues,
  // which leaves the extra sg-sg bond as their only connection.
  a[2]->vk->parent = &sh->originAtoms[2];
  for (int i : {1, 3}) {
    a[i]->code = &sh->atomCodes[251];
    a[i]->vk->c2 = NNEW0(S_AT*, 2);
    // The index 4 - i pairs atom 1 with atom 3, so each sulphur lists the other.
    a[i]->vk->c2[0] = a[4 - i];
  }
  settle(ss);
  S_OB* back = keep(read(write(ss)));
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> b = atomsOf(back);
  // A restraint is held by one of its two atoms only. The pair of sulphurs therefore shows up on
  // b[3], and b[1] stays empty.
  EXPECT_EQ(restraintsOf(b[1]), "");
  EXPECT_EQ(restraintsOf(b[3]), "sg1:4 sg1:5 cb1:2");  // on the later sulphur
  EXPECT_EQ(restraintsOf(b[2]), "cb1:3 sg1:2");
  // The carbonyl c of one residue bonded to the n of another.
  S_OB* pe = keep(makeObject("pe", {{{{"ca", true}, {"c", true}, {"o", true}}, {{"n", true}, {"h", true}, {"ca", true}}}}, 0));
  a = atomsOf(pe);
  // As with the cysteines, the second residue starts a tree of its own. Its ca is then hung
  // directly on n, as h is not its parent.
  a[3]->vk->parent = &sh->originAtoms[2];
  a[5]->vk->parent = a[3];
  a[1]->vk->c2 = NNEW0(S_AT*, 2);
  a[1]->vk->c2[0] = a[3];
  a[3]->vk->c2 = NNEW0(S_AT*, 2);
  a[3]->vk->c2[0] = a[1];
  settle(pe);
  back = keep(read(write(pe)));
  ASSERT_NE(back, nullptr);
  b = atomsOf(back);
  // For the peptide link, the atoms of the first residue hold the restraints, c, o and ca each
  // towards atoms of the second.
  EXPECT_EQ(restraintsOf(b[1]), "n2:8 ca2:12 h2:9");
  EXPECT_EQ(restraintsOf(b[2]), "h2:11 n2:10");
  EXPECT_EQ(restraintsOf(b[0]), "n2:12 ca2:14");
  for (S_AT* at : b) EXPECT_TRUE(at->selMask & 1) << at->name;  // nothing counts as replaced
}

TEST_F(ObjectFormatTest, InfoOptionListsTheOptionalData) {
  S_OB* ob = keep(makeObject("i", {{{{"n", true}}}}, 1));
  testing::internal::CaptureStdout();
  // The returned bytes are of no interest here; the call is made for the line that KF_info prints
  // to standard output.
  write(ob, 0x8 | 0x10, static_cast<long>(KF_info));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Info>occupancy,bfactor,properties : optional data were saved"),
            std::string::npos)
      << out;
}

// Sections written by hand (sites, display planes), read in or past:
// hand-made sections are spliced into a one-atom record before its residue
// values (182 bytes before the end) and, for the plane byte, after the
// properties (24 bytes before the end).
class SplicedSectionTest : public ObjectFormatTest {
protected:
  // Inserts the tail first, then the section, so the section's offset has to allow for the tail's
  // length. The 182 bytes are 12 of residue values, 64 of object properties, 76 of molecule
  // properties and residue u v w, 6 for the atom's stereo and uVal, and the closing 24 of counts.
  // The feature bit and the total length are patched last, when the size is final.
  std::string splice(unsigned int bit, const std::string& section, const std::string& tail) {
    S_OB* ob = keep(makeObject("sp", {{{{"n", true}}}}, 1));
    std::string bytes = write(ob, 0);
    if (!tail.empty()) bytes.insert(bytes.size() - 24, tail);
    bytes.insert(bytes.size() - 182 - tail.size(), section);
    unsigned int mask = 0;
    for (int i = 0; i < 4; i++) mask |= static_cast<unsigned char>(bytes[10 + i]) << (8 * i);
    mask |= bit;
    for (int i = 0; i < 4; i++) bytes[10 + i] = static_cast<char>(mask >> (8 * i) & 0xff);
    uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++) bytes[5 + i] = static_cast<char>(n >> (24 - 8 * i) & 0xff);
    return bytes;
  }
};

TEST_F(SplicedSectionTest, SitesOfTwoListsAreReadPast) {
  Bytes sites;
  // The section opens with a molecule index; each site then starts with its text. The position
  // count is stored shifted left by two, and only positions past the second follow the flags: one
  // word for 3 positions, two for 4.
  sites.i4(0).text("loop atom=ca").i4(1).i4(1).raw("KEYNAME1", 8).u1(3 << 2).u1('A').u1(1).i4(7);
  // In place of a text length, -1 starts the list of another molecule, whose index follows, and -2
  // ends the section. The 0 after the index is an empty text.
  sites.i4(-1).i4(0).i4(0).i4(2).i4(3).raw("KEYNAME2", 8).u1(4 << 2).u1('B').u1(1).i4(8).i4(9);
  sites.i4(-2);
  std::string bytes = splice(0x80, sites.b, "");
  int consumed = 0;
  S_OB* back = keep(read(bytes, &consumed));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
  // A molecule index beyond the table in the list fails the read.
  Bytes bad;
  // An empty list for molecule 0, then a list for molecule 5, although the record has a single
  // molecule.
  bad.i4(0).i4(-1).i4(5).i4(-2);
  S_OB* failed = nullptr;
  std::string errors = testshell::errorsOf([&] { failed = read(splice(0x80, bad.b, "")); });
  EXPECT_EQ(keep(failed), nullptr);
  EXPECT_NE(errors.find("[2409]"), std::string::npos);
}

// Collects the sites in list order, so tests can address them by position; a molecule without
// sites gives an empty vector.
std::vector<S_SWFT*> sitesOf(const S_ML* ml) {
  std::vector<S_SWFT*> v;
  for (S_SWFT* s = ml->sites; s; s = s->next) v.push_back(s);
  return v;
}

// Appends a site with fixed positions 3, 9, 11 and 12. All four are filled in whatever nPos says,
// so a test can see that unused ones are not stored. The atom and key texts must fit their fields,
// as strcpy does not check.
S_SWFT* addSite(S_ML* ml, const char* description, const char* atom, const char* key, int nPos,
                int flags) {
  S_SWFT* site = NEW0(S_SWFT);
  site->de = description ? msncpy(description, -1) : nullptr;
  std::strcpy(site->atom, atom);
  std::strcpy(site->key, key);
  site->from = 3;
  site->to = 9;
  site->pos3 = 11;
  site->pos4 = 12;
  setSitePoints(site, nPos);
  site->kind = 'B';
  site->ftclass = static_cast<unsigned char>(flags);
  // Walking a pointer to the link makes the empty list an ordinary case, and adding at the end
  // keeps the order of the calls, on which the exact-bytes test depends.
  S_SWFT** tail = &ml->sites;
  while (*tail) tail = &(*tail)->next;
  *tail = site;
  return site;
}

TEST_F(SplicedSectionTest, SitesAreReadWithTextSplitAtAtom) {
  Bytes sites;
  sites.i4(0).text("loop atom=ca").i4(1).i4(1).raw("KEYNAME1", 8).u1(3 << 2).u1('A').u1(1).i4(7);
  // A site with no text, a key shorter than 8 bytes padded with zeros, and a position count of 0,
  // so no further words follow its flags.
  sites.i4(0).i4(2).i4(5).raw("KEY", 3).raw("\0\0\0\0\0", 5).u1(0).u1('C').u1(0x21);
  sites.i4(-2);
  S_OB* back = keep(read(splice(0x80, sites.b, "")));
  ASSERT_NE(back, nullptr);
  std::vector<S_SWFT*> v = sitesOf(back->firstMol);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(v[0]->de, "loop");
  EXPECT_STREQ(v[0]->atom, "ca");
  EXPECT_STREQ(v[0]->key, "KEYNAME1");
  EXPECT_EQ(sitePoints(v[0]), 3);
  EXPECT_EQ(v[0]->pos3, 7);
  EXPECT_EQ(v[0]->kind, 'A');
  // An empty text comes back as a null pointer and not as an empty string, unlike the atom name,
  // which is a buffer in the site.
  EXPECT_EQ(v[1]->de, nullptr);
  EXPECT_STREQ(v[1]->atom, "");
  EXPECT_STREQ(v[1]->key, "KEY");
  EXPECT_EQ(v[1]->ftclass, 0x21);
  EXPECT_EQ(v[1]->to, 5);
  EXPECT_EQ(v[1]->pos3, 0);
}

// The writer's bytes of a small sites section: the site without flags is
// left out, the four-position site carries its text with the atom appended.
TEST_F(SplicedSectionTest, SitesSectionHasExactBytes) {
  Bytes sites;
  // The count byte is 4 << 2 = 16, and because there are four positions the words 11 and 12 come
  // after the flags.
  sites.i4(0).text("helix atom=ca").i4(3).i4(9).raw("HELIX\0\0\0", 8).u1(4 << 2).u1('B').u1(0x12);
  sites.i4(11).i4(12);
  sites.i4(0).i4(3).i4(9).raw("KEY12345", 8).u1(1 << 2).u1('B').u1(0x01);
  sites.i4(-2);
  std::string expected = splice(0x80, sites.b, "");
  S_OB* ob = keep(makeObject("sp", {{{{"n", true}}}}, 1));
  S_ML* ml = ob->firstMol;
  addSite(ml, "helix", "ca", "HELIX", 4, 0x12);
  // Flags of 0 keep this site out of the record; it stands between the two others to show that the
  // writer goes on past it.
  addSite(ml, "hidden", "", "TURN", 1, 0);
  addSite(ml, nullptr, "", "KEY12345", 1, 0x01);
  EXPECT_EQ(write(ob, 0x80), expected);
  // Without bit 7 of the request no sites are written.
  EXPECT_EQ(write(ob, 0).size(), expected.size() - sites.b.size());
}

TEST_F(ObjectFormatTest, SitesBitFollowsRequestAndMolecules) {
  // With requests 1 and 2 the bit appears for a selected molecule that has sites. Request 0x80
  // asks for them outright and works for an unselected molecule too, but sets no bit when there
  // are none. Request 0 leaves them out.
  struct Case {
    unsigned int request;
    bool withSites;
    bool selected;
    bool bit;
  } cases[] = {
      {1, true, true, true},      {1, false, true, false}, {0x80, true, false, true},
      {0x80, false, true, false}, {0, true, true, false},  {2, true, true, true},
      {2, true, false, false},
  };
  for (const Case& c : cases) {
    S_OB* ob = keep(makeObject("b", {{{{"n", true}}}}, 1));
    // Only the molecule's mask is changed. Its atom stays selected, so the object can still be
    // written in the unselected cases.
    ob->firstMol->selMask = c.selected ? 1 : 0;
    if (c.withSites) addSite(ob->firstMol, "s", "", "K", 0, 1);
    int mask = 0;
    S_OB* back = keep(read(write(ob, c.request), nullptr, &mask));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ((mask & 0x80) != 0, c.bit) << c.request << " " << c.withSites << c.selected;
    EXPECT_EQ(back->firstMol->sites != nullptr, c.bit) << c.request;
    // Site display data go with the display section.
    EXPECT_EQ((mask & 0x200) != 0, (mask & 0x40) && (mask & 0x80)) << c.request;
  }
}

// Sites of two molecules and crystal symmetry with biological units survive
// a write and read for both object kinds; a unit record without a valid
// space group keeps the symmetry record invalid.
TEST_F(ObjectFormatTest, SitesAndSymmetryRoundTrip) {
  struct Case {
    int kind;
    bool valid;
    bool bio;
  } cases[] = {{1, true, true}, {0, true, true}, {1, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    S_OB* ob = keep(makeObject("sy", {{{{"n", true}, {"ca", true}}}, {{{"o", true}}}}, c.kind));
    S_SY* sy = NEW0(S_SY);
    ob->symmetry = sy;
    sy->valid = c.valid;
    std::strcpy(sy->group, "P 21 21 21");
    sy->number = 19;
    // Steps from 10.5 are exact in a float, so the values can be compared for equality after the
    // round trip.
    for (int i = 0; i < 6; i++) sy->cell[i] = 10.5f + i;
    if (c.bio) {
      S_BIOSY* bio = NEW0(S_BIOSY);
      sy->bio = bio;
      bio->nUnits = 2;
      bio->units = NNEW0(char*, 2);
      bio->units[0] = msncpy("AB", -1);
      bio->units[1] = msncpy("C", -1);
      bio->values = NNEW0(int32_t, 2);
      bio->values[0] = 4;
      // A negative value, to show that the sign survives storage.
      bio->values[1] = -1;
      bio->nMatrices = 1;
      bio->matrices = NNEW0(double, 12);
      for (int i = 0; i < 12; i++) bio->matrices[i] = 0.25 * i - 1.0;
    }
    addSite(ob->firstMol, "first", "", "SITE", 2, 0x11);
    addSite(ob->firstMol->next, "second", "cb", "BINDING", 4, 0x3);
    // Only internal-coordinate objects need the rebuild; the Cartesian cases are written as built.
    if (c.kind == 0) settle(ob);
    std::string bytes = write(ob, 1);
    int consumed = 0;
    S_OB* back = keep(read(bytes, &consumed));
    ASSERT_NE(back, nullptr) << c.kind;
    EXPECT_EQ(consumed, static_cast<int>(bytes.size()));
    ASSERT_NE(back->symmetry, nullptr);
    const S_SY* got = back->symmetry;
    EXPECT_EQ(got->valid, c.valid);
    // For an invalid record only the flag and the units are checked; the group, number and cell
    // are not expected to come back.
    if (c.valid) {
      EXPECT_STREQ(got->group, "P 21 21 21");
      EXPECT_EQ(got->number, 19);
      for (int i = 0; i < 6; i++) EXPECT_EQ(got->cell[i], 10.5f + i);
    }
    ASSERT_EQ(got->bio != nullptr, c.bio);
    if (c.bio) {
      ASSERT_EQ(got->bio->nUnits, 2);
      EXPECT_STREQ(got->bio->units[0], "AB");
      EXPECT_STREQ(got->bio->units[1], "C");
      EXPECT_EQ(got->bio->values[1], -1);
      ASSERT_EQ(got->bio->nMatrices, 1);
      for (int i = 0; i < 12; i++) EXPECT_EQ(got->bio->matrices[i], 0.25 * i - 1.0);
    }
    std::vector<S_SWFT*> s0 = sitesOf(back->firstMol);
    std::vector<S_SWFT*> s1 = sitesOf(back->firstMol->next);
    ASSERT_EQ(s0.size(), 1u);
    ASSERT_EQ(s1.size(), 1u);
    EXPECT_STREQ(s0[0]->de, "first");
    EXPECT_EQ(s0[0]->pos3, 0);  // two positions: the others are not stored
    EXPECT_STREQ(s1[0]->de, "second");
    EXPECT_STREQ(s1[0]->atom, "cb");
    EXPECT_STREQ(s1[0]->key, "BINDING");
    EXPECT_EQ(s1[0]->from, 3);
    EXPECT_EQ(s1[0]->to, 9);
    EXPECT_EQ(s1[0]->pos3, 11);
    EXPECT_EQ(s1[0]->pos4, 12);
    EXPECT_EQ(sitePoints(s1[0]), 4);
    EXPECT_EQ(s1[0]->kind, 'B');
    EXPECT_EQ(s1[0]->ftclass, 0x3);
    // Byte equality after a second write also covers the symmetry and site fields not compared
    // above.
    EXPECT_EQ(write(back, 1), bytes) << c.kind;
  }
}

// Symmetry, units and sites: every cut and every bad count fails the read
// with the reader's message and leaves nothing behind.
class BadSymmetryTest : public ObjectFormatTest {
protected:
  // Builds a record with each of the parts in question: a group, one unit with a name, a value and
  // a matrix, and sites on both molecules. The sites of the second molecule bring in the -1 marker
  // that CorruptedCountsFail searches for.
  S_OB* source() {
    S_OB* ob = keep(makeObject("z", {{{{"n", true}}}, {{{"o", true}}}}, 1));
    ob->symmetry = NEW0(S_SY);
    ob->symmetry->valid = true;
    std::strcpy(ob->symmetry->group, "P 1");
    S_BIOSY* bio = NEW0(S_BIOSY);
    ob->symmetry->bio = bio;
    bio->nUnits = 1;
    bio->units = NNEW0(char*, 1);
    bio->units[0] = msncpy("A", -1);
    bio->values = NNEW0(int32_t, 1);
    bio->nMatrices = 1;
    bio->matrices = NNEW0(double, 12);
    addSite(ob->firstMol, "a", "ca", "K", 3, 1);
    addSite(ob->firstMol->next, "b", "", "K", 4, 1);
    return ob;
  }
  // The result is passed to keep even though it should be null, so an object that is wrongly
  // accepted still goes to the fixture.
  void expectFailure(const std::string& bytes, const char* what) {
    S_OB* back = nullptr;
    std::string errors = testshell::errorsOf([&] { back = read(bytes); });
    EXPECT_EQ(back, nullptr) << what;
    EXPECT_NE(errors.find("[2409]"), std::string::npos) << what;
    keep(back);
  }
};

TEST_F(BadSymmetryTest, EveryTruncationFails) {
  std::string bytes = write(source(), 1);
  // Starts at 9 because a shorter input is not read at all; from 9 bytes on the header is complete
  // and its length says more than there is.
  for (size_t n = 9; n < bytes.size(); n++) expectFailure(bytes.substr(0, n), "cut");
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(BadSymmetryTest, CorruptedCountsFail) {
  std::string bytes = write(source(), 1);
  // The symmetry count follows the three texts "", "z", "".
  const size_t symmetry = 19 + 5 + 6 + 5;
  // Steps over the group text (4-byte length and 4 bytes for "P 1" with its zero), the number, six
  // 4-byte cell values and the presence byte, which leads to offset 72.
  const size_t units = symmetry + 8 + 4 + 24 + 1;  // after the presence byte
  Bytes t;
  t.text("a atom=ca");
  size_t site = bytes.find(t.b);
  ASSERT_NE(site, std::string::npos);
  // The marker -1 followed by molecule index 1 opens the second list, so the index itself lies 4
  // bytes further on.
  size_t nextList = bytes.find(Bytes().i4(-1).i4(1).b, site);
  ASSERT_NE(nextList, std::string::npos);
  // The matrix count stands 4 bytes after the count of units, and the first unit's text 4 bytes
  // after that. A count of 64 gets by the limit that 65 breaks, but the data of so many matrices
  // are not in the record. Molecule 2 is the first index past a table of two.
  struct Case {
    const char* what;
    size_t offset;
    long long value;
  } cases[] = {
      {"negative group count", symmetry, -1},
      {"huge group count", symmetry, 0x7ffffff0},
      {"too many unit names", units, 13},
      {"negative unit names", units, -2},
      {"too many matrices", units + 4, 65},
      {"matrices beyond the record", units + 4, 64},
      {"huge unit text", units + 8, 0x7fffffff},
      {"huge site text", site, 0x7ffffff0},
      {"site molecule beyond the table", nextList + 4, 2},
      {"negative site molecule", nextList + 4, -1},
  };
  for (const Case& c : cases) {
    std::string bad = bytes;
    // Replacing four bytes by four keeps the record length right, so only the changed field can
    // cause the failure.
    bad.replace(c.offset, 4, Bytes().i4(c.value).b);
    expectFailure(bad, c.what);
  }
  EXPECT_EQ(sh->firstObject, nullptr);
}

TEST_F(SplicedSectionTest, DisplaySectionIsRead) {
  struct Case {
    int planes;
    bool oldMessage;
  } cases[] = {{8, false}, {7, true}};
  for (const Case& c : cases) {
    Bytes d;
    // The planes shown (bits 0 and 1), the current plane and the number of planes come first. The
    // final 5 and 11 are the numbers of colour bytes for a residue and an atom.
    d.u1(0x3).u1(1).u1(c.planes).u1(21).u1(5).u1(11);
    // Plane 0 holds the working words and is not stored, so names and words run from plane 1; 8
    // planes give 7 names.
    for (int i = 1; i < c.planes; i++) d.text("plane");
    d.i4(0x7fff).raw("ABCDEFGHIJK", 11);          // the atom: plane 1 word, 11 bytes
    for (int i = 1; i < c.planes; i++) d.u1(i == 1 ? 2 : 0);   // the residue's plane bytes
    d.raw("abcde", 5);
    // The tail is the single plane byte that belongs after the properties, which is why splice
    // takes it separately.
    std::string bytes = splice(0x40, d.b, std::string(1, '\x03'));
    int consumed = 0;
    S_OB* back = nullptr;
    std::string errors = testshell::errorsOf([&] { back = keep(read(bytes, &consumed)); });
    ASSERT_NE(back, nullptr) << c.planes;
    EXPECT_EQ(consumed, static_cast<int>(bytes.size())) << c.planes;
    EXPECT_EQ(errors.find("[2406] OLD object. Nof(planes)=7. Now it is 8") != std::string::npos,
              c.oldMessage);
    const S_AT* at = back->firstMol->firstRes->firstAtom;
    EXPECT_EQ(at->dsw[1], 0x7fffu);
    EXPECT_EQ(at->dsw[0], 0x7fffu);  // plane 1 is shown
    // The colour bytes are taken in order, so the 1st, 10th and 11th letters, A, J and K, check
    // the start and the end of the run.
    EXPECT_EQ(at->wireColor, 'A');
    EXPECT_EQ(at->atomSiteColor, 'J');
    EXPECT_EQ(at->angleLabelColor, 'K');
    // The residue's byte 2 for plane 1 becomes 0x20000 in its display word.
    EXPECT_EQ(back->firstMol->firstRes->dsw[1], 0x20000u);
  }
}

// Display words of every plane written, colour bytes of atoms and
// residues, and the shell's plane state: read back as written; a
// display-neutral read keeps the colours and takes no word.
TEST_F(ObjectFormatTest, DisplayStateRoundTrip) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  ASSERT_NE(g, nullptr);
  S_OB* ob = keep(makeObject("ds", {{{{"n", true}, {"ca", true}}}}, 1));
  S_AT* a = ob->firstMol->firstRes->firstAtom;
  S_RE* re = ob->firstMol->firstRes;
  a->dsw[1] = DS_STICK | DS_LABEL;
  a->dsw[3] = DS_CPK;
  a->next->dsw[2] = DS_WIRE;  // a plane that is written to but hidden
  a->stickColor = 7, a->angleLabelColor = 9, a->next->wireColor = 3;
  re->dsw[1] = DS_RIBBON | DS_RES_LABEL;
  re->ribbonColor = 4, re->baseColor = 5, re->resLabelColor = 6;
  // The plane state belongs to the shell and not to the object, so it is saved here and put back
  // at the end.
  unsigned char on = g->gfPlanesOn, used = g->gfPlanesUsed;
  signed char plane = g->gfPlane;
  // The value 0x0b is 1 + 2 + 8, that is bits 0, 1 and 3. Plane 2 is in use (0x0e has bits 1 to 3)
  // but not shown.
  g->gfPlanesOn = 0x0b;  // working words, planes 1 and 3
  g->gfPlanesUsed = 0x0e;
  g->gfPlane = 3;
  std::string bytes = write(ob, 2);
  // Sets a different state before reading, so that the values checked below can only have come
  // from the record.
  g->gfPlanesOn = 3, g->gfPlanesUsed = 2, g->gfPlane = 1;
  for (unsigned long long flags : {0ULL, static_cast<unsigned long long>(KF_none)}) {
    bool neutral = flags != 0;
    bool wasRead = false;
    int used2 = 0, mask = 0;
    S_OB* back = keep(object_from_bin(static_cast<int>(bytes.size()), bytes.data(), &used2, &mask,
                                      KF_local | flags, &wasRead));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(mask & 0x40, 0);
    const S_AT* b = back->firstMol->firstRes->firstAtom;
    const S_RE* r = back->firstMol->firstRes;
    EXPECT_EQ(b->dsw[1], neutral ? 0u : (DS_STICK | DS_LABEL));
    EXPECT_EQ(b->dsw[3], neutral ? 0u : DS_CPK);
    // The working word is the union of the words of the planes shown: stick and label from plane
    // 1, CPK from plane 3. The wire of plane 2 stays out of it, so the second atom has 0 here.
    EXPECT_EQ(b->dsw[0], neutral ? 0u : (DS_STICK | DS_LABEL | DS_CPK));
    EXPECT_EQ(b->next->dsw[2], neutral ? 0u : DS_WIRE);
    EXPECT_EQ(b->next->dsw[0], 0u);
    EXPECT_EQ(r->dsw[1], neutral ? 0u : (DS_RIBBON | DS_RES_LABEL));
    EXPECT_EQ(b->stickColor, 7);
    EXPECT_EQ(b->angleLabelColor, 9);
    EXPECT_EQ(b->next->wireColor, 3);
    EXPECT_EQ(r->ribbonColor, 4);
    EXPECT_EQ(r->baseColor, 5);
    EXPECT_EQ(r->resLabelColor, 6);
    // Checked only in the first pass. The second write uses the shell's plane state as well, so it
    // gives the same bytes only if the read has restored that state.
    if (!neutral) {
      EXPECT_EQ(g->gfPlanesOn, 0x0b);
      EXPECT_EQ(g->gfPlane, 3);
      EXPECT_EQ(g->gfPlanesUsed & 0x0e, 0x0e);
      EXPECT_EQ(write(back, 2), bytes);
    }
  }
  g->gfPlanesOn = on, g->gfPlanesUsed = used, g->gfPlane = plane;
}

// The crystal frame of a PDB entry and the file an object was read from
// travel in the object extension block; an item of a tag this reader does
// not know is stepped over.
TEST_F(ObjectFormatTest, ExtensionItemsRoundTrip) {
  struct Case {
    const char* what;
    bool valid;
    bool frame;
    const char* source;
  } cases[] = {
      {"cell and frame", true, true, "/data/1abc.pdb"},
      {"frame without a cell", false, true, ""},
      {"source file only", true, false, "x.pdb"},
  };
  for (const Case& c : cases) {
    S_OB* ob = keep(makeObject("cr", {{{{"n", true}}}}, 1));
    std::strcpy(ob->sourceFile, c.source);
    S_SY* sy = NEW0(S_SY);
    ob->symmetry = sy;
    sy->valid = c.valid;
    std::strcpy(sy->group, "P 1 21 1");
    sy->number = 4;
    if (c.frame) {
      sy->origx = true;
      sy->z = 2;
      sy->setting = 7;
      // The matrix rows get different numbers, so swapped rows or columns would show.
      for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) sy->origxRows[i][k] = i == k ? 1.0 : 0.0, sy->scaleRows[i][k] = 0.01 * (i + k);
      // Entry 2 is given while 0 and 1 are not, so the reader must keep the index of an entry and
      // not just their sequence.
      sy->mtrixGiven[2] = 1;
      sy->mtrix[2][1][3] = -4.5;
      sy->lastMtrix = 2;
      sy->tvect[1][2] = 3.25;
      sy->lastTvect = 1;
    }
    std::string bytes = write(ob, 0);
    S_OB* back = keep(read(bytes));
    ASSERT_NE(back, nullptr) << c.what;
    EXPECT_STREQ(back->sourceFile, c.source) << c.what;
    if (!c.valid && !c.frame) continue;
    ASSERT_NE(back->symmetry, nullptr) << c.what;
    const S_SY* got = back->symmetry;
    EXPECT_EQ(got->valid, c.valid) << c.what;
    // Compared as raw memory: values such as 0.01 * 3 must return with the same bits, not just
    // nearly the same, and entries that were not given must still be zero.
    EXPECT_EQ(std::memcmp(got->origxRows, sy->origxRows, sizeof sy->origxRows), 0) << c.what;
    EXPECT_EQ(std::memcmp(got->scaleRows, sy->scaleRows, sizeof sy->scaleRows), 0) << c.what;
    EXPECT_EQ(std::memcmp(got->mtrix, sy->mtrix, sizeof sy->mtrix), 0) << c.what;
    EXPECT_EQ(std::memcmp(got->tvect, sy->tvect, sizeof sy->tvect), 0) << c.what;
    EXPECT_EQ(std::memcmp(got->mtrixGiven, sy->mtrixGiven, sizeof sy->mtrixGiven), 0) << c.what;
    EXPECT_EQ(got->origx, sy->origx) << c.what;
    EXPECT_EQ(got->scale, sy->scale) << c.what;
    EXPECT_EQ(got->z, sy->z) << c.what;
    EXPECT_EQ(got->setting, sy->setting) << c.what;
    EXPECT_EQ(got->lastMtrix, sy->lastMtrix) << c.what;
    EXPECT_EQ(got->lastTvect, sy->lastTvect) << c.what;
    EXPECT_EQ(write(back, 0), bytes) << c.what;
  }
  // An item of another tag inside the block, and a block that ends inside
  // an item.
  S_OB* ob = keep(makeObject("cr", {{{{"n", true}}}}, 1));
  ob->flags = 5;
  std::string bytes = write(ob, 0);
  // The block follows the empty symmetry (int32 0) and the units byte:
  // its size word, the empty text and the flags word.
  size_t at = bytes.find(std::string("\0\0\0\x09\0\0\0\x01\0\0\0\0\x05", 13));
  ASSERT_NE(at, std::string::npos);
  // An item is a tag, a length and that many bytes, here 4 + 4 + 3 = 11. The block's size thus
  // grows from 9 to 20.
  std::string item = Bytes().i4(99).i4(3).raw("xyz", 3).b;
  std::string longer = bytes;
  longer.insert(at + 13, item);
  longer.replace(at, 4, Bytes().i4(9 + static_cast<int>(item.size())).b);
  // The header's length counts the inserted bytes as well, so it has to be brought up to date
  // before reading.
  auto fixLength = [](std::string& b) {
    uint32_t n = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; i++) b[5 + i] = static_cast<char>(n >> (24 - 8 * i) & 0xff);
  };
  fixLength(longer);
  S_OB* back = keep(read(longer));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->flags, 5u);
  std::string cut = longer;
  // The item now claims 50 bytes in a block that has 3 left for it. The size of the record is
  // unchanged, so the failure comes from the item's length alone.
  cut.replace(at + 13, 8, Bytes().i4(99).i4(50).b);
  EXPECT_EQ(keep(read(cut)), nullptr);
}

// Versions up to 53 keep residue values as three floats in hundredths and
// the third residue property in the fourth value.
TEST_F(ObjectFormatTest, Version53ResidueValuesAreHundredths) {
  S_OB* ob = keep(makeObject("v53", {{{{"n", true}}}}, 1));
  S_RE* re = ob->firstMol->firstRes;
  // Each float is split into two 16-bit values, high half first: 0x3F80 and 0 make 0x3F800000,
  // which is 1.0.
  const int16_t asFloats[6] = {0x3F80, 0, 0x4000, 0, 0x4040, 0};  // 1.0, 2.0, 3.0
  std::memcpy(re->values, asFloats, sizeof asFloats);
  re->wVal = 0.5f;
  std::string bytes = write(ob, 0);
  // Changing the version byte is enough to get an old record, because six 16-bit values and three
  // floats both take 12 bytes and nothing after them moves.
  bytes[4] = 53;
  S_OB* back = keep(read(bytes));
  ASSERT_NE(back, nullptr);
  S_RE* r = back->firstMol->firstRes;
  EXPECT_EQ(r->values[0], 100);
  EXPECT_EQ(r->values[1], 200);
  EXPECT_EQ(r->values[2], 300);
  // The third property, 0.5, is stored as 50 in the fourth value, and wVal itself is then left at
  // 0.
  EXPECT_EQ(r->values[3], 50);
  EXPECT_EQ(r->wVal, 0.0f);
}

TEST_F(ObjectFormatTest, CaSelectionIsWrittenAsTrace) {
  // Only atoms named ca are selected: two in the first residue and one in the second. The trace
  // has one atom for each residue, so two of the three are written.
  S_OB* ob = keep(makeObject("tr", {{{{"n", false}, {"ca", true}, {"ca", true}},
                                     {{"ca", true}, {"c", false}}}},
                             1));
  std::string bytes = write(ob, 0);
  S_OB* back = keep(read(bytes));
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> b = atomsOf(back);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0]->re, back->firstMol->firstRes);
  EXPECT_EQ(b[1]->re, back->firstMol->firstRes->next);
  // The reader must also point the residue's label atom at the one atom it has.
  EXPECT_EQ(back->firstMol->firstRes->labelAtom, b[0]);
}

TEST_F(ObjectFormatTest, NothingSelectedFails) {
  S_OB* ob = keep(makeObject("empty", {{{{"n", false}}}}, 1));
  OBinStream s;
  std::string errors =
      testshell::errorsOf([&] { EXPECT_FALSE(VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)); });
  EXPECT_NE(errors.find("[2836] no atoms in selected object"), std::string::npos);
}

TEST_F(ObjectFormatTest, RequestTwoWritesOnlyValuesThatDiffer) {
  S_OB* ob = keep(makeObject("d", {{{{"n", true}, {"c", true}}}}, 1));
  int mask = 0;
  keep(read(write(ob, 2), nullptr, &mask));
  // The three bits in 0x1C stand for optional atom data. With default values none is set; after
  // one B-factor has changed, only its bit, 0x8, appears.
  EXPECT_EQ(mask & 0x1C, 0);
  atomsOf(ob)[1]->bfac = 5.0f;
  keep(read(write(ob, 2), nullptr, &mask));
  EXPECT_EQ(mask & 0x1C, 0x8);
}

TEST_F(ObjectFormatTest, EveryTruncationFailsCleanly) {
  S_OB* ob = keep(makeObject("t", {{{{"n", true}, {"ca", true}}}, {{{"o", true}}}}, 0));
  set_atom_label(atomsOf(ob)[0], "lab");
  set_obj_int(ob, "k", 1);
  // Atom labels, object extras and selection bytes are all included, so the cuts also fall inside
  // these optional sections.
  std::string bytes = write(ob, 1, static_cast<long>(KF_selection));
  for (size_t n = 9; n < bytes.size(); n++) {
    S_OB* back = nullptr;
    // The messages are collected only to keep them out of the test's output; it is the null result
    // that counts, together with an empty shell chain at the end.
    testshell::errorsOf([&] { back = read(bytes.substr(0, n)); });
    EXPECT_EQ(back, nullptr) << n;
    keep(back);
  }
  EXPECT_EQ(sh->firstObject, nullptr);
}

// Offsets into the first record below: header 9 + mask 5 + kind/resolution 5.
TEST_F(ObjectFormatTest, CorruptedFieldsFail) {
  S_OB* ob = keep(makeObject("c", {{{{"n", true}, {"ca", true}}}}, 1));
  atomsOf(ob)[0]->nb = nullptr;
  std::string bytes = write(ob, 0);
  // Find the counts: they follow the molecule-kind bytes "1, 0".
  Bytes counts;
  counts.i4(1).i4(1).i4(2);
  // The counts are found by content: 1 molecule, 1 residue and 2 atoms as three consecutive words,
  // which puts the residue count at + 4 and the atom count at + 8.
  size_t at = bytes.find(counts.b);
  ASSERT_NE(at, std::string::npos);
  // Skips the 4-byte type name and two words to reach the first atom entry, whose first three
  // words are the atom code, the next atom and the residue index.
  size_t firstAtom = bytes.find(std::string("ala\0", 4)) + 4 + 8;  // after count and bonds
  // Offset 19 is the length of the first text. That text is empty and takes 5 bytes, so the length
  // of the name follows at 24. The indices 7 and 3 lie past tables of two atoms and one residue.
  struct Case {
    const char* what;
    size_t offset;
    long long value;
  } cases[] = {
      {"huge atom count", at + 8, 0x7fffffff},
      {"negative residue count", at + 4, -1},
      {"negative description length", 19, -5},
      {"huge name length", 24, 0x7ffffff0},
      {"atom code beyond the table", firstAtom, 100000},
      {"next atom beyond the table", firstAtom + 4, 7},
      {"residue index beyond the table", firstAtom + 8, 3},
  };
  for (const Case& c : cases) {
    std::string bad = bytes;
    Bytes v;
    v.i4(c.value);
    bad.replace(c.offset, 4, v.b);
    S_OB* back = nullptr;
    std::string errors = testshell::errorsOf([&] { back = read(bad); });
    EXPECT_EQ(back, nullptr) << c.what;
    EXPECT_NE(errors.find("[2409]"), std::string::npos) << c.what;
    keep(back);
  }
}

TEST_F(ObjectFormatTest, ResidueMoleculeIndexMustStepByOne) {
  S_OB* ob = keep(makeObject("s", {{{{"n", true}}}, {{{"o", true}}}}, 1));
  std::string bytes = write(ob, 0);
  // The molecule index opens the residue entry, and 4 + 4 + 2 + 5 bytes separate its start from
  // the type name.
  size_t res = bytes.find(std::string("ala\0", 4)) - 15;  // first residue entry
  Bytes v;
  v.i4(1);  // first residue in the second molecule: allowed
  std::string ok = bytes;
  ok.replace(res, 4, v.b);
  // Then the second residue (molecule 1) follows its predecessor: valid.
  EXPECT_NE(keep(read(ok)), nullptr);
  Bytes w;
  // Two molecules have indices 0 and 1, so 2 is refused where 1 was still accepted.
  w.i4(2);
  std::string bad = bytes;
  bad.replace(res, 4, w.b);
  S_OB* back = nullptr;
  testshell::errorsOf([&] { back = read(bad); });
  EXPECT_EQ(keep(back), nullptr);
}

TEST_F(ObjectFormatTest, NewerVersionAndLongerRecordReadWithWarnings) {
  setLogical("l_warn", true);
  S_OB* ob = keep(makeObject("v", {{{{"n", true}}}}, 1));
  std::string bytes = write(ob, 0);
  // The size before the padding, kept because consumed must report the bytes decoded and not the
  // longer length in the header.
  size_t decoded = bytes.size();
  bytes[4] = 60;
  bytes += std::string(6, '\x7f');
  uint32_t n = static_cast<uint32_t>(bytes.size());
  // The header's length has to include the six extra bytes; they then belong to the record and are
  // reported as skipped.
  for (int i = 0; i < 4; i++) bytes[5 + i] = static_cast<char>(n >> (24 - 8 * i) & 0xff);
  testing::internal::CaptureStdout();
  int consumed = 0;
  std::string errors;
  S_OB* back = nullptr;
  errors = testshell::errorsOf([&] { back = keep(read(bytes, &consumed)); });
  std::string out = testing::internal::GetCapturedStdout() + errors;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, static_cast<int>(decoded));
  EXPECT_NE(out.find("(v.60) was created with newer VEK binary"), std::string::npos) << out;
  EXPECT_NE(out.find("[272] 6 bytes skipped"), std::string::npos) << out;
}

TEST_F(ObjectFormatTest, LongMaskIsReadWithWarning) {
  setLogical("l_warn", true);
  S_OB* ob = keep(makeObject("m", {{{{"n", true}}}}, 1));
  std::string bytes = write(ob, 0);
  // Byte 9 is the number of mask bytes. The two added ones go in at 14, right after the four the
  // reader uses, so it must step over them to find the object kind.
  bytes[9] = 6;
  bytes.insert(14, std::string("\x01\x02", 2));
  testing::internal::CaptureStdout();
  S_OB* back = nullptr;
  std::string errors = testshell::errorsOf([&] { back = keep(read(bytes)); });
  std::string out = testing::internal::GetCapturedStdout() + errors;
  EXPECT_NE(back, nullptr);
  EXPECT_NE(out.find("[271] object feature MASK is longer than 4 bytes"), std::string::npos);
}

TEST_F(ObjectFormatTest, UnknownMagicIsRefused) {
  // The length word says 9, but a tenth byte is supplied, so the input is long enough and the
  // magic number 7 is the reason for the refusal.
  std::string bytes("\x00\x00\x00\x07\x3B\x00\x00\x00\x09\x00", 10);
  S_OB* back = nullptr;
  std::string errors = testshell::errorsOf([&] { back = read(bytes); });
  EXPECT_EQ(back, nullptr);
  EXPECT_NE(errors.find("[2395] this file is not an VEK (or stripped) object"), std::string::npos);
}

TEST_F(ObjectFormatTest, EmptyStoredStackReadsAsEmptyRecord) {
  S_OB* ob = keep(makeObject("st", {{{{"n", true}}}}, 1));
  // A stack record with size 0 and no bytes is still a record: the object must read back with one,
  // not with a null pointer.
  ob->storedStack = NEW0(S_COMPRESSED_AK);
  S_OB* back = keep(read(write(ob, 0)));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->storedStack, nullptr);
  EXPECT_EQ(back->storedStack->size, 0);
}

// A stack stored from a stack record is packed on writing: the object
// carries the bytes compressedConfStack makes of it.
TEST_F(ObjectFormatTest, AStackNotPackedYetIsWrittenPacked) {
  S_OB* ob = keep(makeObject("sp", {{{{"n", true}}}}, 1));
  S_AK ak = {};
  ak.count = 2;
  ak.nAtoms = 1;
  ak.blocks = confStride(1, 0);
  // Two conformations of confStride blocks each, zeroed. One double in the first is then set, at
  // an index that turns the header's size in bytes into a count of doubles, so the packed data are
  // not all zeros.
  ak.data = calloc(static_cast<size_t>(ak.count) * ak.blocks, CF_BLOCK);
  static_cast<double*>(ak.data)[CF_HEADER / 8 + 1] = 4.5;
  KivString expected = compressedConfStack(&ak);
  ASSERT_TRUE(storeStackInOb(ob, &ak));
  // Freed before the object is written, so what storeStackInOb keeps must not depend on this
  // buffer.
  free(ak.data);
  S_OB* back = keep(read(write(ob, 0)));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->storedStack, nullptr);
  ASSERT_EQ(back->storedStack->size, expected.length());
  // Both strings are built with explicit lengths, as packed bytes may contain zeros.
  EXPECT_EQ(std::string(back->storedStack->bytes, back->storedStack->size),
            std::string(expected.data(), expected.length()));
}

TEST_F(ObjectFormatTest, ReadIntoShellAndFindByName) {
  S_OB* ob = keep(makeObject("crn", {{{{"n", true}}}}, 1));
  std::string bytes = write(ob, 0);
  bool wasRead = false;
  // Options of 0 put the object into the shell's chain, where fnob can find it; one read with
  // KF_local would not be there.
  S_OB* in = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), nullptr, nullptr, 0,
                             &wasRead);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(sh->lastObject, in);
  EXPECT_EQ(sh->cuob, in);
  EXPECT_EQ(sh->gbfipo, nullptr);
  // The name is accepted with the prefix "a_" and with a selection tail after it, or on its own. A
  // tail without the prefix, a shortened name and an empty one find nothing.
  struct {
    const char* name;
    bool found;
  } cases[] = {{"a_crn.a/", true}, {"a_crn", true}, {"crn", true},
               {"crn.a", false},   {"", false},     {"a_cr", false}};
  for (const auto& c : cases) EXPECT_EQ(fnob(c.name) == in, c.found) << c.name;
}

}  // namespace objformat_test
