// Tests of nwshva and mkshva: name rules, truncation, store capacities and
// their messages, sequence slot reuse, start values of new records, reuse
// by mkshva and the scope levels inside macros.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace varstore_test {

using testshell::drain;

class VarStore : public testshell::ShellOutputTest {
protected:
  void setLogical(const char* name, bool on) {
    int type = WD_UNKNOWN;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    v->value = on ? 1 : 0;
  }
  // Creates variables named prefix + number until the count reaches n.
  void fillTo(int* count, int n, int type, const char* prefix) {
    for (int i = 0; *count < n; i++) {
      int index = -1;
      std::string name = prefix + std::to_string(i);
      ASSERT_EQ(nwshva(name.c_str(), type, &index), 1) << name;
    }
  }
  // Errors go to the process's standard error: catchErrors before the
  // call, lastError after it.
  void catchErrors() { testing::internal::CaptureStderr(); }
  std::string lastError() { return testing::internal::GetCapturedStderr(); }
};

TEST_F(VarStore, NewIntegerIsNamedAndCounted) {
  int before = sh->nIntegers;
  int index = -1;
  ASSERT_EQ(nwshva("count", WD_INTEGER, &index), 1);
  EXPECT_EQ(index, before);
  EXPECT_EQ(sh->nIntegers, before + 1);
  EXPECT_STREQ(sh->vaii[index].name, "count");
  EXPECT_EQ(sh->vaii[index].value, 0);
  EXPECT_EQ(sh->vaii[index].flags, 0u);
  EXPECT_EQ(sh->vaii[index].level, 2);  // top level: current 0 + 2
  int found = -1;
  EXPECT_EQ(fnimna("count", &found), WD_INTEGER);
  EXPECT_EQ(found, index);
}

TEST_F(VarStore, NameCharacters) {
  struct Case { const char* name; bool legal; };
  const Case cases[] = {
      {"a-b", false}, {"a b", false}, {"x$", false}, {"\xe9t\xe9", false},
      {"1abc", true}, {"_x", true},   {"a.b", true}, {"Ab_9.z", true}, {"", false},
  };
  for (const Case& c : cases) {
    int before = sh->nReals;
    int index = -1;
    catchErrors();
    int r = nwshva(c.name, WD_REAL, &index);
    std::string shown = lastError();
    if (c.legal) {
      EXPECT_EQ(r, 1) << c.name;
      EXPECT_EQ(sh->nReals, before + 1) << c.name;
    } else {
      EXPECT_EQ(r, 0) << c.name;
      EXPECT_EQ(sh->nReals, before) << c.name;
      EXPECT_EQ(sh->lastErrorCode, 767);
      EXPECT_EQ(shown, std::string(" Error> [767] new shell variable '") + c.name +
                           "' is illegal (must use alphanumeric chars or . or _)\n");
    }
  }
}

TEST_F(VarStore, LongNameIsCutTo126) {
  std::string name(127, 'n');
  name[125] = 'q';
  int index = -1;
  setLogical("l_warn", false);
  ASSERT_EQ(nwshva(name.c_str(), WD_STRING, &index), 1);
  EXPECT_EQ(std::string(sh->vast[index].name), name.substr(0, 126));
  EXPECT_EQ(drain(err), "");
  EXPECT_EQ(drain(out), "");

  setLogical("l_warn", true);
  std::string other(200, 'm');
  ASSERT_EQ(nwshva(other.c_str(), WD_STRING, &index), 1);
  EXPECT_EQ(std::strlen(sh->vast[index].name), 126u);
  EXPECT_EQ(drain(err), " Warning> [38] new variable name '" + other +
                            "' is too long, truncated to 126 chars\n");
  // The cut name is the one in the name table.
  int found = -1;
  EXPECT_EQ(fnimna(other.substr(0, 126).c_str(), &found), WD_STRING);
  EXPECT_EQ(found, index);
}

TEST_F(VarStore, FixedStoresFailAt1000) {
  ASSERT_NO_FATAL_FAILURE(fillTo(&sh->nIntegers, 1000, WD_INTEGER, "i"));
  int index = -1;
  catchErrors();
  EXPECT_EQ(nwshva("onemore", WD_INTEGER, &index), 0);
  EXPECT_EQ(lastError(),
            " Error> [768] cannot create 'onemore', too many integer shell variables [1000]\n");
  EXPECT_EQ(sh->nIntegers, 1000);
  EXPECT_EQ(fnimna("onemore", nullptr), WD_UNKNOWN);

  ASSERT_NO_FATAL_FAILURE(fillTo(&sh->nMatrices, 1000, WD_MATRIX, "m"));
  catchErrors();
  EXPECT_EQ(nwshva("onemore", WD_MATRIX, &index), 0);
  EXPECT_EQ(lastError(),
            " Error> [776] cannot create 'onemore', too many matrices created already [1000]\n");
}

TEST_F(VarStore, ConfigurableStoresNameTheirCapacity) {
  int index = -1;
  sh->MnArrays = sh->nIarrays;
  catchErrors();
  EXPECT_EQ(nwshva("ia", WD_IARRAY, &index), 0);
  EXPECT_EQ(lastError(), " Error> [772] cannot create 'ia', too many integer arrays [" +
                             std::to_string(sh->MnArrays) + "]. Change MnArrays in vek.cfg\n");

  sh->MnGrobs = sh->nGrobs + 1;
  ASSERT_EQ(nwshva("g1", WD_GROB, &index), 1);
  catchErrors();
  EXPECT_EQ(nwshva("g2", WD_GROB, &index), 0);
  // The message suggests twice the current capacity.
  EXPECT_EQ(lastError(), " Error> [782] cannot create 'g2', too many grobs created already.\n"
                         "Set 'MnGrobs  " + std::to_string(2 * sh->MnGrobs) +
                             "' in your vek.cfg file\n");

  sh->MnTables = sh->nTables;
  catchErrors();
  EXPECT_EQ(nwshva("t", WD_TABLE, &index), 0);
  EXPECT_EQ(lastError(), " Error> [780] cannot create 't', too many tables created already. "
                         "Change MnTables in vek.cfg\n");
}

TEST_F(VarStore, SelectionLimits) {
  int index = -1;
  ASSERT_NO_FATAL_FAILURE(fillTo(&sh->nAtomSelections, 18, WD_ASELECTION, "as"));
  catchErrors();
  EXPECT_EQ(nwshva("as19", WD_ASELECTION, &index), 0);
  EXPECT_EQ(lastError(),
            " Error> [783] cannot create 'as19', too many selections created already\n");

  // Named slots must stay three below the temporaries handed out.
  sh->tmpVarSlot = sh->nVarSelections + 3;
  catchErrors();
  EXPECT_EQ(nwshva("vs", WD_VSELECTION, &index), 0);
  EXPECT_EQ(lastError(), " Error> too many v_selections\n");
  sh->tmpVarSlot = sh->nVarSelections + 4;
  EXPECT_EQ(nwshva("vs", WD_VSELECTION, &index), 1);
  EXPECT_EQ(sh->vaslva[index].slot, 0);
}

TEST_F(VarStore, UnknownKindIsAbsurd) {
  int index = -1;
  catchErrors();
  EXPECT_EQ(nwshva("x", WD_INTCONST, &index), 0);
  EXPECT_EQ(lastError(), " Error> [785] vek-absurd in nwshva for 'x'\n");
}

TEST_F(VarStore, FullSequenceStoreReusesEmptySlot) {
  int index = -1;
  sh->MnSequences = sh->nSequences + 5;
  ASSERT_NO_FATAL_FAILURE(fillTo(&sh->nSequences, sh->MnSequences, WD_SEQUENCE, "se"));
  int full = sh->nSequences;
  catchErrors();
  EXPECT_EQ(nwshva("extra", WD_SEQUENCE, &index), 0);
  EXPECT_EQ(lastError(),
            " Error> [777] cannot create 'extra', too many sequences loaded already\n");

  // A deleted sequence leaves its slot with an empty name.
  int gone = full - 3;
  int position = ~fnimshob(sh->vase[gone].name);
  ASSERT_GE(position, 0);
  ASSERT_EQ(dtimshob(position), 1);
  sh->vase[gone].name[0] = '\0';
  ASSERT_EQ(nwshva("extra", WD_SEQUENCE, &index), 1);
  EXPECT_EQ(index, gone);
  EXPECT_EQ(sh->nSequences, full);
  EXPECT_STREQ(sh->vase[gone].name, "extra");
  EXPECT_EQ(sh->vase[gone].length, 0);
  int found = -1;
  EXPECT_EQ(fnimna("extra", &found), WD_SEQUENCE);
  EXPECT_EQ(found, gone);
}

TEST_F(VarStore, StartValuesOfKinds) {
  int index = -1;
  ASSERT_EQ(nwshva("tb1", WD_TABLE, &index), 1);
  EXPECT_EQ(sh->vatb[index].taborder, 1);
  EXPECT_EQ(sh->vatb[index].chemicalViewOptions, static_cast<unsigned>(TB_NO_EXPLICIT_H));
  EXPECT_EQ(sh->currentTable, &sh->vatb[index]);
  ASSERT_EQ(nwshva("tb2", WD_TABLE, &index), 1);
  EXPECT_EQ(sh->vatb[index].taborder, 2);

  ASSERT_EQ(nwshva("mp", WD_MAP, &index), 1);
  EXPECT_EQ(sh->currentMap, &sh->vamp[index]);
  EXPECT_EQ(sh->vamp[index].fi, nullptr);

  ASSERT_EQ(nwshva("gr", WD_GROB, &index), 1);
  const S_VAGROB& g = sh->vagrob[index];
  EXPECT_EQ((std::vector<int>{g.krsolid, g.krwire, g.krdot, g.krlabel}), (std::vector<int>{6, 5, 5, 6}));

  ASSERT_EQ(nwshva("al", WD_ALIGNMENT, &index), 1);
  EXPECT_EQ(sh->vaal[index].setting, 8);
  EXPECT_EQ(sh->vaal[index].taborder, 1);
}

TEST_F(VarStore, StringTabOrderFollowsHtmlStrings) {
  int a = -1, b = -1, c = -1;
  ASSERT_EQ(nwshva("s1", WD_STRING, &a), 1);
  EXPECT_EQ(sh->vast[a].taborder, 1);
  EXPECT_EQ(sh->vast[a].vu, nullptr);
  EXPECT_EQ(sh->vast[a].aux, nullptr);
  sh->vast[a].taborder = 7;  // not an HTML string: not counted
  ASSERT_EQ(nwshva("s2", WD_STRING, &b), 1);
  EXPECT_EQ(sh->vast[b].taborder, 1);
  sh->vast[b].flags |= VA_HTML_TEXT;
  sh->vast[b].taborder = 4;
  ASSERT_EQ(nwshva("s3", WD_STRING, &c), 1);
  EXPECT_EQ(sh->vast[c].taborder, 5);
}

TEST_F(VarStore, MkshvaReusesSameKindAndRefusesOther) {
  int first = -1, again = -1;
  ASSERT_EQ(mkshva("mat", WD_MATRIX, &first), 1);
  int count = sh->nMatrices;
  ASSERT_EQ(mkshva("mat", WD_MATRIX, &again), 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(sh->nMatrices, count);

  int other = -1;
  catchErrors();
  EXPECT_EQ(mkshva("mat", WD_STRING, &other), 0);
  EXPECT_EQ(lastError(), " Error> [765] Sorry, name  'mat'  is busy, use another name or "
                         "delete it\n");
  // A keyword is busy too.
  EXPECT_EQ(mkshva("print", WD_STRING, &other), 0);
  EXPECT_EQ(sh->lastErrorCode, 765);

  // The system string s_out is reused at top level.
  int sysIndex = -1;
  ASSERT_EQ(fnimna("s_out", &sysIndex), WD_STRING);
  ASSERT_EQ(mkshva("s_out", WD_STRING, &other), 1);
  EXPECT_EQ(other, sysIndex);
}

TEST_F(VarStore, MkshvaShadowsOuterNamesInsideMacro) {
  int outer = -1, inner = -1, again = -1;
  ASSERT_EQ(mkshva("v", WD_INTEGER, &outer), 1);
  sh->macroLevel = 3;
  ASSERT_EQ(mkshva("v", WD_INTEGER, &inner), 1);
  EXPECT_NE(inner, outer);
  EXPECT_EQ(sh->vaii[inner].level, 5);
  int found = -1;
  EXPECT_EQ(fnimna("v", &found), WD_INTEGER);
  EXPECT_EQ(found, inner);
  // The local record is reused within the macro.
  ASSERT_EQ(mkshva("v", WD_INTEGER, &again), 1);
  EXPECT_EQ(again, inner);
  // A local name of another kind is busy; an outer one is shadowed.
  int shadow = -1;
  EXPECT_EQ(mkshva("v", WD_REAL, &shadow), 0);
  EXPECT_EQ(sh->lastErrorCode, 765);
  sh->macroLevel = 0;
  ASSERT_EQ(mkshva("u", WD_INTEGER, &shadow), 1);
  sh->macroLevel = 3;
  ASSERT_EQ(mkshva("u", WD_REAL, &shadow), 1);
  EXPECT_EQ(fnimna("u", &found), WD_REAL);
  EXPECT_EQ(found, shadow);
  // Built-in records are outer records too.
  int sysIndex = -1, local = -1;
  fnimna("s_out", &sysIndex);
  ASSERT_EQ(mkshva("s_out", WD_STRING, &local), 1);
  EXPECT_NE(local, sysIndex);

  // Back at top level the first entry is still the innermost one; removing
  // the local entries leaves the outer record designated again.
  sh->macroLevel = 0;
  for (int p = ~fnimshob("v"); p >= 0; p = ~fnimshob("v")) {
    const S_VAANY* r = reinterpret_cast<const S_VAANY*>(sh->vkshob[p].name);
    if (r->level <= 2) break;
    ASSERT_EQ(dtimshob(p), 1);
  }
  EXPECT_EQ(fnimna("v", &found), WD_INTEGER);
  EXPECT_EQ(found, outer);
}

TEST_F(VarStore, NwshvaKeepsDeeperNameAndDebugLines) {
  int first = -1, second = -1;
  sh->macroLevel = 3;
  ASSERT_EQ(nwshva("w", WD_INTEGER, &first), 1);
  ASSERT_EQ(nwshva("w", WD_INTEGER, &second), 1);  // old level 5 is above 3
  EXPECT_EQ(second, first + 1);
  int found = -1;
  EXPECT_EQ(fnimna("w", &found), WD_INTEGER);
  EXPECT_EQ(found, first);

  sh->macroLevel = 6;
  setLogical("l_bug", true);
  drain(out);
  int third = -1;
  ASSERT_EQ(nwshva("w", WD_INTEGER, &third), 1);
  EXPECT_EQ(drain(out), " nwshva> w (lv=8 , cumanslv=2) \n nwshva> pushing w (lv=5)\n");
  EXPECT_EQ(fnimna("w", &found), WD_INTEGER);
  EXPECT_EQ(found, third);
}

}  // namespace varstore_test
