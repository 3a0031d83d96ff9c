// The GAMESS interface. The program itself is never started: the engine
// reads the lines of its output named below, and writes an input deck for
// a selection's atoms. Coordinates are read as
// angstrom; only the potential grid comes in bohr.
#include "engine/io/vkgamess.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/fileopen.h"
#include "engine/io/rdtext.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vardelete.h"
#include "engine/shell/varfree.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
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
