// Fuzz harness of the 2D depiction: the first byte picks the mask and the
// form of the rest, a SMILES text (at most 4 KB) or a chemical packet, as
// pages hand chemicals to the layout. A masked layout keeps the atoms
// outside the mask on random coordinates. The layout must end (its search
// is bounded), leave every x and y finite and put the placed mark on every
// atom. Seeds are corpus molecules, ring systems and cages as text and as
// packets.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "chem/model/chemdata.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 4096;
constexpr size_t kMaxPacket = 1 << 16;
constexpr int kMaxAtoms = 400;  // the layout's cost grows with the square of the atoms

const char* const kShapes[] = {
    "C", "[H]", "CC", "CC#CC", "CC(C)(C)CC", "c1ccccc1", "c1ccc2ccccc2c1", "C1CC2CCC1C2",
    "C12C3C4C1C5C2C3C45", "C1CCCCCCCCCCC1", "C1CCCCCCCCCCCCCCCCC1", "C1CCC2(CC1)CCCC2",
    "c1ccc(cc1)-c1ccccc1", "CC.CC.O", "[Fe]1234C5=C1C2=C3C45", "C1=CC2=CC=C1C=C2",
    "C1CC2CC3CCC1C23", "OC(=O)C1=CC=CC=C1", "[Na+].[O-]C(=O)C",
    // Double bonds whose side the first drawing misses: mirrored after it.
    "F/C=C\\F", "CC/C(F)=C(Cl)\\CC"};

std::string bytesOf(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* s : kShapes) {
    out.add("text" + std::to_string(k), std::string(1, char(0)) + s);
    out.add("masked" + std::to_string(k), std::string(1, char(0x20 | 1)) + s);
    Chemical c(KivString(s), nullptr);
    if (!c.isNull()) out.add("packet" + std::to_string(k), std::string(1, char(0x80)) + bytesOf(c.asBinString(false)));
    ++k;
  }
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  for (size_t i = 0; i < lines.size(); i += 250) out.add("corpus" + std::to_string(k++), std::string(1, char(0)) + lines[i]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  unsigned mode = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Chemical c;
  if (mode & 0x80) {
    if (rest.size() > kMaxPacket) return 0;
    if (c.from_bin_packet(rest.data(), int(rest.size()), 0, 0) <= 0 || c.isNull()) return 0;
  } else {
    if (rest.size() > kMaxText || rest.find('\0') != std::string::npos) return 0;
    c = Chemical(KivString(rest.c_str()), nullptr);
    if (c.isNull()) return 0;
  }
  if (c->nAtoms() > kMaxAtoms) return 0;
  unsigned mask = mode & 0x20 ? 0x20u : 0u;
  if (mask) {
    // The atoms outside the mask stand somewhere already; odd atoms are laid out.
    for (int i = 0; i < c->nAtoms(); ++i) {
      S_KIV_AT& a = c->atom(i);
      a.flags &= ~0x20u;
      if (i % 2) a.flags |= 0x20u;
      a.x = float((i * 37) % 11);
      a.y = float((i * 53) % 7);
    }
    c->setDim(2, false);
  }
  c->nice_formSingleFragment(mask, nullptr);
  for (int i = 0; i < c->nAtoms(); ++i) {
    const S_KIV_AT& a = c->atom(i);
    if (!std::isfinite(a.x) || !std::isfinite(a.y)) abort();
    if (!(a.flags & 0x200)) abort();
  }
  c->nice_form(mask, nullptr);
  for (int i = 0; i < c->nAtoms(); ++i)
    if (!std::isfinite(c->atom(i).x) || !std::isfinite(c->atom(i).y)) abort();
  return 0;
}
