// The shell's text form of every kind as our writers print it, for the
// seed inputs of any harness that reads the text form back: integer, real, string,
// logical, the three arrays (numbered and quoted forms too), a matrix, a
// macro, a preference, a sequence, an alignment and tables with quoted
// cells, line feeds, null markers and a row selection; and one file of
// all of them. captured() gives what a writer prints through wrou.
#ifndef VKB_FUZZ_SHOWTEXTSEEDS_H
#define VKB_FUZZ_SHOWTEXTSEEDS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/showseq.h"
#include "engine/io/write/showtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace vkbfuzz {

// What f printed through the shell's output channel.
template <class F>
std::string captured(F f) {
  char* bytes = nullptr;
  size_t n = 0;
  FILE* memory = open_memstream(&bytes, &n);
  if (!memory) std::abort();
  FILE* was = sh->fpou;
  sh->fpou = memory;
  f();
  sh->fpou = was;
  std::fclose(memory);
  std::string text(bytes, n);
  std::free(bytes);
  return text;
}

inline void seedName(S_VAANY* r, const char* name) { std::snprintf(r->name, sizeof r->name, "%s", name); }

// Adds one seed per kind ("<prefix>_<kind>") and "<prefix>_all" holding
// every one of them. Starts the quiet shell when it is not running.
inline void addTextFormSeeds(Seeds& out, const std::string& prefix) {
  startQuietShell();
  std::vector<std::pair<std::string, std::string>> forms;
  auto add = [&](const char* kind, const std::string& text) { forms.push_back({kind, text}); };

  S_VAII i = {};
  seedName(&i, "i_n"), i.value = -42;
  add("integer", captured([&] { shAll(&i, WD_INTEGER, 0); }));
  S_VADB r = {};
  seedName(&r, "r_x"), r.value = 2.0;
  add("real", captured([&] { shAll(&r, WD_REAL, 0); }));
  std::string text = "two words\nand \"quotes\" # and \\n";
  S_VAST s = {};
  seedName(&s, "s_t"), s.vu = &text[0];
  add("string", captured([&] { shAll(&s, WD_STRING, 0); }));
  S_VALO l = {};
  seedName(&l, "l_y"), l.value = 1;
  add("logical", captured([&] { shAll(&l, WD_LOGICAL, 0); }));

  int ints[3] = {1, -2, 0x7fffffff};
  S_VAIIAY ia = {};
  seedName(&ia, "I_a"), ia.pt = ints, ia.size = 3;
  add("iarray", captured([&] { shIarray(&ia, 0); }) + captured([&] { shIarray(&ia, KF_number); }));
  double reals[4] = {5.0, 1e20, -0.000123456, 2.5};
  unsigned char specs[4] = {0, 1, 2, 5};
  S_VADBAY ra = {};
  seedName(&ra, "R_b"), ra.pt = reals, ra.size = 4;
  add("rarray", captured([&] { shRarray(&ra, 0); }) + captured([&] { ra.spec = specs; shRarray(&ra, 0); }));
  ra.spec = nullptr;
  std::string texts[3] = {"a b", "q\"t", "line\nfeed"};
  char* pointers[3] = {&texts[0][0], &texts[1][0], &texts[2][0]};
  S_VASTAY sa = {};
  seedName(&sa, "S_s"), sa.pt = pointers, sa.size = 3;
  add("sarray", captured([&] { shSarray(&sa, 0); }) + captured([&] { shSarray(&sa, KF_full | KF_number); }));

  float cells[6] = {1, 2, 3, 4, 5.5f, -0.125f};
  float* rows[2] = {cells, cells + 3};
  S_VAMT m = {};
  seedName(&m, "M_m"), m.mt = rows, m.rows = 2, m.cols = 3;
  add("matrix", captured([&] { shMatrix(&m, 0); }));

  runLine("macro seedmacro i_n\nprint i_n\nendmacro\n");
  int macro = -1;
  if (fnimna("seedmacro", &macro) == WD_MACRO)
    add("macro", captured([&] { shAll(&sh->macros[macro], WD_MACRO, 0); }));
  int type = 0;
  if (const void* p = fnimnaValue("pdbDirStyle", &type))
    add("preference", captured([&] { shAll(p, type, 0); }));

  std::string residues = "MKVLAGHTREWWCDPQ", ss = "__HHHH___EEE_GG_";
  S_SEEX extras = {};
  extras.ss = &ss[0];
  S_VASE a = {}, b = {};
  seedName(&a, "seq_a"), a.se = &residues[0], a.length = 16, a.seex = &extras;
  std::string shorter = "MKVAGHTRE";
  seedName(&b, "seq_b"), b.se = &shorter[0], b.length = 9;
  add("sequence", captured([&] { shAll(&a, WD_SEQUENCE, 0); }));
  int rowA[16], rowB[16];
  for (int k = 0; k < 16; k++) rowA[k] = k, rowB[k] = k < 3 ? k : k < 7 ? -1 : k - 4 < 9 ? k - 4 : -1;
  int* alignRows[2] = {rowA, rowB};
  S_VASE* members[2] = {&a, &b};
  S_VAAL ali = {};
  seedName(&ali, "ali_x"), ali.se = members, ali.al = alignRows, ali.nseq = 2, ali.length = 16;
  add("alignment", captured([&] { shAll(&ali, WD_ALIGNMENT, 0); }));

  // A table with header value, quoted cells, a line feed, nulls, in the
  // whole form, numbered, and in row selection 3.
  int xs[3] = {1, 0x7fffffff, 3};
  double ws[3] = {2.5, 1.7976931348623157e+308, 1e30};
  std::string names[3] = {"a b", "say \"hi\"", "two\nlines"};
  char* namePointers[3] = {&names[0][0], &names[1][0], &names[2][0]};
  S_VAIIAY cx = {};
  seedName(&cx, "T.x"), cx.pt = xs, cx.size = 3;
  S_VADBAY cw = {};
  seedName(&cw, "T.weight"), cw.pt = ws, cw.size = 3;
  S_VASTAY cn = {};
  seedName(&cn, "T.name"), cn.pt = namePointers, cn.size = 3;
  S_VAII when = {};
  seedName(&when, "T.when"), when.value = 7;
  void* columns[4] = {&cx, &cw, &cn, &when};
  int kinds[4] = {WD_IARRAYCONST, WD_RARRAYCONST, WD_SARRAYCONST, WD_INTCONST};
  int masks[3] = {9, 1, 8};
  S_VATB t = {};
  seedName(&t, "T"), t.tb = columns, t.tbty = kinds, t.ms = masks, t.nCol = 3, t.nHeader = 1, t.nRow = 3;
  add("table", captured([&] { shTable(&t, 0, 0, 0); }) + captured([&] { shTable(&t, 3, 0, KF_number); }));

  std::string all;
  for (const auto& f : forms) {
    out.add(prefix + "_" + f.first, f.second);
    all += f.second;
  }
  out.add(prefix + "_all", all);
}

}  // namespace vkbfuzz

#endif
