// Tests of the function Table through the command loop: URL texts, the
// order of its forms where a keyword or an empty value lets testing go on,
// matrices, collections, column subsets, sequences and alignments, the
// residue library, the loop file, the stack and measured atom pairs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace ftable_test {

// The source folder as an absolute path: the tests leave it for their home.
std::string absolute(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  std::string out = r ? r : path;
  free(r);
  return out;
}

using testscript::Script;

const char kOpsd[] = "/usr/share/EMBOSS/test/data/opsd.msf";

class TableFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    source = absolute(testsource::sourceDir());
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  void readMatrix() {
    testshell::writeFile(home + "/m.txt", "1 2 3\n4 5 6\n");
    run("read matrix \"m.txt\"\n");
    ASSERT_EQ(reported, "");
  }
  void readUbiquitin() {
    run(("read pdb \"" + source + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  std::string source;
};

TEST_F(TableFunctionTest, UrlTexts) {
  const Script scripts[] = {
      {"t = Table(\"a=1&b=2\")\nprint Nof(t) t.name t.value\n", "2 a b 1 2 \n", nullptr},
      // Names are decoded too; "+" is a blank, "%2B" a plus.
      {"t = Table(\"a%41=x%2By+z\")\nprint t.name[1] t.value[1]\n", "aA x+y z \n", nullptr},
      // A second decoding turns the decoded "+" into a blank.
      {"t = Table(\"a=x%2By+z\" crypt)\nprint t.value[1]\n", "x y z \n", nullptr},
      // A "%" without two hexadecimal digits stays.
      {"t = Table(\"k=%\")\nprint Nof(t) t.value[1]\n", "1 % \n", nullptr},
      {"t = Table(\"k=%4\")\nprint t.value[1]\n", "%4 \n", nullptr},
      {"t = Table(\"k=\")\nprint Nof(t) Length(t.value[1])\n", "1 0 \n", nullptr},
      // CR LF becomes LF before the pairs are read.
      {"t = Table(\"a=1\\r\\n2\")\nprint Length(t.value[1])\n", "3 \n", nullptr},
      {"t = Table(\"a=1&\")\n", "",
       "[1679] wrong URL input: missing = in name=value&name1=value1..: '\"\"'\n"},
      {"t = Table(\"\")\n", "", "[1679] wrong URL input: missing = in name=value&name1=value1..: '\"\"'"},
      {"t = Table(\"x=1&a%41b\")\n", "", "[1679] wrong URL input: missing = in name=value&name1=value1..: '\"aAb\"'"},
      {"t = Table(\"a=b=c\")\n", "", "[1680] wrong URL input: = encountered twice in line: '\"a=b=c\"'\n"},
      // The faulty pair as far as decoded, then the rest of the input.
      {"t = Table(\"x=1&%41=b=c&d=e\")\n", "", "[1680] wrong URL input: = encountered twice in line: '\"A=b=c&d=e\"'"},
      // Cut to 50 characters.
      {"t = Table(\"a=b=0123456789012345678901234567890123456789012345678901234567890\")\n", "",
       "'\"a=b=0123456789012345678901234567890123456789012345\"'"},
  };
  CHECK_SCRIPTS(scripts);
}

// A keyword other than the form's, or an empty pair array, goes on to the
// later forms; nothing else takes these arguments.
TEST_F(TableFunctionTest, FallThroughs) {
  testshell::writeFile(home + "/s.fa", ">s1\nACCA\n>s2\nAC-A\n");
  run("read alignment \"s.fa\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"t = Table(\"a=1\" number)\n", "", "[1682] wrong arguments. Syntax:\n Table(<URL_encoded"},
      {"t = Table(s1 number)\n", "", "[1682] wrong arguments."},
      {"t = Table(s number)\nprint Name(t)\n", "cons 1 2 \n", nullptr},
      {"t = Table(s site)\n", "", "[1682] wrong arguments."},
      {"t = Table(s {1} number)\n", "", "[1682] wrong arguments."},
      {"t = Table(1)\n", "", "[1682] wrong arguments."},
      {"t = Table()\n", "", "[1682] wrong arguments."},
      // A model name that the model folder does not hold.
      {"t = Table(\"model\" Chemical())\n", "", "null model is provided"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFunctionTest, Matrices) {
  readMatrix();
  const Script scripts[] = {
      {"t = Table(m)\nprint Name(t) Nof(t) t.B\n", "A B C 2 2. 5. \n", nullptr},
      {"t = Table(m {\"p\",\"q\"})\n", "", "[4000] size mismatch 3 columns vs. 2 names"},
      {"t = Table(m {\"p\",\"q\",\"p\"})\nprint Name(t)\n", "p q p1 \n", nullptr},
      {"t = Table(m index)\nprint Name(t)\nprint t.I\nprint t.J\nprint t.C\n",
       "I J C \n1 1 1 2 2 2 \n1 2 3 1 2 3 \n1. 2. 3. 4. 5. 6. \n", nullptr},
      {"t = Table(m {\"r\",\"s\"} {\"x\",\"y\",\"z\"})\nprint Name(t)\nprint t.A[4] t.B[4] t.C[4]\n",
       "A B C \ns x 4. \n", nullptr},
      {"t = Table(m {\"r\",\"s\"} {\"x\",\"y\",\"z\"} index)\nprint Name(t)\n", "A B I J C \n", nullptr},
      {"t = Table(m {\"r\"} {\"x\",\"y\",\"z\"})\n", "", " dimension mismatch. rows= 1 2 columns= 3 3"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFunctionTest, CollectionsAndColumns) {
  const Script scripts[] = {
      {"k = Collection('{\"x\":[1,2,3],\"y\":[4,5],\"s\":\"a\",\"z\":[7,8,9]}')\nt = Table(k)\nprint Name(t) t.z\n",
       "x z 7 8 9 \n", nullptr},
      {"l_warn = yes\nk = Collection('{\"x\":[1,2,3],\"y\":[4,5]}')\nt = Table(k)\nl_warn = no\n", "",
       " Warning> skipping column 'y' of non-matched size 2 (3 expected)\n"},
      {"k = Collection('{\"e\":[],\"x\":[1,2]}')\nt = Table(k)\nprint Nof(t) Nof(Name(t))\n", "0 0 \n", nullptr},
      // Without a vector there is no table: the call fails, none is stored.
      {"k = Collection('{\"s\":\"a\",\"n\":1}')\nt = Table(k)\n", "", "[1682] wrong arguments."},
      {"t = Table(\"a=1&b=2\")\nu = Table(t {\"t.value\",\"name\"})\nprint Name(u) u.value\n", "value name 1 2 \n",
       nullptr},
      {"t = Table(\"a=1\")\nu = Table(t {\"Name\"})\n", "", "[4015] column 'Name' not found in t\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// A variant array of {a: 1}, {b: "s", a: 2} and the number 3: a row per
// item, a column per key typed by its first value.
TEST_F(TableFunctionTest, VariantArray) {
  KivVariantMap first, second;
  first[KivString("a")] = KivVariant(1);
  second[KivString("b")] = KivVariant(KivString("s"));
  second[KivString("a")] = KivVariant(2);
  const unsigned int index = makeShellParray1(new KivVariant(first), PT_VARIANT, KivString("v"), 0);
  ASSERT_NE(index, static_cast<unsigned int>(-1));
  S_VAPTAY* v = &sh->vaptay[index];
  for (int i = 0; v->pt && i < v->size; i++) delete static_cast<KivVariant*>(v->pt[i]);
  free(v->pt);
  v->pt = NNEW0(void*, 3);
  ASSERT_NE(v->pt, nullptr);
  v->pt[0] = new KivVariant(first);
  v->pt[1] = new KivVariant(second);
  v->pt[2] = new KivVariant(3);
  v->size = 3;
  const Script scripts[] = {
      {"t = Table(v)\nprint Name(t) Nof(t)\nprint t.a\nprint Type(t.a) Type(t.b) Length(t.b[1]) t.b[2]\n",
       "a b 3 \n1 2 0 \niarray sarray 0 s \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFunctionTest, SequencesAndAlignments) {
  testshell::writeFile(home + "/s1.fa", ">s1\nACCA\n");
  run("read sequence \"s1.fa\"\n");
  ASSERT_EQ(reported, "");
  ASSERT_EQ(access(kOpsd, R_OK), 0) << kOpsd << " is missing: install emboss-test";
  run((std::string("read alignment msf \"") + kOpsd + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      // Letter counts; freq is the background table, not the share here.
      {"t = Table(s1)\nprint Nof(t) t.name[3] t.n[1] t.n[2] t.n[3] t.freq[1] t.freq[3]\n",
       "26 C 2 0 2 0.0785 0.0255 \n", nullptr},
      {"t = Table(s1 site)\nprint Nof(t) Name(t)\n", "0 key fr to list desc \n", nullptr},
      {"t = Table(opsd)\nprint Nof(t) Name(t)\nprint t.cons[1:4] t.OPSD_XENLA[1:3]\n",
       "354 cons OPSD_HUMAN OPSD_XENLA \nM N G T 1 2 3 \n", nullptr},
      {"t = Table(opsd {0} residue)\n", "", "[3901] alignment position '0' outside the range [1:354]"},
      {"t = Table(opsd {1,355} residue)\n", "", "[3901] alignment position '355' outside the range [1:354]"},
      {"t = Table(opsd {354,2} residue)\nprint Name(t) t.seq t.2\n", "seq 354 2 OPSD_HUMAN OPSD_XENLA 2 2 \n",
       nullptr},
      // Without a linked molecule a label is the letter and the position.
      {"t = Table(opsd {2} label)\nprint t.2\n", "N2 N2 \n", nullptr},
      {"t = Table(Profile(opsd))\n", "", "Hint: use Table(Matrix(<profile>))"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFunctionTest, ResidueLibraryLoopFileAndStack) {
  // A loop file of two records of three data bytes, and one cut inside
  // its second record.
  const std::string header("\0\x0a\0\0\0\0\0\0\0\x03\0\0", 12);
  testshell::writeFile(home + "/two.lps", header + std::string("A\0xyzB\0uvw\0", 11));
  testshell::writeFile(home + "/cut.lps", header + std::string("A\0xyzB\0u", 8));
  const Script scripts[] = {
      {"t = Table(residue)\nprint Name(t)\nprint Nof(t) == Nof(residue)\n", "i char name type desc \nyes \n",
       nullptr},
      {"LIBRARY.lps = \"nope.lps\"\nt = Table(loop)\n", "", "[1682] wrong arguments. Syntax:"},
      {"LIBRARY.lps = \"./two.lps\"\nl_info = yes\nt = Table(loop)\nl_info = no\nprint Nof(t)\n", "AB[2]\n0 \n",
       nullptr},
      {"LIBRARY.lps = \"./cut.lps\"\nl_info = yes\nt = Table(loop)\nl_info = no\nprint Nof(t)\n", "AB0 \n", nullptr},
      {"t = Table(stack)\n", "", "[1681] stack is empty"},
  };
  CHECK_SCRIPTS(scripts);
}

// Sites made by hand on a sequence: a point, a range of an ordinary kind,
// a site of two records chained by the continuation bit, and a record that
// continues into one of another key (two sites).
TEST_F(TableFunctionTest, SequenceSites) {
  testshell::writeFile(home + "/s1.fa", ">s1\nACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWY\n");
  run("read sequence \"s1.fa\"\n");
  S_VASE* s = static_cast<S_VASE*>(settingRecord("s1", WD_SEQUENCE));
  ASSERT_NE(s, nullptr) << reported;
  S_SEEX* extension = ownSeex(s);
  ASSERT_NE(extension, nullptr);
  struct Record {
    const char* key;
    int from, to;
    char kind;
    unsigned char flags;
    const char* description;
  } records[] = {
      {"ACT_SITE", 5, 5, 'a', 0, "active"},
      {"REGION", 3, 9, 'r', 0, nullptr},
      {"DISULFID", 10, 20, 'b', SITE_CONTINUED | 2 << SITE_POINTS_SHIFT, nullptr},
      {"DISULFID", 30, 35, 'b', 2 << SITE_POINTS_SHIFT, nullptr},
      {"TURN", 12, 14, 't', SITE_CONTINUED, nullptr},
      {"HELIX", 15, 18, 'h', 0, nullptr},
  };
  S_SWFT** tail = &extension->sites;
  for (const Record& r : records) {
    S_SWFT* site = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    ASSERT_NE(site, nullptr);
    std::strncpy(site->key, r.key, sizeof site->key - 1);
    site->from = r.from;
    site->to = r.to;
    site->kind = r.kind;
    site->flags = r.flags;
    site->de = r.description ? strdup(r.description) : nullptr;
    *tail = site;
    tail = &site->next;
  }
  const Script scripts[] = {
      {"t = Table(s1 site)\nprint Nof(t) t.key\nprint t.fr\nprint t.to\nprint t.desc[1] Length(t.desc[2])\n",
       "5 ACT_SITE REGION DISULFID TURN HELIX \n5 3 0 0 15 \n5 9 0 0 18 \nactive 0 \n", nullptr},
      {"t = Table(s1 site)\nprint t.list[3] t.list[4] Length(t.list[1]) Length(t.list[2])\n",
       "10,20,30,35 12,14 0 0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Labels of alignment positions through the molecule linked to a
// sequence: letter, position, molecule and residue number with its
// insertion code; a gap is "-", a sequence without a molecule letter and
// position only.
TEST_F(TableFunctionTest, PositionLabelsOfLinkedMolecules) {
  readUbiquitin();
  testshell::writeFile(home + "/pair.fa", ">u\nMQIF\n>v\nMQ-F\n");
  run("read comp_matrix\nread alignment \"pair.fa\"\n");
  const S_VAAL* a = static_cast<const S_VAAL*>(settingRecord("pair", WD_ALIGNMENT));
  ASSERT_NE(a, nullptr) << reported;
  ASSERT_EQ(a->nseq, 2);
  sh->firstObject->firstMol->seq = a->se[0];
  const Script scripts[] = {
      {"t = Table(pair {1,3} label)\nprint Name(t)\nprint \"[\" + t.1[1] + \"]\" t.3[1] t.3[2] t.1[2]\n",
       "seq 1 3 \n[M1,a/1 ] I3,a/3  - M1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  sh->firstObject->firstMol->seq = nullptr;
}

// The backbone torsions of a built dipeptide: a row per marked variable
// in chain order, angles in degrees.
TEST_F(TableFunctionTest, SelectedVariables) {
  run("build string se \"AG\"\n");
  const Script scripts[] = {
      {"t = Table(v_//phi,psi)\nprint Name(t) Nof(t)\nprint t.Name t.Type\nprint t.Value[1]\n",
       "Name Value Type Selection doubleClick 4 \nphi psi phi psi T T T T \n180. \n", nullptr},
      {"t = Table(v_//phi)\nprint t.doubleClick\n",
       "s_out = \"V_\" +  %@.Selection[%#]\ndisplay variable label $s_out\nas_graph = Atom( $s_out full)\ncenter "
       "as_graph \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A stack of three conformations of two atoms made by hand, no object:
// a row per conformation from the records, the action headers.
TEST_F(TableFunctionTest, ConformationStack) {
  S_AK* stack = sh->ak;
  ASSERT_NE(stack, nullptr);
  dtStack(stack);
  stack->nAtoms = 2;
  stack->flags = 0;
  stack->blocks = confStride(2, 0);
  stack->count = 3;
  stack->data = std::calloc(static_cast<size_t>(stack->count) * stack->blocks * CF_BLOCK, 1);
  ASSERT_NE(stack->data, nullptr);
  for (int i = 0; i < 3; i++) {
    S_CF h{};
    h.counter1 = static_cast<int16_t>(10 + i);
    h.counter2 = static_cast<int16_t>(20 + i);
    h.energy = -1.5 - i;
    h.further = 0.25 * i;
    std::memcpy(static_cast<char*>(stack->data) + static_cast<size_t>(i) * stack->blocks * CF_BLOCK, &h, sizeof h);
  }
  const Script scripts[] = {
      {"t = Table(stack)\nprint Name(t)\nprint t.i t.ener t.rmsd t.naft t.nvis\nprint t.plot\n",
       "i ener rmsd naft nvis cursor deleteAction doubleClick plot \n1 2 3 -1.5 -2.5 -3.5 0. 0.25 0.5 10 11 12 20 21 "
       "22 \nx=ener;y=nvis;color=naft;size=5;;title=Best Conformations \n",
       nullptr},
      {"t = Table(stack)\nprint t.deleteAction\n", "delete conf Sort( %@.i [ %# ]) \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  dtStack(stack);
}

// A distance set of two pairs over ubiquitin: the C-alpha atoms of
// residues 1 and 3, and the first C-alpha and a fixed point.
TEST_F(TableFunctionTest, MeasuredAtomPairs) {
  readUbiquitin();
  VekPairDist* set = new VekPairDist();
  set->type = ADIST_DISTANCE;
  set->qAddObject(sh->firstObject);
  AtomDescr ca1, ca3, point;
  ca1.obIndex = ca3.obIndex = 0;
  ca1.atomIndex = 1;
  ca3.atomIndex = 18;  // after the 8 atoms of Met 1 and the 9 of Gln 2
  point.obIndex = -1;
  set->qAddPair(AtomPair(ca1, ca3, Vek2DLabel(), 0));
  AtomPair labelled(ca1, point, Vek2DLabel(), 0);
  labelled.setLabelText(KivString("here"));
  set->qAddPair(labelled);
  ASSERT_NE(makeShellParray1(set, PT_LABEL3D, KivString("dp"), 0), static_cast<unsigned int>(-1));
  const Script scripts[] = {
      // The distance the coordinates of the entry give (python3: 6.5933).
      {"t = Table(dp distance)\nprint Name(t)\nprintf \"%.4f\\n\" t.dist[1]\nprint t.atom2[2] t.label[2]\n"
       "print t.atom1[1]\nprint t.doubleClick\n",
       "atom1 atom2 dist color label doubleClick \n6.5933\n<point> here \na_1ubi.a/^M1/ca \n"
       "as_graph= %atom1 | %atom2 \ndisplay as_graph xstick \n",
       nullptr},
      // Any parray is one column of copies of its items.
      {"t = Table(dp)\nprint Name(t) Nof(t)\nt = Table(dp \"sets\")\nprint Name(t)\n", "p 1 \nsets \n", nullptr},
      // An empty pair array takes no form.
      {"t = Table(Parray(pairdist) distance)\n", "", "wrong arguments"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace ftable_test
