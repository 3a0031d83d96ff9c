// Fuzz harness of the PROSITE readers. The bytes are the file, handed over
// in section mode to the pattern reader: afterwards the input buffer is
// closed and the two arrays are either both gone or of one size with every
// element set; then they are deleted. The same bytes as a file are a
// generalized-profile library, read profile by profile to its end or first
// error: every profile read keeps inside its record (length, alphabet,
// blocks, lists, texts, score rows, the protected region, no score below
// the impossible one). Then both scans run the file against a fixed
// sequence: find prosite and find profile. Seeds: entries with patterns over two lines,
// repeats, ranges and rule entries, and the entries of prosite.dat
// (emboss-test), four of them profiles.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/rdprosite.h"
#include "engine/sequence/analysis/pfprofile.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// The library every input becomes, and the fixed sequence the two scans
// read it against: a visual pigment's stretch holding both of its family
// signatures, long enough for profiles to find a match.
std::string libraryPath() { return vkbfuzz::homeDir() + "fz.prf"; }

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  const std::string seq =
      ">fzq\nMNGTEGPNFYVPFSNATGVVRSPFEYPQYYLAEPWQFSMLAAYMFLLIVLGFPINFLTLYVTVQHKKLRTPLNYILLN"
      "LAVADLFMVLGGFTSTLYTSLHGYFVFGPTGCNLEGFFATLGGEIALWSLVVLAIERYVVVCKPMSNFRFGENHAIMGVAFTW"
      "VMALACAAPPLAGWSRYIPEGLQCSCGIDYYTLKPEVNNESFVIYMFVVHFTIPMIIIFFCYGQLVFTVKEAAAQQQESATTQK"
      "AEKEVTRMVIIMVIAFLICWVPYASVAFYIFTHQGSNFGPIFMTIPAFFAKSAAIYNPVIYIMMNKQFRNCMLTTICCGKNPL\n";
  const std::string fasta = vkbfuzz::homeDir() + "fzq.fa";
  vkbfuzz::writeFile(fasta, reinterpret_cast<const uint8_t*>(seq.data()), seq.size());
  vkbfuzz::runLine("read sequence \"" + fasta + "\"\ns_prositeDat = \"" + libraryPath() + "\"\n");
}

const S_VASTAY* array(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_SARRAY ? static_cast<const S_VASTAY*>(v) : nullptr;
}

void check() {
  if (sh->gbfibf) abort();
  const S_VASTAY* p = array("prositePatterns");
  const S_VASTAY* n = array("prositeNames");
  if (!p != !n) abort();
  if (!p) return;
  if (p->size != n->size) abort();
  for (int i = 0; i < p->size; i++)
    if (!p->pt[i] || !n->pt[i]) abort();
}

void dropArrays() {
  for (const char* name : {"prositePatterns", "prositeNames"}) {
    int index = -1;
    if (fnimna(name, &index) == WD_SARRAY) dtSarray(index);
  }
}

bool endsInside(const char* text, size_t room) { return std::memchr(text, '\0', room) != nullptr; }

void checkProfile(const S_PFPROF& p) {
  if (!endsInside(p.id, sizeof p.id) || !endsInside(p.ac, sizeof p.ac) || !endsInside(p.de, sizeof p.de)) abort();
  if (p.nabc < 0 || p.nabc > pf::kMaxAlphabet || p.abc[0] != '-' || p.abc[p.nabc + 1] != '\0') abort();
  if (p.length < 0 || p.length > pf::kMaxLength) abort();
  size_t rows = static_cast<size_t>(p.length) + 1;
  if (p.ins.size() != rows * pf::kInsertScores || p.mat.size() != rows * pf::kMatchScores) abort();
  if (p.syi.size() != rows || p.sym.size() != rows) abort();
  for (int32_t s : p.ins)
    if (s < pf::kImpossible) abort();
  for (int32_t s : p.mat)
    if (s < pf::kImpossible) abort();
  if (p.nnorm < 0 || p.nnorm > pf::kMaxBlocks || p.ncut < 0 || p.ncut > pf::kMaxBlocks) abort();
  for (int k = 0; k < p.nnorm; k++)
    if (!endsInside(p.norm[k].text, sizeof p.norm[k].text)) abort();
  for (int k = 0; k < p.ncut; k++) {
    const S_PFCUT& c = p.cut[k];
    if (!endsInside(c.text, sizeof c.text)) abort();
    if (c.nscores < 0 || c.nscores > pf::kMaxBlocks || c.nmodes < 0 || c.nmodes > pf::kMaxBlocks) abort();
  }
  if (p.disjoint == pf::PROTECT && (p.n1 < 1 || p.n1 > p.length || p.n2 < 1 || p.n2 > p.length)) abort();
  if (p.disjoint != pf::UNIQUE && p.disjoint != pf::PROTECT) abort();
}

// The bytes as a profile library, to its end or first error.
void readProfiles(const uint8_t* data, size_t size) {
  const std::string path = libraryPath();
  vkbfuzz::writeFile(path, data, size);
  PfUnitLock lock;
  int unit = 31, irc = 0;
  S_PFPROF p;
  for (;;) {
    reprf_(&unit, path.c_str(), &p, &irc);
    if (irc != 0) break;
    checkProfile(p);
  }
  pfCloseUnit(unit);
  if (irc != -1 && irc != 1) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("patterns",
          "ID   A; PATTERN.\nDE   first\nPA   [GST]-{EDP}-x(2)-[LIV](2)-\nPA   C-x(2,4)-<M>.\n"
          "ID   B; MATRIX.\nDE   rule\nMA   /M: SY='G';\n");
  out.add("comments", "# c\nID   A; PATTERN.\n! c\nPA   x(3)-W.\nIDX\nDE   d\n");
  out.add("open", "ID   A; PATTERN.\nPA   A-C-\nDE   d\n");
  // The entries of the real file, one seed each.
  std::string file = vkbfuzz::fileBytes("/usr/share/EMBOSS/test/data/prosite.dat");
  int k = 0;
  for (size_t at = 0, end; at < file.size(); at = end) {
    end = file.find("//\n", at);
    end = end == std::string::npos ? file.size() : end + 3;
    out.add("prosite" + std::to_string(k++), file.substr(at, end - at));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  readProfiles(data, size);
  // The same file scanned: its patterns translated and matched, its
  // profiles aligned, normalised and their matches made into SITES.
  vkbfuzz::runLine("find prosite fzq \"" + libraryPath() + "\" mute\nfind profile fzq mute\n");
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  vkbfuzz::readAsSection(text, "fz", [&] { rdProsite(); });
  check();
  dropArrays();
  return 0;
}
