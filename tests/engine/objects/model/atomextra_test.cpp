// Tests of node extras: the molecule pool and giving records back, copies
// sharing their fields, labels, radii and tags, the selection field test,
// the binary form with its truncated and oversized records, and reading
// extras from the shell's input buffer.
#include "engine/objects/model/atomextra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace atomextra_test {

// One object with one molecule of residues of the given atom counts; the
// atoms form one chain through next. Freed with its extras and pool.
struct Tree {
  S_OB* ob = nullptr;
  S_ML* ml = nullptr;
  std::vector<S_RE*> residues;
  std::vector<S_AT*> atoms;

  explicit Tree(const std::vector<int>& atomsPerResidue) {
    ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
    ml = static_cast<S_ML*>(calloc(1, sizeof(S_ML)));
    ob->firstMol = ml;
    ml->ob = ob;
    S_RE** reTail = &ml->firstRes;
    S_AT* last = nullptr;
    for (int n : atomsPerResidue) {
      S_RE* re = static_cast<S_RE*>(calloc(1, sizeof(S_RE)));
      re->ml = ml;
      *reTail = re;
      reTail = &re->next;
      residues.push_back(re);
      for (int i = 0; i < n; i++) {
        S_AT* at = static_cast<S_AT*>(calloc(1, sizeof(S_AT)));
        at->re = re;
        at->prev = last;
        if (last) last->next = at;
        if (!re->firstAtom) re->firstAtom = at;
        last = at;
        atoms.push_back(at);
      }
    }
  }
  ~Tree() {
    for (S_AT* at : atoms) {
      delete_atom_extra(at);
      free(at);
    }
    for (S_RE* re : residues) {
      delete_res_extra(re);
      free(re);
    }
    delete_ml_extra(ml);
    dtMemoryPool(ml->extraPool);
    free(ml);
    delete_ob_extra(ob);
    free(ob);
  }
};

std::string bytesOf(const KivString& s) { return std::string(s.c_str(), s.length()); }

std::string written(const AtomExtra& e) {
  OBinStream out;
  EXPECT_TRUE(e.writeBinary(&out));
  return bytesOf(out);
}

// ---- pool ----

// Blocks of 4, 8, ... 1024 entries, then of 1024: the entries taken decide
// how many blocks there are, and every taken entry is a record of its own.
TEST(AtomExtraPool, BlocksDoubleUpTo1024EntriesAndOwnerSet) {
  struct {
    int taken;
    int blocks;
  } cases[] = {{1, 1}, {4, 1}, {5, 2}, {12, 2}, {13, 3}, {2044, 9}, {2045, 10}, {3068, 10}, {3069, 11}};
  for (const auto& c : cases) {
    Tree t({c.taken});
    for (S_AT* at : t.atoms) set_atom_tag(at, "built");
    ASSERT_NE(t.ml->extraPool, nullptr);
    EXPECT_EQ(t.ml->extraPool->blockSize, 1024);
    EXPECT_EQ(t.ml->extraPool->blocks.size(), c.blocks) << c.taken;
    for (S_AT* at : t.atoms) EXPECT_EQ(at->extra->owner, t.ml);
    // Distinct records for distinct atoms, also across blocks.
    std::set<const AtomExtra*> records;
    for (S_AT* at : t.atoms) records.insert(at->extra);
    EXPECT_EQ(static_cast<int>(records.size()), c.taken);
  }
}

TEST(AtomExtraPool, GivenBackEntryIsReusedFirst) {
  Tree t({3});
  set_atom_label(t.atoms[0], "a");
  set_atom_label(t.atoms[1], "b");
  AtomExtra* freed = t.atoms[0]->extra;
  delete_atom_extra(t.atoms[0]);
  EXPECT_EQ(t.atoms[0]->extra, nullptr);
  set_atom_label(t.atoms[2], "c");
  EXPECT_EQ(t.atoms[2]->extra, freed);
  EXPECT_STREQ(atom_exlabel(t.atoms[2]), "c");
  EXPECT_STREQ(atom_exlabel(t.atoms[1]), "b");
  EXPECT_EQ(t.ml->extraPool->blocks.size(), 1);
}

TEST(AtomExtraPool, ObjectExtraLivesOnItsOwn) {
  Tree t({1});
  set_obj_tag(t.ob, "usedInSlide");
  ASSERT_NE(t.ob->extra, nullptr);
  EXPECT_EQ(t.ob->extra->owner, nullptr);
  EXPECT_EQ(t.ml->extraPool, nullptr);  // no pool made for an object's extra
  // Residue and molecule extras come from the molecule's pool.
  set_res_tag(t.residues[0], "r");
  set_mol_tag(t.ml, "m");
  EXPECT_EQ(t.residues[0]->extra->owner, t.ml);
  EXPECT_EQ(t.ml->extra->owner, t.ml);
}

TEST(AtomExtraPool, AtomWithoutMoleculeGetsOwnRecord) {
  S_AT* at = static_cast<S_AT*>(calloc(1, sizeof(S_AT)));
  set_atom_exradius(at, 0.5f);
  ASSERT_NE(at->extra, nullptr);
  EXPECT_EQ(at->extra->owner, nullptr);
  delete_atom_extra(at);  // frees it: the sanitizer run shows a leak otherwise
  EXPECT_EQ(at->extra, nullptr);
  free(at);
}

// ---- copies ----

TEST(AtomExtraCopy, SharesFieldsUntilChanged) {
  Tree source({1});
  Tree target({1});
  set_atom_label(source.atoms[0], "CA");
  set_atom_exradius(source.atoms[0], 0.7f);
  set_atom_tag(source.atoms[0], "shifted");
  copy_atom_extra(target.atoms[0], target.ml, source.atoms[0]);
  AtomExtra* copy = target.atoms[0]->extra;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, target.ml);
  EXPECT_STREQ(atom_exlabel(target.atoms[0]), "CA");
  EXPECT_FLOAT_EQ(copy->radius, 0.7f);
  EXPECT_EQ(copy->fields.refCount(), 2);
  set_atom_tag(target.atoms[0], "built");
  EXPECT_TRUE(atom_exfield_exist(target.atoms[0], "built", 5));
  EXPECT_FALSE(atom_exfield_exist(source.atoms[0], "built", 5));
  EXPECT_TRUE(atom_exfield_exist(target.atoms[0], "shifted", 7));
}

TEST(AtomExtraCopy, MissingSourceExtraClearsTarget) {
  Tree source({1});
  Tree target({1});
  target.atoms[0]->extra = reinterpret_cast<AtomExtra*>(0x1);  // stale copied pointer
  copy_atom_extra(target.atoms[0], target.ml, source.atoms[0]);
  EXPECT_EQ(target.atoms[0]->extra, nullptr);
  set_obj_int(source.ob, "_pmid", 12345);
  set_mol_tag(source.ml, "m");
  set_res_tag(source.residues[0], "r");
  copy_ob_extra(target.ob, source.ob);
  copy_ml_extra(target.ml, source.ml);
  copy_res_extra(target.residues[0], target.ml, source.residues[0]);
  EXPECT_EQ(get_obj_int(target.ob, "_pmid", -1), 12345);
  EXPECT_EQ(target.ob->extra->owner, nullptr);
  EXPECT_EQ(target.ml->extra->owner, target.ml);
  EXPECT_EQ(target.residues[0]->extra->owner, target.ml);
  EXPECT_TRUE(res_exfield_cmp(target.residues[0], "r", 1, 0, 0, nullptr));
}

// ---- labels, radii, tags, fields ----

TEST(AtomExtraFields, TagOnBareAtom) {
  Tree t({1});
  S_AT* at = t.atoms[0];
  EXPECT_EQ(atom_exlabel(at), nullptr);
  EXPECT_FALSE(atom_exfield_exist(at, "built", 5));
  set_atom_tag(at, "built");
  ASSERT_NE(at->extra, nullptr);
  EXPECT_EQ(atom_exlabel(at), nullptr);
  EXPECT_EQ(at->extra->label.length(), 0);
  EXPECT_EQ(atom_exradius(at), 0.0f);
  EXPECT_EQ(at->extra->fields.count(), 1);
  EXPECT_TRUE(at->extra->fields.find(KivString("built")).value().isNull());
  EXPECT_TRUE(atom_exfield_exist(at, "built", 5));
  EXPECT_TRUE(std::isnan(atom_exfield(at, "built", 5)));
  // The name length counts: a prefix of the name is another name.
  EXPECT_FALSE(atom_exfield_exist(at, "built", 4));
  clear_atom_tag(at, "built");
  EXPECT_FALSE(atom_exfield_exist(at, "built", 5));
  clear_atom_tag(t.atoms[0], "absent");  // nothing happens
  clear_res_tag(t.residues[0], "absent"); // no extra: nothing happens
  EXPECT_EQ(t.residues[0]->extra, nullptr);
}

TEST(AtomExtraFields, ValuesOfFields) {
  Tree t({1});
  S_AT* at = t.atoms[0];
  set_atom_tag(at, "x");
  at->extra->fields[KivString("x")] = KivVariant(2.5);
  EXPECT_DOUBLE_EQ(atom_exfield(at, "x", 1), 2.5);
  at->extra->fields[KivString("x")] = KivVariant(KivString("not a number"));
  EXPECT_TRUE(std::isnan(atom_exfield(at, "x", 1)));
  EXPECT_TRUE(std::isnan(atom_exfield(at, "y", 1)));

  EXPECT_EQ(atom_doubleClickAction(at), nullptr);
  at->extra->fields[KivString("doubleClick")] = KivVariant(7);
  EXPECT_EQ(atom_doubleClickAction(at), nullptr);  // not a String
  at->extra->fields[KivString("doubleClick")] = KivVariant(KivString(""));
  EXPECT_STREQ(atom_doubleClickAction(at), "");
  at->extra->fields[KivString("doubleClick")] = KivVariant(KivString("center"));
  EXPECT_STREQ(atom_doubleClickAction(at), "center");

  EXPECT_EQ(get_obj_int(t.ob, "_pmid", -1), -1);
  set_obj_str(t.ob, "_pmid", "123");
  EXPECT_EQ(get_obj_int(t.ob, "_pmid", -1), -1);  // a String is no Integer
  set_obj_int(t.ob, "_pmid", 123);
  EXPECT_EQ(get_obj_int(t.ob, "_pmid", -1), 123);
  set_obj_tag(t.ob, "_pmid");  // a tag replaces the value
  EXPECT_EQ(get_obj_int(t.ob, "_pmid", -1), -1);
  EXPECT_EQ(t.ob->extra->fields.count(), 1);
}

TEST(AtomExtraFields, LabelsAndRadii) {
  Tree t({1});
  S_AT* at = t.atoms[0];
  set_atom_label(at, "");
  EXPECT_EQ(atom_exlabel(at), nullptr);  // empty label: no label
  set_atom_label(at, "N1");
  EXPECT_STREQ(atom_exlabel(at), "N1");
  set_atom_label(at, nullptr);
  EXPECT_EQ(atom_exlabel(at), nullptr);
  setAtomStickRadius(at, 0.25);
  EXPECT_FLOAT_EQ(atom_exradius(at), 0.25f);
}

class AtomExtraShell : public testshell::ShellTest {};

TEST_F(AtomExtraShell, LabelsOfSelectedAtomsInChainOrder) {
  Tree t({2, 2});
  sh->firstObject = t.ob;
  const int slot = 5;
  t.ob->selMask = 1u << slot;
  t.atoms[0]->selMask = 1u << slot;
  t.atoms[2]->selMask = 1u << slot;
  t.atoms[3]->selMask = (1u << slot) | 1u;
  t.atoms[1]->selMask = 1u;  // another slot
  set_atoms_label(slot, "L");
  EXPECT_STREQ(atom_exlabel(t.atoms[0]), "L");
  EXPECT_EQ(t.atoms[1]->extra, nullptr);
  EXPECT_STREQ(atom_exlabel(t.atoms[3]), "L");

  char a[] = "a", b[] = "b", c[] = "c";
  char* texts[] = {a, b, c};
  S_VASTAY array{};
  array.pt = texts;
  array.size = 3;
  set_atoms_labels(slot, &array);
  EXPECT_STREQ(atom_exlabel(t.atoms[0]), "a");
  EXPECT_STREQ(atom_exlabel(t.atoms[2]), "b");
  EXPECT_STREQ(atom_exlabel(t.atoms[3]), "c");

  set_atoms_label(slot, "");  // clears the labels
  EXPECT_EQ(atom_exlabel(t.atoms[0]), nullptr);

  // An object outside the slot is not walked.
  t.ob->selMask = 0;
  set_atoms_label(slot, "M");
  EXPECT_EQ(atom_exlabel(t.atoms[0]), nullptr);
  sh->firstObject = nullptr;
}

TEST_F(AtomExtraShell, BondStickRadius) {
  Tree t({3});
  S_AT* a = t.atoms[0];
  S_AT* b = t.atoms[1];
  S_AT* none = t.atoms[2];
  set_atom_exradius(a, 0.6f);
  set_atom_exradius(b, 0.3f);
  EXPECT_NEAR(bondStickRadius(a, b, 9.0), 0.3 / 1.8, 1e-7);
  EXPECT_NEAR(bondStickRadius(b, a, 9.0), 0.3 / 1.8, 1e-7);
  EXPECT_NEAR(bondStickRadius(a, nullptr, 9.0), 0.6 / 1.8, 1e-7);
  EXPECT_EQ(bondStickRadius(a, none, 9.0), 9.0);
  EXPECT_EQ(bondStickRadius(none, a, 9.0), 9.0);
  EXPECT_EQ(bondStickRadius(none, nullptr, 9.0), 9.0);
  int type = 0;
  S_VADB* ratio = static_cast<S_VADB*>(fnimnaValue("GRAPHICS.ballStickRatio", &type));
  ASSERT_EQ(type, WD_REAL);
  ratio->value = 3.0;
  EXPECT_NEAR(bondStickRadius(a, b, 9.0), 0.3 / 3.0, 1e-7);
}

// ---- field test of the selection language ----

TEST(AtomExtraSelect, FieldTests) {
  Tree t({1});
  S_AT* at = t.atoms[0];
  set_atom_tag(at, "flag");
  AtomExtra* e = at->extra;
  e->fields[KivString("s5")] = KivVariant(KivString("5"));
  e->fields[KivString("abc")] = KivVariant(KivString("abc"));
  e->fields[KivString("n")] = KivVariant(7);
  e->fields[KivString("name")] = KivVariant(KivString("Helix12"));
  struct Case {
    const char* name;
    char op1, op2;
    const char* value;
    bool expected;
  };
  const Case cases[] = {
      {"flag", 0, 0, nullptr, true},     // name only: the field exists
      {"n", 0, 0, nullptr, true},
      {"n", '=', '=', nullptr, true},    // no value text: existence
      {"missing", 0, 0, nullptr, false},
      {"s5", '=', '=', "5", true},       // text converted to a String
      {"s5", '!', '=', "5", false},
      {"abc", '>', 0, "5", true},        // "abc" after "5" as Strings
      {"abc", '<', 0, "5", false},
      {"n", '=', '=', "7", true},
      {"n", '!', '=', "7", false},
      {"n", '>', '=', "7", true},
      {"n", '>', 0, "7", false},
      {"n", '<', '=', "7", true},
      {"n", '<', 0, "8", true},
      {"n", '>', 0, "6", true},
      {"n", '=', '=', "seven", false},   // no conversion to an Integer
      {"n", '~', 0, "7", false},         // patterns need a String field
      {"name", '~', 0, "Helix*", true},
      {"name", '~', 0, "helix*", false}, // case-sensitive
      {"name", '~', 0, "Helix", false},  // anchored
      {"name", '~', 0, "He?ix1?", true},
      {"name", '!', '~', "Helix*", false},
      {"name", '!', '~', "Sheet*", true},
      {"name", '=', '~', "Helix*", false}, // '~' second after '=': never
      {"n", '=', '>', "7", false},       // any other pair: never
      {"fl*", 0, 0, nullptr, true},      // wildcard name, whole name
      {"la*", 0, 0, nullptr, false},
      {"fl*", '=', '=', "1", false},     // a wildcard name needs a name-only test
  };
  for (const Case& c : cases) {
    EXPECT_EQ(atom_exfield_cmp(at, c.name, std::strlen(c.name), c.op1, c.op2, c.value),
              c.expected)
        << c.name << " " << (c.op1 ? c.op1 : '0') << (c.op2 ? c.op2 : '0') << " "
        << (c.value ? c.value : "(null)");
  }
  EXPECT_FALSE(atom_exfield_cmp(t.atoms[0], "fl", 2, 0, 0, nullptr));  // length counts
}

TEST(AtomExtraSelect, PatternNamesOnObjects) {
  Tree t({1});
  EXPECT_FALSE(obj_exfield_cmp(t.ob, "_pm*", 4, 0, 0, nullptr));  // no extra
  set_obj_int(t.ob, "_pmid", 42);
  EXPECT_TRUE(obj_exfield_cmp(t.ob, "_pm*", 4, 0, 0, nullptr));
  EXPECT_FALSE(obj_exfield_cmp(t.ob, "pm*", 3, 0, 0, nullptr));
  EXPECT_FALSE(obj_exfield_cmp(t.ob, "_pmi.", 5, 0, 0, nullptr));  // '.' is itself
  EXPECT_TRUE(obj_exfield_cmp(t.ob, "_pmid", 5, '>', 0, "41"));
  set_mol_tag(t.ml, "ligand");
  EXPECT_TRUE(mol_exfield_cmp(t.ml, "lig*", 4, 0, 0, nullptr));
  EXPECT_FALSE(mol_exfield_cmp(nullptr, "lig*", 4, 0, 0, nullptr));
}

// ---- binary form ----

TEST(AtomExtraBinary, ExactBytesOfSmallRecord) {
  AtomExtra e(nullptr);
  e.label = KivString("ab");
  e.radius = 1.5f;
  const std::string expected(
      "\x11\0\0\0\0\0\0\0"   // size 17
      "\x02"                 // version
      "\x82" "ab"            // packed length 2, bytes
      "\0\0\xC0\x3F"         // 1.5f little-endian
      "\x01\0\0\0\0\0\0\0"   // map: size 1
      "\x80",                // map: count 0
      25);
  EXPECT_EQ(written(e), expected);
}

TEST(AtomExtraBinary, RoundTripEndsRightAfterRecord) {
  AtomExtra e(nullptr);
  e.label = KivString("CA label");
  e.radius = 0.42f;
  e.fields[KivString("built")] = KivVariant();
  e.fields[KivString("doubleClick")] = KivVariant(KivString("center"));
  e.fields[KivString("n")] = KivVariant(-17);
  std::string bytes = written(e) + "tail";
  IBinStream in(bytes.data(), bytes.size());
  AtomExtra r(nullptr);
  ASSERT_TRUE(r.readBinary(&in));
  EXPECT_EQ(in.position(), static_cast<int64_t>(bytes.size() - 4));
  EXPECT_STREQ(r.label.c_str(), "CA label");
  EXPECT_FLOAT_EQ(r.radius, 0.42f);
  ASSERT_EQ(r.fields.count(), 3);
  EXPECT_TRUE(r.fields.find(KivString("built")).value().isNull());
  EXPECT_EQ(r.fields.find(KivString("n")).value().toInt(), -17);
  EXPECT_STREQ(r.fields.find(KivString("doubleClick")).value().toString().c_str(), "center");
}

// A record of version v with the given body after the version byte.
std::string record(unsigned char version, const std::string& body) {
  OBinStream out;
  out.write8(static_cast<unsigned long>(1 + body.size()));
  out.write1(version);
  out.writeBytes(body.size(), body.data());
  return bytesOf(out);
}

TEST(AtomExtraBinary, OlderAndNewerVersions) {
  AtomExtra full(nullptr);
  full.label = KivString("x");
  full.radius = 2.0f;
  full.fields[KivString("t")] = KivVariant();
  std::string v2 = written(full);
  std::string body = v2.substr(9);  // label, radius, fields

  // Version 3 with bytes that this reader does not know: skipped.
  std::string newer = record(3, body + "NEWER") + "Z";
  IBinStream in3(newer.data(), newer.size());
  AtomExtra r3(nullptr);
  ASSERT_TRUE(r3.readBinary(&in3));
  EXPECT_EQ(in3.position(), static_cast<int64_t>(newer.size() - 1));
  EXPECT_FLOAT_EQ(r3.radius, 2.0f);
  EXPECT_EQ(r3.fields.count(), 1);

  // Version 0: the label only; radius and fields stay as they were.
  std::string v0 = record(0, std::string("\x81" "y", 2));
  IBinStream in0(v0.data(), v0.size());
  AtomExtra r0(nullptr);
  ASSERT_TRUE(r0.readBinary(&in0));
  EXPECT_STREQ(r0.label.c_str(), "y");
  EXPECT_EQ(r0.radius, 0.0f);
  EXPECT_TRUE(r0.fields.isNull() || r0.fields.count() == 0);
  EXPECT_EQ(in0.position(), static_cast<int64_t>(v0.size()));

  // Version 1: label and radius.
  std::string v1 = record(1, std::string("\x80" "\0\0\x80\x3F", 5));
  IBinStream in1(v1.data(), v1.size());
  AtomExtra r1(nullptr);
  ASSERT_TRUE(r1.readBinary(&in1));
  EXPECT_FLOAT_EQ(r1.radius, 1.0f);
}

TEST(AtomExtraBinary, EveryTruncationFailsWithinItsBytes) {
  AtomExtra e(nullptr);
  e.label = KivString("label");
  e.radius = 1.0f;
  e.fields[KivString("k")] = KivVariant(KivString("value"));
  std::string bytes = written(e);
  for (size_t n = 0; n < bytes.size(); n++) {
    // A heap copy of exactly n bytes, so the sanitizer sees any overread.
    char* p = static_cast<char*>(malloc(n ? n : 1));
    std::memcpy(p, bytes.data(), n);
    IBinStream in(p, n);
    AtomExtra r(nullptr);
    EXPECT_FALSE(r.readBinary(&in)) << n;
    free(p);
  }
}

TEST(AtomExtraBinary, InconsistentSizes) {
  AtomExtra e(nullptr);
  e.label = KivString("label");
  e.fields[KivString("k")] = KivVariant(3);
  std::string good = written(e);
  struct Case {
    unsigned long long size;
    bool ok;
  };
  // The recorded size is patched to each value; the stream holds the
  // original body plus 4 more bytes.
  const Case cases[] = {
      {0, false},                         // no version byte inside the record
      {3, false},                         // ends inside the label
      {good.size() - 8 + 4, true},        // longer than needed: rest skipped
      {good.size() - 8 + 5, false},       // beyond the stream
      {0xFFFFFFFFFFFFFFFFull, false},     // a 64-bit size that fits nowhere
      {0x8000000000000000ull, false},
  };
  for (const Case& c : cases) {
    std::string bytes = good + "1234";
    for (int i = 0; i < 8; i++) bytes[i] = static_cast<char>((c.size >> (8 * i)) & 0xFF);
    IBinStream in(bytes.data(), bytes.size());
    AtomExtra r(nullptr);
    EXPECT_EQ(r.readBinary(&in), c.ok) << c.size;
    int64_t end = c.size <= bytes.size() - 8 ? static_cast<int64_t>(8 + c.size)
                                             : static_cast<int64_t>(bytes.size());
    EXPECT_EQ(in.position(), end) << c.size;
  }
}

TEST(AtomExtraBinary, CorruptInnerLengthStaysInsideRecord) {
  // A label whose 4-byte length claims more than the record holds, while
  // the stream behind the record has plenty of bytes.
  std::string body("\0\0\0\x10" "abc", 7);
  std::string bytes = record(2, body) + std::string(64, 'x');
  IBinStream in(bytes.data(), bytes.size());
  AtomExtra r(nullptr);
  EXPECT_FALSE(r.readBinary(&in));
  EXPECT_EQ(in.position(), 8 + 1 + 7);
  EXPECT_TRUE(r.label.isNull());
}

TEST_F(AtomExtraShell, ReadsExtrasFromInputBuffer) {
  Tree t({1});
  AtomExtra a(nullptr);
  a.label = KivString("first");
  AtomExtra o(nullptr);
  o.fields[KivString("_pmid")] = KivVariant(99);
  std::string bytes = written(a) + written(o);
  size_t firstSize = written(a).size();
  char* buffer = static_cast<char*>(malloc(bytes.size() + 1));
  std::memcpy(buffer, bytes.data(), bytes.size());
  char* savedBuffer = sh->gbfibf;
  char* savedPos = sh->gbfipo;
  long long savedLength = sh->gbfiln;
  sh->gbfibf = buffer;
  sh->gbfipo = buffer;
  sh->gbfiln = bytes.size();

  ASSERT_TRUE(bmrd_atex_at(t.atoms[0]));
  EXPECT_STREQ(atom_exlabel(t.atoms[0]), "first");
  EXPECT_EQ(t.atoms[0]->extra->owner, t.ml);
  EXPECT_EQ(sh->gbfipo, buffer + firstSize);
  ASSERT_TRUE(bmrd_atex_ob(t.ob));
  EXPECT_EQ(get_obj_int(t.ob, "_pmid", 0), 99);
  EXPECT_EQ(sh->gbfipo, buffer + bytes.size());
  // At the end: a short read, the position stays at the end.
  EXPECT_FALSE(bmrd_atex_re(t.residues[0]));
  EXPECT_EQ(sh->gbfipo, buffer + bytes.size());
  // A truncated record ends the buffer and fails.
  sh->gbfipo = buffer;
  sh->gbfiln = firstSize - 1;
  EXPECT_FALSE(bmrd_atex_ml(t.ml));
  EXPECT_EQ(sh->gbfipo, buffer + firstSize - 1);

  sh->gbfibf = savedBuffer;
  sh->gbfipo = savedPos;
  sh->gbfiln = savedLength;
  free(buffer);
}

}  // namespace atomextra_test
