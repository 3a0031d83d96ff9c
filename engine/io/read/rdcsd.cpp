// The CSD FDAT reader: every entry (two fixed-column header lines, text and
// symmetry lines passed over, atoms in fractional coordinates, a block of
// connectivity fields) becomes an object with its crystal cell; a journal
// file beside the data file, read in step with the entries, gives each
// entry its compound name as description.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/pdbheader.h"
#include "engine/io/read/rdobjskel.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/read/rdstruct.h"
#include "engine/objects/build/obname.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/urladdr.h"
#include "engine/util/vkalloc.h"

namespace rdcsd {

// Radians per degree: the header gives the cell angles in degrees, while init_m3x3 and the stored
// cell are given radians.
const double kDegree = 0.017453292519943;

// Columns a..b (1-based) of a line, shorter where the line ends.
std::string cols(const char* l, size_t n, size_t a, size_t b) {
  // A line that ends early yields what it has: with n = 10, columns 8..12 give the three
  // characters 8..10, and a start beyond the end gives "".
  if (a > n) return "";
  return std::string(l + a - 1, (b < n ? b : n) - (a - 1));
}

// An integer of columns a..b; false when they hold none.
bool field(const char* l, size_t n, size_t a, size_t b, long* v) {
  // The columns are copied out first because neighbouring fields may touch, and strtol on the line
  // itself would run on into the next one. A blank field makes no progress and so returns false;
  // digits followed by other text still count as a number.
  std::string f = cols(l, n, a, b);
  char* end = nullptr;
  *v = std::strtol(f.c_str(), &end, 10);
  return end != f.c_str();
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The journal, read forward in step with the entries (both in reference-
// code order): a block follows a line of dashes and starts with its code,
// the next line is the remark.
struct Journal {
  // Owned by the journal: close() clears it, so the destructor, the end of the file and rdCsd may
  // all call close() in any order.
  FILE* f = nullptr;
  std::string name;
  bool pending = false;  // a code line waits for a later entry
  std::string line;
  // Kept across calls, since the dashes and the code line after them are read in separate turns of
  // the loop.
  bool afterDashes = false;
  // Entries whose remark was found; rdCsd compares it with the objects made to judge whether the
  // two files match.
  int found = 0;
  // Stays true after close(), as f is already null when the journal was read to its end, and the
  // closing check still has to know that there was one.
  bool opened = false;
  ~Journal() { close(); }
  void close() {
    if (f) fpclose(f);
    f = nullptr;
  }
  bool next(std::string* s) {
    char b[128];
    if (!f || !std::fgets(b, sizeof b, f)) {
      close();
      return false;
    }
    *s = b;
    return true;
  }
  // The remark of the entry with that (lower-case) code; "" when none.
  // Codes are compared without regard to case, the data being lower-cased.
  std::string remark(const std::string& code) {
    for (;;) {
      std::string l;
      // The code line put back by an earlier call is looked at first; it has already passed the
      // test for dashes.
      if (pending) {
        l = line;
        pending = false;
      } else {
        if (!next(&l)) return "";
        if (!std::strncmp(l.c_str(), "---------", 9)) {
          afterDashes = true;
          continue;
        }
        // Only the line directly after the dashes can be a code line; the other lines of a block
        // are passed over here.
        if (!afterDashes) continue;
        afterDashes = false;
      }
      int c = strncasecmp(l.c_str(), code.c_str(), code.size());
      // The journal is already past this code, so the entry has no remark. The line is kept,
      // because it may belong to a later entry and the file is not read backwards. A smaller code
      // falls through and the search goes on to the next block.
      if (c > 0) {
        line = l;
        pending = true;
        return "";
      }
      // The comparison covers just the length of the code, so the next character must end the
      // word: "abc" matches "ABC  x" but not "ABCD".
      char after = l.size() > code.size() ? l[code.size()] : 0;
      if (c == 0 && (after == ' ' || after == '\t' || after == '\n' || after == '\r' || !after)) {
        std::string r;
        if (!next(&r)) return "";
        found++;
        return trimRight(r);
      }
    }
  }
};

struct Entry {
  std::string code;
  // Sizes summed from the header: text and symmetry decide how many lines entry() passes over, nat
  // is the number of atoms, and ncon the number of connectivity fields.
  long text = 0, symmetry = 0, nat = 0, ncon = 0;
  bool cell = false;
  // Three cell lengths, then three angles in degrees, already scaled by their decimal digits.
  double values[6] = {};
  long group = 0, z = 0;
  std::string symbol;
};

// State of one rdCsd run. The lines point into the engine input buffer, so they hold only until
// bclose. Between entries, at must stand on a header line, which entry() relies on and restores.
struct Reader {
  std::vector<char*> lines;
  const char* file = "";
  size_t at = 0;
  bool simple = false;
  const char* name = nullptr;
  Journal journal;
};

int badField(int line, const char* file) { return wrer("[3486] in line %d of file %s", line, file), -1; }

// The two header lines at rd.at into e; -1 after an error.
int header(Reader& rd, Entry* e) {
  size_t i = rd.at;
  const char* l = rd.lines[i];
  size_t n = std::strlen(l);
  // The exact length lets the flags at l[56] and l[60] be read below without further checks; the
  // minimum of 76 for the second line does the same for its decimal digits.
  if (n != 80 || l[0] != '#')
    return wrer("[3487] %s doesn't look like CSD FDAT-file (line %d)", rd.file, static_cast<int>(i + 1)), -1;
  if (i + 1 >= rd.lines.size() || std::strlen(rd.lines[i + 1]) < 76)
    return wrer("[3487] %s doesn't look like CSD FDAT-file (line %d)", rd.file, static_cast<int>(i + 2)), -1;
  e->code = trimRight(cols(l, n, 2, 9));
  // First columns of nine three-column numbers. All nine must parse, though v[0] and v[5] are not
  // used afterwards.
  static const int kFirst[9] = {27, 30, 33, 36, 39, 42, 45, 48, 54};
  long v[9];
  for (int k = 0; k < 9; k++)
    if (!field(l, n, kFirst[k], kFirst[k] + 2, &v[k])) return badField(static_cast<int>(i + 1), rd.file);
  e->text = v[1] + v[2] + v[3];
  e->symmetry = v[4];
  e->nat = v[6] + v[7];
  e->ncon = v[8];
  e->cell = l[56] == '1';
  const char* l2 = rd.lines[i + 1];
  size_t n2 = std::strlen(l2);
  // Each cell value is a six-column integer whose number of decimals is a separate digit in
  // columns 37 to 42: 12345 with digit 3 becomes 12.345. Without a digit there, the integer stands
  // as it is.
  for (int k = 0; k < 6; k++) {
    long c = 0;
    if (!field(l2, n2, 6 * k + 1, 6 * k + 6, &c)) return badField(static_cast<int>(i + 2), rd.file);
    e->values[k] = static_cast<double>(c);
    char d = l2[36 + k];
    if (std::isdigit(static_cast<unsigned char>(d))) e->values[k] /= std::pow(10.0, d - '0');
  }
  if (!field(l2, n2, 61, 63, &e->group) || !field(l2, n2, 72, 74, &e->z))
    return badField(static_cast<int>(i + 2), rd.file);
  e->symbol = cols(l2, n2, 64, 71);
  while (!e->symbol.empty() && e->symbol.back() == ' ') e->symbol.pop_back();
  // The input was lower-cased by rdCsd, so the first letter of the symbol is restored: "p21/c"
  // becomes "P21/c".
  if (!e->symbol.empty()) e->symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(e->symbol[0])));
  if (l[60] != '0') skelWarn(" Warning> [399] CSD-reported unresolved ERROR in  \"%s\"\n", e->code.c_str());
  if (!e->cell) skelWarn(" Warning> [400] no cell info for  %s\n", e->code.c_str());
  return 1;
}

// The atom lines into the skeleton; -1 after an error.
int atoms(Reader& rd, S_READSKEL& s, const double* m) {
  bool bug = settingOn("l_bug");
  int filled = 0;
  // Stops on the line after the one that completed the atoms, which is where connectivity() or the
  // next header starts. If the lines run out first, the remaining atoms stay as the skeleton had
  // them.
  for (; filled < s.nat && rd.at < rd.lines.size(); rd.at++) {
    const char* l = rd.lines[rd.at];
    size_t n = std::strlen(l);
    int line = static_cast<int>(rd.at + 1);
    if (bug && n >= 26) wrou("#%s\n", l);
    // Atoms are 26 columns wide with one column between them, hence the step of 27: an 80-column
    // line holds three, at offsets 0, 27 and 54.
    for (size_t k = 0; k < n / 26; k++) {
      size_t at = 27 * k;
      if (at >= n) break;  // the fields end with the line
      const char* f = l + at;
      size_t fn = n - at;
      // The last line may have room to spare: a blank first column ends it quietly, while another
      // name means more atoms than the header announced, and the object is deleted.
      if (filled == s.nat) {
        if (f[0] == ' ') break;
        dtObject(s.ob, 0);
        return wrer("[3490] too many atoms in line %d of file %s", line, rd.file), -1;
      }
      S_AT* a = &s.atoms[filled];
      std::string name = trimRight(cols(f, fn, 1, 4));
      // Gives two-letter starts their capital back after the lower-casing, before pdb_atcd looks
      // at the name: "cl1" becomes "Cl1", while "c1" is left alone.
      if (name.size() > 1 && std::isalpha(static_cast<unsigned char>(name[1])))
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      std::snprintf(a->name, sizeof a->name, "%s", name.c_str());
      a->code = pdb_atcd(a->name);
      long c[3];
      if (!field(f, fn, 6, 12, &c[0]) || !field(f, fn, 13, 19, &c[1]) || !field(f, fn, 20, 26, &c[2])) {
        countObject();
        return badField(line, rd.file);
      }
      // Coordinates are integers in units of 0.00001 of a cell edge: 12345 is 0.12345. The matrix
      // m then turns the fractions into x, y and z.
      double fractional[3] = {c[0] * 0.00001, c[1] * 0.00001, c[2] * 0.00001}, x[3];
      dbgrco(m, fractional, x);
      a->x = x[0];
      a->y = x[1];
      a->z = x[2];
      filled++;
      if (bug)
        wrou("ATOM   %4d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", filled, atna2pdb(a), a->altLoc,
             s.re->name, s.ml->type, s.re->number, s.re->ins, a->x, a->y, a->z, a->occ, a->bfac);
    }
  }
  return 1;
}

// The connectivity fields: the first nat give each atom's partner, the
// rest come in pairs; -1 after an error.
int connectivity(Reader& rd, S_READSKEL& s, long ncon) {
  // Field width depends on the atom count, as two digits reach only to atom 99.
  size_t width = s.nat <= 99 ? 2 : 3;
  long taken = 0;
  // Declared outside the line loop because a pair may be split over two lines. The empty mark is
  // -1, since 0 is a valid field value.
  long first = -1;  // the first field of a pair
  bool bug = settingOn("l_bug");
  for (; taken < ncon && rd.at < rd.lines.size(); rd.at++) {
    const char* l = rd.lines[rd.at];
    size_t n = std::strlen(l);
    int line = static_cast<int>(rd.at + 1);
    if (bug) wrou(" @conn> n=%d |%s|\n", static_cast<int>(n / width), l);
    for (size_t k = 0; k < n / width && taken < ncon; k++, taken++) {
      long v = 0;
      if (!field(l, n, k * width + 1, (k + 1) * width, &v)) {
        countObject();
        return wrer("[3492] reading CONNECTIVITY field in line %d of file %s\n%s", line, rd.file, l), -1;
      }
      // Checked before use, because v - 1 becomes an atom index below; 0 is allowed and means no
      // partner.
      if (v < 0 || v > s.nat) {
        countObject();
        return wrer("[3491] out-of-range atom number in bond descr.in line %d of file %s\n%s", line, rd.file, l), -1;
      }
      // Example with three atoms and the fields 0 1 2 3 1: atom 1 has no partner, atom 2 is bonded
      // to 1 and atom 3 to 2, and the remaining pair 3 1 closes the ring.
      if (taken < s.nat) {
        if (v) skelAddBondFront(&s, static_cast<int>(taken), static_cast<int>(v - 1));
      } else if (first < 0) {
        first = v;
      } else {
        if (first && v) skelAddBondFront(&s, static_cast<int>(first - 1), static_cast<int>(v - 1));
        first = -1;
      }
    }
  }
  return 1;
}

int countMolecules(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) n++;
  return n;
}

int countAtoms(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
  return n;
}

// One entry from rd.at: 1 made, 0 passed over, -1 after an error.
int entry(Reader& rd) {
  Entry e;
  if (header(rd, &e) < 0) return -1;
  size_t n = rd.lines.size();
  if (e.nat <= 0) {
    skelWarn(" Warning> [401] no coords for  %s ... Skipping...\n", e.code.c_str());
    // Moves to the next line starting with '#', so that the caller finds a header there; the entry
    // does not count towards the number wanted.
    for (rd.at += 2; rd.at < n && rd.lines[rd.at][0] != '#';) rd.at++;
    return 0;
  }
  double m[9];
  if (!init_m3x3(m, e.values[0], e.values[1], e.values[2], e.values[3] * kDegree, e.values[4] * kDegree,
                 e.values[5] * kDegree))
    return -1;
  // Text and symmetry lines, counted by the header (at least one each).
  long text = e.text / 80 + 1, symmetry = (e.symmetry + 4) / 5 + 1;
  // header() made sure that both header lines exist, so at is at most n and the unsigned n - at in
  // the checks below cannot wrap.
  size_t at = rd.at + 2;
  if (text > 0 && static_cast<size_t>(text) > n - at) return wrer("[3488] too few lines in file %s", rd.file), -1;
  if (text > 0) at += static_cast<size_t>(text);
  if (symmetry > 0 && static_cast<size_t>(symmetry) > n - at)
    return wrer("[3489] too few lines in file %s", rd.file), -1;
  if (symmetry > 0) at += static_cast<size_t>(symmetry);
  std::string obName = rd.name ? rd.name : e.code;
  if (obName.empty()) obName = "csd";
  obName = makeVekName(obName.c_str(), 64, MKNAME_VALID | MKNAME_OBJECT);
  const char* confirmed = obNaConfirm(1, obName.c_str());
  if (!confirmed) return -1;
  obName = confirmed;
  // Looked up by the entry's code, not by the object name, which may have been given or changed.
  // Entries passed over above are not looked up; the forward search skips their blocks.
  std::string remark = rd.journal.f || rd.journal.pending ? rd.journal.remark(e.code) : "";
  long ncon = e.ncon > 0 ? e.ncon : 0;
  int nat = static_cast<int>(e.nat);
  S_READSKEL s;
  // The block holds ncon + 2 nat entries: nat terminators, one entry per
  // end of a bond.
  if (!mkReadSkeleton(&s, obName.c_str(), remark.empty() ? e.code.c_str() : remark.c_str(),
                      remark.empty() ? nullptr : remark.c_str(), nat, static_cast<int>((ncon + nat + 1) / 2)))
    return -1;
  std::snprintf(s.ml->name, sizeof s.ml->name, "m");
  // A default for atoms that atoms() does not reach; it sets the code of each atom it fills.
  for (int k = 0; k < s.nat; k++) s.atoms[k].code = sh->atomCodes ? &sh->atomCodes[0] : nullptr;
  if (e.cell) {
    S_SY* sy = NEW0(S_SY);
    if (!sy) return dtObject(s.ob, 0), -1;
    for (int k = 0; k < 3; k++) sy->cell[k] = static_cast<float>(e.values[k]);
    for (int k = 3; k < 6; k++) sy->cell[k] = static_cast<float>(e.values[k] * kDegree);
    std::snprintf(sy->group, sizeof sy->group, "%s", e.symbol.c_str());
    sy->number = static_cast<int32_t>(e.group);
    sy->z = static_cast<int32_t>(e.z);
    sy->valid = true;
    s.ob->symmetry = sy;
  }
  // Moved only now, past header, text and symmetry lines; atoms() and connectivity() go on from
  // rd.at and leave it after the entry.
  rd.at = at;
  if (atoms(rd, s, m) < 0) return -1;
  if (ncon > 0 && connectivity(rd, s, ncon) < 0) return -1;
  endReadObject(s.ob, rd.simple, false, nullptr);
  if (settingOn("l_info")) {
    S_OB* ob = s.ob;
    int molecules = countMolecules(ob);
    std::string shown = std::string(ob->name) + ".";
    std::string source = urlShown(rd.file);
    if (std::strlen(ob->origName) > 11)
      wrou(" Info> object  a_%-9s (%-.10s..; %d molecule%s with %d atoms,spg#%3d) loaded from  %s\n", shown.c_str(),
           ob->origName, molecules, molecules == 1 ? "" : "s", countAtoms(ob), static_cast<int>(e.group),
           source.c_str());
    else
      wrou(" Info> object  a_%-9s (%-12s; %d molecule%s with %d atoms,spg#%3d) loaded from  %s\n", shown.c_str(),
           ob->origName, molecules, molecules == 1 ? "" : "s", countAtoms(ob), static_cast<int>(e.group),
           source.c_str());
  }
  return 1;
}

// The data file's name with the extension ".jnl".
std::string journalName(const char* file) {
  std::string s = file;
  size_t slash = s.rfind('/');
  size_t dot = s.rfind('.');
  // A dot counts as an extension only after the last slash: "a/b.dat" gives "a/b.jnl", but "a.d/b"
  // gives "a.d/b.jnl".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
  return s + ".jnl";
}

}  // namespace rdcsd

int rdCsd(const char* name) {
  using namespace rdcsd;
  // Atom codes come from the libraries, loaded first when missing.
  if (!sh || vknolb(1, 0)) return 0;
  Reader rd;
  rd.name = name;
  rd.simple = gecmop(cm_simple) != 0;
  long long start = 0, wanted = -1;  // -1: all entries
  if (S_CMWD* w = geopar(cm_number, WD_IARRAYCONST)) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
    long long from = a && a->size > 0 ? a->pt[0] : 1;
    start = from < 1 ? 1 : from;
    wanted = 1;
    // The array is an inclusive range: {5, 8} starts at entry 5 and wants 4, {5} wants 1.
    if (a && a->size > 1) wanted = a->pt[1] - from + 1 < 1 ? 1 : a->pt[1] - from + 1;
  } else if (S_CMWD* n = geopar(cm_number, WD_INTCONST)) {
    start = n->code < 1 ? 1 : n->code;
    wanted = gecmii(1);
  } else {
    wanted = gecmii(-1);
    start = gecmii(0);
  }
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".dat", nullptr, "CSD FDAT-file") || !sh->gbfibf) return 0;
  rd.file = sh->gbfina;
  rd.journal.name = journalName(rd.file);
  const char* jnl = rd.journal.name.c_str();
  if (pageMayReadQuietly(jnl) && access(jnl, R_OK) == 0) rd.journal.f = fmopen(jnl);
  if (rd.journal.f) {
    rd.journal.opened = true;
    if (settingOn("l_info")) wrou(" Info> remark names will be looked up in the journal file  %s\n", jnl);
  }
  // Lower-cases the data before the line pointers are taken; the journal is left as it is, which
  // is why its codes are compared without regard to case.
  bftolw();
  // The buffer holds the lines as strings one after another, each ended by a null, so the step is
  // the length plus one.
  for (char *p = sh->gbfibf, *end = p + sh->gbfiln; p < end; p += std::strlen(p) + 1) rd.lines.push_back(p);
  if (start > 0) {
    long long seen = 0;
    while (rd.at < rd.lines.size() && !(rd.lines[rd.at][0] == '#' && ++seen == start)) rd.at++;
  }
  int made = 0;
  while (rd.at < rd.lines.size() && (wanted < 0 || made < wanted) && !sh->interruptRequest) {
    int r = entry(rd);
    // An error ends the whole read with 0; objects finished from earlier entries are not removed
    // here.
    if (r < 0) return bclose(0, nullptr), 0;
    made += r;
  }
  rd.journal.close();
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = made;
  // found is never negative, so this test also implies made > 0 and the percentage cannot divide
  // by zero.
  if (rd.journal.opened && rd.journal.found < made)
    skelWarn(" Warning> [402] the journal and DAT-files (%s and %s) seem not to be matching (%.1f%% names found)\n", jnl,
         rd.file, 100.0 * rd.journal.found / made);
  // Clears the request that may have ended the loop, so that it does not carry over beyond this
  // read.
  sh->interruptRequest = 0;
  // A single object was already reported by entry() when l_info is on, so the summary is left out.
  if (made == 1) return bclose(0, nullptr);
  return bclose(0, " Info> %d objects loaded from  %s", made, rd.file);
}
