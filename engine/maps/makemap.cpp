// make map: the cell (an array or the object's crystal record), the grid
// (counts or a step, sized for the FFT), the box, the name and sectioning
// order of a new map, its header, and its values from the model density.
#include "engine/maps/makemap.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/cellgrid.h"  // mkSKWMAT
#include "engine/maps/densitymodel.h"
#include "engine/maps/mapcell.h"  // allowedFFT
#include "engine/maps/spacegroups.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // vkflush
#include "engine/util/mapheader.h"
#include "engine/util/matrix.h"    // clpamp

const char* const kMakeMapUsage =
    "Makes EDS submap from atoms. Syntax:\n make map  [{a b c A B G}] [{<rStep>(.5)]|{<nx=a/rStep> <ny> <nz>}}\n"
    "    [{<xFr>,<y.>,<z.>,<dx>,<dy>,<dz>}|{<nxFr>,<.y>,<.z>,<dnx>,<.y>,<.z>}] [\"zxy\"] [<as_curr>] "
    "[[name=]<s_mpName>]\n"
    "  make map potential [static] <m_XR_oblq> [<as_source>] [<R_6box>] [<r_step>(0.5)] # grid-like rectang. map\n"
    "  make map potential [occupancy|simple] [<s_terms>|\"gb\" [surface]] [<as_source>] [<R_6box>] "
    "[<r_step>(0.5)]\n";

namespace makemap {

int usage() { return wrer("[3018] %s$", kMakeMapUsage); }

// The largest value block: the header counts are 32-bit words and the
// walkers index one layer with them.
const long long kMaxValueBytes = 2147483648LL;
// A count beyond this is refused before any product is formed.
const double kMaxCount = 1 << 30;

// What the command's words give: cell (angles in radians), grid intervals,
// box starts and counts along x, y, z, the name, the order and the slot.
struct Request {
  double cell[6];
  int group;
  int n[3];
  int start[3];
  long long count[3];
  std::string name;
  char order[4];
  int slot;
};

int refuseSize(double kb) {
  return wrer("[3016] can not allocate memory to make map (size %lldKb)",
              kb < 9.2e18 ? static_cast<long long>(kb) : LLONG_MAX);
}

// Steps 1 and 2: the cell with its group, then the grid counts.
int cellAndGrid(Request& r) {
  S_VADBAY* cell = gecmdbay();
  if (cell && (cell->size == 6 || cell->size == 3)) {
    for (int i = 0; i < 3; i++) r.cell[i] = cell->pt[i];
    for (int i = 3; i < 6; i++)
      r.cell[i] = cell->size == 6 ? cell->pt[i] * 0.017453292519943 : 1.5707963267948701;
    r.group = static_cast<int>(settingInteger("defSymGroup", 1));
  } else {
    const S_OB* ob = sh->cuob;
    if (!ob || !ob->symmetry || !ob->symmetry->valid) return usage();
    for (int i = 0; i < 6; i++) r.cell[i] = ob->symmetry->cell[i];
    r.group = fnSymGroup(ob->symmetry->group, 0);
    setSettingInteger("defSymGroup", r.group);
    if (settingOn("l_info"))
      wrou(" Info> taking object symmetry info: group #%d, {a b c alpha beta gamma}={%.2f,%.2f,%.2f, %.2f,%.2f,%.2f}\n",
           r.group, r.cell[0], r.cell[1], r.cell[2], r.cell[3] * 57.29577951308232, r.cell[4] * 57.29577951308232,
           r.cell[5] * 57.29577951308232);
  }
  if (!(r.cell[0] > 0) || !(r.cell[1] > 0) || !(r.cell[2] > 0)) return usage();
  const int div[3] = {r.group == 19 ? 2 : 1, r.group == 19 ? 2 : 1, r.group == 19 ? 4 : 2};
  S_VAIIAY* grid = gecmiiay();
  double want[3];
  if (grid && grid->size == 3) {
    for (int i = 0; i < 3; i++) want[i] = grid->pt[i];
  } else {
    const double step = gecmdb(0.5);
    // A step that is not positive gave no grid at all (ceil(a/0)).
    if (!(step > 0)) return usage();
    for (int i = 0; i < 3; i++) want[i] = std::ceil(r.cell[i] / step);
    if (want[0] <= kMaxCount && want[1] <= kMaxCount && want[2] <= kMaxCount) {
      for (int i = 0; i < 3; i++) r.n[i] = allowedFFT(static_cast<int>(want[i]), div[i]);
      if (settingOn("l_info"))
        wrou(" Info> grid step %.3fA gives {nx,ny,nz}={%d,%d,%d}\n", step, r.n[0], r.n[1], r.n[2]);
      return 1;
    }
  }
  for (int i = 0; i < 3; i++) {
    if (!(want[i] >= 1)) return usage();
    if (want[i] > kMaxCount) return refuseSize(want[0] * want[1] * want[2] * 4 / 1024);
  }
  for (int i = 0; i < 3; i++) r.n[i] = allowedFFT(static_cast<int>(want[i]), div[i]);
  return 1;
}

// Step 3: the box, given or the cell's grid (group 19: a quarter of z and
// one more plane).
int box(Request& r) {
  S_VAIIAY* b = gecmiiay();
  if (b && b->size == 6) {
    for (int i = 0; i < 3; i++) {
      r.start[i] = b->pt[i];
      r.count[i] = b->pt[3 + i];
      if (r.count[i] < 1) return usage();
    }
    return 1;
  }
  for (int i = 0; i < 3; i++) {
    r.start[i] = 0;
    r.count[i] = r.n[i];
  }
  if (r.group == 19) r.count[2] = r.n[2] / 4 + 1;
  return 1;
}

// Step 5: the given name, else "m_" and the object's name.
void name(Request& r) {
  const char* given = geopst(cm_name);
  if (!given) given = gecmst(nullptr);
  if (given) {
    r.name = given;
  } else if (!sh->cuob) {
    r.name = "m_def";
  } else if (!std::strncmp(sh->cuob->name, "m_", 2)) {
    r.name = sh->cuob->name;
  } else {
    r.name = std::string("m_") + std::string(sh->cuob->name).substr(0, 124);
  }
}

// Step 6: one of the six orders, lower-cased.
int order(Request& r) {
  const char* given = gecmst(nullptr);
  std::string o = given ? given : r.group == 19 ? "yxz" : "zyx";
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const orders[] = {"zyx", "zxy", "yzx", "yxz", "xzy", "xyz"};
  for (const char* k : orders)
    if (o == k) {
      std::memcpy(r.order, k, 4);
      return 1;
    }
  return wrer("[3017] strange sectioning order \"%s\" (supposed to be like \"ZYX\" or \"YXZ\" )", o.c_str());
}

// Step 7: the header words of the box in the chosen order.
void header(const Request& r, void* h) {
  std::memset(h, 0, 1024);
  for (int s = 0; s < 3; s++) {
    const int axis = r.order[2 - s] - 'x';  // columns, rows, sections
    setMapHeaderWord(h, s, static_cast<int32_t>(r.count[axis]));
    setMapHeaderWord(h, 4 + s, r.start[axis]);
    setMapHeaderWord(h, 16 + s, axis + 1);
  }
  setMapHeaderWord(h, 3, 2);
  for (int i = 0; i < 3; i++) {
    setMapHeaderWord(h, 7 + i, r.n[i]);
    setMapHeaderReal(h, 10 + i, static_cast<float>(r.cell[i]));
    setMapHeaderReal(h, 13 + i, static_cast<float>(r.cell[3 + i]));
  }
}

}  // namespace makemap

int vkMkMap() {
  namespace mm = makemap;
  mm::Request r{};
  r.slot = gecmsl(0);
  if (!mm::cellAndGrid(r) || !mm::box(r)) return 0;
  const double values = static_cast<double>(r.count[0]) * r.count[1] * r.count[2];
  if (values * 4 > static_cast<double>(mm::kMaxValueBytes)) return mm::refuseSize((values * 4 + 1024) / 1024);
  const long long bytes = static_cast<long long>(values) * 4 + 1024;
  if (!pageMayAllocate(static_cast<size_t>(bytes))) return 0;
  void* fi = std::calloc(1, static_cast<size_t>(bytes));
  if (!fi) return mm::refuseSize(bytes / 1024.0);
  mm::name(r);
  if (!mm::order(r)) {
    std::free(fi);
    return 0;
  }
  mm::header(r, fi);
  int index = -1;
  if (!mkshva(r.name.c_str(), WD_MAP, &index) || index < 0) {
    std::free(fi);
    return 0;
  }
  S_VAMP* m = &sh->vamp[index];
  m->fi = fi;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(fi) + 1024);
  m->bytes = bytes;
  m->layers = 1;
  if (!mkSKWMAT(fi)) return dtMap(index), 0;
  setMapHeaderWord(fi, 22, static_cast<int32_t>(settingInteger("defSymGroup", 1)));
  if (sh->cuob && !clMap(fi, r.slot, m->grid)) return dtMap(index), 0;
  clpamp(m);
  if (settingOn("l_info")) {
    const int32_t* w = static_cast<const int32_t*>(m->fi);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(r.order[0])));
    if (sh->cuob)
      wrou(" Info> map  %s  %d * (%d * %d) (%d Kbytes, %c-sections) made from a_%s.\n", r.name.c_str(), w[2], w[1],
           w[0], static_cast<int>(m->bytes / 1024), letter, sh->cuob->name);
    else
      wrou(" Info> empty map  %s  %d * (%d * %d) (%d Kbytes, %c-sections) created\n", r.name.c_str(), w[2], w[1],
           w[0], static_cast<int>(m->bytes / 1024), letter);
    vkflush();
  }
  return 1;
}
