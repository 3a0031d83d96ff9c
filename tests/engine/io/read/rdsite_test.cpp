// Tests of the stored site lists of sequences (type numbers by the writer's
// version, order and fields, an empty list, a damaged list) and of the
// links of a stored molecule to its sequence and alignment variables, by
// name and through an object record written and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdsite.h"
#include "engine/objects/model/objfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/bincursor.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace rdsite_test {

// A site as the project writer stores it.
struct Stored {
  const char* description;  // null: none
  int positions[4];
  const char* key;
  char kind;
  unsigned char ftclass, flags, type;
};

void be4(std::string* out, int v) {
  for (int s = 24; s >= 0; s -= 8) *out += static_cast<char>((v >> s) & 0xff);
}

void counted(std::string* out, const char* text) {
  if (!text) return be4(out, 0);
  be4(out, static_cast<int>(std::strlen(text)) + 1);
  *out += text;
  *out += '\0';
}

std::string storedList(const std::vector<Stored>& sites) {
  std::string b;
  be4(&b, static_cast<int>(sites.size()));
  for (const Stored& s : sites) {
    counted(&b, s.description);
    for (int p : s.positions) be4(&b, p);
    counted(&b, s.key);
    b += s.kind;
    b += static_cast<char>(s.ftclass);
    b += static_cast<char>(s.flags);
    b += static_cast<char>(s.type);
    be4(&b, 0);  // no extra bytes
    b += '\0';
    b += '\0';
  }
  return b;
}

class SiteLinkTest : public testscript::ScriptTest {
protected:
  S_VASE* sequence(const char* name, const char* residues) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    free(s->se);
    s->se = msncpy(residues, -1);
    s->length = static_cast<int>(std::strlen(residues));
    return s;
  }
  S_VAAL* alignment(const char* name, const std::vector<S_VASE*>& members) {
    S_VAAL* a = &sh->vaal[variable(name, WD_ALIGNMENT)];
    a->se = NNEW0(S_VASE*, members.empty() ? 1 : members.size());
    for (size_t i = 0; i < members.size(); i++) a->se[i] = members[i];
    a->nseq = static_cast<int>(members.size());
    return a;
  }
  int read(S_VASE* s, const std::string& bytes, const char* version) {
    BinCursor c{reinterpret_cast<const unsigned char*>(bytes.data()),
                reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size())};
    return rdSite(s, c, version);
  }
  static std::vector<const S_SWFT*> sitesOf(const S_VASE* s) {
    std::vector<const S_SWFT*> v;
    for (const S_SWFT* f = s->seex ? s->seex->sites : nullptr; f; f = f->next) v.push_back(f);
    return v;
  }
};

const std::vector<Stored> kThree = {
    {"first site", {3, 9, 0, 0}, "DOMAIN", 'D', 0x10, 0, 5},
    {nullptr, {12, 12, 0, 0}, "ACT_SITE", 'A', 0x11, 0, 0},
    {"third", {1, 20, 4, 8}, "DISULFID", 'S', 0x02, 4 << SITE_POINTS_SHIFT, 7},
};

TEST_F(SiteLinkTest, SitesInOrderWithTheirFields) {
  S_VASE* s = sequence("s1", "ACDEFGHIKLMNPQRSTVWY");
  ASSERT_EQ(read(s, storedList(kThree), "3.5-2"), 1);
  std::vector<const S_SWFT*> got = sitesOf(s);
  ASSERT_EQ(got.size(), kThree.size());
  for (size_t i = 0; i < got.size(); i++) {
    const Stored& w = kThree[i];
    EXPECT_EQ(std::string(got[i]->de ? got[i]->de : "(none)"),
              w.description ? w.description : "(none)") << i;
    EXPECT_EQ(got[i]->from, w.positions[0]) << i;
    EXPECT_EQ(got[i]->to, w.positions[1]) << i;
    EXPECT_EQ(got[i]->pos3, w.positions[2]) << i;
    EXPECT_EQ(got[i]->pos4, w.positions[3]) << i;
    EXPECT_STREQ(got[i]->key, w.key) << i;
    EXPECT_EQ(got[i]->kind, w.kind) << i;
    EXPECT_EQ(got[i]->ftclass, w.ftclass) << i;
    EXPECT_EQ(got[i]->flags, w.flags) << i;
  }
  // The shared default extension was replaced by one of its own.
  EXPECT_NE(s->seex, nullptr);
}

// A positive type number is kept from writer 3.5-2 on, dropped before.
TEST_F(SiteLinkTest, TypeNumbersByWriterVersion) {
  const struct {
    const char* version;
    int kept;
  } cases[] = {{"3.5-2", 5}, {"3.5-3", 5}, {"3.6", 5}, {"3.5-2a", 5},
               {"3.5-1", 0}, {"3.4-9", 0}, {"", 0},   {nullptr, 0}};
  S_VASE* s = sequence("s1", "ACD");
  for (const auto& c : cases) {
    ASSERT_EQ(read(s, storedList({kThree[0]}), c.version), 1) << (c.version ? c.version : "null");
    ASSERT_EQ(sitesOf(s).size(), 1u);
    EXPECT_EQ(sitesOf(s)[0]->typeNumber, c.kept) << (c.version ? c.version : "null");
  }
}

TEST_F(SiteLinkTest, EmptyAndDamagedLists) {
  S_VASE* s = sequence("s1", "ACD");
  ASSERT_EQ(read(s, storedList(kThree), "3.5-2"), 1);
  // A damaged list leaves the sites as they were.
  std::string cut = storedList(kThree);
  cut.resize(cut.size() - 10);
  EXPECT_EQ(read(s, cut, "3.5-2"), 0);
  EXPECT_EQ(sitesOf(s).size(), 3u);
  // A stored count of 0 (or below) empties the list.
  for (int count : {0, -2}) {
    ASSERT_EQ(read(s, storedList(kThree), "3.5-2"), 1);
    std::string none;
    be4(&none, count);
    EXPECT_EQ(read(s, none, "3.5-2"), 1) << count;
    EXPECT_TRUE(sitesOf(s).empty()) << count;
  }
  EXPECT_EQ(read(nullptr, storedList(kThree), "3.5-2"), 0);
}

// A molecule's stored names: the alignment link needs the sequence among
// the alignment's members.
TEST_F(SiteLinkTest, LinksByName) {
  S_VASE* s1 = sequence("s1", "ACD");
  S_VASE* s2 = sequence("s2", "EFG");
  S_VAAL* a1 = alignment("a1", {s2, s1});
  alignment("a2", {s2});
  run("i_n = 3\n");
  const struct {
    const char* seq;
    const char* ali;
    const S_VASE* wantSeq;
    const S_VAAL* wantAli;
  } cases[] = {
      {"s1", "a1", s1, a1}, {"s1", "a2", s1, nullptr}, {"none", "a1", nullptr, nullptr},
      {"i_n", "a1", nullptr, nullptr}, {"s1", "s1", s1, nullptr}, {"", "", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    S_ML ml{};
    ml.seq = fnLinkedSeq(c.seq);
    ml.ali = fnLinkedAli(c.ali, &ml);
    EXPECT_EQ(ml.seq, c.wantSeq) << c.seq << " " << c.ali;
    EXPECT_EQ(ml.ali, c.wantAli) << c.seq << " " << c.ali;
  }
  EXPECT_EQ(fnLinkedSeq(nullptr), nullptr);
}

// An object written with its molecule linked and read back links again,
// by name, to what the shell holds then.
TEST_F(SiteLinkTest, ObjectRecordKeepsTheLinks) {
  enterHomeForWriting();
  setLogical("l_info", 0);
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  S_VASE* s1 = sequence("s1", "MQIFVKTLTG");
  S_VAAL* a1 = alignment("a1", {s1});
  S_ML* ml = sh->firstObject->firstMol;
  ml->seq = s1;
  ml->ali = a1;
  const std::string path = home + "/linked.ob";
  ASSERT_EQ(wrObject(path.c_str(), -1, sh->firstObject, 2, 0, 0), 1);
  // Only the record read back can link again.
  ml->seq = nullptr;
  ml->ali = nullptr;
  const struct {
    const char* before;  // run before the object is read back
    bool seq, ali;
  } cases[] = {
      {"", true, true},
      {"delete a1\n", true, false},
      {"delete s1\n", false, false},
  };
  for (const auto& c : cases) {
    run(c.before);
    run(("read object \"" + path + "\"\n").c_str());
    ASSERT_NE(sh->lastObject, nullptr) << c.before << reported;
    const S_ML* m = sh->lastObject->firstMol;
    EXPECT_EQ(m->seq != nullptr, c.seq) << c.before;
    EXPECT_EQ(m->ali != nullptr, c.ali) << c.before;
    if (c.seq) {
      int type = 0;
      EXPECT_EQ(m->seq, static_cast<S_VASE*>(fnimnaValue("s1", &type))) << c.before;
    }
  }
}

}  // namespace rdsite_test
