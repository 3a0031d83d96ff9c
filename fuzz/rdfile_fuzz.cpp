// Fuzz harness of the RD file record reader: the bytes (at most 256 KB)
// are one record. A record that reads holds a chemical or a reaction
// whose chemicals are sound (bond ends among the atoms, element codes in
// the table); one that does not leaves the structure and the fields empty.
// Seeds are records of our writers' Molfile and RXN texts with data
// fields, and the reader's edge cases: indexed and repeated names, "+"
// lines, "$REREG" lines, a name at the very end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"
#include "chem/model/rdfile.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 262144;

const char* const kFields =
    "$DTYPE SOLVENT(1):NAME\n$DATUM water\n$DTYPE SOLVENT(2):NAME\n$DATUM eth+\nanol\n"
    "$DTYPE RXN:YIELD\n$DATUM 85\n$REREG 12\n$DTYPE ID\n$DATUM +\n+\n$DTYPE";

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  for (int i = 0; i < n; ++i)
    if (c->atom(i).element() < 0 || c->atom(i).element() > EL_END) return false;
  return true;
}

bool sound(const GVector<Chemical>& list) {
  for (int i = 0; i < list.size(); ++i)
    if (!list[i].isNull() && !sound(list[i].data())) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("empty", std::string());
  out.add("header", std::string("$RDFILE 1\n$DATM 01/01/07\n$MFMT\n"));
  Chemical c(KivString("OC(=O)c1ccccc1"), nullptr);
  KivString mol = chemAsString(c.data(), MOL_HEADER, nullptr);
  out.add("mfmt", "$MFMT $MIREG 1\n" + std::string(mol.data(), mol.length()) + kFields);
  Reaction r;
  if (r.fromSmiles(KivString("CC.O>>CCO"), nullptr, true)) {
    KivString rxn = r.asString();
    out.add("rfmt", "$RFMT $RIREG 2\n" + std::string(rxn.data(), rxn.length()) + kFields);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  KivVariant structure;
  GVector<KivPair<KivString, KivVariant>> fields;
  if (!RDFile::readRecord(text, structure, fields)) {
    if (!structure.isNull() || !fields.isEmpty()) abort();
    return 0;
  }
  if (structure.type() == KV_Chemical) {
    const Chemical* c = structure.chemicalPtr();
    if (!c || (!c->isNull() && !sound(c->data()))) abort();
  } else if (structure.type() == KV_Reaction) {
    const Reaction* rx = structure.reactionPtr();
    if (!rx || !sound(rx->reactants) || !sound(rx->products)) abort();
  } else {
    abort();
  }
  return 0;
}
