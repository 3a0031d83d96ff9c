// Fuzz harness of the Molfile and SD reader into objects, as the viewer
// hands it a streamed text: the bytes become the input buffer and every
// record is read into an object (molecules split, no command words). After
// the read the input buffer is released; every object left has a sound
// atom chain whose bond lists name only atoms of the same chain, at most
// eight bonds an atom (four bits each in a 32-bit word), every coordinate
// finite; then the objects are deleted. Seeds are what the engine writes
// with show ... mol for the records of the installed SD files, the records
// themselves, and small texts for each kind of line the reader knows.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chem/shell/molobjread.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startStructShell(); }

const char kRecord[] =
    "probe\n  TESTPROG0101261200\ncomment\n  5  4  0  0  1  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  1  0  0  0\n"
    "    1.5000    0.0000    0.0000 N   0  3  0  0  0  0\n"
    "    0.0000    1.5000    0.0000 O   0  5  0  0  0  0\n"
    "    0.0000    0.0000    1.5000 Cl  0  0  0  0  0  0\n"
    "   -1.0000   -1.0000    0.0000 R#  0  0  0  0  0  0\n"
    "  1  2  1  1\n  1  3  2  0\n  1  4  1  6\n  1  5  1  0\n"
    "M  CHG  2   2   1   3  -1\nM  RGP  1   5  10\nM  APO  1   2   1\nM  ZZB   1 12.5\nM  ZZK   2 3\n"
    "M  ZZQ   3 -0.5\nM  ZZE   1 1,2,3,4,5,6,7,8;1,2,3,4,5,6,7,8,9,10,11\nM  ZZS   1 2 3\nM  ZZC   4 &cx\n"
    "M  END\n> <NAME>\nProbe molecule\n\n> <IDNUMBER>\nabc 12\n\n> <CRYSYM>\n19 1 4 10.5 12.25 30 90 90 90\n\n"
    "> <OTHER>\nvalue\n\n$$$$\n";

const char* const kEdgeCases[] = {
    "",
    "\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  END\n$$$$\n",
    "a\n\n\n  1  0  0  0  0  0  0  0  0  0  0 V2000\n    0.0000    0.0000    0.0000 C\nM  APO  1   1   1\nM  END\n",
    "lin\n\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0\n   -1.5000    0.0000    0.0000 C   0  0\n  1  2  1  0\n  1  3  1  0\n"
    "M  APO  1   1   1\nM  APO  1   1   2\nM  END\n$$$$\n",
    "bad\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000C   0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0\n  1  1  1  0\n  0  2  1  0\nM  END\n",
    "short\n\n\n999999  0  0  0  0  0  0  0  0999 V2000\n    0.0000\n",
    "cut\n\n\n  2  9  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0\n  1  2  1  0\n$$$$\n",
};

// A record of a centre with nine neighbours: one bond too many.
std::string nineBonds() {
  std::string s = "nine\n\n\n 10  9  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 S   0  0\n";
  char l[96];
  for (int k = 0; k < 9; k++) {
    std::snprintf(l, sizeof l, "%10.4f%10.4f%10.4f F   0  0\n", std::cos(k * 0.7), std::sin(k * 0.7), 0.1 * k);
    s += l;
  }
  for (int k = 0; k < 9; k++) {
    std::snprintf(l, sizeof l, "  1%3d  1  0\n", k + 2);
    s += l;
  }
  return s + "M  END\n$$$$\n";
}

// The first records of an SD file (at most n).
std::string firstRecords(const std::string& text, int n) {
  size_t at = 0;
  for (int k = 0; k < n; k++) {
    size_t end = text.find("$$$$\n", at);
    if (end == std::string::npos) return text;
    at = end + 5;
  }
  return text.substr(0, at);
}

// What show ... mol writes for the objects that text reads into.
std::string shownBack(const std::string& text) {
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (!bstropen(text.c_str())) return "";
  rdMol(nullptr, RDMOL_FROM_CODE);
  FILE* out = std::tmpfile();
  if (!out) return "";
  FILE* keep = sh->fpou;
  sh->fpou = out;
  vkbfuzz::runLine("show a_*. mol\n");
  sh->fpou = keep;
  std::string s;
  std::rewind(out);
  char b[4096];
  for (size_t n; (n = std::fread(b, 1, sizeof b, out)) > 0;) s.append(b, n);
  std::fclose(out);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("probe", kRecord);
  out.add("nine", nineBonds());
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), text);
  for (const char* path :
       {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
        "/usr/share/pymol/test/dat/ligs3d.sdf", "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol",
        "/usr/share/pymol/test/dat/small01.mol"}) {
    std::string text = firstRecords(vkbfuzz::fileBytes(path), 3);
    if (text.empty()) continue;
    std::string base = std::string(path).substr(std::string(path).rfind('/') + 1);
    out.add(base, text);
    std::string shown = shownBack(text);
    if (!shown.empty()) out.add(base + ".shown", shown);
  }
}

namespace {

void checkObject(const S_OB* ob) {
  vkbfuzz::checkStructObject(ob);
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        int n = 0;
        while (a->nb && a->nb[n]) n++;
        if (n > 8) abort();
        for (double v : {a->x, a->y, a->z})
          if (!std::isfinite(v)) abort();
      }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!bstropen(text.c_str())) return 0;
  rdMol(nullptr, RDMOL_FROM_CODE);
  if (sh->gbfibf) abort();
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) checkObject(ob);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}
