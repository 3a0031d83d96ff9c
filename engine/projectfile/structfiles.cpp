// The structure file writers. The records come from the show writers
// (shPdb, shMol, shMol2), which print through the output channel; here
// the object is chosen, the file opened and closed through wr, the PDB
// models and trailer framed and the written atoms counted. Tether targets
// and segment lines are written here.
#include "engine/projectfile/structfiles.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdpdb.h"     // atna2pdb
#include "engine/io/write/shmol.h"
#include "engine/io/write/shpdb.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"  // dtStack

namespace structfiles {

// The shown defaults of a tether's occupancy and B-factor columns.
const float kTetherOccupancy = 1.0f, kTetherBfactor = 20.0f;
// Segment lines: the head is padded to this many characters.
const size_t kSegmentHead = 56;

// The object of the command's atom selection (its slot in *slot), or the
// current object (slot 0); null after the error for an empty selection.
S_OB* chosenObject(int* slot) {
  *slot = gecmsl(0);
  if (*slot == 0) return sh->cuob;
  S_OB* ob = fsslob(*slot);
  if (!ob) wrer("empty atom selection");
  return ob;
}

// The atoms a MOL or MOL2 record of the slot holds.
int slotAtoms(int slot, const S_OB* ob) {
  return slot ? n_slat(LEVEL_ATOM, slot) : VekMolob::countNat(ob);
}

// Closes a successful write with the atom count as article.
const char* closeAtoms(int atoms) {
  std::string count = std::to_string(atoms);
  return wr(WR_CLOSE, "atoms", count.c_str());
}

// shPdb takes the keywords virtual, charge and exact off the command; the
// model loop calls it once per model, so the keywords are put back first.
struct PdbKeywords {
  bool virt = false, charge = false, exact = false;
  void find() {
    virt = fncmop(cm_virtual);
    charge = fncmop(cm_charge);
    exact = fncmop(cm_exact);
  }
  void restore() const {
    if (virt && !fncmop(cm_virtual)) pucmop(cm_virtual);
    if (charge && !fncmop(cm_charge)) pucmop(cm_charge);
    if (exact && !fncmop(cm_exact)) pucmop(cm_exact);
  }
};

// The models of the object's stack: the current conformation is stored at
// the end, models 1 .. n-1 written, conformation n loaded back and the
// stack freed. -1 when the stack cannot be read, else the atoms written.
int writeModels(S_OB* ob, int slot, unsigned int sort, bool append, const PdbKeywords& keywords) {
  S_AK stack{};
  if (!loadStackFromOb(ob, &stack, KF_mute)) {
    dtStack(&stack);
    wrer("cannot read stack from object '%s'", ob->name);
    return -1;
  }
  int atoms = 0;
  asCurrent(ob, [&] {
    if (!storeConf(&stack, -1, stack.flags & AK_MASKS)) return 0;
    if (!append) shPdb(slot, PDB_WRITE_HEADER_ONLY, nullptr);
    int n = stack.count;
    for (int i = 1; i < n; i++) {
      if (!loadConf(&stack, i - 1, CONF_NO_REDRAW)) continue;
      keywords.restore();
      int written = 0;
      // The serial in columns 11-14, where every reader takes it (the
      // engine's own from column 8 on, blanks skipped).
      wrou("MODEL     %4d\n", i);
      shPdb(slot, PDB_WRITE_ATOMS_ONLY | sort, &written);
      wrou("ENDMDL\n");
      atoms += written;
    }
    return loadConf(&stack, n - 1, CONF_NO_REDRAW);
  });
  dtStack(&stack);
  return atoms;
}

}  // namespace structfiles

using namespace structfiles;

int vkWrPdb() {
  if (vknoob()) return 0;
  unsigned int sort = gecmop(cm_nosort) ? 0u : PDB_WRITE_SORT;
  bool all = gecmop(cm_all);
  int slot = 0;
  S_OB* ob = chosenObject(&slot);
  if (!ob) return 0;
  bool models = all && ob->storedStack;
  if (all && !models && settingOn("l_warn"))
    wrwarn(" Warning> no embedded stack in object '%s'\n", ob->name);
  if (!wr(WR_OPEN_END, ob->name, ".pdb")) return 0;
  bool append = sh->wrAppend != 0;
  PdbKeywords keywords;
  keywords.find();
  int atoms = 0;
  if (models) {
    atoms = writeModels(ob, slot, sort, append, keywords);
    if (atoms < 0) {
      // Nothing was written: the file is closed as a failed write.
      wr(WR_CLOSE_FAILED, "atoms", "the");
      return 0;
    }
  } else {
    int written = 0;
    shPdb(slot, (append ? PDB_WRITE_ATOMS_ONLY : 0u) | sort, &written);
    atoms += written;
    for (int more = gecmsl(-1); more >= 0; more = gecmsl(-1)) {
      keywords.restore();
      written = 0;
      shPdb(more, PDB_WRITE_ATOMS_ONLY | sort, &written);
      atoms += written;
    }
  }
  wrou("END\n");
  return closeAtoms(atoms) ? 1 : 0;
}

int vkWrMol() {
  if (vknoob()) return 0;
  int slot = 0;
  S_OB* ob = chosenObject(&slot);
  if (!ob) return 0;
  const char* name = geopst(cm_name);
  S_CMWD* comment = geopar(cm_comment, WD_SARRAYCONST);
  if (!comment) comment = geopar(cm_comment, WD_SARRAY);
  unsigned long long flags = gecmo_(cm_virtual) | gecmo_(cm_exact) | gecmo_(cm_charge);
  if (!wr(WR_OPEN, ob->name, ".mol")) return 0;
  shMol(slot, name ? name : "", comment ? static_cast<const S_VASTAY*>(comment->value) : nullptr, flags);
  return closeAtoms(slotAtoms(slot, ob)) ? 1 : 0;
}

int vkWrMol2() {
  if (vknoob()) return 0;
  int slot = 0;
  S_OB* ob = chosenObject(&slot);
  if (!ob) return 0;
  if (!wr(WR_OPEN, ob->name, ".ml2")) return 0;
  shMol2(slot);
  return closeAtoms(slotAtoms(slot, ob)) ? 1 : 0;
}

namespace structfiles {

bool blank(char c) { return c == ' ' || c == '\0'; }

// The residue's insertion character when it is not blank, else nothing.
std::string insertion(const S_RE* re) { return blank(re->ins) ? std::string() : std::string(1, re->ins); }

// One tether line; the target's own occupancy and B-factor, zero standing
// for the defaults.
void writeTether(int serial, const S_AT* at, const S_AT* target) {
  const S_RE* re = at->re;
  const S_ML* ml = re ? re->ml : nullptr;
  char chain = ml && ml->name[0] && !ml->name[1] ? ml->name[0] : ' ';
  float occ = target->occ != 0.0f ? target->occ : kTetherOccupancy;
  float bfac = target->bfac != 0.0f ? target->bfac : kTetherBfactor;
  wrou("ATOM   %4d %-4s%c%-3.3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", serial, atna2pdb(at), ' ',
       re ? re->name : "", chain, re ? re->number : 0, re && !blank(re->ins) ? re->ins : ' ', target->x, target->y,
       target->z, occ, bfac);
}

// The segment line of a molecule, or "" when it has fewer than two segments.
std::string segmentLine(const S_OB* ob, const S_ML* ml) {
  const S_VE* e = ml->segments;
  if (!e || !e[0].code || !e[1].code || !e[2].code || !e[0].re) return std::string();
  std::string line = std::string(ob->name) + "." + ml->name + " " + (ob->remark ? ob->remark : "") + " ";
  if (line.size() < kSegmentHead) line.resize(kSegmentHead, ' ');
  int n = 1;
  while (e[n].code) n++;
  for (int i = 1; i < n; i++) line += e[i].code;
  const S_RE* first = e[0].re;
  bool consecutive = blank(first->ins);
  int previous = first->number - 1;
  for (int i = 1; i < n && consecutive; i++) {
    int expected = previous + e[i].step;
    if (!e[i].re || !blank(e[i].re->ins) || e[i].re->number != expected) consecutive = false;
    previous = expected;
  }
  char buf[64];
  snprintf(buf, sizeof buf, consecutive ? " 1 %d" : " 0 %d", first->number);
  line += buf;
  if (!consecutive) line += insertion(first);
  for (int i = 1; i < n; i++) {
    if (consecutive) {
      snprintf(buf, sizeof buf, " %d", e[i].step);
      line += buf;
    } else {
      snprintf(buf, sizeof buf, " %d %d", e[i].step, e[i].re ? e[i].re->number : 0);
      line += buf;
      if (e[i].re) line += insertion(e[i].re);
    }
  }
  long counts = 0;
  for (int i = 1; i < n; i++) counts += e[i].length;
  if (counts != 0) {
    for (int i = 1; i < n; i++) {
      snprintf(buf, sizeof buf, " %d", e[i].length);
      line += buf;
    }
  } else {
    line += " -1";
  }
  for (int i = 0; i < n; i++) {
    snprintf(buf, sizeof buf, " %.2f %.2f %.2f", e[i].p[0], e[i].p[1], e[i].p[2]);
    line += buf;
  }
  return line + "\n";
}

}  // namespace structfiles

int wrTether() {
  if (vknolb(1, 0) || vknoob()) return 0;
  int slot = gecmsl(0);
  S_OB* ob = slot ? fsslob(slot) : sh->cuob;
  if (!ob || ob->type != 0) return wrer("[2857] no VEK object selected");
  S_CMWD* number = gecmnu();
  double threshold = number ? number->real : FLT_MIN;
  if (!wr(WR_OPEN, ob->name, ".pdb")) return 0;
  uint32_t bit = slotBit(slot);
  int lines = 0;
  for (const S_AT* at = obFirstAtom(ob); at; at = at->next) {
    const S_AT* target = at->vk ? at->vk->tetherTo : nullptr;
    if (!target || !(at->selMask & bit)) continue;
    double dx = target->x - at->x, dy = target->y - at->y, dz = target->z - at->z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= threshold) continue;
    writeTether(++lines, at, target);
  }
  if (lines) wrou("END\n");
  return closeAtoms(lines) ? 1 : 0;
}

int wrSegment() {
  if (vknolb(1, 0) || vknoob()) return 0;
  int slot = gecmsl(0);
  if (!wr(WR_OPEN, "def", ".seg")) return 0;
  uint32_t bit = slotBit(slot);
  int lines = 0;
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      std::string line = segmentLine(ob, ml);
      if (line.empty()) continue;
      wrou("%s", line.c_str());
      lines++;
    }
  }
  std::string count = std::to_string(lines);
  return wr(WR_CLOSE, "segment(s)", count.c_str()) ? 1 : 0;
}
