// The GAMESS interface. The program itself is never started: the engine
// reads the lines of its output named below, and writes an input deck for
// a selection's atoms. Coordinates are read as angstrom; only the
// potential grid comes in bohr.
#include "engine/io/read/vkgamess.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/elements.h"
#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

using rdtext::kCloseError;

namespace vkgamess {

const char kReadSyntax[] =
    " Syntax:\n  read gamess energy | charge [name=<s_R_chargeArrayName>] | potential | conf  "
    "[name=]<s_file>\n  # energy -> to r_out; \n";
const double kKcal = 627.503;      // kcal/mol per hartree
const double kBohr = 1.88972666;   // bohr per angstrom
const char kRhf[] = " FINAL RHF ENERGY IS";
const char kNoCoordinates[] = "Cannot locate atomic coordinates in %s\n";

bool startsWith(const char* line, const char* text) { return std::strncmp(line, text, std::strlen(text)) == 0; }

// The blank-separated words of line.
std::vector<std::string> words(const char* line) {
  std::vector<std::string> out;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) return out;
    const char* e = p;
    while (*e && *e != ' ' && *e != '\t') e++;
    out.emplace_back(p, static_cast<size_t>(e - p));
    p = e;
  }
}

// The word as a whole number; false when it is not one.
bool number(const std::string& w, double* v) {
  if (w.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(w.c_str(), &end);
  return end == w.c_str() + w.size();
}

// The first word of text as a number.
bool firstNumber(const char* text, double* v) {
  std::vector<std::string> w = words(text);
  return !w.empty() && number(w[0], v);
}

void setEnergy(double hartree) {
  int type = 0;
  if (S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type)); r && type == WD_REAL)
    r->value = hartree * kKcal;
}

// The matrix variable of that name, made or reused; -1 after a reported
// refusal.
int matrixVariable(const std::string& name) {
  int index = -1;
  if (!rdtext::makeVariable(name, WD_MATRIX, &index)) return -1;
  rdtext::setSourceFile(&sh->vamt[index].sourceFile);
  return index;
}

// Gives the matrix rows x cols zeroed cells in place of its old ones.
bool sizeMatrix(int index, int rows, int cols) {
  float** mt = reinterpret_cast<float**>(new0_mt(rows, cols, sizeof(float)));
  if (!mt) return false;
  S_VAMT* m = &sh->vamt[index];
  if (m->mt) std::free(m->mt[0]);
  std::free(m->mt);
  m->mt = mt;
  m->rows = rows;
  m->cols = cols;
  return true;
}

// The lines after the read position.
long long linesLeft() {
  if (!sh->gbfibf || !sh->gbfipo) return 0;
  const char* end = sh->gbfibf + sh->gbfiln;
  long long n = 0;
  for (const char* p = sh->gbfipo; p < end; p++) n += *p == '\0';
  if (end > sh->gbfipo && end[-1] != '\0') n++;
  return n;
}

// ---- energy --------------------------------------------------------------------

// The number after marker in line, when line has one.
bool valueAfter(const char* line, const char* marker, double* v) {
  const char* at = std::strstr(line, marker);
  return at && firstNumber(at + std::strlen(marker), v);
}

int readEnergy(const char* file, bool water, bool mp2) {
  if (!vkuopen(0, file, nullptr, ".log", "", "Gamess output")) return 0;
  std::string shown = rdtext::shownFile(file);
  if (!gamessNormalExit(shown.c_str())) return 0;
  for (char* line = bgets(); line; line = bgets()) {
    double v = 0;
    bool found = false;
    if (water)
      found = std::strstr(line, " TOTAL FREE ENERGY IN SOLVENT ") && valueAfter(line, "=", &v);
    else if (mp2)
      found = std::strstr(line, " E(MP2)= ") && valueAfter(line, "=", &v);
    else
      found = startsWith(line, kRhf) && valueAfter(line, "IS", &v);
    if (found) {
      setEnergy(v);
      return bclose(0, " Info> E= %.3f kc/m. Gamess output= '%s'", v * kKcal, line);
    }
  }
  return bclose(kCloseError, " Could not read final rhf energy from Gamess output file %s. %s", shown.c_str(),
                kReadSyntax);
}

// ---- charges --------------------------------------------------------------------

int readCharges(const std::string& shown) {
  std::string name = rdtext::variableName(nullptr);
  int index = -1;
  if (!rdtext::makeVariable(name, WD_RARRAY, &index))
    return bclose(kCloseError, " can not create rarray %s for partial charges. %s", name.c_str(), kReadSyntax);
  rdtext::setSourceFile(&sh->vadbay[index].sourceFile);
  // The numbers gathered are bounded by the scratch room, as one read's
  // values are.
  size_t room = rdtext::scratchRoom(sizeof(double));
  std::vector<double> q;
  for (char* line = bgets(); line; line = bgets()) {
    if (rdtext::isComment(line)) continue;
    for (const std::string& w : words(line)) {
      double v = 0;
      if (!number(w, &v)) continue;
      if (q.size() >= room) return bclose(kCloseError, nullptr);
      q.push_back(v);
    }
  }
  if (q.empty())
    return bclose(kCloseError, "no charges info is found in Gamess output %s. %s", shown.c_str(), kReadSyntax);
  double* pt = NNEW(double, static_cast<long long>(q.size()));
  if (!pt) return bclose(kCloseError, nullptr);
  std::memcpy(pt, q.data(), q.size() * sizeof(double));
  S_VADBAY* a = &sh->vadbay[index];
  std::free(a->pt);
  std::free(a->spec);
  a->spec = nullptr;
  a->pt = pt;
  a->size = static_cast<int>(q.size());
  return bclose(0, " Info> %d charges in rarray '%s' loaded from %s", a->size, name.c_str(), shown.c_str());
}

// ---- potential on grid points -----------------------------------------------------

int readPotential(const std::string& shown) {
  std::string name = rdtext::variableName(nullptr);
  int n = 0;
  bool found = false;
  for (char* line = bgets(); line; line = bgets()) {
    if (!startsWith(line, " ELECTROSTATIC POTENTIAL,")) continue;
    char* count = bgets();
    found = count && std::strlen(count) > 35 && std::sscanf(count + 35, "%d", &n) == 1;
    break;
  }
  if (!found || n <= 0)
    return bclose(kCloseError, " no electrostatic potential grid found in Gamess output %s. %s", shown.c_str(),
                  kReadSyntax);
  if (settingOn("l_bug")) wrou(" Found %d grid points\n", n);
  // A count beyond the lines that follow is not believed.
  long long left = linesLeft();
  if (n > left) n = static_cast<int>(left);
  if (n <= 0)
    return bclose(kCloseError, " no electrostatic potential grid found in Gamess output %s. %s", shown.c_str(),
                  kReadSyntax);
  int index = matrixVariable(name);
  if (index < 0) return bclose(kCloseError, nullptr);
  if (!sizeMatrix(index, n, 4)) return bclose(kCloseError, nullptr);
  S_VAMT* m = &sh->vamt[index];
  for (int r = 0; r < n; r++) {
    char* line = bgets();
    if (!line) break;
    std::vector<std::string> w = words(line);
    bool bad = false;
    for (int c = 0; c < 4 && !bad; c++) {
      double v = 0;
      if (static_cast<size_t>(c + 1) >= w.size() || !number(w[c + 1], &v)) {
        bad = true;
        break;
      }
      m->mt[r][c] = static_cast<float>(c < 3 ? v / kBohr : v);
    }
    if (bad) break;
  }
  return bclose(0, " Info> %d x %d matrix '%s' X-Y-Z-Epot loaded from %s", m->rows, m->cols, name.c_str(),
                shown.c_str());
}

// ---- coordinates ---------------------------------------------------------------------

// x, y, z from the words of line from word first on; missing or bad
// words leave 0.
void coordinates(float* row, const char* line, size_t first) {
  std::vector<std::string> w = words(line);
  for (size_t c = 0; c < 3; c++) {
    double v = 0;
    if (first + c < w.size() && number(w[first + c], &v)) row[c] = static_cast<float>(v);
  }
}

int readConformation(const std::string& shown) {
  std::string name = rdtext::variableName(nullptr);
  int sets = 0;
  std::vector<char*> last;
  for (char* line = bgets(); line; line = bgets()) {
    if (!startsWith(line, " COORDINATES")) continue;
    sets++;
    last.clear();
    if (!bgets() || !bgets()) break;
    // The atom lines' second character is a letter; the block ends at
    // the first other line, which may begin the next block.
    char* atom = bgets();
    while (atom && atom[0] && std::isalpha(static_cast<unsigned char>(atom[1]))) {
      last.push_back(atom);
      atom = bgets();
    }
    // The line that ended the block is read again: it may begin the next.
    if (!atom) break;
    b_set(atom);
  }
  if (last.empty()) return bclose(kCloseError, kNoCoordinates, shown.c_str());
  if (settingOn("l_info"))
    wrou(" Info> found %d coordinate sets for %d atoms. Reading the last found...\n", sets,
         static_cast<int>(last.size()));
  int index = matrixVariable(name);
  if (index < 0) return bclose(kCloseError, nullptr);
  int n = static_cast<int>(last.size());
  if (!sizeMatrix(index, n, 3)) return bclose(kCloseError, nullptr);
  S_VAMT* m = &sh->vamt[index];
  for (int r = 0; r < n; r++) coordinates(m->mt[r], last[r], 2);
  return bclose(0, " Info> %d x %d matrix '%s' X-Y-Z atomic coordinates loaded from %s", m->rows, m->cols,
                name.c_str(), shown.c_str());
}

// ---- optimised geometry ----------------------------------------------------------------

// A line that has a non-blank character after its first.
bool atomLine(const char* line) {
  if (!line[0]) return false;
  for (const char* p = line + 1; *p; p++)
    if (*p != ' ' && *p != '\t') return true;
  return false;
}

// The atom's name: from column 2 to the first blank, lower-cased.
std::string atomName(const char* line) {
  std::string s;
  for (const char* p = line[0] ? line + 1 : line; *p && *p != ' ' && *p != '\t'; p++)
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s;
}

// Fills S_out with the names of lines; false when memory ran out.
bool setNames(const std::vector<char*>& lines) {
  int type = 0;
  S_VASTAY* out = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (!out || type != WD_SARRAY) return true;
  freeSarray(out);
  if (!(out->pt = NNEW0(char*, static_cast<long long>(lines.size())))) return false;
  for (size_t i = 0; i < lines.size(); i++) {
    std::string na = atomName(lines[i]);
    if (!(out->pt[i] = msncpy(na.c_str(), -1))) return false;
    out->size = static_cast<int>(i) + 1;
    if (settingOn("l_bug")) wrou("%d %s #%s\n", static_cast<int>(i), na.c_str(), lines[i]);
  }
  return true;
}

// One pass over the text for the blocks under pattern, skip lines passed
// over between the pattern and the atom lines (the rule included when
// rule); each block sizes the matrix and S_out anew. The count of blocks,
// -1 when memory ran out.
int geometryPass(int index, const char* pattern, int skip, bool rule) {
  int blocks = 0;
  for (char* line = bgets(); line; line = bgets()) {
    double v = 0;
    if (startsWith(line, kRhf) && valueAfter(line, "IS", &v)) setEnergy(v);
    if (!std::strstr(line, pattern)) continue;
    char* head = nullptr;
    for (int i = 0; i < skip; i++)
      if (!(head = bgets())) break;
    if (!head) break;
    if (rule && !std::strstr(head, "-------------") && !(head = bgets())) break;
    std::vector<char*> atoms;
    char* atom = bgets();
    while (atom && atomLine(atom)) {
      atoms.push_back(atom);
      atom = bgets();
    }
    if (atoms.empty()) continue;
    blocks++;
    int n = static_cast<int>(atoms.size());
    if (!sizeMatrix(index, n, 3) || !setNames(atoms)) return -1;
    S_VAMT* m = &sh->vamt[index];
    for (int r = 0; r < n; r++) coordinates(m->mt[r], atoms[r], 2);
    // The line that ended the block is read again: it may begin the next.
    if (!atom) break;
    b_set(atom);
  }
  return blocks;
}

int readGeometry(const std::string& shown) {
  if (!gamessNormalExit(shown.c_str())) return 0;
  std::string name = rdtext::variableName(nullptr);
  int index = matrixVariable(name);
  if (index < 0) return bclose(kCloseError, nullptr);
  int blocks = geometryPass(index, "EQUILIBRIUM GEOMETRY LOCATED", 3, true);
  if (blocks == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> no 'EQUILIBRIUM GEOMETRY' cards found in '%s'\n", shown.c_str());
    brewind();
    blocks = geometryPass(index, "ATOM   CHARGE       X              Y              Z", 1, false);
  }
  if (blocks < 0) return bclose(kCloseError, nullptr);
  if (blocks == 0) {
    rdtext::dropVariable(WD_MATRIX, index);
    return bclose(kCloseError, kNoCoordinates, shown.c_str());
  }
  int type = 0;
  const S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type));
  const S_VAMT* m = &sh->vamt[index];
  return bclose(0, " Info> %d x %d matrix '%s' X-Y-Z atomic coordinates and energy %.3f (r_out) loaded from %s",
                m->rows, m->cols, name.c_str(), r && type == WD_REAL ? r->value : 0.0, shown.c_str());
}

// ---- the input deck ---------------------------------------------------------------------

const char kWriteSyntax[] =
    " Syntax:\n  write gamess [charge|energy|cartesian] [memory=<i_Mb>] [store=<i_intsize>] [fix=<vs>] "
    "[type=\"DFT\"] [full] <as>\n";
const int kHeavy = 36;  // atomic numbers above it switch to 3-21G

// The atoms of the deck: the selected non-virtual atoms of the object in
// chain order, numbered from 1.
struct DeckAtoms {
  std::vector<S_AT*> atoms;
  int charge12 = 0;
  int zmax = 0;
  int number(const S_AT* a) const {
    for (size_t i = 0; i < atoms.size(); i++)
      if (atoms[i] == a) return static_cast<int>(i) + 1;
    return 0;
  }
};

bool inSlot(const S_AT* a, int slot) { return slot == 0 || (a->selMask & (1u << (slot & 31))); }

DeckAtoms deckAtoms(const S_OB* ob, int slot) {
  DeckAtoms d;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!inSlot(a, slot) || isVirtual(a)) continue;
    d.atoms.push_back(a);
    d.charge12 += a->fcharge12;
    int z = fnMendel(a->name);
    if (z > d.zmax) d.zmax = z;
  }
  return d;
}

// The written atoms in the order of their internal-coordinate records.
std::vector<S_AT*> internalOrder(const DeckAtoms& d) {
  std::vector<S_AT*> order;
  S_AT* first = nullptr;
  for (S_AT* a : d.atoms)
    if (a->vk && (!a->vk->orderPrev || !d.number(a->vk->orderPrev))) {
      first = a;
      break;
    }
  for (S_AT* a = first; a && order.size() < d.atoms.size(); a = a->vk ? a->vk->orderNext : nullptr)
    if (d.number(a)) order.push_back(a);
  // Atoms the order chain missed follow in chain order.
  for (S_AT* a : d.atoms)
    if (std::find(order.begin(), order.end(), a) == order.end()) order.push_back(a);
  return order;
}

S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// The number of a reference atom; for an atom not written, the first of
// the first three atoms of the z-matrix whose number is not in used
// stands in.
int reference(const DeckAtoms& d, const std::vector<S_AT*>& order, const S_AT* a, std::initializer_list<int> used) {
  int k = a ? d.number(a) : 0;
  if (k) return k;
  for (size_t i = 0; i < 3 && i < order.size(); i++) {
    int c = d.number(order[i]);
    if (std::find(used.begin(), used.end(), c) == used.end()) return c;
  }
  return d.number(order[0]);
}

// " $STATPT IFREEZ(1)=" with the frozen coordinates; just " $STATPT"
// without any.
std::string freezeLine(const std::vector<int>& frozen) {
  if (frozen.empty()) return " $STATPT";
  std::string s = " $STATPT IFREEZ(1)=";
  size_t lineStart = 0;
  for (size_t i = 0; i < frozen.size(); i++) {
    if (s.size() - lineStart > 65) {
      s += "\n ";
      lineStart = s.size() - 1;
    }
    s += (i ? "," : "") + std::to_string(frozen[i]);
  }
  return s + "\n";
}

// The frozen coordinates: in cartesian mode the three of every atom of
// the atom selection; in internal mode those whose marks are set in the
// variable selection, within the 3n - 6 coordinates.
std::vector<int> frozenCoordinates(const DeckAtoms& d, const std::vector<S_AT*>& order, bool cartesian,
                                   int fixSlot) {
  std::vector<int> v;
  if (fixSlot < 0) return v;
  uint32_t bit = 1u << (fixSlot & 31);
  if (cartesian) {
    for (size_t k = 1; k <= d.atoms.size(); k++)
      if (d.atoms[k - 1]->selMask & bit)
        for (int c = 2; c >= 0; c--) v.push_back(3 * static_cast<int>(k) - c);
    return v;
  }
  int last = 3 * static_cast<int>(d.atoms.size()) - 6;
  for (size_t k = 1; k <= order.size(); k++) {
    const S_VK* vk = order[k - 1]->vk;
    if (!vk) continue;
    const uint32_t marks[3] = {vk->tMask, vk->aMask, vk->bMask};
    for (int m = 0; m < 3; m++) {
      int c = 3 * static_cast<int>(k) - 6 + m;
      if ((marks[m] & bit) && c >= 1 && c <= last) v.push_back(c);
    }
  }
  return v;
}

// The $ZMAT group of internal mode.
std::string zmatrix(const DeckAtoms& d, const std::vector<S_AT*>& order) {
  std::string s = " $ZMAT IZMAT(1)=\n";
  char b[128];
  for (size_t k = 1; k < order.size(); k++) {
    const S_AT* a = order[k];
    int self = d.number(a);
    const S_AT* bondAtom = parentOf(a);
    int bond = reference(d, order, bondAtom, {self});
    if (k == 1) {
      std::snprintf(b, sizeof b, "1 %3d %3d\n", bond, self);
    } else {
      const S_AT* angleAtom = parentOf(bondAtom);
      int angle = reference(d, order, angleAtom, {self, bond});
      if (k == 2) {
        std::snprintf(b, sizeof b, "1 %3d %3d   2 %3d %3d %3d\n", bond, self, angle, bond, self);
      } else {
        int torsion = reference(d, order, parentOf(angleAtom), {self, bond, angle});
        std::snprintf(b, sizeof b, "1 %3d %3d   2 %3d %3d %3d  3 %3d %3d %3d %3d\n", bond, self, angle, bond, self,
                      torsion, angle, bond, self);
      }
    }
    s += b;
  }
  return s + " $END\n";
}

// The object of the command's atom selection (its slot in *slot), or the
// current object (slot 0); null after the error.
S_OB* deckObject(int* slot) {
  *slot = gecmsl(0);
  S_OB* ob = *slot == 0 ? sh->cuob : fsslob(*slot);
  if (!ob) wrer("empty atom selection");
  return ob;
}

}  // namespace vkgamess

using namespace vkgamess;

int gamessNormalExit(const char* file) {
  if (bstr(sh->gbfibf, "EXECUTION OF GAMESS TERMINATED NORMALLY")) {
    brewind();
    return 1;
  }
  return bclose(kCloseError,
                " the gamess output file does not contain 'terminated normally' tag of successful completion  "
                "%s. %s",
                file, kReadSyntax);
}

int rdGamess() {
  if (gecmop(cm_help)) return wrou("%s", kReadSyntax), 1;
  bool energy = gecmop(cm_energy), charge = gecmop(cm_charge), potential = gecmop(cm_potential),
       conf = gecmop(cm_conf), water = gecmop(cm_water);
  const char* type = geopst(cm_type);
  bool mp2 = type && std::strstr(type, "MP2");
  const char* file = gecmst("def");
  if (energy) return readEnergy(file, water, mp2);
  if (!vkuopen(0, file, nullptr, ".dat", "", "Gamess output")) return 0;
  std::string shown = rdtext::shownFile(file);
  if (charge) return readCharges(shown);
  if (potential) return readPotential(shown);
  if (conf) return readConformation(shown);
  return readGeometry(shown);
}

int shGamess(int slot, unsigned long long flags) {
  S_OB* ob = slot == 0 ? sh->cuob : fsslob(slot);
  if (!ob) return wrer("empty atom selection"), 0;
  bool cartesian = flags & GAMESS_CARTESIAN, energy = flags & GAMESS_ENERGY, charge = flags & GAMESS_CHARGE,
       water = flags & GAMESS_WATER;
  if (ob->type != 0 && !cartesian) return wrer("Only 'cartesian' mode is supported for non-VEK objects"), 0;
  int memory = geopii1(cm_memory, 64), store = geopii1(cm_store, 0), steps = geopii1(cm_number, 200);
  const char* type = geopst(cm_type);
  bool mp2 = type && std::strstr(type, "MP2"), dft = type && std::strstr(type, "DFT");
  S_CMWD* fix = geopar(cm_fix, cartesian ? WD_ASELCONST : WD_VSELCONST);
  int fixSlot = fix ? static_cast<int>(fix->code) : -1;
  S_CMWD* exactWord = geopar(cm_exact, WD_ASELCONST);
  int exact = exactWord ? static_cast<int>(exactWord->code) : -1;
  DeckAtoms d = deckAtoms(ob, slot);
  int n = static_cast<int>(d.atoms.size());
  bool heavy = d.zmax > kHeavy;
  if (heavy && exact >= 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> exact option ignored due to the presence of heavy atoms\n");
    exact = -1;
  }
  std::vector<S_AT*> order = cartesian ? d.atoms : internalOrder(d);
  wrou("! generated by VEK command: '%s'\n", sh->rawLine ? sh->rawLine : "");
  wrou(" $CONTRL SCFTYP=RHF EXETYP=RUN RUNTYP=%s COORD=UNIQUE MAXIT=100\n", energy ? "ENERGY" : "OPTIMIZE");
  if (cartesian)
    wrou(" $END\n");
  else
    wrou("  NZVAR=%d $END\n", 3 * n - 6);
  if (mp2) wrou(" $CONTRL MPLEVL=2 $END\n");
  if (charge) wrou(" $CONTRL MOLPLT=.TRUE. $END\n");
  if (d.charge12 != 0) wrou(" $CONTRL ICHARG=%d $END\n", d.charge12 / 12);
  if (water && energy) wrou(" $PCM IEF=-3 ICOMP=2 SOLVNT=WATER RET=100 $END\n $TESCAV NTSALL=240 $END\n");
  if (water && !energy) wrou(" $PCM IEF=-10 SOLVNT=WATER RET=100 $END\n $TESCAV MTHALL=2 $END\n");
  wrou(" $SYSTEM MWORDS=%d %s$END\n", memory, mp2 ? "MEMDDI=64 " : "");
  if (store != 0)
    wrou(" $INTGRL NINTIC=%d $END\n", store * 1000000);
  else
    wrou(" $SCF DIRSCF=.TRUE. DAMP=.TRUE. $END\n");
  wrou("%s", freezeLine(frozenCoordinates(d, order, cartesian, fixSlot)).c_str());
  wrou(" NSTEP=%d $END\n", steps);
  if (dft) wrou(" $DFT DFTTYP=B3LYP $END\n");
  if (exact < 0) {
    if (heavy) {
      wrou(" $BASIS  GBASIS=N21 NGAUSS=3 NDFUNC=1 $END\n");
      if (settingOn("l_warn"))
        wrwarn(" Warning> heavy elements found (atomic number %d), switching to 3-21G\n", d.zmax);
    } else if (charge) {
      wrou(" $BASIS  GBASIS=N31 NGAUSS=6 NDFUNC=1 $END\n $ELPOT  IEPOT=1 WHERE=PDC OUTPUT=PUNCH $END\n"
           " $PDC    PTSEL=CONNOLLY %s $END\n",
           "");
    } else {
      wrou(" $BASIS GBASIS=N31 NGAUSS=6 NDFUNC=1 NPFUNC=1 $END\n");
    }
  }
  wrou(" $GUESS  GUESS=HUCKEL $END\n");
  if (!cartesian) wrou("%s", zmatrix(d, order).c_str());
  wrou(" $DATA\n%s\nC1\n", ob->name);
  for (const S_AT* a : d.atoms) {
    wrou("%4s        %4.1f%15.10f%15.10f%15.10f\n", a->name, static_cast<double>(fnMendel(a->name)), a->x, a->y,
         a->z);
    if (exact < 0) continue;
    if (!inSlot(a, exact))
      wrou(" N21 3\n\n");
    else if (a->name[0] == 'h')
      wrou(" N31 6\n P   1\n     1 1.1 1.0\n\n");
    else
      wrou(" N31 6\n D   1\n     1 0.8 1.0\n\n");
  }
  wrou(" $END\n");
  return 1;
}

int vkWrGamess() {
  if (gecmop(cm_help)) return wrou("%s", kWriteSyntax), 1;
  if (vknoob()) return 0;
  int slot = 0;
  S_OB* ob = deckObject(&slot);
  if (!ob) return 0;
  unsigned long long flags = gecmo_(cm_energy) | gecmo_(cm_charge) | gecmo_(cm_cartesian) |
                             (gecmop(cm_water) ? static_cast<unsigned long long>(GAMESS_WATER) : 0ULL);
  // Refused before a file is opened: an error leaves none behind.
  if (ob->type != 0 && !(flags & GAMESS_CARTESIAN))
    return wrer("Only 'cartesian' mode is supported for non-VEK objects"), 0;
  if (!wr(WR_OPEN, ob->name, ".inp")) return 0;
  int atoms = static_cast<int>(deckAtoms(ob, slot).atoms.size());
  if (!shGamess(slot, flags)) {
    wr(WR_CLOSE_FAILED, "atoms", "the");
    return 0;
  }
  std::string count = std::to_string(atoms);
  if (!wr(WR_CLOSE, "atoms", count.c_str())) return 0;
  if (settingOn("l_info")) wrou(" Info> gamess input file created. Run rungms <inp> script.\n");
  return 1;
}
