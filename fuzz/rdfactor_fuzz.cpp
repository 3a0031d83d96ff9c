// Fuzz harness of read factor: the input is the reflection text. A table
// that comes out must hold nRow values in every column, a mask of ones,
// distinct column records and a header HKL of the absolute index maxima;
// it goes with its columns before the next input. Seeds are the factor
// writer's files of small tables and a file of declarations, gaps, pairs
// and an END record.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/mapfiles.h"  // wrFactor
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_factor
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string home;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
}

// The factor writer on the table, as "write factor <table> <file>" would
// call it (the write verb is closed in this configuration).
std::string written(const std::string& table, const std::string& csv) {
  const std::string source = home + "/" + table + ".csv";
  vkbfuzz::writeFile(source, reinterpret_cast<const uint8_t*>(csv.data()), csv.size());
  vkbfuzz::runLine("read table \"" + source + "\" header mute\n");
  const std::string path = home + "/seed.hkl";
  std::remove(path.c_str());
  // The lexer keeps the tokens of the line in hand: a new line needs them gone.
  freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
  if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
  std::free(sh->rawLine);
  sh->rawLine = msncpy(("write factor " + table + " \"" + path + "\"").c_str(), -1);
  if (azcmll() != 1) abort();
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  if (vkpcll() != 1) abort();
  gecmop(cm_factor);
  if (wrFactor() != 1) abort();
  sh->command = nullptr;
  return vkbfuzz::fileBytes(path);
}

int absolute(int v) { return v < 0 ? -v : v; }

void check() {
  int index = -1;
  if (fnimna("in", &index) != WD_TABLE || index < 0) return;
  const S_VATB* t = &sh->vatb[index];
  const int n = t->nCol + t->nHeader;
  for (int c = 0; c < n; c++) {
    if (!t->tb || !t->tbty || !t->tb[c]) abort();
    for (int d = 0; d < c; d++)
      if (t->tb[d] == t->tb[c]) abort();
    const int size = static_cast<const S_VAAY*>(t->tb[c])->size;
    if (c < t->nCol ? size != t->nRow : size != 3) abort();
  }
  if (t->flags & 0x1000) {
    // A finished read: h, k, l first, HKL the one header, every row chosen.
    if (t->nCol < 3 || t->nHeader != 1) abort();
    const int* hkl = static_cast<const S_VAIIAY*>(t->tb[t->nCol])->pt;
    int most[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
      if ((t->tbty[k] | 1) != WD_IARRAY) abort();
      const int* col = static_cast<const S_VAIIAY*>(t->tb[k])->pt;
      for (int i = 0; i < t->nRow; i++)
        if (absolute(col[i]) > most[k]) most[k] = absolute(col[i]);
      if (most[k] != hkl[k]) abort();
    }
    for (int i = 0; i < t->nRow; i++)
      if (t->ms[i] != 1) abort();
  }
  dtTable(index, 1);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("writer", written("sf", "h,k,l,fobs,sigma,test\n1,2,3,10.5,0.5,1\n-4,0,2,7.25,0.25,0\n2,-1,-6,3,1,1\n"));
  out.add("writer_gaps", written("sg", "h,k,l,fo,phi,phi2\n0,0,1,-999,45,90\n3,-2,1,12.125,-999,-999\n"));
  out.add("declared",
          " NREFlection=3\n ANOMalous=FALSE\n DECLare NAME=FOBS DOMAin=RECIprocal TYPE=REAL END\n"
          "INDEX 1 0 0 FOBS=12.5, SIGMA=0.3 TEST=1\nINDE -1 2 0 FOBS 3 FCALC 4 90\nINDE 0 0 3 FCALC 1 2 3\n\nEND\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size > 1 << 16) return 0;
  const std::string path = home + "/in.hkl";
  vkbfuzz::writeFile(path, data, size);
  vkbfuzz::runLine("read factor \"" + path + "\"\n");
  check();
  return 0;
}
