// Fuzz harness of the editing commands on chemical arrays: the input gives
// a control byte, mark bytes, a pattern and a replacement text and SMILES
// lines (at most 16 KB in all). The SMILES are read into a chemical table
// of the shell, the atoms and bonds get selection marks from the mark
// bytes, and the command loop runs delete chemical (atoms, bonds, bonds
// with link, or hydrogens), modify with the fuzzed pattern and replacement,
// build hydrogen chemical and delete hydrogen over the array. Every
// chemical must stay sound after each command (bonds and neighbour lists
// within the atoms), deletions never add atoms, and building hydrogens
// never removes any. Seeds are drug-like SMILES with nitro groups, salts
// and stereo centres.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr size_t kMaxInput = 16 * 1024;
constexpr int kMaxLines = 32;

const char* const kDeleteForms[] = {"", " bond", " bond link", " hydrogen"};

// A text fit for a quoted command word: no quote, backslash or line end.
std::string quotable(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"' && c != '\\' && c != '\n' && c != '\r' && c != ';' && c != '#') out += c;
  return out;
}

S_VAPTAY* chemicals() {
  int type = 0;
  void* v = fnimnaValue("x", &type);
  if (type != WD_TABLE || !v) return nullptr;
  return VekTable(static_cast<S_VATB*>(v)).findParrayColumnByName("mol", 1);
}

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).atomA >= n || c->bond(k).atomB >= n) return false;
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    for (int k = 0; k < a.nNbr && a.nbr; ++k) {
      const S_KIV_AT* b = a.nbr[k];
      if (!b || c->atomIndex(b) < 0 || c->atomIndex(b) >= n) return false;
    }
  }
  return true;
}

// The atom count of every row; a row that is unsound aborts.
std::vector<int> counts() {
  std::vector<int> out;
  S_VAPTAY* p = chemicals();
  for (int i = 0; p && i < p->size; i++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]);
    if (c && !sound(c)) abort();
    out.push_back(c ? c->nAtoms() : 0);
  }
  return out;
}

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  vkbfuzz::runLine("l_info = no\nl_warn = no\nl_confirm = no\n");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const struct {
    int control;
    const char* pattern;
    const char* replacement;
    const char* smiles;
  } seeds[] = {
      {0, "[N+](=O)[O-]", "N(=O)=O", "c1ccccc1[N+](=O)[O-]\nc1cc([N+](=O)[O-])cc([N+](=O)[O-])c1\nCc1ccccc1\n"},
      {1, "Cl", "Br", "Clc1ccccc1\nCC(=O)[O-].[Na+]\nF[C@H](Cl)Br\n"},
      {2, "C(=O)O", "C(=O)N", "OC(=O)c1ccccc1O\nCC(N)C(=O)O\n"},
      {7, "c1ccccc1", "c1ccncc1", "COc1cc(CN2CCC(Nc3nc4ccccc4s3)CC2)c(OC)c2ccccc12\n[H]C([H])([H])O\n"},
  };
  int k = 0;
  for (const auto& s : seeds) {
    std::string bytes(1, char(s.control));
    bytes += std::string("\x55\xaa\x0f\xf0", 4);
    bytes += char(std::string(s.pattern).size());
    bytes += s.pattern;
    bytes += char(std::string(s.replacement).size());
    bytes += s.replacement;
    bytes += s.smiles;
    out.add("edit" + std::to_string(k++), bytes);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > kMaxInput) return 0;
  setUp();
  vkbfuzz::Reader in{data, size};
  const int control = in.byte();
  uint8_t marks[4];
  for (uint8_t& m : marks) m = static_cast<uint8_t>(in.byte());
  const std::string pattern = quotable(in.text(60));
  const std::string replacement = quotable(in.text(60));
  std::string lines(reinterpret_cast<const char*>(in.p), in.n);
  if (lines.find('\0') != std::string::npos) lines.resize(lines.find('\0'));
  int n = 0;
  for (char c : lines) n += c == '\n';
  if (n > kMaxLines) return 0;
  const std::string path = vkbfuzz::homeDir() + "x.smi";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(lines.data(), 1, lines.size(), f);
    std::fclose(f);
  } else {
    abort();
  }
  vkbfuzz::runLine("read smiles \"" + path + "\" name=\"x\"\n");
  S_VAPTAY* p = chemicals();
  if (!p) return 0;
  // Marks from the mark bytes, atom by atom and bond by bond.
  for (int i = 0; i < p->size; i++) {
    ChemicalData* c = static_cast<ChemicalData*>(p->pt[i]);
    for (int a = 0; c && a < c->nAtoms(); a++)
      if (marks[a % 2] >> (a % 8) & 1) c->atom(a).flags |= AT_MARKED;
    for (int b = 0; c && b < c->nBonds(); b++)
      if (marks[2 + b % 2] >> (b % 8) & 1) c->bond(b).flags |= BO_MARKED;
  }
  std::vector<int> before = counts();
  vkbfuzz::runLine(std::string("delete chemical x.mol") + kDeleteForms[control & 3] + "\n");
  std::vector<int> after = counts();
  if (after.size() != before.size()) abort();
  for (size_t i = 0; i < after.size(); i++)
    if (after[i] > before[i]) abort();
  vkbfuzz::runLine("modify x.mol \"" + pattern + "\" \"" + replacement + "\"" + (control & 4 ? " exact" : "") + "\n");
  counts();
  before = counts();
  vkbfuzz::runLine("build hydrogen chemical x.mol\n");
  after = counts();
  for (size_t i = 0; i < after.size() && i < before.size(); i++)
    if (after[i] < before[i]) abort();
  vkbfuzz::runLine(std::string("delete hydrogen x.mol") + (control & 8 ? " all" : "") + "\n");
  after = counts();
  vkbfuzz::runLine("clear pattern x.mol\nmake flat x.mol\n");
  counts();
  vkbfuzz::runLine("delete x\n");
  return 0;
}
