// Tests of Nof: sizes of values, class counts with plural nouns, the
// refusal of keywords that are no class, and the lines of later handlers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/objects/fusw.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/smallcmds.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/testscript.h"

namespace fnof_test {

using testscript::Script;
using testscript::ScriptTest;

// Fixture for the Nof tests that go through scripts; NofWordsTest derives from it to call the
// function on words built by hand.
class NofTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion only leaves the function it is in, so a failed base SetUp returns here
    // normally; without this check the next line would run on a shell that was not set up.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// Singular and plural names must give the same count. 192 and 322 are fixed expectations, so a
// change in the number of functions or commands has to be carried here, and into the 193 of the
// last script, which is 192 + 1.
TEST_F(NofTest, SizesAndClasses) {
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  // The expected text depends on the machine: the number of online processors, or 1 when sysconf
  // fails with -1. The string is a named variable because the script table keeps only its c_str()
  // pointer.
  std::string fork = std::to_string(cpus > 0 ? cpus : 1) + " \n";
  const Script scripts[] = {
      {"print Nof(function) Nof(functions) Nof(command) Nof(commands)\n", "192 192 322 322 \n", nullptr},
      {"print Nof({1,2,3}) Nof({1.5}) Nof({\"a\",\"b\"})\n", "3 1 2 \n", nullptr},
      {"print Nof(nosuchname)\n", "0 \n", nullptr},
      {"print Nof(fork)\n", fork.c_str(), nullptr},
      // No object loaded.
      {"print Nof(atom) Nof(atoms) Nof(molecules) Nof(residue) Nof(object) Nof(site)\n", "0 0 0 0 0 0 \n",
       nullptr},
      {"print Nof(drestraint) Nof(symmetry) Nof(conf) Nof(library) Nof(pmf)\n", "0 0 0 0 0 \n", nullptr},
      // User variables only, not the system ones.
      {"print Nof(integer)\ni_a = 1\ni_b = 2\nprint Nof(integers)\n", "0 \n2 \n", nullptr},
      {"print Nof(strings)\ns_a = \"x\"\nprint Nof(string)\n", "0 \n1 \n", nullptr},
      {"print Nof(sequences)\n", "0 \n", nullptr},
      {"x = Nof(function) + 1\nprint x\n", "193 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofTest, Refusals) {
  // The third field is a fragment of the expected error, with nothing printed; nullptr there means
  // that the script must run without one.
  const Script scripts[] = {
      {"print Nof(display)\n", "", "[4051] wrong arguments. Syntax:\n Nof(<class>|"},
      {"print Nof()\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(1.5)\n", "", "[4051] wrong arguments. Syntax:"},
      // Lines of handlers not built yet.
      {"print Nof(trees 1)\n", "", "[4051] wrong arguments."},
      {"print Nof(\"t\" sql)\n", "", "unable to find connection"},
      // A keyword outside a line's condition goes on to the next lines.
      {"print Nof(\"a\" \"b\" display)\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(\"a\" \"b\" pattern)\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofTest, PluralsOfNounKeywords) {
  struct Case {
    const char* text;
    int code;  // -1: stays unknown
  } cases[] = {
      {"atoms", cm_atom}, {"matrices", cm_matrix}, {"sequences", cm_sequence},
      {"properties", cm_property}, {"keys", cm_key}, {"aliases", cm_alias},
      {"atom", -1}, {"displays", -1}, {"xyzs", -1},
  };
  // The endings differ on purpose: matrices and properties change their stem, aliases takes es,
  // keys keeps its y. The last three stay unknown: atom is no plural, and displays and xyzs have
  // no noun keyword to lead to.
  for (const Case& c : cases) {
    S_CMWD w = {};
    w.type = WD_UNKNOWN;
    // The word points straight at a string literal, so plurals may change the type and code of the
    // word but must not write through value.
    w.value = const_cast<char*>(c.text);
    plurals(&w);
    if (c.code < 0) {
      EXPECT_EQ(w.type, WD_UNKNOWN) << c.text;
    } else {
      EXPECT_EQ(w.type, WD_COMMAND) << c.text;
      EXPECT_EQ(w.code, c.code) << c.text;
    }
  }
  // Only unknown names change.
  S_CMWD s = {};
  s.type = WD_STRCONST;
  s.value = const_cast<char*>("atoms");
  plurals(&s);
  EXPECT_EQ(s.type, WD_STRCONST);
}

// An object of named molecules, each with residues of the given atom
// counts, appended to the shell's chain and made current.
struct MoleculeSpec {
  const char* name;
  // One entry per residue, in order; 0 makes a residue without atoms.
  std::vector<int> residueAtoms;
};

// Builds the tree top down from zeroed memory, so every field not set here is 0 or null. The
// finished object hangs in the shell's chain and is not freed by the caller.
S_OB* makeObject(const char* name, const std::vector<MoleculeSpec>& molecules) {
  S_OB* ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  // Copying one byte less than the field leaves the zero from calloc as terminator; a longer name
  // is cut.
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  ob->type = 1;
  // The tail points at the slot that takes the next node, first firstMol and then the next field
  // of the last molecule, so the first node needs no special case and the order of the specs is
  // kept.
  S_ML** mlTail = &ob->firstMol;
  // Declared outside both loops because the atom chain runs through the whole object, across
  // residues and molecules.
  S_AT* lastAtom = nullptr;
  for (const MoleculeSpec& spec : molecules) {
    S_ML* ml = static_cast<S_ML*>(calloc(1, sizeof(S_ML)));
    ml->ob = ob;
    std::strncpy(ml->name, spec.name, sizeof ml->name - 1);
    *mlTail = ml;
    mlTail = &ml->next;
    S_RE** reTail = &ml->firstRes;
    // Residue numbers start again at 1 in each molecule.
    int number = 1;
    for (int n : spec.residueAtoms) {
      S_RE* re = static_cast<S_RE*>(calloc(1, sizeof(S_RE)));
      re->ml = ml;
      re->number = static_cast<int16_t>(number++);
      *reTail = re;
      reTail = &re->next;
      // An empty residue is already linked and numbered, but its atom pointers stay null. That is
      // how {4, 0, 1} gives three residues and five atoms.
      if (n == 0) continue;
      // The atoms of a residue lie in one block, and are also joined to the neighbouring residues
      // by prev and next.
      S_AT* atoms = static_cast<S_AT*>(calloc(n, sizeof(S_AT)));
      re->mm = static_cast<void**>(calloc(2, sizeof(void*)));
      re->mm[0] = atoms;
      re->tamm = msncpy("a", -1);
      re->firstAtom = re->labelAtom = atoms;
      for (int i = 0; i < n; i++) {
        atoms[i].re = re;
        atoms[i].prev = lastAtom;
        if (lastAtom) lastAtom->next = &atoms[i];
        lastAtom = &atoms[i];
      }
    }
  }
  // An empty chain has no last object to append to, so the new one becomes its head.
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  sh->cuob = ob;
  countObject();
  return ob;
}

TEST_F(NofTest, CountsOfTheCurrentObject) {
  // Object a has 6 atoms, 2 molecules and 3 residues, b has 5, 1 and 3. Only the count of objects
  // spans both; the others must come from b, which was made last and is current.
  makeObject("a", {{"m1", {2, 3}}, {"m2", {1}}});
  makeObject("b", {{"x", {4, 0, 1}}});
  const Script scripts[] = {
      {"print Nof(objects) Nof(atoms) Nof(molecules) Nof(residues)\n", "2 5 1 3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Hand-built calls: function word, "(", the argument, ")".
class NofWordsTest : public NofTest {
protected:
  // Room for the function word, two parentheses and at most three arguments; a longer call would
  // run past the array.
  S_CMWD words[6] = {};
  // Lays the call out in the shared words array and returns the function word, which is also where
  // vkfusw leaves its result. Type, code and links are set anew each time, so the next call
  // overwrites the last result.
  S_CMWD* call(long code, std::vector<S_CMWD> args) {
    size_t n = args.size() + 3;
    words[0].type = WD_FUNCTION;
    words[0].code = code;
    words[1].type = WD_ARITH;
    words[1].code = AR_PAREN_OPEN;
    for (size_t i = 0; i < args.size(); i++) words[2 + i] = args[i];
    words[n - 1].type = WD_ARITH;
    words[n - 1].code = AR_PAREN_CLOSE;
    for (size_t i = 0; i < n; i++) {
      words[i].next = i + 1 < n ? &words[i + 1] : nullptr;
      words[i].prev = i > 0 ? &words[i - 1] : nullptr;
    }
    // vkfusw takes no arguments; it finds the call through this pointer.
    sh->functionWord = words;
    return words;
  }
  // The meaning of code depends on the type: the subset for a table, the kind for a pointer array,
  // the slot for a selection and the keyword for a command.
  static S_CMWD value(int type, void* record, long code = 0) {
    S_CMWD a = {};
    a.type = type;
    a.value = record;
    a.code = code;
    return a;
  }
  // Runs the function on one argument and checks that the result is an integer constant whose real
  // field holds the same number as its code.
  long nof(const S_CMWD& arg) {
    S_CMWD* w = call(101, {arg});
    EXPECT_EQ(vkfusw(), 1);
    EXPECT_EQ(w->type, WD_INTCONST);
    EXPECT_EQ(w->real, static_cast<double>(w->code));
    return w->code;
  }
};

TEST_F(NofWordsTest, SizesOfValues) {
  EXPECT_EQ(nof(value(WD_MATRIXCONST, mkbfmt(3, 4))), 3);
  EXPECT_EQ(nof(value(WD_SARRAYCONST, mkbfstay(0))), 0);
  // The buffer has 1024 bytes plus 1000 values of four bytes. The first three header integers are
  // set to 10 each, and 10 * 10 * 10 gives the expected 1000.
  S_VAMP* m = mkbfmp(1024 + 1000 * 4, 1);
  int* header = static_cast<int*>(m->fi);
  header[0] = header[1] = header[2] = 10;
  EXPECT_EQ(nof(value(WD_MAPCONST, m)), 1000);
  S_VAAL* al = mkbfal(2);
  EXPECT_EQ(nof(value(WD_ALIGNCONST, al)), 2);
  // A table counts the rows of the subset its word names.
  S_VATB* t = mkbftb();
  int ms[10] = {};
  // Each bit of a row's mask is one subset. Rows 0 to 3 get bits 3 and 0 (value 9), the other six
  // only bit 0, so subset 3 counts 4 rows and subset 0 all 10.
  for (int i = 0; i < 10; i++) ms[i] = i < 4 ? (1 << 3) | 1 : 1;
  t->ms = ms;
  t->nRow = 10;
  EXPECT_EQ(nof(value(WD_TABLECONST, t, 3)), 4);
  EXPECT_EQ(nof(value(WD_TABLECONST, t, 0)), 10);
  // The mask is a local array, so the table must let go of it before the test returns.
  t->ms = nullptr;
  // A collection counts the keys of its map.
  S_VAPTAY* c = mkbfptay(1, PT_COLLECTION);
  ASSERT_NE(c, nullptr);
  KivVariantMap* keys = new KivVariantMap();
  for (const char* k : {"a", "b", "c"}) (*keys)[KivString(k)] = KivVariant(1);
  c->pt[0] = keys;
  EXPECT_EQ(nof(value(WD_PARRAYCONST, c, PT_COLLECTION)), 3);
}

TEST_F(NofWordsTest, UniqueMoleculeNames) {
  S_OB* ob = makeObject("o", {{"m", {1}}, {"m1", {1}}, {"m7", {1}}, {"mx", {1}}});
  // Bit 5 puts the object into selection slot 5. No object here has bit 6, which makes slot 6 the
  // failing case.
  ob->selMask = 1u << 5;
  // Numbers beyond 64 bits saturate; root and number keep to 31 characters.
  makeObject("p", {{"p", {1}}, {"p999999999999999999999999999999", {1}}})->selMask = 1u << 7;
  makeObject("r", {{"pppppppppppppppppppppppppppppp", {1}}, {"pppppppppppppppppppppppppppppp9", {1}}})->selMask = 1u << 8;
  S_VAST p = {};
  p.vu = const_cast<char*>("p");
  S_VAST longRoot = {};
  longRoot.vu = const_cast<char*>("pppppppppppppppppppppppppppppp");
  S_VASLAT sel = {};
  sel.slot = 5;
  S_VAST root = {};
  S_VAST other = {};
  root.vu = const_cast<char*>("m");
  other.vu = const_cast<char*>("  q");
  S_CMWD unique = value(WD_COMMAND, sh->commandWords[cm_unique], cm_unique);
  struct Case {
    S_VAST* text;
    int slot;
    const char* result;
  } cases[] = {{&root, 5, "m8"}, {&other, 5, "q"}, {&root, 6, nullptr},
               {&p, 7, "p9223372036854775807"}, {&longRoot, 8, "ppppppppppppppppppppppppppppp10"}};
  // For root m the highest number is 7, while m and mx carry none, so the result is m8. No
  // molecule is called q, so that root comes back without a number and without its leading blanks.
  // After 9 the long root needs the two digits of 10 and gives up its last letter to stay within
  // the limit.
  for (const Case& k : cases) {
    sel.slot = k.slot;
    S_CMWD* w = call(97, {value(WD_STRCONST, k.text), value(WD_ASELCONST, &sel, k.slot), unique});
    // The call runs inside errorsOf so that its messages can be checked; it must return 1 with a
    // name and 0 without.
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkfusw(), k.result ? 1 : 0); });
    if (k.result) {
      // Fatal, because value may be read as a text record only when the word really is a string
      // constant.
      ASSERT_EQ(w->type, WD_STRCONST);
      EXPECT_STREQ(static_cast<S_VAST*>(w->value)->vu, k.result);
    } else {
      EXPECT_NE(e.find(" object not selected"), std::string::npos) << e;
    }
  }
}

}  // namespace fnof_test
