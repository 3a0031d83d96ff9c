// Fuzz harness of the R-group enumeration and of reaction application on
// chemicals read from binary packets, as a downloaded project hands them
// over. Byte 0 steers: bit 0 picks reaction application (else
// enumeration), bits 1-2 the enumeration flags (paired stepping, marks
// kept) or the match mode and ring-break option, bit 3 the layout, bit 4
// an alias of R2 to R1, bit 5 the same chemicals through the shell: the
// built-in Chemical's enumeration over given lists, over linked lists by
// combination number and by choice, and Split's one-list decomposition by
// the scaffold. Then come packets: the scaffold (or a reaction packet) and
// the substituents (or reactants). Every run is under a small product
// bound, which must hold; products must be sound (bond ends and ring
// members in range). Seeds are R-group scaffolds, substituents, reactions
// and reactants written by our packet writers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/enumeration.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr int kMaxChemicals = 12;
constexpr int kMaxAtoms = 200;  // the matcher's search is exponential in the worst case
constexpr int kLimit = 16;

bool sound(const Chemical& c) {
  if (c.isNull()) return true;
  int n = c->nAtoms();
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).atomA >= n || c->bond(k).atomB >= n) return false;
  for (const GVector<uint16_t>& r : c->rings)
    for (uint16_t m : r)
      if (m >= n) return false;
  if (c->atomLists)
    for (int k = 0; k < c->atomLists->count; ++k) {
      int a = (*c->atomLists)[k].atom;
      if (a < 1 || a > n) return false;
    }
  return true;
}

// Reads consecutive chemical packets; false when one does not read.
bool readChemicals(const char* p, int len, GVector<Chemical>& out) {
  while (len > 0 && out.size() < kMaxChemicals) {
    Chemical c;
    int used = c.from_bin_packet(p, len, 0, 0);
    if (used <= 0 || used > len) return false;
    if (c->nAtoms() > kMaxAtoms) return false;
    out.append(c);
    p += used;
    len -= used;
  }
  return true;
}

int countProducts(const GVector<Chemical>& products) {
  int n = 0;
  for (int i = 0; i < products.size(); ++i) {
    if (!sound(products[i])) abort();
    if (!products[i].isNull()) ++n;
  }
  return n;
}

// The chemicals as shell chemicals by their SMILES (a text the command
// line cannot hold is left out), then the shell's enumeration and
// decomposition forms over them.
void runShellForms(const GVector<Chemical>& chems) {
  vkbfuzz::startQuietShell();
  std::vector<std::string> names;
  for (int i = 0; i < chems.size() && i < 4; ++i) {
    if (chems[i].isNull()) continue;
    KivString text = chems[i]->smiles(6, -1);
    std::string smiles(text.isNull() ? "" : text.c_str());
    if (smiles.empty() || smiles.find_first_of("\"\n\\") != std::string::npos) continue;
    names.push_back("Fz" + std::to_string(i));
    vkbfuzz::runLine(names.back() + " = Chemical(\"" + smiles + "\")\n");
  }
  if (names.size() < 2) return;
  std::string lists;
  for (size_t i = 1; i < names.size(); ++i) lists += " " + names[i];
  vkbfuzz::runLine("Fzl = Chemical(enumerate " + names[0] + lists + ")\n");
  vkbfuzz::runLine("Fzl = Chemical(enumerate " + names[0] + lists + " simple)\n");
  std::string link = "link group " + names[0];
  for (size_t i = 1; i < names.size(); ++i) link += " " + std::to_string(i) + " " + names[i];
  vkbfuzz::runLine(link + "\n");
  for (const char* form : {" 1 enumerate)", " 3 enumerate)", " {1, 1} enumerate)", " 1 group)"})
    vkbfuzz::runLine("Fzl = Chemical(" + names[0] + form + "\n");
  KivString pattern = chems[0]->smiles(6, -1);
  if (!pattern.isNull() && !std::strpbrk(pattern.c_str(), "\"\n\\"))
    vkbfuzz::runLine("Fzl = Split(" + names[1] + " \"" + pattern.c_str() + "\")\n");
  vkbfuzz::runLine("delete Fzl\n");
  for (const std::string& n : names) vkbfuzz::runLine("delete " + n + "\n");
}

void runEnumeration(uint8_t control, GVector<Chemical>& chems) {
  if (chems.isEmpty()) return;
  Chemical scaffold = chems[0];
  GVector<GVector<Chemical>> lists = scaffold->rgroups;
  while (lists.size() < 3) lists.append(GVector<Chemical>());
  for (int i = 1; i < chems.size(); ++i) lists.r((i - 1) % 3).append(chems[i]);
  NumVector<int> alias;
  if (control & 16) {
    alias = NumVector<int>(2, 0);
    alias.r(1) = 1;
  }
  unsigned flags = (control >> 1) & 3;
  GVector<Chemical> out;
  KivString msg;
  enumerateInternal(flags, scaffold.data(), out, lists, alias, (control & 8) != 0, kLimit, &msg);
  if (countProducts(out) > kLimit) abort();
  if (control & 32) runShellForms(chems);
}

void runReaction(uint8_t control, const char* p, int len) {
  Reaction r;
  int used = r.from_bin_packet(p, len);
  if (used <= 0 || used > len) return;
  for (int i = 0; i < r.reactants.size(); ++i)
    if (r.reactants[i].data() && r.reactants[i]->nAtoms() > kMaxAtoms) return;
  for (int i = 0; i < r.products.size(); ++i)
    if (r.products[i].data() && r.products[i]->nAtoms() > kMaxAtoms) return;
  GVector<Chemical> reactants;
  if (!readChemicals(p + used, len - used, reactants)) return;
  int matchMode = (control & 2) ? 2 : 1;
  int flags = (control & 4) ? 4 : 0;
  if (control & 8) flags |= 2;
  GVector<Chemical> products, cut;
  KivString err;
  r.apply(reactants, NumVector<int>(), products, &cut, &err, matchMode, flags);
  if (countProducts(products) > kLimit) abort();
  countProducts(cut);
}

std::string bytesOf(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

std::string packet(const char* smiles, int apo = -1) {
  Chemical c(KivString(smiles), nullptr);
  if (c.isNull()) return std::string();
  if (apo >= 0 && apo < c->nAtoms()) c->atom(apo).flags |= AT_APO;
  return bytesOf(c.asBinString(false));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  struct Library {
    uint8_t control;
    const char* scaffold;
    std::vector<std::pair<const char*, int>> subs;
  } libraries[] = {
      {0, "[R1]c1ccc([R2])cc1", {{"C", -1}, {"OC", 0}, {"N", -1}, {"Cl", -1}}},
      {2, "[R1]CC[R2]", {{"C", -1}, {"[H]", -1}, {"O", -1}, {"F", -1}}},
      {16 | 8, "[R1]c1ccccc1[R2]", {{"OCN", 0}}},
      {4, "[R1]C1CC1", {{"[Na+].[O-]C(=O)CC", 5}}},
      {32, "[R1]c1ccc([R2])cc1", {{"C", -1}, {"N", -1}}},
  };
  int k = 0;
  for (const Library& l : libraries) {
    std::string bytes(1, char(l.control));
    bytes += packet(l.scaffold);
    for (const auto& s : l.subs) bytes += packet(s.first, s.second);
    out.add("library" + std::to_string(k++), bytes);
  }
  struct Transfer {
    uint8_t control;
    const char* reaction;
    std::vector<const char*> reactants;
  } transfers[] = {
      {1, "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]", {"CC(=O)O", "NCC"}},
      {1 | 2, "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]", {"OC(=O)CC(=O)O", "NCCN"}},
      {1 | 4, "[R1]CO>>[R1]CBr", {"OC1CCCCC1"}},
      {1, "[R1]C(=O)O[R2]>>[R1]C(=O)N[R2]", {"O=C1CCCO1"}},
  };
  for (const Transfer& t : transfers) {
    Reaction r;
    if (!r.fromSmiles(KivString(t.reaction), nullptr, false)) continue;
    std::string bytes(1, char(t.control));
    bytes += bytesOf(r.asBinString(false));
    for (const char* m : t.reactants) bytes += packet(m);
    out.add("reaction" + std::to_string(k++), bytes);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  // A copy of exactly the bytes given: a read past them is caught.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  uint8_t control = uint8_t(bytes[0]);
  const char* p = bytes.data() + 1;
  int len = int(size - 1);
  EnumLimitScope bound(kLimit);
  if (control & 1) {
    runReaction(control, p, len);
  } else {
    GVector<Chemical> chems;
    if (!readChemicals(p, len, chems)) return 0;
    runEnumeration(control, chems);
  }
  return 0;
}
