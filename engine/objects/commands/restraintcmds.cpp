// make drestraint: the atom pairs of two selections within a distance
// range, written as one numbered type per pair (root.cnt) and one restraint
// line per pair (root.cn) in the formats the restraint readers take.
#include "engine/objects/commands/restraintcmds.h"

#include <unistd.h>  // ftruncate

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/filehelp.h"
#include "engine/util/lineedit_services.h"  // confirmOver
#include "engine/util/urladdr.h"

namespace mkdrestraint {

const char kSyntax[] =
    "[1920] Syntax: %s %s a_select1 a_select2 rLowerBound rUpperBound rLowerCorrection rUpperCorrection "
    "[sFileRoot]\nExample:\n %s %s a_//ca a_//ca 4., 8., 2., 1. \"caca\"\n";

struct Range {
  double lo, hi;  // bounds of the distance
  double cl, cu;  // corrections of the written bounds
};

// The next atom selection's slot, -1 without one.
int atomSlot() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  return w ? static_cast<int>(w->code) & 31 : -1;
}

bool number(double* value) {
  S_CMWD* w = gecmnu();
  if (!w) return false;
  *value = w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
  return true;
}

// A blank stands for a missing insertion code, so that the line keeps its
// columns (a NUL would end the reader's word).
char insertion(const S_RE* re) { return re->ins ? re->ins : ' '; }

void writeHeaders(FILE* types, FILE* list) {
  std::fputs("#\n#      type    weight   lower    upper  target_dist\n#\n", types);
  std::fputs("#\n#\n#\n", list);
}

void writePair(FILE* types, FILE* list, int n, const S_AT* a, const S_AT* b, double d, const Range& r) {
  std::fprintf(types, "global  %4d %8.3f %8.3f %8.3f %8.3f\n", n, 1.0, std::fmax(d - r.cl, 0.0), d + r.cu, d);
  const S_RE* ra = a->re;
  const S_RE* rb = b->re;
  std::fprintf(list, "cn %-4s %4d%c %-4s %4s  %-4s %4d%c %-4s %4s %d %6.2f %6.2f\n", ra->ml->name, ra->number,
               insertion(ra), ra->name, a->name, rb->ml->name, rb->number, insertion(rb), rb->name, b->name, n, d,
               0.0);
}

// Writes every pair of every object marked in both slots; the count.
int writePairs(FILE* types, FILE* list, int slot1, int slot2, const Range& r) {
  const uint32_t one = slotBit(slot1), two = slotBit(slot2);
  // A negative bound squared keeps its sign, so lo < 0 takes every pair.
  const double lo2 = r.lo * std::fabs(r.lo), hi2 = r.hi * std::fabs(r.hi);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & one) || !(ob->selMask & two)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & one)) continue;
      for (S_AT* b = obFirstAtom(ob); b; b = b->next) {
        if (!(b->selMask & two)) continue;
        const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < lo2 || d2 > hi2) continue;
        writePair(types, list, ++n, a, b, std::sqrt(d2), r);
      }
    }
  }
  return n;
}

// The two files, asked for and opened before either is emptied, so that a
// declined or unopenable second file leaves the first as it was.
struct Outputs {
  FILE* types = nullptr;
  FILE* list = nullptr;
};

// Opens name for appending (nothing truncated yet); *created tells whether
// the file is new.
FILE* openKept(const std::string& name, bool* created) {
  *created = sizeofFile(name.c_str()) == -1;
  return efopen(name.c_str(), "a");
}

int openBoth(const std::string& typeName, const std::string& listName, Outputs* o) {
  if (!confirmOver(typeName.c_str()) || !confirmOver(listName.c_str())) return 0;
  bool newTypes = false, newList = false;
  o->types = openKept(typeName, &newTypes);
  if (!o->types) return 0;
  o->list = openKept(listName, &newList);
  if (!o->list) {
    std::fclose(o->types);
    if (newTypes) std::remove(typeName.c_str());
    return 0;
  }
  // Both are open: now they are emptied; appending writes from the start.
  if (ftruncate(fileno(o->types), 0) != 0 || ftruncate(fileno(o->list), 0) != 0) {
    std::fclose(o->types);
    std::fclose(o->list);
    return wrer("[3180] could not write file  %s", typeName.c_str());
  }
  return 1;
}

// Closes the file; 0 after the message when anything failed to reach it.
int finish(FILE* f, const std::string& name) {
  const bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) return wrer("[3180] could not write file  %s", name.c_str());
  return 1;
}

}  // namespace mkdrestraint

int vkMkDrestraint() {
  namespace md = mkdrestraint;
  const int slot1 = md::atomSlot();
  const int slot2 = slot1 >= 0 ? md::atomSlot() : -1;
  md::Range r{};
  if (slot2 < 0 || !md::number(&r.lo) || !md::number(&r.hi) || !md::number(&r.cl) || !md::number(&r.cu))
    return wrer(md::kSyntax, "make", "drestraint", "make", "drestraint");
  const std::string root = gecmst("def");
  // The root is the script's choice: a page's script writes no file.
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, urlShown(root.c_str()).c_str());
  const std::string typeName = root + ".cnt", listName = root + ".cn";
  md::Outputs o;
  if (!md::openBoth(typeName, listName, &o)) return 0;
  FILE* types = o.types;
  FILE* list = o.list;
  md::writeHeaders(types, list);
  const int n = md::writePairs(types, list, slot1, slot2, r);
  setSettingInteger("i_out", n);
  const int typesOk = md::finish(types, typeName);
  if (!md::finish(list, listName) || !typesOk) return 0;
  if (settingOn("l_info")) {
    wrou(" Info> %d distance restraint types written to  %s\n", n, typeName.c_str());
    wrou(" Info> %d distance restraints written to  %s\n", n, listName.c_str());
  }
  return 1;
}
