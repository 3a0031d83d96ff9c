// Fuzz harness of the reaction readers: the bytes (at most 256 KB) are one
// text read as RXN text (one reaction and several), as reaction SMILES and
// as a reaction packet held to exactly the bytes given. Every chemical
// read must be sound: bond ends among its atoms, element codes rows of
// the element table. The packet reader uses no more than the bytes given;
// a reaction that reads is written as a packet again, which must read
// whole into as many reactants and products. Seeds are RXN texts and
// packets our writers make, and the readers' edge cases: counts far beyond
// the blocks, header words inside headers, extra "$MOL" blocks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/model/chemdata.h"
#include "chem/model/reaction.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 262144;

const char* const kEdgeCases[] = {
    "",
    "CC>>CO",
    "CC.O>[Na+]>CCO",
    "C1CC>>C(",
    ">>",
    ("$RXN\n\n\n\n999999999  1\n$MOL\n\n\n\n 50 49  0  0  0  0  0  0  0  0999 V2000\n"
     "    0.0000    0.0000    0.0000 C   0  0\n"),
    "$RXN\n\n$RXN\n\n  1  0\n",
    "$RXN\n\n\n\n  0  0\n$RXN\n\n\n\n  0  0\n$MOL\n",
    "$rxn\n\n\n\n -1 -1\n$mol\n\n\n\n  1  0\nM  END\n$MOL\n",
    "\x07\xff\xff\xff\x7f\x00\x00\x00\x00",
    "\x07\xff\xff\xff\xff\x01\x00\x00\x00\x01",
};

const char* const kReactions[] = {
    "CC.O>>CCO",
    "OC(=O)c1ccccc1.OCC>>CCOC(=O)c1ccccc1.O",
    "C[C@H](N)C(=O)O>>C[C@@H](N)C(=O)O",
    "[*:1]C(=O)Cl.N[*:2]>>[*:1]C(=O)N[*:2]",
};

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  for (int i = 0; i < n; ++i)
    if (c->atom(i).element() < 0 || c->atom(i).element() > EL_END) return false;
  return true;
}

bool sound(const Reaction& r) {
  for (const GVector<Chemical>* list : {&r.reactants, &r.products})
    for (int i = 0; i < list->size(); ++i)
      if (!(*list)[i].isNull() && !sound((*list)[i].data())) return false;
  return true;
}

void check(const Reaction& r) {
  if (!sound(r)) abort();
  KivString p = r.asBinString(false);
  if (p.isNull()) return;  // a chemical the packet cannot hold
  std::vector<char> bytes(p.data(), p.data() + p.length());
  Reaction back;
  if (back.from_bin_packet(bytes.data(), int(bytes.size())) != p.length()) abort();
  if (back.reactants.size() != r.reactants.size() || back.products.size() != r.products.size())
    abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  for (const char* smiles : kReactions) {
    Reaction r;
    if (!r.fromSmiles(KivString(smiles), nullptr, true)) continue;
    KivString rxn = r.asString();
    out.add("rxn" + std::to_string(k), rxn.data(), size_t(rxn.length()));
    out.add("two" + std::to_string(k), std::string(rxn.data(), rxn.length()) +
                                           std::string(rxn.data(), rxn.length()));
    KivString packet = r.asBinString(false);
    out.add("packet" + std::to_string(k++), packet.data(), size_t(packet.length()));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

  Reaction one;
  if (one.fromRXN(text)) check(one);
  else if (!sound(one)) abort();

  StringKivIn in(text);
  GVector<Reaction> all;
  Reaction::fromMultipleRXN(in, all);
  for (int i = 0; i < all.size(); ++i)
    if (!sound(all[i])) abort();

  Reaction smiles;
  KivString err;
  if (smiles.fromSmiles(text, &err, false)) check(smiles);

  // The packet reader sees exactly the bytes: a copy without slack.
  std::vector<char> bytes(data, data + size);
  Reaction packet;
  int used = packet.from_bin_packet(size ? bytes.data() : nullptr, int(size));
  if (used < 0 || size_t(used) > size || !sound(packet)) abort();
  return 0;
}
