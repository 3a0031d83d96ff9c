// rdMol2Protein: MOL2 text of proteins, nucleic acids and other residue
// molecules, one line at a time through a small state machine, each
// molecule handed as PDB text to rd_pdb with its bond records; SMALL
// molecules go as MOL2 text to rdMol2. The text comes from files and
// pages: every field is read with bounds, names are cut before they are
// formatted, ids outside the atoms read are dropped, and a text that ends
// in any state stops the read. The PDB text only ever goes to the input
// buffer.
#include "chem/commands/mol2protein.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/io/kivdir.h"
#include "chem/commands/stdresidues.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/io/read/rdmol2.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/build/bondlists.h"  // S_MOL2_BO
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"  // bstropen, btake

namespace mol2protein {

// Residue name, first and second atom name inside S_MOL2_BO::names.
constexpr int kResAt = 0, kName1At = 4, kName2At = 9;
constexpr size_t kMaxName = 64;  // longer names are cut as they are read

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool startsNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && !strncasecmp(s.c_str(), prefix, n);
}

// The blank-separated fields of a line into out (its strings reused).
void fieldsInto(const std::string& line, std::vector<std::string>& out) {
  size_t count = 0;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && blank(line[i])) i++;
    size_t start = i;
    while (i < n && !blank(line[i])) i++;
    if (i <= start) continue;
    if (count < out.size()) out[count].assign(line, start, i - start);
    else out.emplace_back(line, start, i - start);
    count++;
  }
  out.resize(count);
}

const std::string& field(const std::vector<std::string>& f, size_t k) {
  static const std::string none;
  return k < f.size() ? f[k] : none;
}

// A decimal integer at the start of s, saturated; 0 when there is none.
int intOf(const std::string& s, bool* isInt = nullptr) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long long v = 0;
  size_t digits = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); i++, digits++)
    if (v < 1000000000LL) v = v * 10 + (s[i] - '0');
  if (v > 999999999LL) v = 999999999LL;
  if (isInt) *isInt = digits > 0 && i == s.size();
  return static_cast<int>(neg ? -v : v);
}

double realOf(const std::string& s) {
  if (s.empty()) return 0;
  double v = std::strtod(s.c_str(), nullptr);
  // Coordinates beyond the PDB columns are kept finite and bounded.
  if (!(v > -1e7)) return v != v ? 0 : -1e7;
  return v < 1e7 ? v : 1e7;
}

struct Reader {
  std::string base;     // the file's base name
  std::string source;   // the file's name in the readers' messages
  std::string nameOpt;  // the name= value, or empty
  unsigned long long flags = 0;
  int state = 0, line = 0;
  bool small = false, substSeen = false;
  int substCounter = 0;
  int molecules = 0;  // MOLECULE records seen
  std::string header, smallText, obName;
  std::vector<S_MOL2_AT> atoms;
  std::vector<S_MOL2_BO> bonds;
  std::vector<std::vector<int> > nbrs;
  std::unordered_map<int, int> ids;
  std::map<std::string, std::vector<int> > residues;
  std::vector<std::pair<std::string, int> > residueList;  // name, first atom index
  std::set<std::string> names;
  std::vector<std::string> fields;  // of the current line

  void clear() {
    small = substSeen = false;
    substCounter = 0;
    header.clear();
    smallText.clear();
    obName.clear();
    atoms.clear();
    bonds.clear();
    nbrs.clear();
    ids.clear();
    residues.clear();
    residueList.clear();
    names.clear();
  }
};

bool isMarker(const std::string& s, const char* marker) { return !s.compare(0, std::strlen(marker), marker); }

// The MOLECULE record, by line position.
void moleculeLine(Reader& r, const std::string& s) {
  if (r.line == 0) {
    std::string name = !r.nameOpt.empty() ? r.nameOpt : s;
    size_t a = name.find_first_not_of(" \t\r"), b = name.find_last_not_of(" \t\r");
    name = a == std::string::npos ? "" : name.substr(a, b - a + 1);
    r.obName = name.empty() || name == "unknown" ? r.base : name;
  } else if (r.line == 2) {
    r.small = lower(s).find("small") != std::string::npos;
  } else if (r.line >= 3 && isMarker(s, "@<TRIPOS>ATOM")) {
    r.state = r.small ? 2 : 4;
  }
  r.line++;
  r.header += s;
  r.header += '\n';
  r.substSeen = false;
}

// A new name for a duplicate within the residue: the trailing digits
// counted up from their value plus 1 (from 1 without), on the name before
// them or the element when that is empty.
std::string uniqueName(const std::set<std::string>& used, const std::string& name, const std::string& element) {
  size_t cut = name.size();
  while (cut > 0 && std::isdigit(static_cast<unsigned char>(name[cut - 1])) && name.size() - cut < 9) cut--;
  long long counter = cut < name.size() ? std::atoll(name.c_str() + cut) + 1 : 1;
  std::string base = cut > 0 ? name.substr(0, cut) : element;
  for (;; counter++) {
    std::string made = base + std::to_string(counter);
    if (!used.count(made)) return made;
  }
}

void atomLine(Reader& r, const std::string& s) {
  std::vector<std::string>& f = r.fields;
  fieldsInto(s, f);
  S_MOL2_AT a;
  a.id = intOf(field(f, 0));
  a.name = lower(field(f, 1).substr(0, kMaxName));
  a.x = realOf(field(f, 2));
  a.y = realOf(field(f, 3));
  a.z = realOf(field(f, 4));
  const std::string& type = field(f, 5);
  size_t letters = 0;
  while (letters < type.size() && letters < 2 && std::isalpha(static_cast<unsigned char>(type[letters]))) letters++;
  a.element = type.substr(0, letters);
  a.resNum = intOf(field(f, 6));
  a.resName = field(f, 7).substr(0, kMaxName);
  static const char* const nucleotides[] = {"ra_", "rg_", "ru_", "rc_", "da_", "dt_", "dg_", "dc_"};
  for (const char* p : nucleotides)
    if (a.resName.size() >= 3 && a.resName[2] == '_' && startsNoCase(a.resName, p)) {
      a.resName.erase(2, 1);
      a.nucleic = true;
      break;
    }
  // The number comes from digits in the residue name, else from subst_id:
  // the fields after it (the charge) are not residue numbers.
  size_t digit = a.resName.find_first_of("0123456789");
  if (digit != std::string::npos) a.resNum = intOf(a.resName.substr(digit));
  for (int k = 0; standardRes[k].name; k++)
    if (startsNoCase(a.resName, standardRes[k].name)) {
      a.standard = true;
      break;
    }
  a.chain = 'A';
  bool waterWord = false;
  for (size_t k = 8; k < f.size(); k++) waterWord = waterWord || f[k].find("WATER") != std::string::npos;
  a.water = waterWord || startsNoCase(a.resName, "hoh");
  if (!a.name.empty() && a.name[0] == '*') a.name = a.element + std::to_string(a.id);
  if (r.atoms.empty() || r.atoms.back().resName != a.resName) r.names.clear();
  if (r.names.count(a.name)) a.name = uniqueName(r.names, a.name, a.element);
  r.names.insert(a.name);
  int index = static_cast<int>(r.atoms.size());
  r.ids[a.id] = index;
  std::vector<int>& members = r.residues[a.resName];
  if (members.empty()) r.residueList.push_back({a.resName, index});
  members.push_back(index);
  r.atoms.push_back(std::move(a));
  r.nbrs.emplace_back();
}

void setChainAndOrderAt(Reader& r, const std::string& name, int start, int order, char chain);

void substructureLine(Reader& r, const std::string& s) {
  std::vector<std::string>& f = r.fields;
  fieldsInto(s, f);
  r.substCounter++;
  const std::string& c = field(f, 5);
  char chain = !c.empty() && std::isalnum(static_cast<unsigned char>(c[0])) ? c[0] : ' ';
  int root = intOf(field(f, 2));
  auto it = r.ids.find(root);
  setChainAndOrderAt(r, field(f, 1), it != r.ids.end() ? it->second : root - 1, r.substCounter, chain);
}

void copyName(char* to, const std::string& from, size_t room) {
  std::memset(to, 0, room);
  std::memcpy(to, from.data(), std::min(room, from.size()));
}

void bondLine(Reader& r, const std::string& s) {
  std::vector<std::string>& f = r.fields;
  fieldsInto(s, f);
  const std::string& type = lower(field(f, 3));
  if (type == "nc") return;
  auto a = r.ids.find(intOf(field(f, 1))), b = r.ids.find(intOf(field(f, 2)));
  if (a == r.ids.end() || b == r.ids.end()) return;
  int i = a->second, j = b->second, n = static_cast<int>(r.atoms.size());
  if (i < 0 || i >= n || j < 0 || j >= n) return;
  bool isInt = false;
  int order = type == "ar" ? 4 : intOf(type, &isInt);
  if (type != "ar" && !isInt) order = 1;
  S_MOL2_BO bo;
  std::memset(&bo, 0, sizeof bo);
  bo.orig = i;
  bo.targ = j;
  bo.bord = order;
  // The PDB reader walks the records up to the first without a residue
  // name: an atom without one gets the blank name its PDB field holds, so
  // its bonds and every later one are kept.
  const std::string& res = r.atoms[i].resName;
  copyName(bo.names + kResAt, res.empty() ? std::string(" ") : res, 3);
  r.bonds.push_back(bo);
  r.nbrs[i].push_back(j);
  r.nbrs[j].push_back(i);
}

void setChainAndOrderAt(Reader& r, const std::string& name, int start, int order, char chain) {
  int n = static_cast<int>(r.atoms.size());
  if (start < 0 || start >= n) return;
  auto take = [&](int k) {
    r.atoms[k].chain = chain;
    r.atoms[k].order = order;
    for (int b : r.nbrs[k])
      if (r.atoms[b].resName == name) {
        r.atoms[b].chain = chain;
        r.atoms[b].order = order;
      }
  };
  for (int k = start; k < n && r.atoms[k].resName == name; k++) take(k);
  for (int k = start - 1; k >= 0 && r.atoms[k].resName == name; k--) take(k);
}

void fixHydrogenNames(Reader& r) {
  std::vector<S_MOL2_AT>& at = r.atoms;
  for (size_t i = 0; i < at.size(); i++) {
    if (at[i].name.size() == 1 && (at[i].name[0] == 'h' || at[i].name[0] == 'H') && !r.nbrs[i].empty()) {
      const std::string& nb = at[r.nbrs[i][0]].name;
      bool cut = nb.size() > 1 && std::isalpha(static_cast<unsigned char>(nb[1]));
      at[i].name += cut ? nb.substr(1) : nb;
    }
    if (at[i].element == "H" && r.nbrs[i].empty())
      for (size_t k = 0; k < at.size(); k++)
        if (k != i && at[k].resNum == at[i].resNum) {
          at[i].order = at[k].order;
          break;
        }
  }
}

void fixWater(Reader& r) {
  std::vector<S_MOL2_AT>& at = r.atoms;
  int counter = 1, n = static_cast<int>(at.size());
  for (size_t i = 0; i < at.size(); i++) {
    if (!at[i].water || at[i].name.empty() || (at[i].name[0] != 'o' && at[i].name[0] != 'O')) continue;
    std::string name = "HOH" + std::to_string(counter);
    int order = n + counter + 1;
    at[i].resName = name;
    at[i].order = order;
    for (int b : r.nbrs[i]) {
      at[b].resName = name;
      at[b].order = order;
    }
    counter++;
  }
}

// Step of a finished protein molecule; false when the PDB reader failed.
bool finishProtein(Reader& r) {
  if (!r.substSeen) {
    int k = 0;
    for (const auto& res : r.residueList) setChainAndOrderAt(r, res.first, res.second, ++k, 'A');
  }
  fixHydrogenNames(r);
  fixWater(r);
  for (S_MOL2_BO& b : r.bonds) {
    copyName(b.names + kName1At, lower(r.atoms[b.orig].name), 5);
    copyName(b.names + kName2At, lower(r.atoms[b.targ].name), 5);
  }
  size_t n = r.atoms.size();
  std::vector<int> perm(n);
  for (size_t i = 0; i < n; i++) perm[i] = static_cast<int>(i);
  if (n >= 2) {
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
      const S_MOL2_AT &x = r.atoms[a], &y = r.atoms[b];
      return x.order != y.order ? x.order < y.order : x.id < y.id;
    });
    std::vector<int> inverse(n);
    std::vector<S_MOL2_AT> sorted;
    sorted.reserve(n);
    for (size_t k = 0; k < n; k++) {
      inverse[perm[k]] = static_cast<int>(k);
      sorted.push_back(std::move(r.atoms[perm[k]]));
    }
    r.atoms.swap(sorted);
    for (S_MOL2_BO& b : r.bonds) {
      b.orig = inverse[b.orig];
      b.targ = inverse[b.targ];
    }
  }
  int nBonds = static_cast<int>(r.bonds.size());
  assignStandardNames(r.atoms, r.bonds.data(), nBonds);
  return rdPdbBuffer(r.atoms, r.bonds.data(), nBonds, r.obName, r.flags, r.source.c_str());
}

bool readSmall(Reader& r) {
  std::string text = r.header + r.smallText;
  if (sh->gbfibf) bclose(0, nullptr);
  if (!bstropen(text.c_str())) return false;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", r.source.c_str());
  return rdMol2(r.nameOpt.empty() ? nullptr : r.nameOpt.c_str(), r.flags | MOL2_MEMORY) != 0;
}

int failed() {
  if (sh->gbfibf) bclose(0, nullptr);
  return wrer("[34510] error reading MOL2");
}

// One line (null: the end of the text) through the states: -1 go on,
// else the result of the read.
int step(Reader& r, const std::string* s) {
  bool end = s == nullptr;
  for (;;) {
    switch (r.state) {
      case 0:
        if (end) return 1;
        if (isMarker(*s, "@<TRIPOS>MOLECULE")) {
          r.clear();
          r.molecules++;
          r.header = *s + "\n";
          r.line = 0;
          r.state = 1;
        }
        return -1;
      case 1:
        // A text that ends inside the record goes to the MOL2 reader of
        // objects, which names what is missing.
        if (end) return readSmall(r) ? 1 : failed();
        moleculeLine(r, *s);
        return -1;
      case 2:
        if (end || isMarker(*s, "@<TRIPOS>MOLECULE")) {
          if (!readSmall(r)) return failed();
          r.clear();
          r.state = 0;
          continue;
        }
        r.smallText += *s + "\n";
        return -1;
      case 3:
        if (!end && isMarker(*s, "@<TRIPOS>SUBSTRUCTURE")) {
          r.substCounter = 0;
          r.substSeen = true;
          r.state = 5;
          return -1;
        }
        if (!end && isMarker(*s, "@<TRIPOS>BOND")) {
          r.state = 6;
          return -1;
        }
        if (end || isMarker(*s, "@<TRIPOS>MOLECULE")) {
          r.state = 7;
          continue;
        }
        return -1;
      case 4:
      case 5:
      case 6:
        if (end || isMarker(*s, "@<TRIPOS>")) {
          r.state = 3;
          continue;
        }
        if (r.state == 4) atomLine(r, *s);
        else if (r.state == 5) substructureLine(r, *s);
        else bondLine(r, *s);
        return -1;
      default:
        if (r.atoms.empty() || !finishProtein(r)) return failed();
        r.clear();
        r.state = 0;
        continue;
    }
  }
}

}  // namespace mol2protein

int rdMol2ProteinText(const char* text, long long length, const char* file, const char* name,
                      unsigned long long flags) {
  using namespace mol2protein;
  Reader r;
  r.base = file && file[0] ? KivDir::fileNameSplit(KivString(file)).c_str() : "mol2";
  r.source = file && file[0] ? file : "buffer";
  if (name && name[0]) r.nameOpt = name;
  r.flags = flags;
  const char* end = text + (text ? length : 0);
  std::string line;
  for (const char* p = text; p && p < end;) {
    const char* q = p;
    while (q < end && *q != '\n' && *q != '\0') q++;
    line.assign(p, static_cast<size_t>(q - p));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    p = q + 1;
    // Blank lines count inside the MOLECULE record, whose lines are known
    // by position (an empty name line names the object after the file).
    bool empty = line.find_first_not_of(" \t") == std::string::npos;
    if ((!line.empty() && line[0] == '#') || (empty && r.state != 1)) continue;
    int got = step(r, &line);
    if (got >= 0) return got;
  }
  int got = step(r, nullptr);
  if (got == 1 && !r.molecules && settingOn("l_warn"))
    wrwarn(" Warning> [413] file  %s  doesn't seem to contain MOL2-formatted data (maybe it is not a MOL2-, but a "
           "MOL-file)\n",
           file ? file : "");
  return got;
}

int rdMol2Protein(const char* file, const char* name, unsigned long long flags) {
  if (!file) file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".mol2", nullptr, "mol2-file")) return 0;
  if (!sh->gbfibf) return 0;
  // The file's text is ours for the read: each molecule's text goes
  // through the input buffer to its reader, which closes it.
  std::string text(sh->gbfibf, static_cast<size_t>(sh->gbfiln));
  std::string source = sh->gbfina;
  bclose(0, nullptr);
  return rdMol2ProteinText(text.data(), static_cast<long long>(text.size()), source.c_str(), name, flags);
}

namespace mol2protein {

// v as "%8.3f" prints it, appended to out. Most values are written from
// their integer thousandths; one that lies within rounding noise of a
// half thousandth, or is too large, goes through printf.
void fixed3(std::string& out, double v) {
  double t = std::fabs(v) * 1000.0;
  double frac = t - std::floor(t);
  if (!(t < 1e15) || std::fabs(frac - 0.5) < 1e-6) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%8.3f", v);
    out.append(buf, static_cast<size_t>(std::max(0, std::min(n, static_cast<int>(sizeof buf) - 1))));
    return;
  }
  unsigned long long k = static_cast<unsigned long long>(frac < 0.5 ? std::floor(t) : std::floor(t) + 1);
  char digits[32];
  int n = 0;
  for (int d = 0; d < 3; d++, k /= 10) digits[n++] = static_cast<char>('0' + k % 10);
  digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + k % 10);
    k /= 10;
  } while (k);
  if (std::signbit(v)) digits[n++] = '-';
  for (int pad = n; pad < 8; pad++) out += ' ';
  while (n > 0) out += digits[--n];
}

// v as "%*d" prints it at the width, appended to out.
void rightInt(std::string& out, int v, size_t width) {
  char digits[16];
  size_t n = 0;
  unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) digits[n++] = '-';
  if (n < width) out.append(width - n, ' ');
  while (n > 0) out += digits[--n];
}

// s as "%-*s" prints it at the width, appended to out.
void leftText(std::string& out, const char* s, size_t width) {
  size_t n = std::strlen(s);
  out.append(s, n);
  if (n < width) out.append(width - n, ' ');
}

}  // namespace mol2protein

std::string pdbText(const std::vector<S_MOL2_AT>& atoms) {
  std::string out;
  out.reserve(atoms.size() * 79);
  S_AT_ named;
  for (size_t i = 0; i < atoms.size(); i++) {
    const S_MOL2_AT& a = atoms[i];
    if (a.skip) continue;
    std::memset(&named, 0, sizeof named);
    // Engine names fill their five bytes without a terminator.
    std::memcpy(named.name, a.name.data(), std::min(sizeof named.name, a.name.size()));
    std::string res = mol2protein::lower(a.resName.substr(0, a.nucleic ? 2 : 3));
    char chain = static_cast<char>(std::tolower(static_cast<unsigned char>(a.chain)));
    // "%s%5d %-4s%c%-3s %c%4d%c   " and "%2.2s\n" written by hand: the
    // formatted print was a tenth of the whole read.
    out += a.standard ? "atom  " : "hetatm";
    mol2protein::rightInt(out, static_cast<int>((i + 1) % 100000), 5);
    out += ' ';
    mol2protein::leftText(out, atna2pdb(&named), 4);
    out += ' ';
    mol2protein::leftText(out, res.c_str(), 3);
    out += ' ';
    out += chain;
    mol2protein::rightInt(out, a.resNum, 4);
    out += "    ";
    mol2protein::fixed3(out, a.x);
    mol2protein::fixed3(out, a.y);
    mol2protein::fixed3(out, a.z);
    out += "  1.00 20.00          ";
    const size_t letters = std::min<size_t>(2, std::strlen(a.element.c_str()));
    out.append(2 - letters, ' ');
    out.append(a.element.c_str(), letters);
    out += '\n';
  }
  return out;
}

bool rdPdbBuffer(const std::vector<S_MOL2_AT>& atoms, const S_MOL2_BO* bonds, int nBonds, const std::string& name,
                 unsigned long long flags, const char* source) {
  std::string text = pdbText(atoms);
  if (settingOn("l_bug")) std::fputs(text.c_str(), stdout);
  // The records handed over end with the terminator the reader looks for.
  std::vector<S_MOL2_BO> records;
  if (bonds) {
    records.assign(bonds, bonds + std::max(0, nBonds));
    S_MOL2_BO end;
    std::memset(&end, 0, sizeof end);
    records.push_back(end);
  }
  long long savedLength = 0;
  char* saved = btake(&savedLength);
  if (!bstropen(text.c_str())) {
    std::free(saved);
    return false;
  }
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", source && source[0] ? source : "buffer");
  int got = rd_pdb("", 0, name.c_str(), flags | PDB_MEMORY | PDB_SSTRUCT, bonds ? records.data() : nullptr);
  if (!got) {
    std::free(saved);
    return false;
  }
  if (saved) {
    if (sh->gbfibf) bclose(0, nullptr);
    sh->gbfibf = sh->gbfipo = saved;
    sh->gbfiln = savedLength;
  }
  return true;
}
