// The short object record writer: the selected atoms of one object as a
// version 2 short record (16-bit scaled coordinates around an origin,
// atom names from the short dictionary, compact counts and relative bond
// lists), to a new file, the end of a file or the standard output.
#include "engine/projectfile/wrobjshort.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/rdobjold.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/filehelp.h"

namespace wrobjshort {

// Coordinates are stored as signed 16-bit steps; the extent of the written
// atoms must fit in this many steps.
const double kSteps = 65530.0;
const int kLargest = 32767;

// The record's bytes; ok turns false at the first write that fails.
struct Out {
  OBinStream s;
  bool ok = true;
  void u1(int v) { ok = ok && s.write1(static_cast<unsigned char>(v)); }
  void s1(int v) { ok = ok && s.write1(static_cast<signed char>(v)); }
  void i2(int v) { ok = ok && s.write2BE(static_cast<short>(v)); }
  void i4(int v) { ok = ok && s.write4BE(v); }
  void f4(float v) { ok = ok && s.write4BE(v); }
  void f8(double v) { ok = ok && s.write8BE(v); }
  void raw(const char* p, int n) { ok = ok && s.writeBytes(n, p); }
  void text(const char* t, size_t n) { ok = ok && s.writeStringVek(KivString(t, static_cast<int>(n))); }
};

// The written part of the object, numbered as the record numbers it.
struct Written {
  std::vector<const S_ML*> mols;
  std::vector<const S_RE*> res;
  std::vector<int> resMol;                   // molecule number of each residue
  std::vector<std::vector<const S_AT*>> resAtoms;
  std::vector<const S_AT*> atoms;            // record order
  std::unordered_map<const S_AT*, int> number;
  bool trace = false;
};

bool isCa(const S_AT* at) { return std::strcmp(at->name, "ca") == 0; }

// The selected atoms residue by residue; a CA trace keeps one atom per
// residue and no bonds.
void collect(const S_OB* ob, unsigned int mask, Written& w) {
  bool allCa = true;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    bool any = false;
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      std::vector<const S_AT*> chosen;
      for (const S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
        if (!(at->selMask & mask)) continue;
        chosen.push_back(at);
        if (!isCa(at)) allCa = false;
      }
      if (chosen.empty()) continue;
      if (!any) w.mols.push_back(ml);
      any = true;
      w.res.push_back(re);
      w.resMol.push_back(static_cast<int>(w.mols.size()) - 1);
      w.resAtoms.push_back(std::move(chosen));
    }
  }
  w.trace = allCa && !w.res.empty();
  for (std::vector<const S_AT*>& atoms : w.resAtoms) {
    if (w.trace) atoms.resize(1);
    for (const S_AT* at : atoms) {
      w.number[at] = static_cast<int>(w.atoms.size());
      w.atoms.push_back(at);
    }
  }
}

// The step of the ladder that holds an extent of ext in kSteps steps, and
// no coarser: exact small steps for small extents. A centre so far from 0
// that its step count would not fit the 16-bit origin takes the step that
// makes it fit, or every stored coordinate would be wrong.
double chooseScale(const double lo[3], const double hi[3]) {
  double ext = 0, far = 0;
  for (int k = 0; k < 3; k++) {
    ext = std::fmax(ext, hi[k] - lo[k]);
    far = std::fmax(far, std::fabs((lo[k] + hi[k]) / 2));
  }
  double d = ext / kSteps;
  double scale = d <= 0.0001 ? 0.0001 : d <= 0.0002 ? 0.0002 : d <= 0.0005 ? 0.0005 : d < 0.001 ? 0.001 : d;
  double least = far / (kLargest - 1);
  return least > scale ? least : scale;
}

// floor(v + 0.5) as a 16-bit value; what cannot be stored (non-finite
// input) is held at the limits.
int steps(double v) {
  double r = std::floor(v + 0.5);
  if (!(r >= -32768)) return r != r ? 0 : -32768;
  return r > kLargest ? kLargest : static_cast<int>(r);
}

// A compact count: one signed byte, or -128 and the 32-bit value.
void compact(Out& o, int v) {
  if (v > -128 && v < 128) {
    o.s1(v);
  } else {
    o.s1(-128);
    o.i4(v);
  }
}

// The dictionary byte of an atom name: the entry of that name, else the
// first entry with the same first letter, else 0 ("x").
int dictionaryIndex(const char* name) {
  for (int i = 1; i < SHORT_ATOMS; i++)
    if (std::strcmp(shortAtoms[i].name, name) == 0) return i;
  for (int i = 0; i < SHORT_ATOMS; i++)
    if (shortAtoms[i].name[0] == name[0]) return i;
  return 0;
}

// The offsets to the written partners of a written atom.
std::vector<int> offsets(const Written& w, const S_AT* at) {
  std::vector<int> list;
  if (w.trace || !at->nb) return list;
  int self = w.number.at(at);
  for (S_AT** p = at->nb; *p; p++) {
    auto it = w.number.find(*p);
    if (it != w.number.end() && it->second != self) list.push_back(it->second - self);
  }
  return list;
}

void writeResidue(Out& o, const Written& w, size_t r) {
  const S_RE* re = w.res[r];
  const std::vector<const S_AT*>& atoms = w.resAtoms[r];
  compact(o, w.resMol[r]);
  int label = 0;
  for (size_t i = 0; i < atoms.size() && !w.trace; i++)
    if (atoms[i] == re->labelAtom) label = i <= 255 ? static_cast<int>(i) : 0;
  o.u1(label);
  o.i2(re->number);
  o.u1(re->selMask & 0xff);
  o.u1(re->ins);
  o.u1(0);  // D form: not held by the residue record
  o.u1(re->ss);
  char name[4] = {};
  std::memcpy(name, re->name, strnlen(re->name, 4));
  o.raw(name, 4);
  std::vector<std::vector<int>> lists;
  int refs = 0;
  for (const S_AT* at : atoms) {
    lists.push_back(offsets(w, at));
    refs += static_cast<int>(lists.back().size());
  }
  compact(o, static_cast<int>(atoms.size()));
  compact(o, refs);
  if (refs == 0) return;
  // Each list ends with 0 before the next atom's; the last end is implied.
  for (size_t i = 0; i < lists.size(); i++) {
    if (i > 0) o.u1(0);
    for (int d : lists[i]) compact(o, d);
  }
}

// The record of w: header, molecules, residues, then the atoms.
bool record(Out& o, const S_OB* ob, const Written& w) {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const S_AT* at : w.atoms) {
    const double c[3] = {at->x, at->y, at->z};
    for (int k = 0; k < 3; k++) {
      lo[k] = std::fmin(lo[k], c[k]);
      hi[k] = std::fmax(hi[k], c[k]);
    }
  }
  double scale = chooseScale(lo, hi);
  int origin[3];
  for (int k = 0; k < 3; k++) origin[k] = steps((lo[k] + hi[k]) / 2 / scale);
  o.i4(VEK_OBJECT_MAGIC);
  o.u1(2);
  o.u1(ob->type == 0 ? 3 : ob->type);
  o.f4(ob->resolution);
  o.f8(scale);
  for (int v : origin) o.i2(v);
  const char* remark = ob->remark ? ob->remark : "";
  o.text(remark, std::strlen(remark));
  o.i4(static_cast<int>(w.mols.size()));
  o.i4(static_cast<int>(w.res.size()));
  o.i4(static_cast<int>(w.atoms.size()));
  for (const S_ML* ml : w.mols) {
    o.u1(ml->selMask & 0xff);
    o.u1(1);
    o.u1(0);
    o.u1(ml->chain);
    o.text(ml->name, strnlen(ml->name, sizeof ml->name));
  }
  for (size_t r = 0; r < w.res.size(); r++) writeResidue(o, w, r);
  const S_RE* current = nullptr;
  for (const S_AT* at : w.atoms) {
    if (current && at->re != current) o.u1(0xff);
    current = at->re;
    o.u1(dictionaryIndex(at->name));
    const double c[3] = {at->x, at->y, at->z};
    for (int k = 0; k < 3; k++) o.i2(steps(c[k] / scale - origin[k]));
  }
  return o.ok;
}

}  // namespace wrobjshort

using namespace wrobjshort;

int wrObjectShort(const char* path, S_OB* ob, unsigned int mask, int append, const char*) {
  if (!ob) return wrer("[2830] can not save NULL object");
  Written w;
  collect(ob, mask, w);
  if (w.atoms.empty()) return wrer("[2831] selection is empty");
  Out bytes;
  if (!record(bytes, ob, w)) return wrer("*** NO MORE MEMORY, COMMAND FAILED ***");
  FILE* fp = path ? efopen(path, append ? "ab" : "wb") : stdout;
  if (!fp) return 0;
  if (!path) std::fflush(stdout);
  size_t n = static_cast<size_t>(bytes.s.length());
  bool ok = std::fwrite(bytes.s.c_str(), 1, n, fp) == n;
  int e = errno;
  if (path) {
    if (std::fclose(fp) != 0 && ok) {
      ok = false;
      e = errno;
    }
  } else if (std::fflush(stdout) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) return wrer("%s\n", std::strerror(e));
  if (path && settingOn("l_info")) {
    int nMol = static_cast<int>(w.mols.size());
    wrou(" Info> %d molecule%s of %d residues and %d atoms (short) saved to \"%s\"\n", nMol,
         nMol == 1 ? "" : "s", static_cast<int>(w.res.size()), static_cast<int>(w.atoms.size()), path);
  }
  return 1;
}
