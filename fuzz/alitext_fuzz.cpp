// Fuzz harness of the reader of the engine's own alignment text: the first
// byte picks group (bit 0), a given alignment name (bit 1) and whether the
// shell holds sequences named like the starting inputs' rows beforehand (bit 2: some
// with the same residues, some not, to be reused or replaced); the rest (at
// most 256 KB) is the text, loaded as the read command loads it. Afterwards
// the reading flag is clear, every sequence's residue text holds its length
// and its secondary structure (when any) one character per residue, and
// every alignment's members are named slots of the store whose column maps
// stay within the width and point at their residues or gaps, with comment
// and mask lines of width characters; then everything is deleted. Starting inputs are
// the writer's texts of an alignment with comment, mask and structure
// lines, in one block, in blocks and in blank-separated chunks.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/seqlines.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/seqcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr size_t kMaxFile = 262144;
std::string home;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 0);
}

// The shell's sequences before a reading: p as in the starting inputs, q shorter.
void priorSequences() {
  vkbfuzz::storeSequence("p", "MKVLAGIWT");
  vkbfuzz::storeSequence("q", "KVE");
}

// What the writer shows of alignment a in blocks of block columns and
// chunks of width.
std::string written(const S_VAAL* a, int block, int width) {
  std::string path = home + "/w.ali";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  FILE* saved = sh->fpou;
  sh->fpou = f;
  wrfmal(a, block, width, 0);
  sh->fpou = saved;
  std::fclose(f);
  return vkbfuzz::fileBytes(path);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  setSettingLogical("l_info", 1);
  setSettingLogical("l_showSstructure", 1);
  S_VASE* p = vkbfuzz::storeSequence("p", "MKVLAGIWT");
  S_VASE* q = vkbfuzz::storeSequence("q", "KVELAGWRRT");
  S_VASE* r = vkbfuzz::storeSequence("long_name_x", "MKELAGIWRT");
  // The store may have moved: the records by name.
  int type = 0;
  p = static_cast<S_VASE*>(fnimnaValue("p", &type));
  q = static_cast<S_VASE*>(fnimnaValue("q", &type));
  r = static_cast<S_VASE*>(fnimnaValue("long_name_x", &type));
  if (S_SEEX* x = ownSeex(p)) x->ss = msncpy("HHHEEEEEC", -1);
  int row0[12] = {0, 1, 2, -1, 3, 4, 5, 6, 7, -1, -1, 8};
  int row1[12] = {-1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9};
  int row2[12] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, -1, 9};
  int* rows[3] = {row0, row1, row2};
  S_VASE* members[3] = {p, q, r};
  S_VAAL a = S_VAAL();
  std::strcpy(a.name, "ali");
  a.se = members;
  a.al = rows;
  a.nseq = 3;
  a.length = 12;
  a.text1 = msncpy("*** comment", -1);
  a.mask = msncpy("   mm", -1);
  a.de = msncpy("a title", -1);
  std::strcpy(a.type, "blosum62");
  a.gapOpen = 2.5;
  a.gapExtension = 0.25;
  const struct {
    const char* name;
    int control, block, width;
  } layouts[] = {{"one_block", 0, 12, 12}, {"blocks", 2, 4, 4}, {"chunks", 5, 7, 3}};
  for (const auto& l : layouts) {
    std::string text = written(&a, l.block, l.width);
    if (!text.empty()) out.add(std::string("writer_") + l.name, std::string(1, static_cast<char>(l.control)) + text);
  }
  // A row named like the sequence the reading had made under a unique name
  // for a repeated row once shared that record (maps past its residues).
  out.add("shared_made_record", std::string("\x02""\n#>ali alb\n# Title:      a title\n# Consensus   .K..\np             MKV-\nq             -KVE\nlong_name_x   MK-E\n#p                        LA-G\nlong_name_x   LAGI\n#p            EEEE\n# Comment1:   comm\x1a""# Mask:       m\n\n# Consensus   W..T\n$             W--T\n@             WRRT\nlong_name_x   WR-T\n#p            E  C   m\n\n# Con\x84""\x9a""nsus   LA_       qI AL \nG            LA-G\nx   MK-E\n#p            HHH \n# Comment0:   ***            E  C\n# Comment1:5\n"));
  std::free(a.text1);
  std::free(a.mask);
  std::free(a.de);
  vkbfuzz::dropSequencesAndAlignments();
  setSettingLogical("l_showSstructure", 0);
  setSettingLogical("l_info", 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1 || size > kMaxFile + 1) return 0;
  const int c = data[0];
  if (c & 4) priorSequences();
  std::string path = home + "/f.ali";
  vkbfuzz::writeFile(path, data + 1, size - 1);
  cual = nullptr;
  // The command loop rewinds the scratch after each command; so does this.
  void* mark = banew(1);
  if (bmopen(0, path.c_str(), nullptr)) {
    int n = rdVEKalignment(c & 1, true, c & 2 ? "given" : nullptr);
    bclose(n ? 0 : 1ULL << 61, nullptr);
  }
  if (sh->gbfibf || sh->appendMode) abort();
  vkbfuzz::checkSequences();
  vkbfuzz::checkAlignments();
  vkbfuzz::dropSequencesAndAlignments();
  if (mark) bfree(mark);
  return 0;
}
