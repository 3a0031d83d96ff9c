// Fuzz harness of the chemical filter readers: the first byte picks the
// form (even: text lines, odd: SD records), the rest (at most 256 KB) is
// the filter. Every element read must have a pattern with atoms and a
// name; the filter is applied to a few molecules, which must come back
// with their atom and bond counts, and written as SD records, which for the
// text form must read back into as many elements. Seeds are SD texts of the writer and
// text forms of presence, count and R-group alerts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/io/kivfd.h"
#include "chem/fingerprints/chemfilter.h"
#include "chem/model/chemdata.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxFilter = 256 * 1024;

const char* const kTextSeeds[] = {
    "c1ccccc1 0 0 benzene\nC(=O)[OH] 0 0 acid\n[Cl] 1 1 onecl one chlorine only\n",
    "# comment\n\n[#6]-[#1] 0 0 ch\nC((C 0 0 broken\nCCN 0 0\n",
    "[$(C=O)]N 1 2 amide\nN~~(3-5)O 0 0 distance\n*C(=O)O nan 1 odd\n",
};

const char* const kTargets[] = {"OC(=O)c1ccccc1Cl", "CC[N+](C)(C)C.[Cl-]", "C1CC2CCC1C2"};

bool sound(const ChemFilter& f) {
  for (int i = 0; i < f.elements.size(); ++i) {
    const ChemFilterElem& e = f.elements[i];
    if (e.pattern.isNull() || e.pattern->nAtoms() == 0 || e.name.isEmpty()) return false;
  }
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kTextSeeds) {
    out.add("text" + std::to_string(k), std::string("\x00", 1) + text);
    ChemFilter f;
    StringKivIn in{KivString(text)};
    f.readFromFile(in);
    KivString sd("");
    {
      StringKivOut o(&sd);
      f.writeAsSDF(o);
    }
    out.add("sdf" + std::to_string(k++), "\x01" + std::string(sd.data(), size_t(sd.length())));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxFilter) return 0;
  bool sdf = data[0] & 1;
  KivString text(reinterpret_cast<const char*>(data + 1), int(size - 1));
  ChemFilter f;
  StringKivIn in(text);
  if (sdf)
    f.readFromSDF(in);
  else if (!f.readFromFile(in))
    abort();  // a string stream always reads
  if (!sound(f)) abort();
  for (const char* s : kTargets) {
    Chemical t(KivString(s), nullptr);
    if (t.isNull()) continue;
    int atoms = t->nAtoms(), bonds = t->nBonds();
    GVector<S_TEXT_ENTRY> labels;
    f.match(t, ",", 0x1000, &labels);
    f.simpleMatch(t);
    if (t->nAtoms() != atoms || t->nBonds() != bonds) abort();
  }
  KivString sd("");
  {
    StringKivOut o(&sd);
    f.writeAsSDF(o);
  }
  ChemFilter back;
  StringKivIn again(sd);
  back.readFromSDF(again);
  // Text-form names are single words and comments single lines, so every
  // element written as a record reads back; SD-form values may hold
  // anything, a record separator too.
  bool written = true;
  for (int i = 0; i < f.elements.size() && written; ++i) written = !f.elements[i].toString().isNull();
  if (!sdf && written && back.elements.size() != f.elements.size()) abort();
  return 0;
}
