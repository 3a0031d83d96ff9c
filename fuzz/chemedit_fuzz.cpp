// Fuzz harness of the commands that mark, edit and split the chemicals of
// an array: a chemical array of four rows whose items are read from the
// input's binary packets (or taken from a few SMILES, or left empty), atom
// and bond marks set from its bytes, then a run of commands picked from
// the operation table with fuzzed SMARTS texts, filters, colours and row
// numbers. After every command each chemical of the array must be sound
// (bond ends and neighbour lists in range) and the pieces tables' counts
// never negative, with no more
// attachment points than atoms. Seeds are packets our writer makes of a
// few molecules, with operation bytes.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // free_chemical
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr int kRows = 4;
constexpr size_t kMaxInput = 64 * 1024;
const char* const kSmiles[] = {"c1ccccc1[N+](=O)[O-]", "Cc1ccc(Cl)cc1", "CC(=O)Nc1ccccc1", "C1CC1C(=O)O",
                               "[R1]c1ccccc1"};

// A text for a quoted word: printable, without quotes or backslashes.
std::string word(vkbfuzz::Reader& r, int max) {
  std::string s;
  const int n = r.byte() % (max + 1);
  for (int k = 0; k < n; k++) {
    char c = static_cast<char>(33 + r.byte() % 94);
    if (c == '"' || c == '\\') c = '*';
    s += c;
  }
  return s;
}

std::string quoted(vkbfuzz::Reader& r, int max) { return "\"" + word(r, max) + "\""; }

const char* const kSelectWords[] = {"", " all", " append", " off", " rotate", " align", " all append", " inverse"};

std::string selectWords(vkbfuzz::Reader& r) {
  return kSelectWords[r.byte() % (sizeof kSelectWords / sizeof *kSelectWords)];
}

std::string rows(vkbfuzz::Reader& r) {
  switch (r.byte() % 3) {
    case 0: return "";
    case 1: return " index=" + std::to_string(int(r.byte()) - 2);
    default: return " index={" + std::to_string(r.byte() % 6) + "," + std::to_string(r.byte() % 6) + "}";
  }
}

// One command line per operation. Editing commands of the same array
// join this table as further rows.
std::string (*const kOps[])(vkbfuzz::Reader&) = {
    [](vkbfuzz::Reader& r) { return "select chemical fz.mol " + quoted(r, 24) + selectWords(r) + rows(r); },
    [](vkbfuzz::Reader& r) { return "select chemical fz.mol" + selectWords(r) + rows(r); },
    [](vkbfuzz::Reader& r) {
      return "select chemical fz.mol " + quoted(r, 12) + " color=\"#" + word(r, 8) + "\"" + selectWords(r);
    },
    [](vkbfuzz::Reader& r) { return "select chemical fz.mol filter=" + quoted(r, 24) + selectWords(r) + rows(r); },
    [](vkbfuzz::Reader& r) { return "select chemical fz.mol symmetry " + std::to_string(r.byte() % 4); },
    [](vkbfuzz::Reader& r) { return std::string("split group fz.mol") + (r.byte() & 1 ? " simple" : ""); },
    [](vkbfuzz::Reader& r) {
      return std::string("split group fz.mol sc.mol") + (r.byte() & 1 ? " auto" : "") + (r.byte() & 1 ? " all" : "");
    },
    [](vkbfuzz::Reader&) { return std::string("find chemical ring fz.mol"); },
};

S_VAPTAY* array(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return (type & ~1) == WD_PARRAYCONST ? static_cast<S_VAPTAY*>(v) : nullptr;
}

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int k = 0; k < c->nBonds(); k++)
    if (c->bond(k).atomA >= n || c->bond(k).atomB >= n) return false;
  for (int i = 0; i < n; i++) {
    const S_KIV_AT& a = c->atom(i);
    for (int k = 0; k < a.nNbr; k++)
      if (!a.nbr || !a.nbr[k] || c->atomIndex(a.nbr[k]) < 0) return false;
  }
  return true;
}

void checkArray() {
  const S_VAPTAY* p = array("fz.mol");
  if (!p) return;
  for (int i = 0; i < p->size; i++)
    if (const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]))
      if (!sound(c)) abort();
}

void checkPieces(const char* name) {
  int type = 0;
  S_VATB* t = static_cast<S_VATB*>(fnimnaValue(name, &type));
  if (type != WD_TABLE || !t) return;
  VekTable table(t);
  const S_VAPTAY* mol = table.findParrayColumnByName("mol", 1);
  const S_VAIIAY* cnt = table.findIarrayColumnByName("cnt");
  const S_VAIIAY* apo = table.findIarrayColumnByName("n_apo");
  for (int i = 0; cnt && i < cnt->size; i++)
    if (cnt->pt[i] < 0) abort();
  for (int i = 0; apo && mol && i < apo->size && i < mol->size; i++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(mol->pt[i]);
    if (apo->pt[i] < 0 || apo->pt[i] > (c ? c->nAtoms() : 0)) abort();
  }
  for (int i = 0; mol && i < mol->size; i++)
    if (const ChemicalData* c = static_cast<const ChemicalData*>(mol->pt[i]))
      if (!sound(c)) abort();
}

// The row items: a packet of the input, one of the SMILES, or none.
void fillRows(vkbfuzz::Reader& r) {
  S_VAPTAY* p = array("fz.mol");
  if (!p || p->size != kRows) abort();
  for (int i = 0; i < kRows; i++) {
    const int how = r.byte();
    Chemical c;
    if (how % 4 == 1) {
      size_t len = size_t(r.byte()) << 8 | size_t(r.byte());
      if (len > r.n) len = r.n;
      c.from_bin_packet(reinterpret_cast<const char*>(r.p), int(len), 0, 0);
      r.p += len, r.n -= len;
    } else if (how % 4 != 0) {
      c = Chemical(KivString(kSmiles[how % (sizeof kSmiles / sizeof *kSmiles)]), nullptr);
    }
    free_chemical(static_cast<ChemicalData*>(p->pt[i]));
    ChemicalData* d = c.data();
    if (d) ++d->refCount;  // the array's own reference
    p->pt[i] = d;
    if (!d) continue;
    for (int a = 0; a < d->nAtoms() && a < 64; a++)
      if (r.byte() & 1) d->atom(a).flags |= AT_MARKED;
    for (int b = 0; b < d->nBonds() && b < 64; b++)
      if (r.byte() & 1) d->bond(b).flags |= BO_MARKED;
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* s : kSmiles) {
    Chemical c(KivString(s), nullptr);
    const KivString packet = c.asBinString(false);
    const std::string bytes(packet.data(), size_t(packet.length()));
    std::string in;
    in += '\x01';
    in += char(bytes.size() >> 8), in += char(bytes.size() & 0xff);
    in += bytes;
    in += std::string("\x02\x03\x00", 3);
    in += std::string(16, '\x01');
    for (int op = 0; op < 8; op++) in += char(op), in += "c1ccccc1", in += char(op);
    out.add("rows" + std::to_string(k++), in);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string home;
  if (vkbfuzz::startQuietShell()) {
    home = vkbfuzz::homeDir();
    FILE* f = std::fopen((home + "fz.smi").c_str(), "w");
    FILE* s = std::fopen((home + "sc.smi").c_str(), "w");
    if (!f || !s) abort();
    for (int i = 0; i < kRows; i++) std::fputs("C\n", f);
    std::fputs("[R1]c1ccc([R2])cc1\n", s);
    std::fclose(f);
    std::fclose(s);
    vkbfuzz::runLine("read smiles \"" + home + "sc.smi\" name=\"sc\"\n");
  }
  if (size > kMaxInput) return 0;
  vkbfuzz::runLine("read smiles \"" + home + "fz.smi\" name=\"fz\"\n");
  vkbfuzz::Reader r{data, size};
  fillRows(r);
  checkArray();
  const int ops = 1 + r.byte() % 6;
  for (int k = 0; k < ops; k++) {
    const std::string line = kOps[r.byte() % (sizeof kOps / sizeof *kOps)](r) + "\n";
    vkbfuzz::runLine(line);
    checkArray();
    for (const char* t : {"R_R1", "R_R2", "R_R3", "T_rings"}) checkPieces(t);
  }
  return 0;
}
