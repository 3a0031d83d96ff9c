// Fuzz harness of the fold segment bank reader: the bytes are the bank
// file, handed over in section mode. Afterwards the input buffer is
// closed and the bank is either empty or walks as its count of
// representations, each a header whose length spans its elements and an
// end record, filling exactly the bank's records. Seeds: lines of either
// string position, both numbering modes, negative flags, extra data.
// A bank read is then searched by find segment, both ways, with the
// segment trace of a small molecule: the bank's weights and steps are
// outside bytes that must not walk it past its records.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/rdsegment.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// Five residues whose alpha carbons lie on a helix-like path.
const char kPdb[] =
    "ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00 10.00           C\n"
    "ATOM      2  CA  ALA A   2       2.300   1.000   1.500  1.00 10.00           C\n"
    "ATOM      3  CA  ALA A   3       1.000   3.100   3.000  1.00 10.00           C\n"
    "ATOM      4  CA  ALA A   4      -1.500   2.000   4.500  1.00 10.00           C\n"
    "ATOM      5  CA  ALA A   5      -0.500  -0.800   6.000  1.00 10.00           C\n"
    "END\n";

// The query's segment trace: entry 0 the first residue, one segment per
// further residue (H, H, E, _), the end entry.
void makeTrace() {
  S_ML* ml = sh->firstObject ? sh->firstObject->firstMol : nullptr;
  if (!ml || !ml->firstRes) abort();
  std::free(ml->segments);
  ml->segments = static_cast<S_VE*>(std::calloc(6, sizeof(S_VE)));
  if (!ml->segments) abort();
  const char codes[] = "_HHE_";
  S_RE* re = ml->firstRes;
  for (int i = 0; i < 5 && re; i++, re = re->next) {
    S_VE& e = ml->segments[i];
    e.re = re;
    e.p[0] = static_cast<float>(re->labelAtom ? re->labelAtom->x : 0);
    e.p[1] = static_cast<float>(re->labelAtom ? re->labelAtom->y : 0);
    e.p[2] = static_cast<float>(re->labelAtom ? re->labelAtom->z : 0);
    e.length = 6;  // entry 0: the entry count with the end entry; the others: residues
    e.code = codes[i];
  }
}

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  std::string home = vkbfuzz::privateHome();
  std::string path = home + "/q.pdb";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(kPdb, f);
    std::fclose(f);
  }
  vkbfuzz::runLine("read pdb \"" + path + "\"\n");
  if (!sh->firstObject) abort();
}

void check() {
  if (sh->gbfibf) abort();
  const S_VEBA* b = sh->veba;
  if (!b || b->count == 0) return;
  if (!b->ve || !b->mlna || !b->nalr) abort();
  int at = 0;
  for (int k = 0; k < b->count; k++) {
    if (at >= b->records) abort();
    const S_VE* h = b->ve + at;
    if (h->code != '_' || h->length < 2 || at + h->length > b->records) abort();
    for (int i = 1; i < h->length - 1; i++)
      if (!h[i].code) abort();
    if (h[h->length - 1].code != 0) abort();
    if (!std::memchr(b->mlna[k], 0, VEBA_NAME) || !std::memchr(b->nalr[k], 0, VEBA_DESCRIPTION)) abort();
    at += h->length;
  }
  if (at != b->records) abort();
}

std::string line57(const std::string& head, const std::string& rest) {
  std::string s = head;
  s.resize(56, ' ');
  return s + rest + "\n";
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("lengths", line57("1abc.a protein", "EEHH_ 1 10 5 4 6 7 3 0 1 2 3 4 5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 "
                                              "16 17 18"));
  out.add("numbered", line57("x", "EH 0 10A 5 14 4 18B 7 8 9 1 2 3 4 5 6 7 8 9 extra"));
  out.add("negative", "p " + std::string(47, 'd') + "H 1 1 2 -1 0 0 0 1 1 1\n" + line57("y", "_ 1 1 1 0 0 0 0 0 0 0 0"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  vkbfuzz::readAsSection(text, "fz", [&] { rdSegment(); });
  check();
  if (sh->veba && sh->veba->count > 0) {
    makeTrace();
    vkbfuzz::runLine("find segment a_q.a 4. 6 6 3\n");
    vkbfuzz::runLine("find segment a_q.a 4. 6 6 3 heavy\n");
    vkbfuzz::runLine("find segment a_q.a 4. 6 6 3 distance\n");
  }
  freeSegmentBank();
  return 0;
}
