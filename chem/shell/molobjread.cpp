// The Molfile and SD reader into molecular objects: records gathered line
// by line from the input buffer, each built on the read-object skeleton
// (fixed columns of lower-cased atom lines, names counted per first
// character, neighbour lists kept in atom order), its wedges lifted out of
// a flat drawing, its property lines and SD data fields applied, its
// chirality taken from the chemical model; stacked records become
// conformations of the first object.
#include "chem/shell/molobjread.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"
#include "engine/forcefield/energy/elements.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/io/read/aromatic.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/pdbheader.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/maps/spacegroups.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/build/obname.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace molobjread {

const char* const kMaybe = " (maybe it is not a MOL-, but a MOL2-file)";
const char* const kSyntax =
    "Syntax: read mol <s_file>|<X>|input=<s> [auto|bond|delete|exact|label|simple|split|select|stack] "
    "[name=<s>] [number=<I>|<i>] or [<i_from> <i_to>]  ";
const unsigned long long kCloseError = 1ULL << 61;
const uint32_t kStereoGiven = 0x40;
const int kDataTextMax = 2048;

struct Reader {
  unsigned long long flags = 0;
  const char* given = nullptr;  // the name argument
  bool label = false, noSplit = false, select = false, bond = false;
  bool bug = false, info = false, warn = false;
  std::string file;
  int loaded = 0;
  long long limit = -1;  // records still wanted, -1 all
  int skip = 0;
  bool displayData = false;
  S_OB* last = nullptr;
  // Stack mode: the first record's object, its atoms in file order.
  bool stacking = false;
  S_AK stack{};
  S_OB* stackOb = nullptr;
  std::vector<S_AT*> stackAtoms;
  int outSlot = 4, graphSlot = -1;
  bool sOutCleared = false;
  // Atom codes by name: the code table stays as it is during a read, and
  // the names of one record recur in the next.
  std::unordered_map<std::string, S_ATCD_*> codes;
  bool chainChanged = true;  // an object left the chain since it was counted
  // The chain's objects by name: the names of a file's records are looked
  // up once or more each, the objects the read adds, renames and deletes
  // kept in it as it goes.
  S_OBINDEX objects;
};

// One record's lines (pointers into the input buffer) and the number of
// its first line.
struct Record {
  std::vector<char*> lines;
  int first = 0;
  int lineOf(size_t k) const { return first + static_cast<int>(k); }
  const char* at(size_t k) const { return k < lines.size() ? lines[k] : nullptr; }
};

// What one record builds.
struct Build {
  S_READSKEL s;
  int nat = 0, napo = 0, apoUsed = 0;
  std::vector<S_MOLBOND> bonds;
  bool flat = false, chiralBonds = false, aromatic = false, chargesSeen = false, displayData = false;
  bool chargeColumn = false;  // the atom lines reach the charge column
  int chiralFlag = 0;
  std::string dataText;
};

bool startsWith(const char* s, const char* p) { return !std::strncmp(s, p, std::strlen(p)); }

bool startsWithNoCase(const char* s, const char* p) {
  for (; *p; s++, p++)
    if (std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*p))) return false;
  return true;
}

std::string trimRight(const char* s) {
  std::string t = s ? s : "";
  while (!t.empty() && (std::isspace(static_cast<unsigned char>(t.back())))) t.pop_back();
  return t;
}

bool blank(const char* s) {
  for (; s && *s; s++)
    if (!std::isspace(static_cast<unsigned char>(*s))) return false;
  return true;
}

std::string lower(const char* s) {
  std::string t = s;
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The integer in columns from..from+n-1 (1-based) of a line of length len;
// 0 when the columns are absent or hold no number.
int column(const char* l, size_t len, int from, int n) {
  if (static_cast<size_t>(from) > len) return 0;
  char b[16];
  size_t k = 0;
  for (size_t i = static_cast<size_t>(from - 1); i < len && k < static_cast<size_t>(n) && k < sizeof b - 1; i++)
    b[k++] = l[i];
  b[k] = 0;
  return static_cast<int>(std::strtol(b, nullptr, 10));
}

double columnReal(const char* l, size_t len, int from, int n) {
  if (static_cast<size_t>(from) > len) return 0;
  char b[32];
  size_t k = 0;
  for (size_t i = static_cast<size_t>(from - 1); i < len && k < static_cast<size_t>(n) && k < sizeof b - 1; i++)
    b[k++] = l[i];
  b[k] = 0;
  double v = std::strtod(b, nullptr);
  return std::isfinite(v) ? v : 0;
}

// Ends the read with an error: the object being built goes first.
int fail(Reader& r, S_OB* building, const char* format, ...) __attribute__((format(printf, 3, 4)));
int fail(Reader& r, S_OB* building, const char* format, ...) {
  if (building) {
    obIndexLeave(r.objects, building, building->name);
    dtObject(building, 0);
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A buffer the caller owns is never freed here.
  return bclose(kCloseError | (r.flags & RDMOL_SIMPLE), "%s", text);
}

void warn(const Reader& r, const char* format, ...) __attribute__((format(printf, 2, 3)));
void warn(const Reader& r, const char* format, ...) {
  if (!r.warn) return;
  va_list args;
  va_start(args, format);
  wrwarnv(format, args);
  va_end(args);
}

// ---- atoms and bonds

// The atom name from the element symbol (already lower-cased): a
// non-letter first character becomes "x", a second letter capitalises the
// first, and names of one or two letters are numbered per first character.
std::string atomName(const std::string& symbol, int* counters) {
  std::string n = symbol.empty() ? "x" : symbol;
  if (!std::isalpha(static_cast<unsigned char>(n[0]))) n[0] = 'x';
  bool second = n.size() > 1 && std::isalpha(static_cast<unsigned char>(n[1]));
  if (second) n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
  if (n.size() == 1 || (n.size() == 2 && second)) n += std::to_string(++counters[static_cast<unsigned char>(n[0])]);
  if (n.size() > 4) n.resize(4);
  return n;
}

int listLength(S_AT** nb) {
  int n = 0;
  while (nb && nb[n]) n++;
  return n;
}

// Puts what at position pos of owner's list with its type nibble there;
// the lists of the atoms after owner in the block move on by one entry.
bool insertAt(S_READSKEL& s, int owner, int pos, S_AT* what, int type) {
  if (s.used + 1 > s.nat + 2 * s.nbo) return false;
  S_AT* o = &s.atoms[owner];
  int p = static_cast<int>(o->nb - s.bonds) + pos;
  std::memmove(s.bonds + p + 1, s.bonds + p, sizeof(S_AT*) * static_cast<size_t>(s.used - p));
  s.used++;
  s.bonds[p] = what;
  for (int k = owner + 1; k < s.nat; k++) s.atoms[k].nb++;
  uint32_t low = pos ? (1u << (4 * pos)) - 1 : 0;
  o->bondCodes = (o->bondCodes & low) | ((o->bondCodes & ~low) << 4) | (static_cast<uint32_t>(type & 15) << (4 * pos));
  return true;
}

// The place in owner's list that keeps it in atom (block) order.
int orderedPlace(const S_READSKEL& s, int owner, int other) {
  S_AT** nb = s.atoms[owner].nb;
  int k = 0;
  while (nb[k] && nb[k] - s.atoms < other) k++;
  return k;
}

// ---- property lines

S_AT* propertyAtom(Build& b, int number) { return number >= 1 && number <= b.nat ? &b.s.atoms[number - 1] : nullptr; }

// The number after the prefix and the rest of the line after it.
bool numberAndRest(const char* l, int* number, const char** rest) {
  const char* p = l + 6;
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return false;
  *number = static_cast<int>(v);
  while (*end == ' ' || *end == '\t') end++;
  *rest = end;
  return true;
}

// "M  CHG" by the Molfile rule: the first such line of a record clears the
// charges of its atom block.
void chargeLine(Build& b, const char* l) {
  size_t len = std::strlen(l);
  if (!b.chargesSeen) {
    for (int k = 0; k < b.nat; k++) {
      b.s.atoms[k].charge = 0;
      b.s.atoms[k].fcharge12 = 0;
    }
    b.chargesSeen = true;
  }
  int n = column(l, len, 7, 3);
  for (int k = 0; k < n && 10 + 8 * k <= static_cast<int>(len); k++) {
    S_AT* a = propertyAtom(b, column(l, len, 10 + 8 * k, 4));
    int v = column(l, len, 14 + 8 * k, 4);
    if (!a || v < -10 || v > 10) continue;
    a->charge = static_cast<float>(v);
    a->fcharge12 = static_cast<signed char>(12 * v);
  }
}

void rgroupLine(const Reader& r, Build& b, const char* l) {
  size_t len = std::strlen(l);
  int n = column(l, len, 7, 3);
  for (int k = 0; k < n && 10 + 8 * k <= static_cast<int>(len); k++) {
    S_AT* a = propertyAtom(b, column(l, len, 10 + 8 * k, 4));
    int group = column(l, len, 14 + 8 * k, 4);
    if (!a || group < 0 || group > 999) continue;
    if (r.bug) wrwarn(" Warning> [426] renaming reaction group %s to r%1d\n", a->name, group);
    std::snprintf(a->name, sizeof a->name, "r%d", group);
  }
}

// A unit vector perpendicular to v (in the plane of x and y when v is).
void perpendicular(const double v[3], double out[3]) {
  double c[3] = {v[1], -v[0], 0};  // v x z
  double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (n < 1e-9) {
    c[0] = 0;
    c[1] = v[2];
    c[2] = -v[1];  // v x x
    n = std::sqrt(c[1] * c[1] + c[2] * c[2]);
  }
  if (n < 1e-9) {
    c[0] = 1;
    c[1] = c[2] = 0;
    n = 1;
  }
  for (int k = 0; k < 3; k++) out[k] = c[k] / n;
}

// The attachment atom "a" beside atom number.
void attachmentAtom(const Reader& r, Build& b, int number) {
  S_AT* at = propertyAtom(b, number);
  if (!at || b.apoUsed >= b.napo || listLength(at->nb) >= 8) return;
  double d[3] = {0, 0, 0}, s = 0;
  int k = 0;
  for (S_AT** nb = at->nb; *nb; nb++, k++) {
    double v[3] = {(*nb)->x - at->x, (*nb)->y - at->y, (*nb)->z - at->z};
    for (int i = 0; i < 3; i++) d[i] += v[i];
    s += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  double off[3];
  if (len < 1e-9) {
    // No direction from the neighbours: a bond's length across the first.
    double v[3] = {1, 0, 0};
    if (k) v[0] = at->nb[0]->x - at->x, v[1] = at->nb[0]->y - at->y, v[2] = at->nb[0]->z - at->z;
    double p[3];
    perpendicular(v, p);
    for (int i = 0; i < 3; i++) off[i] = 1.4 * p[i];
    if (!k) off[0] = 1.4, off[1] = off[2] = 0;
  } else if (k > 1) {
    for (int i = 0; i < 3; i++) off[i] = d[i] * -(s / k) / len;
  } else {
    off[0] = -0.4999999999999694 * d[0] + 0.8660254037844562 * d[1];
    off[1] = -0.4999999999999694 * d[1] - 0.8660254037844562 * d[0];
    off[2] = d[2];
  }
  int index = b.nat + b.apoUsed;
  S_AT* a = &b.s.atoms[index];
  int owner = static_cast<int>(at - b.s.atoms);
  if (!insertAt(b.s, owner, listLength(at->nb), a, 1)) return;
  if (!insertAt(b.s, index, 0, at, 1)) return;
  b.apoUsed++;
  a->x = at->x + off[0];
  a->y = at->y + off[1];
  a->z = at->z + off[2];
  std::snprintf(a->name, sizeof a->name, "a");
  a->code = &sh->atomCodes[0];
  a->re = at->re;
  a->selMask = 1;
  a->occ = 1.0f;
  a->altLoc = ' ';
  a->prev = at;
  a->next = at->next;
  if (at->next) at->next->prev = a;
  at->next = a;
  warn(r, " Warning> [427] added extra atom 'a' for the attachment point at %s\n", at->name);
}

void engineLine(Reader& r, Build& b, const char* l) {
  int number = 0;
  const char* rest = nullptr;
  if (startsWith(l, "m  rgp")) return rgroupLine(r, b, l);
  if (startsWith(l, "m  apo")) return attachmentAtom(r, b, column(l, std::strlen(l), 10, 4));
  if (startsWith(l, "m  sub")) return;  // substitution counts are query data
  if (!startsWith(l, "m  zz")) {
    if (r.bug && !startsWith(l, "m  end") && std::strlen(l) > 1) wrou(" |%s\n", l);
    return;
  }
  char kind = l[5];
  if (!numberAndRest(l, &number, &rest)) return;
  S_AT* a = propertyAtom(b, number);
  if (kind == 'e') {
    b.displayData = true;
    if (a) read_atom_display_from_string(a, rest);
  } else if (kind == 'k' || kind == 'b') {
    if (a) a->bfac = static_cast<float>(std::strtod(rest, nullptr));
  } else if (kind == 'q') {
    if (a) a->charge = static_cast<float>(std::strtod(rest, nullptr));
  } else if (kind == 's') {
    if (!r.select || r.graphSlot < 0) return;
    for (const char* p = l + 6;;) {
      char* end = nullptr;
      long v = std::strtol(p, &end, 10);
      if (end == p) break;
      if (S_AT* x = propertyAtom(b, static_cast<int>(v))) x->selMask |= 1u << r.graphSlot;
      p = end;
    }
  } else if (kind == 'c') {
    if (!r.label || !a) return;
    std::string name;
    if (const char* amp = std::strchr(rest, '&')) {
      name = amp + 1;
      if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    } else {
      name = rest;
    }
    size_t end = name.find_first_of(" \t\r");
    if (end != std::string::npos) name.resize(end);
    if (name.empty()) return;
    std::snprintf(a->name, sizeof a->name, "%.4s", name.c_str());
    a->selMask |= 1u << r.outSlot;
  }
}

// ---- data fields

// The name a field value gives the object: blanks as "_", valid, and a
// one-character suffix when another object has it.
void renameFromField(Reader& r, S_OB* ob, const std::string& value) {
  std::string v = value;
  for (char& c : v)
    if (c == ' ' || c == '\t') c = '_';
  while (!v.empty() && (v.back() == '_' || v.back() == '\r')) v.pop_back();
  if (v.empty()) return;
  std::string name = makeVekName(v.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  auto other = [&](const std::string& n) {
    S_OB* o = obIndexFind(r.objects, n.c_str());
    return o && o != ob;
  };
  if (other(name)) {
    if (name.size() > 62) name.resize(62);
    static const char kSuffixes[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::string found;
    for (const char* c = kSuffixes; *c && found.empty(); c++)
      if (!other(name + *c)) found = name + *c;
    // Every suffix taken: a numbered name no object has.
    if (found.empty()) found = obIndexUnique(r.objects, KivString(name.c_str())).c_str();
    name = found;
  }
  obIndexLeave(r.objects, ob, ob->name);
  std::snprintf(ob->name, sizeof ob->name, "%.63s", name.c_str());
  obIndexJoin(r.objects, ob);
}

void titleFromField(S_OB* ob, const std::string& value) {
  std::string v = trimRight(value.c_str());
  std::snprintf(ob->origName, sizeof ob->origName, "%.47s", v.c_str());
  std::free(ob->extText);
  ob->extText = msncpy(v.c_str(), -1);
}

// "<crysym>": group, setting and Z, then the cell; anything unphysical is
// warned about and left out.
void symmetryField(Reader& r, S_OB* ob, const char* value, int line) {
  int group = 0, setting = 0, z = 0;
  float c[6] = {0, 0, 0, 0, 0, 0};
  int n =
      std::sscanf(value, "%d %d %d %f %f %f %f %f %f", &group, &setting, &z, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
  bool good = n == 9 && group >= 1 && group <= 230;
  for (int k = 0; k < 6 && good; k++) good = std::isfinite(c[k]) && c[k] > 0 && (k < 3 || c[k] < 180);
  if (!good) {
    warn(r, " Warning> bad crystal symmetry in line %d of file %s skipped: |%s\n", line, r.file.c_str(), value);
    return;
  }
  if (r.info) wrou(" Info> XXXX assigning symmetry to %s from %s\n", ob->name, r.file.c_str());
  if (!ob->symmetry) ob->symmetry = NEW0(S_SY);
  S_SY* sy = ob->symmetry;
  if (!sy) return;
  for (int k = 0; k < 3; k++) sy->cell[k] = c[k];
  for (int k = 3; k < 6; k++) sy->cell[k] = static_cast<float>(c[k] * 0.017453292519943);
  sy->number = group;
  sy->setting = setting;
  sy->z = z > 0 ? z : 1;
  fnnaSymGroup230(sy);
  sy->valid = true;
  fixSymmetryInfo(sy, &sy->setting);
}

// The field named in line (">  <word> ...") with its value line.
void dataField(Reader& r, Build& b, const char* line, const char* value, int valueLine) {
  const char* p = line + 1;
  while (*p == ' ' || *p == '\t') p++;
  std::string word;
  while (*p && *p != ' ' && *p != '\t' && *p != '\r') word += *p++;
  std::string w = lower(word.c_str());
  std::string v = value ? lower(value) : "";
  size_t cr = v.find('\r');
  if (cr != std::string::npos) v.resize(cr);
  S_OB* ob = b.s.ob;
  int mode = 0;  // 1 object name, 2 title
  int type = 0;
  if (S_VASTAY* names = static_cast<S_VASTAY*>(fnimnaValue("readMolNames", &type))) {
    if (type == WD_SARRAY) {
      for (int k = 0; k < 2 && k < names->size && !mode; k++) {
        const char* e = names->pt[k];
        if (e && *e && startsWithNoCase(w.c_str(), e)) mode = k + 1;
      }
    }
  }
  if (!mode) {
    if (w == "<name>" || w == "<iupac_name>")
      mode = 2;
    else if (w == "<cat_no>" || w == "<code>" || w == "<idnumber>" || startsWith(w.c_str(), "<model.ext"))
      mode = 1;
    else if (w == "<crysym>") {
      if (value) symmetryField(r, ob, v.c_str(), valueLine);
      return;
    }
  }
  if (mode) {
    if (r.bug && value && std::strlen(value) > 1) wrou(" |%s\n", value);
    if (!value) return;
    if (mode == 1)
      renameFromField(r, ob, v);
    else
      titleFromField(ob, v);
    return;
  }
  std::string field = word;
  if (!field.empty() && field[0] == '<') field.erase(0, 1);
  if (!field.empty() && field.back() == '>') field.pop_back();
  std::string add =
      field + " " + trimRight(value ? std::string(value).substr(0, std::string(value).find('\r')).c_str() : "") + "\n";
  if (b.dataText.size() + add.size() <= static_cast<size_t>(kDataTextMax)) b.dataText += add;
}

// Entry k (0-based) of S_out gets text; entries before it are empty texts.
void storeDataText(Reader& r, int k, const std::string& text) {
  int type = 0;
  S_VASTAY* out = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (!out || type != WD_SARRAY) return;
  if (!r.sOutCleared) {
    for (int i = 0; i < out->size; i++) std::free(out->pt[i]);
    out->size = 0;
    r.sOutCleared = true;
  }
  if (k >= out->size) {
    char** pt = static_cast<char**>(std::realloc(out->pt, sizeof(char*) * static_cast<size_t>(k + 1)));
    if (!pt) return;
    out->pt = pt;
    for (int i = out->size; i <= k; i++) out->pt[i] = msncpy("", -1);
    out->size = k + 1;
  }
  std::free(out->pt[k]);
  out->pt[k] = msncpy(text.c_str(), -1);
}

// ---- the record

// The properties and data fields from line index from on.
void propertiesAndData(Reader& r, Build& b, const Record& rec, size_t from, int nprop) {
  int counted = 0;
  bool fields = false;
  for (size_t k = from; k < rec.lines.size(); k++) {
    const char* l = rec.lines[k];
    if (l[0] == '>') {
      fields = true;
      const char* value = k + 1 < rec.lines.size() ? rec.lines[k + 1] : nullptr;
      dataField(r, b, l, value, rec.lineOf(k + 1));
      if (value) k++;
      continue;
    }
    if (fields) continue;
    std::string p = lower(l);
    if (startsWith(p.c_str(), "m  chg"))
      chargeLine(b, p.c_str());
    else if (counted < nprop)
      engineLine(r, b, p.c_str());
    counted++;
  }
}

// Two-dimensional drawings with wedges: the atoms a wedge lifted alone
// are put back beside the neighbour that carried them.
void correctLift(Build& b, double z0) {
  for (int k = 0; k < b.nat; k++) {
    S_AT* a = &b.s.atoms[k];
    if (a->z == z0) continue;
    S_AT* heavy = nullptr;
    int n = 0;
    for (S_AT** nb = a->nb; *nb; nb++)
      if ((*nb)->name[0] != 'h') heavy = *nb, n++;
    if (n != 1 || heavy->z == z0) continue;
    a->z -= heavy->z - z0;
    heavy->z = z0;
  }
}

// The bond block; 0 after an error (reported, object deleted).
int bondBlock(Reader& r, Build& b, const Record& rec, size_t from, int nbo, size_t* next) {
  S_READSKEL& s = b.s;
  double z0 = b.nat ? s.atoms[0].z : 0;
  size_t k = from;
  int read = 0;
  for (; read < nbo; read++, k++) {
    const char* l = rec.at(k);
    if (!l) {
      warn(r, " Warning> [421] bad BONDS count for a_%s. (claimed=%d, actual=%d)\n", s.ob->name, nbo, read);
      break;
    }
    size_t len = std::strlen(l);
    int line = rec.lineOf(k);
    if (len < 9) return fail(r, s.ob, "[3519] reading BOND BLOCK: line %d of file %s%s", line, r.file.c_str(), kMaybe);
    int i = column(l, len, 1, 3), j = column(l, len, 4, 3), type = column(l, len, 7, 3);
    if (type < 0 || type > 8) type = 0;  // not a bond type of the format
    int stereo = len > 9 ? column(l, len, 12, 3) : 0;
    if (i == j) {
      warn(r, " Warning> [423] ridiculous bond from atom to itself skipped (line %d)\n |%s\n", line, l);
      continue;
    }
    int lo = i < j ? i : j, hi = i < j ? j : i;
    if (lo < 1) return fail(r, s.ob, "[3520] out-of-range 1st atom number in bond descr. (line %d)\n |%s", line, l);
    if (hi > b.nat) return fail(r, s.ob, "[3521] out-of-range 2nd atom number in bond descr. (line %d)\n |%s", line, l);
    S_AT* first = &s.atoms[i - 1];
    S_AT* second = &s.atoms[j - 1];
    // Four bits a neighbour in a 32-bit word: eight bonds at most.
    if (listLength(first->nb) >= 8 || listLength(second->nb) >= 8)
      return fail(r, s.ob, "[3519] reading BOND BLOCK: line %d of file %s%s", line, r.file.c_str(), kMaybe);
    S_MOLBOND bo;
    bo.a = static_cast<uint16_t>(i - 1);
    bo.b = static_cast<uint16_t>(j - 1);
    bo.type = static_cast<uint8_t>(type & 255);
    bo.stereo = static_cast<uint8_t>(stereo & 15);
    b.bonds.push_back(bo);
    if (type == 4) b.aromatic = true;
    if (stereo) {
      b.chiralBonds = true;
      if (b.flat) {
        first->stereo |= kStereoGiven;
        int w = stereo == 1 ? 1 : stereo == 6 ? -1 : 0;
        if (w) {
          int da = w, db = w;
          if (first->name[0] == 'h') da = 2 * w, db = 0;
          if (second->name[0] == 'h') db = 2 * db, da = 0;
          first->z -= 0.3 * da;
          second->z += 0.3 * db;
        }
      }
    }
    int a0 = lo - 1, b0 = hi - 1;
    if (!insertAt(s, a0, orderedPlace(s, a0, b0), &s.atoms[b0], type) ||
        !insertAt(s, b0, orderedPlace(s, b0, a0), &s.atoms[a0], type))
      return fail(r, s.ob, "[3519] reading BOND BLOCK: line %d of file %s%s", line, r.file.c_str(), kMaybe);
  }
  if (b.flat && b.chiralBonds) correctLift(b, z0);
  *next = k;
  return 1;
}

// The atom block; 0 after an error (reported, object deleted).
int atomBlock(Reader& r, Build& b, const Record& rec, int* counters) {
  S_READSKEL& s = b.s;
  std::string t;
  for (int i = 0; i < b.nat; i++) {
    size_t k = 4 + static_cast<size_t>(i);
    const char* raw = rec.at(k);
    int line = rec.lineOf(k);
    // A block cut short leaves atoms without names or places: the record
    // is refused as a whole.
    if (!raw || raw[0] == '$' || std::strlen(raw) < 33)
      return fail(r, s.ob, "[3518] reading ATOM BLOCK: line %d of file %s%s", raw ? line : rec.lineOf(rec.lines.size()),
                  r.file.c_str(), kMaybe);
    t = lower(raw);
    if (t[30] != ' ') {
      warn(r,
           " Warning> [419] bad coordinates in line %d of file %s (31-st char must be space, then atom name) "
           "...trying to correct: |%s|\n",
           line, r.file.c_str(), raw);
      size_t p = 30;
      while (p < t.size() && !std::isalpha(static_cast<unsigned char>(t[p]))) p++;
      if (p < 31)
        t.insert(p, 31 - p, ' ');
      else if (p > 31)
        t.erase(31, p - 31);
    }
    size_t len = t.size();
    const char* l = t.c_str();
    S_AT* a = &s.atoms[i];
    a->x = columnReal(l, len, 1, 10);
    a->y = columnReal(l, len, 11, 10);
    a->z = columnReal(l, len, 21, 10);
    std::string symbol = len > 31 ? trimRight(t.substr(31, 3).c_str()) : "";
    std::snprintf(a->name, sizeof a->name, "%s", atomName(symbol, counters).c_str());
    auto known = r.codes.find(a->name);
    if (known != r.codes.end()) {
      a->code = known->second;
    } else {
      a->code = pdb_atcd(a->name);
      if (!a->code) a->code = &sh->atomCodes[0];
      r.codes.emplace(a->name, a->code);
    }
    long codeIndex = a->code - sh->atomCodes;
    if (codeIndex >= 315 && codeIndex <= 322 && a->bfac == 0) a->bfac = 1.2f;
    if (len > 38) {
      b.chargeColumn = true;
      int c = column(l, len, 37, 3);
      int formal = c >= 1 && c <= 7 ? 4 - c : 0;
      a->charge = static_cast<float>(formal);
      a->fcharge12 = static_cast<signed char>(12 * formal);
    }
    if (len > 41) {
      int p = column(l, len, 40, 3);
      int parity = p == 1 || p == 2 ? 3 - p : p == 3 ? 3 : 0;
      if (p) a->stereo = (a->stereo & ~3u) | static_cast<uint32_t>(parity) | kStereoGiven;
    }
    if (r.bug) {
      wrou("#%s\n", raw);
      wrou("atom   %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", i + 1, a->name, a->altLoc, s.re->name,
           s.ml->type ? s.ml->type : ' ', s.re->number, s.re->ins, a->x, a->y, a->z, a->occ, a->bfac);
    }
  }
  b.flat = true;
  for (int i = 1; i < b.nat && b.flat; i++) b.flat = s.atoms[i].z == s.atoms[0].z;
  return 1;
}

// The number of "M  APO" lines after the connection table: each may add
// one atom and one bond.
int attachmentLines(const Record& rec, size_t from) {
  int n = 0;
  for (size_t k = from; k < rec.lines.size() && rec.lines[k][0] != '>'; k++)
    if (startsWithNoCase(rec.lines[k], "m  apo")) n++;
  return n;
}

std::string objectName(Reader& r, const std::string& line1) {
  std::string base;
  bool fromLine1 = false;
  if (r.given)
    base = *r.given ? r.given : "m";
  else if (!blank(line1.c_str()))
    base = line1, fromLine1 = true;
  else
    base = "m";
  std::string name = makeVekName(base.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  // makeVekName's free-name rule, for the chain the read keeps.
  if ((r.flags & RDMOL_AUTO) || (!fromLine1 && r.loaded > 0)) {
    name = obIndexUnique(r.objects, KivString(name.c_str())).c_str();
    if (name.size() > 126) name.resize(126);
  }
  return name;
}

// The name the record's object takes by delete, auto or the shell's
// confirmation; false when refused.
bool settleName(Reader& r, std::string* name) {
  if (r.flags & RDMOL_DELETE) {
    if (S_OB* old = obIndexFind(r.objects, name->c_str())) {
      obIndexLeave(r.objects, old, old->name);
      dtObject(old, 0);
      r.chainChanged = true;
    }
    return true;
  }
  if (r.flags & RDMOL_AUTO) {
    if (!obIndexFind(r.objects, name->c_str())) return true;
    std::string stem = name->empty() ? "o" : *name;
    if (stem.size() > 58) stem.resize(58);
    for (int k = 2;; k++) {
      std::string n = stem + std::to_string(k);
      if (!obIndexFind(r.objects, n.c_str())) {
        *name = n;
        return true;
      }
    }
  }
  // obNaConfirm keeps a name no object has (cut to 63 characters); one an
  // object has is confirmed there, the old object deleted.
  const std::string asked = name->substr(0, 63);
  S_OB* old = obIndexFind(r.objects, asked.c_str());
  if (!old) {
    *name = asked;
    return true;
  }
  r.chainChanged = true;
  const char* ok = obNaConfirm(1, asked.c_str());
  if (!ok) return false;
  // The name kept: the first object of it was deleted. Another name typed
  // at the console: the chain is read again when next asked.
  if (asked == ok) obIndexLeave(r.objects, old, asked.c_str());
  else r.objects = S_OBINDEX();
  *name = ok;
  return true;
}

// The end of a built record: chirality, split, types, hydrogens and the
// information lines. 0 after a failure.
int finishRecord(Reader& r, Build& b, bool ownWriter, const S_OB* previous) {
  S_OB* ob = b.s.ob;
  if (!b.dataText.empty())
    storeDataText(r, r.loaded - 1, b.dataText);
  else if (r.sOutCleared)
    storeDataText(r, r.loaded - 1, "");
  if (!ownWriter)
    auto_assign_chirality(b.nat, b.s.atoms, static_cast<int>(b.bonds.size()), b.bonds.data(), !b.flat, b.aromatic);
  b.bonds.clear();
  b.bonds.shrink_to_fit();
  ob->selMask |= 1;
  if (r.stacking && !r.stackOb)
    for (int k = 0; k < b.nat; k++) b.s.atoms[k].brad = static_cast<float>(k + 1);
  if ((!r.noSplit || (r.flags & RDMOL_FROM_CODE)) && !splitMolecules(ob, 0))
    return bclose(kCloseError | (r.flags & RDMOL_SIMPLE), nullptr);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      // The low four bits are the residue's charge-assignment state.
      if (b.chargeColumn) re->marks = static_cast<unsigned char>((re->marks & 0xF0) | 1);
      if (furetyad(re) && re->rety && re->rety->entry == -1) {
        std::free(re->rety->description);
        re->rety->description = msncpy(ob->origName, -1);
        std::snprintf(re->rety->name, sizeof re->rety->name, "%s", re->name);
      }
    }
  // The record states its formal charges (charge columns, "M  CHG"): the
  // guess of charged groups, made for files without them, would charge
  // every acid drawn without its hydrogen.
  if (settingOn("l_readMolArom")) aroma_plus(ob, nullptr, AROMA_RINGS);
  sh->cuob = ob;
  if (r.flags & RDMOL_HYDROGENS) mkHydrogens(ob, 0, nullptr, -1, 0);
  if (r.flags & (RDMOL_TYPES | RDMOL_CHARGES)) setMMFFtypes(ob, nullptr, 0);
  if (r.flags & RDMOL_CHARGES) setChargeMMFF(0);
  // Only the new object needs counting while the chain before it stands.
  if (r.chainChanged) countObject();
  else countAppendedObject(ob, previous);
  r.chainChanged = false;
  sh->cuob = ob;
  r.last = ob;
  if (r.stacking && !r.stackOb) {
    r.stackOb = ob;
    r.stackAtoms.assign(static_cast<size_t>(b.nat), nullptr);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
          int k = static_cast<int>(a->brad) - 1;
          if (k >= 0 && k < b.nat) r.stackAtoms[static_cast<size_t>(k)] = a;
          a->brad = 0;
        }
    if (!storeConf(&r.stack, -1, 0))
      return bclose(kCloseError | (r.flags & RDMOL_SIMPLE), "cannot store confomation %d.", r.loaded);
  }
  if (r.info) {
    int molecules = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules++;
    std::string shown = std::string(ob->name) + ".";
    if (std::strlen(ob->origName) > 11)
      wrou(" Info> object  a_%-9s (%-10.10s..; %d molecule%s with %d atoms) loaded from  %s\n", shown.c_str(),
           ob->origName, molecules, molecules == 1 ? "" : "s", b.nat, r.file.c_str());
    else
      wrou(" Info> object  a_%-9s (%-12s; %d molecule%s with %d atoms) loaded from  %s\n", shown.c_str(), ob->origName,
           molecules, molecules == 1 ? "" : "s", b.nat, r.file.c_str());
    if (b.chiralBonds)
      wrou(" Info> object  a_%-9s has CHIRAL bonds, but not reported CHIRAL\n", shown.c_str());
    else if (b.chiralFlag)
      wrou(" Info> object  a_%-9s is reported CHIRAL\n", shown.c_str());
  }
  return 1;
}

// One record after the first of a stack: new coordinates for the stack
// object's atoms when the atom count fits.
int stackRecord(Reader& r, const Record& rec) {
  const char* counts = rec.at(3);
  int line = rec.lineOf(3);
  int nat = counts ? column(counts, std::strlen(counts), 1, 3) : 0;
  if (nat < 1)
    return fail(r, nullptr, "[3517] reading COUNTS record: line %d of file %s%s", line, r.file.c_str(), kMaybe);
  int expected = static_cast<int>(r.stackAtoms.size());
  if (nat != expected) {
    warn(r, " Warning> skipping incorrect confomation %d. Number of atoms %d (expected %d)\n", r.loaded, nat, expected);
    r.loaded++;
    return 1;
  }
  std::vector<double> xyz(3 * static_cast<size_t>(nat));
  for (int i = 0; i < nat; i++) {
    const char* l = rec.at(4 + static_cast<size_t>(i));
    if (!l || std::strlen(l) < 33)
      return fail(r, nullptr, "[3518] reading ATOM BLOCK: line %d of file %s%s", rec.lineOf(4 + static_cast<size_t>(i)),
                  r.file.c_str(), kMaybe);
    size_t len = std::strlen(l);
    xyz[3 * i] = columnReal(l, len, 1, 10);
    xyz[3 * i + 1] = columnReal(l, len, 11, 10);
    xyz[3 * i + 2] = columnReal(l, len, 21, 10);
  }
  for (int i = 0; i < nat; i++)
    if (S_AT* a = r.stackAtoms[static_cast<size_t>(i)]) a->x = xyz[3 * i], a->y = xyz[3 * i + 1], a->z = xyz[3 * i + 2];
  r.loaded++;
  S_OB* keep = sh->cuob;
  sh->cuob = r.stackOb;
  int ok = storeConf(&r.stack, -1, 0);
  sh->cuob = keep;
  if (!ok) return bclose(kCloseError | (r.flags & RDMOL_SIMPLE), "cannot store confomation %d.", r.loaded);
  return 1;
}

// One record from its header line on; 0 after an error.
int record(Reader& r, const Record& rec) {
  if (r.stacking && r.stackOb) return stackRecord(r, rec);
  if (rec.lines.size() < 3)
    return fail(r, nullptr, "[3522] in line %d of file %s%s", rec.lineOf(rec.lines.size()), r.file.c_str(), kMaybe);
  std::string line1 = trimRight(rec.lines[0]);
  const char* program = rec.lines[1];
  size_t plen = std::strlen(program);
  std::string programName = plen > 2 ? std::string(program + 2, std::min<size_t>(8, plen - 2)) : "";
  std::string date = plen > 10 ? std::string(program + 10, std::min<size_t>(10, plen - 10)) : "";
  date.resize(10, ' ');
  bool ownWriter = startsWith(programName.c_str(), "ORVANTA");
  std::string comment = trimRight(rec.lines[2]);
  std::string name = objectName(r, line1);
  if (r.bug)
    wrou(" Info> entry %s (%s), created %c%c/%c%c/%c%c %c%c:%c%c by program %s\n", name.c_str(), line1.c_str(), date[0],
         date[1], date[2], date[3], date[4], date[5], date[6], date[7], date[8], date[9], programName.c_str());
  const char* counts = rec.at(3);
  int countsLine = rec.lineOf(3);
  if (!counts)
    return fail(r, nullptr, "[3517] reading COUNTS record: line %d of file %s%s", countsLine, r.file.c_str(), kMaybe);
  if (startsWith(counts, "  0"))
    return fail(r, nullptr, "[3516] no atoms in the object: line %d of file %s%s", countsLine, r.file.c_str(), kMaybe);
  size_t clen = std::strlen(counts);
  Build b;
  b.nat = column(counts, clen, 1, 3);
  int nbo = clen > 3 ? column(counts, clen, 4, 3) : 0;
  int lists = clen > 6 ? column(counts, clen, 7, 3) : 0;
  b.chiralFlag = clen > 12 ? column(counts, clen, 13, 3) : 0;
  int nprop = clen > 30 ? column(counts, clen, 31, 3) : 0;
  if (b.nat < 1)
    return fail(r, nullptr, "[3517] reading COUNTS record: line %d of file %s%s", countsLine, r.file.c_str(), kMaybe);
  if (nbo < 0) nbo = 0;
  if (nprop < 0) nprop = 0;
  if (r.bug) wrou(" rdMol> %d atoms  %d bonds   %d atom_lists  %d properties\n", b.nat, nbo, lists, nprop);
  if (!settleName(r, &name))
    return fail(r, nullptr, "[3522] in line %d of file %s%s", countsLine, r.file.c_str(), kMaybe);
  b.napo = attachmentLines(rec, 4 + static_cast<size_t>(b.nat) + static_cast<size_t>(nbo));
  const S_OB* previous = sh->lastObject;
  if (!mkReadSkeleton(&b.s, name.c_str(), line1.c_str(), comment.empty() ? nullptr : comment.c_str(), b.nat + b.napo,
                      nbo + b.napo)) {
    wrer("%s S_AT", "out of memory in rdMol");
    return fail(r, nullptr, "[3522] in line %d of file %s%s", countsLine, r.file.c_str(), kMaybe);
  }
  S_READSKEL& s = b.s;
  obIndexJoin(r.objects, s.ob);
  // The attachment atoms wait at the block's end, outside the chain.
  s.atoms[b.nat - 1].next = nullptr;
  for (int k = b.nat; k < b.nat + b.napo; k++) s.atoms[k].prev = s.atoms[k].next = nullptr;
  std::snprintf(s.ml->name, sizeof s.ml->name, "m");
  std::snprintf(s.re->name, sizeof s.re->name, "res");
  s.re->ss = '?';
  s.re->rety = furety(s.re->name);
  r.loaded++;
  int counters[256] = {0};
  if (!atomBlock(r, b, rec, counters)) return 0;
  size_t next = 0;
  if (!bondBlock(r, b, rec, 4 + static_cast<size_t>(b.nat), nbo, &next)) return 0;
  if (b.bonds.empty() && r.bond) {
    warn(r, " Warning> [420] auto-assigning missing bonds in object a_%s. (in MOL2-file %s) ...\n", s.ob->name,
         r.file.c_str());
    if (!mkboli(s.ob, 0, nullptr))
      return fail(r, s.ob, "[3522] in line %d of file %s%s", rec.lineOf(next), r.file.c_str(), kMaybe);
  }
  if (nprop > 0 && r.bug) wrou(" Info> properties for the object a_%s. ( %s )\n", s.ob->name, line1.c_str());
  propertiesAndData(r, b, rec, next, nprop);
  if (b.displayData) r.displayData = true;
  return finishRecord(r, b, ownWriter, previous);
}

// The record choice of the command words: the first record (1-based) and
// how many are wanted (-1 all).
void recordChoice(Reader& r) {
  long long first = 0;
  if (S_CMWD* w = geopar(cm_number, WD_IARRAYCONST)) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
    long long from = a && a->size > 0 ? a->pt[0] : 1;
    first = from < 1 ? 1 : from;
    long long last = a && a->size > 1 ? a->pt[1] : first;
    r.limit = last - first + 1 < 1 ? 1 : last - first + 1;
  } else if (S_CMWD* n = geopar(cm_number, WD_INTCONST)) {
    first = n->code < 1 ? 1 : n->code;
    r.limit = gecmii(1);
  } else {
    r.limit = gecmii(-1);
    first = gecmii(0);
  }
  if (r.limit == 0) r.limit = -1;
  r.skip = static_cast<int>(first > 1000000000 ? 1000000000 : first);
}

// The chemicals of an array as SD text in the input buffer; false after
// a reported failure.
bool chemicalInput(S_VAPTAY* p) {
  if (!p->size) {
    wrer("empty input provided\n");
    return false;
  }
  std::string text;
  for (int k = 0; k < p->size; k++) {
    ChemicalData* d = static_cast<ChemicalData*>(p->pt[k]);
    if (!d) continue;
    KivString block = chemAsString(d, MOL_HEADER | MOL_PARITIES, &d->props);
    if (block.isNull()) continue;
    text += block.c_str();
    text += "\n$$$$\n";
  }
  if (!bstropen(text.c_str())) return false;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "chemical");
  return true;
}

// Opens the input the command names; false when rdMol must end (*result).
bool openInput(Reader& r, int* result) {
  if (r.flags & RDMOL_FROM_CODE) {
    *result = 0;
    if (!sh->gbfibf) return false;
    sh->gbfipo = sh->gbfibf;
    return true;
  }
  if (gecmop(cm_help)) {
    wrou(" %s\n", kSyntax);
    *result = 1;
    return false;
  }
  r.label = gecmop(cm_label) != 0;
  r.noSplit = gecmop(cm_split) != 0;
  r.select = gecmop(cm_select) != 0;
  r.bond = gecmop(cm_bond) != 0;
  gecmop(cm_exact);
  recordChoice(r);
  *result = 0;
  if (S_VAPTAY* p = gecmptay(PT_MOL)) return chemicalInput(p);
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".mol", nullptr, "mol-file") || !sh->gbfibf) {
    if (r.info) wrou(" %s\n", kSyntax);
    return false;
  }
  return true;
}

void emptySlot(int slot) {
  if (slot < 0) return;
  zcslat(slot);
  sh->slotLevel[slot] = LEVEL_ATOM;
}

// The input's records one after the other; 0 after an error.
int readRecords(Reader& r) {
  int line = 0;
  Record rec;
  char* l = bgets();
  if (l) line = 1;
  while (l && r.limit != 0) {
    if (startsWith(l, "$$$$")) {
      if (r.skip > 0) r.skip--;
      l = bgets();
      line++;
      continue;
    }
    if (r.skip > 1 || ((r.flags & RDMOL_SIMPLE) && blank(l))) {
      l = bgets();
      line++;
      continue;
    }
    rec.lines.clear();
    rec.first = line;
    bool empty = true;
    for (; l && !startsWith(l, "$$$$"); l = bgets(), line++) {
      rec.lines.push_back(l);
      if (empty && !blank(l)) empty = false;
    }
    // Blank lines after the last record end the text; they are no record.
    if (empty && !l) break;
    int before = r.loaded;
    if (!record(r, rec)) return 0;
    if (r.limit > 0 && r.loaded > before) r.limit--;
    if (sh->interruptRequest) break;
  }
  return 1;
}

void finish(Reader& r) {
  if (r.stacking && r.stackOb) {
    S_OB* ob = r.last ? r.last : r.stackOb;
    if (!storeStackInOb(ob, &r.stack))
      wrer("cannot store stack into object '%s'\n", ob->name);
    else if (r.info)
      wrou(" Info> %d confomarmations stored in the object's %s stack\n", r.stack.count, ob->name);
  }
  dtStack(&r.stack);
  a_ascend(r.outSlot);
  if (r.select && r.graphSlot >= 0) a_ascend(r.graphSlot);
  if (r.displayData && r.last) {
    gf_ascend(1, r.last);
    if (sh->graphicsActive) {
      compileLists(0xf7fff, 0);
      vkRedraw(1);
    }
  }
}

}  // namespace molobjread

int read_atom_display_from_string(S_AT_* atom, const char* text) {
  S_KIV_AT_EX ex;
  ex.fromString(KivString(text ? text : ""));
  for (int k = 0; k < 8; k++) atom->dsw[k] = ex.words[k];
  unsigned char* colours[11] = {&atom->wireColor,     &atom->stickColor,    &atom->cpkColor,       &atom->ballColor,
                                &atom->surfaceColor,  &atom->skinColor,     &atom->atomLabelColor, &atom->varLabelColor,
                                &atom->atomBaseColor, &atom->atomSiteColor, &atom->angleLabelColor};
  for (int k = 0; k < 11; k++) *colours[k] = ex.bytes[k];
  return ex.bytes[10];
}

int auto_assign_chirality(int atomCount, S_AT_* atoms, int bondCount, const S_MOLBOND* bonds, bool is3D,
                          bool hasAromaticBonds) {
  if (atomCount < 1) return 0;
  FastArray<S_KIV_AT>* at = new FastArray<S_KIV_AT>(atomCount);
  FastArray<S_BO>* bo = new FastArray<S_BO>(0);
  for (int k = 0; k < atomCount; k++) {
    S_KIV_AT& c = (*at)[k];
    const S_AT* a = &atoms[k];
    c.x = static_cast<float>(a->x);
    c.y = static_cast<float>(a->y);
    c.z = is3D ? static_cast<float>(a->z) : 0.f;
    int e = fnMendel(a->name);
    c.common.element = static_cast<int16_t>(e > 0 ? e : EL_ANY);
    c.common.charge = a->fcharge12;
    if (a->stereo & molobjread::kStereoGiven) c.flags |= AT_STEREO_GIVEN;
  }
  for (int k = 0; k < bondCount; k++) {
    S_BO b(bonds[k].a, bonds[k].b, bonds[k].type);
    b.stereo = bonds[k].stereo & 15;
    bo->append(b);
    if (hasAromaticBonds && bonds[k].type == 4) {
      (*at)[bonds[k].a].flags |= AT_AROMATIC;
      (*at)[bonds[k].b].flags |= AT_AROMATIC;
    }
  }
  ChemicalData d(at, bo, GVector<S_CHEM_PROP>(), nullptr, is3D ? 3 : 2, false);
  if (!hasAromaticBonds) d.flags |= CH_SHORT_PERCEPTION;
  d.processChemical_new(false);
  d.autoAssignChirality(nullptr, nullptr, 0, 0);
  for (int k = 0; k < atomCount && k < d.nAtoms(); k++) {
    S_AT* a = &atoms[k];
    uint32_t l = d.atom(k).flags & (AT_CHIR_S | AT_CHIR_R);
    uint32_t chirality = l == (AT_CHIR_S | AT_CHIR_R) ? 3 : l == AT_CHIR_S ? 1 : l == AT_CHIR_R ? 2 : 0;
    uint32_t parity = a->stereo & 3;
    uint32_t bits = chirality ? chirality : parity ? parity | molobjread::kStereoGiven : 0;
    a->stereo = (a->stereo & ~(3u | molobjread::kStereoGiven)) | bits;
  }
  if (hasAromaticBonds)
    for (int k = 0; k < bondCount; k++) {
      if (bonds[k].type != 4 || bonds[k].a >= d.nAtoms() || bonds[k].b >= d.nAtoms()) continue;
      const S_BO* c = d.findBondByAtoms(&d.atom(bonds[k].a), &d.atom(bonds[k].b));
      if (c && (c->type == 1 || c->type == 2)) setBondType(c->type, &atoms[bonds[k].a], &atoms[bonds[k].b], 0);
    }
  return 0;
}

int rdMol(const char* name, unsigned long long flags) {
  using namespace molobjread;
  if (!sh || vknolb(1, 0)) return 0;
  Reader r;
  r.flags = flags;
  r.given = name;
  r.bug = settingOn("l_bug");
  r.info = settingOn("l_info");
  r.warn = settingOn("l_warn");
  r.stacking = (flags & RDMOL_STACK) != 0;
  int result = 0;
  if (!openInput(r, &result)) return result;
  r.file = sh->gbfina;
  r.outSlot = sh->vaslat[0].slot;
  r.graphSlot = sh->nAtomSelections > 2 ? sh->vaslat[2].slot : -1;
  emptySlot(r.outSlot);
  if (r.select) emptySlot(r.graphSlot);
  int ok = readRecords(r);
  if (!ok) {
    dtStack(&r.stack);
    sh->interruptRequest = 0;
    return 0;
  }
  finish(r);
  setSettingInteger("i_out", r.loaded);
  sh->interruptRequest = 0;
  bclose(flags & RDMOL_SIMPLE, nullptr);
  return 1;
}
