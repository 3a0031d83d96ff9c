// Fuzz harness of the SWISS-PROT reader on the loaded bytes: the first byte
// picks the field list (none, RN and R?, *, -VARIANT with ?T and OS, a
// bare minus with codes of high bytes) and whether warnings and the debug
// echo are on; the rest (at most 256 KB) is the file, loaded as the read
// command loads it. Afterwards the reading flag is clear, every sequence's
// residue text holds its length, its feature mask and secondary structure
// (when any) one character per residue, its sites are ranges of a first
// residue from 1 and a last not below it, of no secondary-structure class,
// and its extra records have two-letter codes and texts; then everything is
// deleted, and the same bytes go through the record parser of the kind
// bits 5-6 pick, which must keep no site outside its residues when it
// succeeds. Starting inputs are cuts of Debian's seq.dat (emboss-test):
// single entries, runs of entries and cuts inside an entry.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "base/io/kivfileformat.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/rdswiss.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/seqread.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/seqcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr size_t kMaxFile = 262144;
std::string home;

const char* const kNone[] = {nullptr};
const char* const kRefs[] = {"RN", "R?"};
const char* const kAll[] = {"*"};
const char* const kSome[] = {"-VARIANT", "?T", "OS", "X"};
const char* const kOdd[] = {"-", "\xff\xfe", "\x80?", "?\x01"};
const struct {
  const char* const* fields;
  int n;
} kLists[] = {{kNone, 0}, {kRefs, 2}, {kAll, 1}, {kSome, 4}, {kOdd, 4}};

const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  home = vkbfuzz::privateHome();
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 0);
  setSettingLogical("l_bug", 0);
}

// What the shared store checks leave: the reader's sites and extra records.
void checkSwissRecords() {
  for (int i = 0; i < sh->nSequences; i++) {
    const S_VASE* s = &sh->vase[i];
    if (!s->name[0] || !s->seex) continue;
    for (const S_SWFT* f = s->seex->sites; f; f = f->next)
      if (f->from < 1 || f->to < f->from || (f->ftclass & 15) == 0 || f->key[8]) abort();
    for (const S_SEFD* e = s->seex->extra; e; e = e->next)
      if (!e->text || !e->code[0] || !e->code[1] || e->code[2]) abort();
  }
}

// The record parsers of the database import on the same bytes: the kind
// by bits 5-6 (SWISS-PROT, GenBank, FASTA); a parse keeps no site outside
// its residues when it succeeds, and the sites print.
int recordMessage(const char*) { return 0; }
void parseRecord(int c, const uint8_t* data, size_t size) {
  static const KivFileFormat kinds[] = {FileFormatSwissProt, FileFormatGenBank, FileFormatFasta, FileFormatSwissProt};
  Sequence q;
  std::string text(reinterpret_cast<const char*>(data), size);
  // A failed parse keeps what it had filled in, sites included.
  if (q.fromRecord(kinds[(c >> 5) & 3], KivString(text.c_str()), c & 8 ? recordMessage : nullptr) &&
      q.removeIncorrectSites() != 0)
    abort();
  q.sitesAll();
}

// The control byte of a field list, warnings and the echo.
std::string control(int list, bool warn, bool bug) {
  return std::string(1, static_cast<char>(list | (warn ? 8 : 0) | (bug ? 16 : 0)));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  std::string bytes = vkbfuzz::fileBytes(kSeqDat);
  if (bytes.empty()) return;
  // The entries' starts.
  std::vector<size_t> starts;
  for (size_t at = 0; (at = bytes.find("ID   ", at)) != std::string::npos; at += 5)
    if (at == 0 || bytes[at - 1] == '\n') starts.push_back(at);
  starts.push_back(bytes.size());
  const struct {
    size_t first, count;
    int list;
  } runs[] = {{0, 1, 0}, {3, 1, 3}, {10, 2, 1}, {20, 4, 2}, {50, 1, 4}, {90, 10, 0}};
  int k = 0;
  for (const auto& r : runs) {
    if (r.first + r.count >= starts.size()) continue;
    std::string text = bytes.substr(starts[r.first], starts[r.first + r.count] - starts[r.first]);
    out.add("entries" + std::to_string(k), control(r.list, k & 1, false) + text);
    // A cut inside the last entry of the run.
    out.add("cut" + std::to_string(k), control(r.list, true, k == 2) + text.substr(0, text.size() * 2 / 3));
    k++;
  }
  // Records of the other two kinds for the record parser.
  const struct {
    const char* path;
    int kind;
  } records[] = {{"/usr/share/EMBOSS/test/data/acn78416.genpept", 1}, {"/usr/share/EMBOSS/test/data/globins.fasta", 2}};
  for (const auto& r : records) {
    std::string text = vkbfuzz::fileBytes(r.path);
    if (!text.empty()) out.add(std::string("record") + std::to_string(r.kind), std::string(1, static_cast<char>(r.kind << 5)) + text.substr(0, 16384));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1 || size > kMaxFile + 1) return 0;
  const int c = data[0];
  const auto& list = kLists[(c & 7) % 5];
  setSettingLogical("l_warn", c & 8 ? 1 : 0);
  setSettingLogical("l_bug", c & 16 ? 1 : 0);
  std::string path = home + "/f.dat";
  vkbfuzz::writeFile(path, data + 1, size - 1);
  cual = nullptr;
  // The command loop rewinds the scratch after each command; so does this.
  void* mark = banew(1);
  if (bmopen(0, path.c_str(), nullptr)) {
    int n = rdSwiss(list.n, list.fields);
    bclose(n ? 0 : 1ULL << 61, nullptr);
  }
  if (sh->gbfibf || sh->appendMode) abort();
  vkbfuzz::checkSequences();
  checkSwissRecords();
  vkbfuzz::dropSequencesAndAlignments();
  parseRecord(c, data + 1, size - 1);
  if (mark) bfree(mark);
  return 0;
}
