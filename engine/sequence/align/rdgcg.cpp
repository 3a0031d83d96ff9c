// The GCG single-sequence reader: the sequence is named after the file,
// holds the letters that follow the header's ".." mark up to a '*', and
// is named by s_out.
#include <string>

#include "engine/objects/commands/seqtype.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"

namespace rdgcg {

// The bytes the shell's text buffer (the free part of the scratch area)
// offers to the residues.
long textRoom() {
  if (!sh->scratch || !sh->scratchTop) return sh->BufferSpace;
  long left = static_cast<long>(sh->BufferSpace - (sh->scratchTop - sh->scratch));
  return left > 0 ? left : 0;
}

// The letters from p to the end of the loaded text in upper case, up to a
// '*' and while the text buffer keeps a byte free beyond them.
std::string residuesFrom(const char* p) {
  const char* end = sh->gbfibf + sh->gbfiln;
  long room = textRoom();
  std::string residues;
  for (; p < end && *p != '*'; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool lower = c >= 'a' && c <= 'z';
    if (!lower && !(c >= 'A' && c <= 'Z')) continue;
    if (static_cast<long>(residues.size()) + 1 >= room) continue;
    residues += static_cast<char>(lower ? c - 'a' + 'A' : c);
  }
  return residues;
}

}  // namespace rdgcg

int rd_gcg() {
  if (!sh->gbfibf) return 0;
  // The one sequence takes over a variable of its name, as a plain
  // creation does: the reading flag is cleared before it is made.
  if (!seqReadBegin(1)) return 0;
  seqReadEnd();
  bool renamed = false;
  S_VASE* s = seqReadVariable(sh->fina.base ? sh->fina.base : "", &renamed);
  if (!s) return 0;
  // Without "..", the whole text is the sequence's.
  const char* start = bstr(sh->gbfibf, "..");
  std::string residues = rdgcg::residuesFrom(start ? start : sh->gbfibf);
  if (!seqReadStore(s, residues.data(), static_cast<int>(residues.size()), nullptr, nullptr, false)) return 0;
  vkSetSeqType_(s, -1);
  append2sout(nullptr);
  append2sout(s->name);
  return 1;
}
