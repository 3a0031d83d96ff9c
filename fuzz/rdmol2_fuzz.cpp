// Fuzz harness of the MOL2 reader over a buffer, as the MOL2 protein
// reader hands text to it: the bytes become the input buffer and every
// molecule record is read into an object. After any read the input buffer
// is released; every object left has a sound atom chain (each atom's
// previous atom names it as next) whose bond lists name only atoms of the
// same chain. Every object is then typed for MMFF94 and charged (odd
// valences must not crash either, and every typed atom's charge must come
// out finite), then given its hydrogens (the chain and bond lists still
// sound, every position finite); then the objects are deleted. Seeds are
// texts built here, the two ligand files committed with the tests and the
// other ligands of pdb2pqr-doc.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/io/read/rdmol2.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

const char kSalt[] =
    "@<TRIPOS>MOLECULE\nsalt\n 4 2 1 0 0\nSMALL\nUSER_CHARGES\n****\ntitle\n"
    "@<TRIPOS>ATOM\n"
    "  1 C1 0.0 0.0 0.0 C.3 1 LIG 0.1\n"
    "  2 C2 1.5 0.0 0.0 C.ar 1 LIG -0.1\n"
    "  3 N3 3.0 0.0 0.0 N.am 1 LIG 0.0\n"
    "  4 CL 9.0 0.0 0.0 Cl 1 LIG -1.0\n"
    "@<TRIPOS>BOND\n  1 2 1 ar\n  2 3 2 am\n"
    "@<TRIPOS>CRYSIN\n 10 11 12 90 90 90 19 1\n"
    "@<TRIPOS>MOLECULE\nsecond\n 2 1\nSMALL\nNO_CHARGES\n\n\n"
    "@<TRIPOS>ATOM\n 1 O1 0 0 0 O.3\n 2 H1 0.9 0 0 H\n@<TRIPOS>BOND\n 1 1 2 1\n";

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("salt", kSalt);
  const char* dir = __FILE__;
  std::string root(dir, std::string(dir).rfind("/fuzz/"));
  for (const char* name : {"LIG_1HPV.mol2", "LIG_1ABF.mol2"}) {
    std::string text = vkbfuzz::fileText(root + "/tests/data/mol2/" + name);
    if (!text.empty()) out.add(name, text);
  }
  for (const char* name : {"LIG_1HPX.mol2", "LIG_1QBS.mol2", "LIG_1XL5.mol2"}) {
    std::string text = vkbfuzz::fileText(std::string("/usr/share/doc/pdb2pqr/examples/ligands/") + name);
    if (!text.empty()) out.add(name, text);
  }
}

namespace {

// MMFF94 types and charges of every object, each charged as the current one;
// every atom of a type gets a finite charge (untyped atoms keep what the
// record said, which may be anything).
void typeAndCharge() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    int hydrogens = 0;
    setMMFFtypes(ob, &hydrogens, 0);
    sh->cuob = ob;
    setChargeMMFF(0);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (a->code && a->code->mmffType > 0 && a->code->mmffType < 200 && !std::isfinite(a->charge)) abort();
  }
}

// Whether every atom of the object lies at finite coordinates of a
// reasonable size.
bool placed(const S_OB* ob) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (double v : {a->x, a->y, a->z})
      if (!std::isfinite(v) || std::fabs(v) > 1e6) return false;
  return true;
}

void addHydrogens() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool wasPlaced = placed(ob);
    int built = 0;
    mkHydrogens(ob, 0, &built, -1, 0);
    vkbfuzz::checkStructObject(ob);
    if (wasPlaced && !placed(ob)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!bstropen(text.c_str())) return 0;
  rdMol2(nullptr, MOL2_MEMORY);
  if (sh->gbfibf) abort();
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) vkbfuzz::checkStructObject(ob);
  typeAndCharge();
  addHydrogens();
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}
