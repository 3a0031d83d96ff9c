// Fuzz harness of the object record reader: the input's records are read
// one after another in a started shell and whatever was made is deleted,
// after which the shell must hold no object. The first byte picks how: bit
// 0 reads outside the shell chain (as object values do), else into the
// chain; bit 1 asks for valid unique names. Seeds are records written by
// our own object writer from small objects built in code; the reading's
// heap stays within a small multiple of the input (objrecords.h).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/io/ubinstream.h"
#include "engine/projectfile/rdobject.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/objrecords.h"
#include "fuzz/fuzzseeds.h"
#include "tests/engine/objects/model/objbuild.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const int MAX_RECORDS = 4;

// One shell for the whole run, in a private home, its output discarded.
void setUp() { vkbfuzz::startQuietShell(); }

std::string record(const S_OB* ob, unsigned int request, long options = 0) {
  OBinStream s;
  if (!VekMolob::writeBinary(&s, ob, 0, request, options, nullptr)) abort();
  return std::string(s.c_str(), s.length());
}

// Cartesian: two molecules with bonds, residue types, sites, symmetry with
// a biological unit, extras at every level, a stored stack and a preview.
S_OB* cartesian() {
  S_OB* ob = objbuild::makeObject(
      "crn", {{{{"n", true}, {"ca", true}, {"c", true}}, {{"n", true}}}, {{{"o", true}}}}, 1);
  std::vector<S_AT*> a = objbuild::atomsOf(ob);
  static S_AT* nbN[2];
  static S_AT* nbCa[3];
  static S_AT* nbC[2];
  nbN[0] = a[1];
  nbCa[0] = a[0];
  nbCa[1] = a[2];
  nbC[0] = a[1];
  a[0]->nb = nbN;
  a[1]->nb = nbCa;
  a[2]->nb = nbC;
  a[0]->occ = 0.5f;
  a[1]->bfac = 33.0f;
  a[2]->charge = -0.25f;
  ob->remark = msncpy("remark", -1);
  ob->extText = msncpy("comment", -1);
  S_ML* m0 = ob->firstMol;
  std::strcpy(m0->markP, "ABCDEFGHIJKLMN");
  S_RETY* t = NEW0(S_RETY);
  std::strcpy(t->name, "ala");
  t->description = msncpy("alanine", -1);
  m0->ownTypes = t;
  S_SWFT* site = NEW0(S_SWFT);
  site->de = msncpy("helix", -1);
  std::strcpy(site->atom, "ca");
  std::strcpy(site->key, "HELIX");
  setSitePoints(site, 4);
  site->ftclass = 0x11;
  m0->sites = site;
  S_SY* sy = NEW0(S_SY);
  ob->symmetry = sy;
  sy->valid = true;
  std::strcpy(sy->group, "P 21 21 21");
  S_BIOSY* bio = NEW0(S_BIOSY);
  sy->bio = bio;
  bio->nUnits = 1;
  bio->units = NNEW0(char*, 1);
  bio->units[0] = msncpy("AB", -1);
  bio->values = NNEW0(int32_t, 1);
  bio->nMatrices = 1;
  bio->matrices = NNEW0(double, 12);
  set_atom_label(a[1], "CA label");
  set_res_tag(m0->firstRes, "flagged");
  set_mol_tag(m0, "mtag");
  set_obj_int(ob, "pubmed", 42);
  ob->storedStack = NEW0(S_COMPRESSED_AK);
  ob->storedStack->bytes = msncpy("\x01\x02stack", 7);
  ob->storedStack->size = 7;
  ob->preview = new KivString("PNGDATA");
  return ob;
}

// Internal coordinates: second bonds, a rigid group, a tether, extras.
S_OB* internal() {
  S_OB* ob = objbuild::makeObject(
      "ic", {{{{"n", true}, {"ca", true}, {"c", true}}, {{"n", true}}}, {{{"o", true}}}}, 0);
  std::vector<S_AT*> a = objbuild::atomsOf(ob);
  for (size_t i = 0; i < a.size(); i++) {
    a[i]->vk->bond = 1.0 + i;
    a[i]->vk->angle = 2.0;
    a[i]->vk->torsion = -3.0;
    std::strcpy(a[i]->vk->tName, "phi");
  }
  a[2]->vk->auxLink = a[1];
  a[2]->vk->c2 = NNEW0(S_AT*, 2);
  a[2]->vk->c2[0] = a[0];
  a[3]->vk->tetherPoint[1] = 5.0f;
  set_atom_label(a[2], "label");
  set_obj_int(ob, "k", 1);
  return ob;
}

// The selector byte, then the records.
std::string input(char selector, const std::string& records) {
  return std::string(1, selector) + records;
}

void addSeeds(vkbfuzz::Seeds& out) {
  S_OB* c = cartesian();
  S_OB* ic = internal();
  S_OB* trace = objbuild::makeObject(
      "tr", {{{{"n", false}, {"ca", true}, {"ca", true}}, {{"ca", true}, {"c", false}}}}, 1);
  std::string full = record(c, 1, static_cast<long>(KF_selection));
  std::string values = record(c, 0x80 | 0x8 | 0x10);
  std::string old = record(c, 0);
  old[4] = 53;
  out.add("cartesian", input(1, full));
  out.add("cartesian_chain", input(0, full));
  out.add("values", input(3, values));
  out.add("version53", input(1, old));
  out.add("internal", input(1, record(ic, 1)));
  out.add("trace", input(0, record(trace, 0)));
  out.add("records", input(1, record(nullptr, 1) + record(ic, 1) + record(trace, 2)));
  // Many molecules with an extra each: every one has a pool of its own.
  std::vector<objbuild::MoleculeDef> molecules(200, {{{"c", true}}});
  S_OB* tagged = objbuild::makeObject("tags", molecules, 1);
  for (S_ML* ml = tagged->firstMol; ml; ml = ml->next) set_mol_tag(ml, "t");
  out.add("molecule_extras", input(1, record(tagged, 1)));
  objbuild::freeObject(c);
  objbuild::freeObject(ic);
  objbuild::freeObject(trace);
  objbuild::freeObject(tagged);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  addSeeds(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  setUp();
  bool local = data[0] & 1;
  long options = (local ? static_cast<long>(KF_local) : 0) |
                 (data[0] & 2 ? static_cast<long>(KF_name) : 0);
  vkbfuzz::readObjectRecords(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), options,
                             MAX_RECORDS);
  return 0;
}
