// The PDB writer shPdb: chain identifiers made unique among the polymers,
// the header records (HEADER to CRYST1), one ATOM/HETATM line per atom with
// N-terminal atoms held over and C-terminal groups merged into the residue
// before, and the END line; the disulphide records (shSSbond2) and listing
// (shSSbond); the residue-name substitution stfxlere. Every record is
// upper-cased whole and written through the output channel in blocks.
#include "engine/io/write/shpdb.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/values/fixednumber.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/showlines.h"  // ceatna
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/reshelp.h"
#include "engine/util/strhelp.h"

namespace shpdb {

// Compared with classIndex of a residue's type. Classes outside HETATM, METAL and WATER, the
// unknown one included, give ATOM lines.
enum { CLASS_AMINO = 0, CLASS_HETATM = 1, CLASS_NUCL = 2, CLASS_NTER = 5, CLASS_CTER = 6, CLASS_METAL = 10,
       CLASS_WATER = 11, CLASS_UNKNOWN = 13 };
// Helix codes are positions 1 to 10 of this string; a code's first
// position is its helix class.
const char kSsCodes[] = "?HWIYGLLTBPE_";
// Degrees in one radian; writeCryst needs it because the cell angles are stored in radians.
const double kDegrees = 57.29577951308232;
// Output is handed to the channel in blocks of about this size.
const size_t kBlock = 32768;

// A residue without a type counts as CLASS_UNKNOWN, so callers can compare classes without testing
// rety.
int residueClass(const S_RE* re) { return re->rety ? re->rety->classIndex : CLASS_UNKNOWN; }

// The type's name goes before the residue's own, which serves when there is no type. Sequence,
// secondary structure and disulphide records use this; atom lines take the residue's own name.
const char* typeName(const S_RE* re) { return re->rety ? re->rety->name : re->name; }

// Judged from the first two residues, because a chain may open with a terminal group whose class
// is neither amino nor nucleic. The residue list runs on into the next molecule, so the second one
// counts only if it still belongs to ml.
bool isPolymer(const S_ML* ml) {
  const S_RE* r = ml->firstRes;
  if (!r) return false;
  int c = residueClass(r);
  if (c == CLASS_AMINO || c == CLASS_NUCL) return true;
  r = r->next;
  if (!r || r->ml != ml) return false;
  c = residueClass(r);
  return c == CLASS_AMINO || c == CLASS_NUCL;
}

// A character field: blank for none.
char field(char c) { return c ? c : ' '; }

// The pairs of TOOLS.writePdbRenameRes, read once per call.
struct Renames {
  // Old name and new name, in the order of the variable's text; with a duplicate old name the
  // first pair wins.
  std::vector<std::pair<std::string, std::string>> pairs;
  // Leaves the list empty, and so names unchanged, when the variable is missing, is not a string,
  // is empty or starts with "#".
  void load() {
    pairs.clear();
    int type = 0;
    const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue("TOOLS.writePdbRenameRes", &type));
    if (!v || type != WD_STRING || !v->vu || !v->vu[0] || v->vu[0] == '#') return;
    std::string all(v->vu);
    size_t at = 0;
    // The text "aaa,bbb;ccc,ddd" gives entries at 0 and 8. The last entry sets at to size + 1,
    // which ends the loop; a closing ";" just yields one empty entry, which has no comma and is
    // dropped.
    while (at <= all.size()) {
      size_t end = all.find(';', at);
      if (end == std::string::npos) end = all.size();
      std::string entry = all.substr(at, end - at);
      // Split at the first comma; later commas stay in the new name, and blanks are not trimmed.
      size_t comma = entry.find(',');
      if (comma != std::string::npos) pairs.emplace_back(entry.substr(0, comma), entry.substr(comma + 1));
      at = end + 1;
    }
  }
  // Exact, case-sensitive match. The result points into pairs or is the argument itself, so it
  // holds only while both live and pairs is unchanged.
  const char* apply(const char* name) const {
    for (const auto& p : pairs)
      if (p.first == name) return p.second.c_str();
    return name;
  }
};

// A name made exactly width characters long, into out (width + 1 bytes).
void fixedWidth(const char* name, int width, char* out) {
  // Longer names are cut and shorter ones padded on the right: with width 3, "zn" becomes "zn "
  // and "abcd" becomes "abc".
  int n = 0;
  for (; n < width && name[n]; n++) out[n] = name[n];
  for (; n < width; n++) out[n] = ' ';
  out[width] = 0;
}

// One record being composed; every put stays inside the buffer.
struct Line {
  char b[256];
  // Stays at 255 or less, which leaves emit a byte for the terminator.
  int n = 0;
  // Text beyond the room left is dropped silently; a full buffer makes further puts do nothing.
  void put(const char* s, int len) {
    if (len > static_cast<int>(sizeof b) - 1 - n) len = static_cast<int>(sizeof b) - 1 - n;
    if (len > 0) std::memcpy(b + n, s, static_cast<size_t>(len));
    if (len > 0) n += len;
  }
  void str(const char* s) { put(s, static_cast<int>(std::strlen(s))); }
  void chr(char c) { put(&c, 1); }
  // The format attribute counts the hidden this as argument 1, hence 2 and 3.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    int k = std::vsnprintf(b + n, sizeof b - static_cast<size_t>(n), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so n is capped at what really
    // fits; a negative error result leaves the line as it was.
    if (k > 0) n = std::min(n + k, static_cast<int>(sizeof b) - 1);
  }
  // %<width>d of a value that fits a long long.
  void integer(long long v, int width) {
    char d[24];
    int k = 0;
    // Negating in unsigned arithmetic keeps the smallest long long defined, where -v would
    // overflow.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Digits come out last first and are put in reverse below. The do loop gives 0 its one digit.
    // For -42 in width 5, d holds "24-", two blanks go first and the line gets "  -42". A value
    // wider than the field is written whole.
    do {
      d[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) d[k++] = '-';
    for (int pad = width - k; pad > 0; pad--) chr(' ');
    while (k) chr(d[--k]);
  }
  // %<width>.<decimals>f, as printf gives it.
  void fixed(double v, int width, int decimals) {
    char d[FIXED_ROOM + 16];
    put(d, formatFixed(d, v, decimals, width));
  }
};

// The state of one shPdb call.
struct PdbCall {
  int slot = 0;
  // The bit of slot in the selMask of objects, molecules, residues and atoms.
  uint32_t mask = 1;
  // virt lets virtual atoms through, charge puts charge and radius in place of occupancy and B
  // factor, exact keeps the stored atom names, field takes residue names and numbers from the
  // atoms' named values, and sort orders the atoms of each residue.
  bool virt = false, charge = false, exact = false, field = false, sort = false;
  // The two warned flags limit each warning to one per call. quit is set once the channel refuses
  // output; the loops over molecules and residues test it to stop early.
  bool warn = false, serialWarned = false, numberWarned = false, quit = false;
  int serial = 1;
  // Atom lines so far; decides on the END line and is handed back to the caller of shPdb.
  int written = 0;
  Renames renames;
  std::vector<S_OB*> objects;
  // Finished records not yet given to the channel; whoever writes to the channel by another way
  // must flush first to keep the order.
  std::string out;
  // table holds the atoms about to be written under one residue name, held the N-terminal atoms
  // waiting for the next residue.
  std::vector<S_AT*> table, held;

  // The record upper-cased, with its newline, into the pending output.
  void emit(Line& l) {
    l.b[l.n] = 0;
    sttoup(l.b);
    out.append(l.b, static_cast<size_t>(l.n));
    out.push_back('\n');
    // Checked after a whole record, so a block never ends in the middle of one.
    if (out.size() >= kBlock) flush();
  }
  void flush() {
    // The text goes through "%s" so that a percent sign in a name is not read as a format. After a
    // refusal the pending text is dropped.
    if (!out.empty() && !quit && wrou("%s", out.c_str())) quit = true;
    out.clear();
  }
  // A residue number that fits the 4 columns: above 9999 modulo 10000.
  int resNumber(int n) {
    // Negative numbers also pass unchanged; 10023 is written as 23.
    if (n <= 9999) return n;
    if (warn && !numberWarned) wrwarn(" Warning> PDB residue numbers above 9999 are written modulo 10000\n");
    numberWarned = true;
    return n % 10000;
  }
  int nextSerial() {
    // The counter itself runs on past the limit and just the written value wraps: 100000 gives 0
    // and 100001 gives 1.
    int s = serial++;
    if (s <= 99999) return s;
    if (warn && !serialWarned) wrwarn(" Warning> PDB atom serial numbers above 99999 are written modulo 100000\n");
    serialWarned = true;
    return s % 100000;
  }
  // Renaming comes before the cut to three characters, so the pairs must hold full stored names.
  // buffer needs 4 bytes and is also the result; two names in one record need two buffers.
  const char* resName(const char* name, char* buffer) {
    fixedWidth(renames.apply(name), 3, buffer);
    return buffer;
  }
};

bool selected(uint32_t mask, uint32_t nodeMask) { return (nodeMask & mask) != 0; }

// ---- chain identifiers ----

void assignChains(PdbCall& c) {
  // Shared by the whole call, so identifiers are kept apart across objects too, not just within
  // one. The choice is stored in ml->chain, where the later records read it, and it stays in the
  // model after the call.
  bool used[256] = {false};
  for (S_OB* ob : c.objects)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!selected(c.mask, ml->selMask)) continue;
      // A blank or missing identifier falls back on the first letter of the molecule's name.
      char id = ml->chain && ml->chain != ' ' ? ml->chain : ml->name[0];
      if (id >= 'a' && id <= 'z') id = static_cast<char>(id - 'a' + 'A');
      if (!id) id = ' ';
      ml->chain = id;
      // W becomes blank and skips the uniqueness test. M becomes blank too, but a polymer goes on
      // with the blank as its identifier: the first keeps it, a second one gets a free letter.
      if (id == 'W') {
        ml->chain = ' ';
        continue;
      }
      if (id == 'M') id = ml->chain = ' ';
      // Other molecules neither reserve an identifier nor give way to one, so they may share a
      // polymer's letter.
      if (!isPolymer(ml)) continue;
      unsigned char u = static_cast<unsigned char>(id);
      // The first free character is taken without looking ahead: polymers A, A, B end as A, B, C,
      // since the second A has used up B. Once the 34 characters of kFree are taken, further
      // clashes share '9'.
      if (used[u]) {
        static const char kFree[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678";
        char next = '9';
        for (const char* p = kFree; *p; p++)
          if (!used[static_cast<unsigned char>(*p)]) {
            next = *p;
            break;
          }
        id = ml->chain = next;
        u = static_cast<unsigned char>(id);
        if (c.warn)
          wrwarn(" Warning> PDB chain identifier '%c' is assigned to the molecule a_%.63s.%.31s\n", id, ob->name,
                 ml->name);
      }
      used[u] = true;
    }
}

// ---- header records ----

void writeTitle(PdbCall& c, const S_OB* ob) {
  // The name, type and remark come from one object; shPdb passes the first of those selected.
  Line l;
  l.printf("HEADER                                                        %.63s", ob->name);
  c.emit(l);
  l = Line();
  l.printf("EXPDTA    %s",
           ob->type == 1 ? "X-RAY DIFFRACTION" : ob->type == 2 ? "NMR" : "THEORETICAL MODEL");
  c.emit(l);
  if (ob->type == 1) {
    l = Line();
    l.printf("REMARK   2 RESOLUTION. %4.2f ANGSTROMS.                                 ", ob->resolution);
    c.emit(l);
  }
  if (ob->type == 0) {
    const char* lines[] = {"REMARK   3                                                              ",
                           "REMARK   3 REFINEMENT.                                                  "};
    for (const char* s : lines) {
      l = Line();
      l.str(s);
      c.emit(l);
    }
    l = Line();
    l.printf("REMARK   3   PROGRAM 1                  %s                     ", sfwna);
    c.emit(l);
    l = Line();
    l.str("REMARK   3   AUTHORS 1      K.VARLOND, P.DELUNA                         ");
    c.emit(l);
  }
  if (ob->remark && ob->remark[0]) {
    l = Line();
    l.str("REMARK  76                                                              ");
    c.emit(l);
    // One record per line of the remark. A line beyond 61 characters is cut, not wrapped, and a
    // closing newline adds no empty record.
    for (const char* s = ob->remark; *s;) {
      const char* end = std::strchr(s, '\n');
      int n = end ? static_cast<int>(end - s) : static_cast<int>(std::strlen(s));
      l = Line();
      l.printf("REMARK  76 %.*s", std::min(n, 61), s);
      c.emit(l);
      if (!end) break;
      s = end + 1;
    }
  }
}

void writeSeqres(PdbCall& c) {
  std::vector<const S_RE*> names;
  for (S_OB* ob : c.objects)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!selected(c.mask, ml->selMask)) continue;
      names.clear();
      int total = 0;
      for (const S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next) {
        // total counts the amino acids of the whole molecule, while names takes the selected ones,
        // so the count in the record can exceed the names listed.
        if (residueClass(r) != CLASS_AMINO) continue;
        total++;
        if (selected(c.mask, r->selMask)) names.push_back(r);
      }
      // Thirteen names a line, the line number starting again at 1 for each molecule: 30 names
      // give lines of 13, 13 and 4. The prefix of 19 characters plus 13 times 4 makes 71, the
      // width to which a short last line is padded.
      for (size_t k = 0, line = 1; k < names.size(); line++) {
        Line l;
        l.printf("SEQRES %3d %c%5d  ", static_cast<int>(line), field(ml->chain), total);
        for (int i = 0; i < 13 && k < names.size(); i++, k++) l.printf("%-3.3s ", typeName(names[k]));
        while (l.n < 71) l.chr(' ');
        c.emit(l);
      }
    }
}

// HELIX records for the runs of helix codes, SHEET records for the runs of
// "E"; each kind counts its serials from 1, modulo 26.
void writeSecondary(PdbCall& c, bool helices) {
  int count = 0;
  char a[4], b[4];
  for (S_OB* ob : c.objects)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!selected(c.mask, ml->selMask)) continue;
      for (const S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next) {
        // The top bit of ss is masked off before comparing, here and in the search for the end of
        // the run.
        char ss = static_cast<char>(r->ss & 0x7f);
        // strchr finds the first match, so "G" gives class 5 and "L" gives 6 although it stands at
        // 7 as well. Code 0 is kept out because strchr would match the string's terminator.
        const char* at = ss ? std::strchr(kSsCodes, ss) : nullptr;
        int position = at ? static_cast<int>(at - kSsCodes) : -1;
        bool starts = helices ? position >= 1 && position <= 10 : ss == 'E';
        if (!starts) continue;
        // The run goes on while the code stays the same within the molecule, so "HHHGG" gives two
        // helix records. Selection of single residues is not looked at.
        const S_RE* last = r;
        while (last->next && last->next->ml == ml && (last->next->ss & 0x7f) == ss) last = last->next;
        int s = ++count % 26;
        char chain = field(ml->chain);
        Line l;
        c.resName(typeName(r), a);
        c.resName(typeName(last), b);
        if (helices)
          l.printf("HELIX  %3d  H%c %3s %c %4d%c %3s %c %4d%c%2d", s, static_cast<char>(s + 64), a, chain,
                   c.resNumber(r->number), field(r->ins), b, chain, c.resNumber(last->number), field(last->ins),
                   position);
        else
          l.printf("SHEET  %3d  S%c%2d %3s %c%4d%c %3s %c%4d%c%2d", s, static_cast<char>(s + 64), 1, a, chain,
                   c.resNumber(r->number), field(r->ins), b, chain, c.resNumber(last->number), field(last->ins), 0);
        c.emit(l);
        // Continues after the run; otherwise each of its residues would start a record of its own.
        r = last;
      }
    }
}

// LINK records for bonds between selected atoms of different molecules,
// the atom of the earlier molecule first.
void writeLinks(PdbCall& c) {
  for (S_OB* ob : c.objects) {
    // Position of each molecule in its object, used to tell the earlier of two bonded molecules.
    std::unordered_map<const S_ML*, int> order;
    int k = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) order[ml] = k++;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next)
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) {
          if (!selected(c.mask, a->selMask) || !a->nb) continue;
          for (S_AT** p = a->nb; *p; p++) {
            S_AT* e = *p;
            // Both ends must be selected, and bonds inside one molecule are no links.
            if (!selected(c.mask, e->selMask) || !e->re || !e->re->ml || e->re->ml == ml) continue;
            auto it = order.find(e->re->ml);
            // A bond listed by both its atoms is met twice; it is written from the later
            // molecule's side alone, which puts e, of the earlier one, first. A partner in another
            // object is not in order and is skipped.
            if (it == order.end() || it->second >= order[ml]) continue;
            char ra[4], rb[4], na[8], nb[8];
            // Both names are copied, so the first does not depend on what the second atna2pdb call
            // does.
            std::snprintf(na, sizeof na, "%s", atna2pdb(e));
            std::snprintf(nb, sizeof nb, "%s", atna2pdb(a));
            Line l;
            l.printf("LINK        %-4s%c%-3s %c%4d", na, field(e->altLoc), c.resName(e->re->name, ra),
                     field(e->re->ml->chain), c.resNumber(e->re->number));
            l.printf("                %-4s%c%-3s %c%4d", nb, field(a->altLoc), c.resName(r->name, rb),
                     field(ml->chain), c.resNumber(r->number));
            c.emit(l);
          }
        }
  }
}

void writeCryst(PdbCall& c, const S_OB* ob) {
  const S_SY* y = ob->symmetry;
  // No record without valid symmetry.
  if (!y || !y->valid) return;
  Line l;
  // The first three cell values are lengths, written as stored; the other three are angles, so a
  // stored 1.5708 comes out as 90.00.
  l.printf("CRYST1 %8.3f %8.3f %8.3f %6.2f %6.2f %6.2f %-10s %4d", y->cell[0], y->cell[1], y->cell[2],
           y->cell[3] * kDegrees, y->cell[4] * kDegrees, y->cell[5] * kDegrees, y->group, y->z);
  c.emit(l);
}

// ---- atoms ----

// The named value of the atom, or null.
const KivVariant* atomField(const S_AT* a, const char* name) {
  // An atom without extra data, or with a null map, simply has no named values. The result points
  // into the atom's own map and must not outlive a change to it.
  if (!a->extra || a->extra->fields.isNull()) return nullptr;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString(name));
  if (it == a->extra->fields.end()) return nullptr;
  return &it.value();
}

// The columns are fixed by the order and width of the puts: serial in 7 to 11, name from 13,
// residue name from 18, chain at 22, number from 23, coordinates from 31, element in 77 and 78.
// res must hold at least 3 characters, as resName leaves it.
void writeAtom(PdbCall& c, const S_AT* a, bool hetatm, const char* res, char chain, int number, char ins) {
  Line l;
  l.str(hetatm ? "HETATM" : "ATOM  ");
  l.integer(c.nextSerial(), 5);
  l.chr(' ');
  const char* name = c.exact ? a->name : atna2pdb(a);
  // At most four characters are read and the rest is padded, so the columns behind the name stay
  // in place.
  int n = static_cast<int>(::strnlen(name, 4));
  l.put(name, n);
  for (; n < 4; n++) l.chr(' ');
  l.chr(field(a->altLoc));
  l.put(res, 3);
  l.chr(' ');
  l.chr(chain);
  l.integer(c.resNumber(number), 4);
  l.chr(field(ins));
  l.str("   ");
  l.fixed(a->x, 8, 3);
  l.fixed(a->y, 8, 3);
  l.fixed(a->z, 8, 3);
  if (c.charge) {
    l.fixed(a->charge, 6, 2);
    l.fixed(vdwRadius(a), 6, 2);
  } else {
    l.fixed(a->occ, 6, 2);
    // A B factor of exactly 0 is written as 20.00.
    l.fixed(a->bfac == 0.0f ? 20.0 : a->bfac, 6, 2);
  }
  l.str("          ");
  const char* element = mendName(a);
  int e = static_cast<int>(::strnlen(element, 2));
  // Aligned to the right: a one-letter symbol gets its blank in front.
  for (int k = e; k < 2; k++) l.chr(' ');
  l.put(element, e);
  c.emit(l);
  c.written++;
}

// Selection is tested on the atom itself, so a selected residue can still give no lines.
bool writable(const PdbCall& c, const S_AT* a) {
  return selected(c.mask, a->selMask) && (c.virt || !isVirtual(a));
}

// With the field keyword: residue name and number from the atoms' named
// values, in stored order.
void writeFieldMolecule(PdbCall& c, const S_ML* ml) {
  // One insertion code, that of the first residue, serves the whole molecule.
  char ins = ml->firstRes ? ml->firstRes->ins : 0;
  char res[4];
  for (const S_RE* r = ml->firstRes; r && r->ml == ml && !c.quit; r = r->next) {
    if (!selected(c.mask, r->selMask)) continue;
    for (const S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) {
      if (!writable(c, a)) continue;
      // An atom without this value is written as residue "RES" and as HETATM; one that has it gets
      // an ATOM line.
      const KivVariant* v = atomField(a, "_RES_");
      // Keeps the string alive while its c_str is used below.
      KivString text = v ? v->toString() : KivString();
      c.resName(v ? text.c_str() : "RES", res);
      const KivVariant* num = atomField(a, "_RESNUM_");
      bool ok = true;
      // A missing value, or one that does not convert, gives residue number 0.
      long long number = num ? num->toInt(&ok) : 0;
      if (!ok) number = 0;
      writeAtom(c, a, v == nullptr, res, field(ml->chain), static_cast<int>(number), ins);
    }
  }
}

void writeTable(PdbCall& c, const S_RE* naming, int cls, char chain) {
  // ceatna takes pointers to the atom pointers. The stable sort keeps atoms it holds equal in
  // stored order, and held atoms are sorted in with the others.
  if (c.sort)
    std::stable_sort(c.table.begin(), c.table.end(),
                     [](const S_AT* x, const S_AT* y) { return ceatna(&x, &y) < 0; });
  char res[4];
  c.resName(naming->name, res);
  // Decided by the class of the residue whose atoms are written, not by the one lending its name.
  bool hetatm = cls == CLASS_HETATM || cls == CLASS_METAL || cls == CLASS_WATER;
  for (const S_AT* a : c.table) writeAtom(c, a, hetatm, res, chain, naming->number, naming->ins);
}

// The atoms of one molecule: a C-terminal group under the residue before
// it, the n and hn of an N-terminal group with the next residue written.
void writeMolecule(PdbCall& c, const S_ML* ml) {
  // The residue whose name and number went to the previous group; null until the first selected
  // residue, so a C-terminal group standing first is written under its own name.
  const S_RE* naming = nullptr;
  char chain = field(ml->chain);
  c.held.clear();
  for (const S_RE* r = ml->firstRes; r && r->ml == ml && !c.quit; r = r->next) {
    if (!selected(c.mask, r->selMask)) continue;
    int cls = residueClass(r);
    const S_RE* name = cls == CLASS_CTER && naming ? naming : r;
    naming = name;
    // Held atoms lead the table and so come out under this residue's name. An N-terminal group
    // with n, hn and x before a residue with ca and c gives x under the group, then n, hn, ca, c
    // under the residue.
    c.table.assign(c.held.begin(), c.held.end());
    // Counts this residue's own atoms without the held ones. If it is 0 nothing is written, and
    // the held atoms wait for a later residue.
    size_t own = 0;
    std::vector<S_AT*> holdNext;
    for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) {
      if (!writable(c, a)) continue;
      if (cls == CLASS_NTER && (!std::strcmp(a->name, "n") || !std::strcmp(a->name, "hn"))) {
        holdNext.push_back(a);
        continue;
      }
      c.table.push_back(a);
      own++;
    }
    if (own) {
      c.held.clear();
      writeTable(c, name, cls, chain);
    }
    // Added after the write, so the group's n and hn miss its own table and reach the next one.
    c.held.insert(c.held.end(), holdNext.begin(), holdNext.end());
  }
  // Held atoms that no later residue took are written with their own.
  if (!c.held.empty() && !c.quit) {
    std::vector<S_AT*> rest;
    // Empties held before writing, so no atom is left over for a second pass.
    rest.swap(c.held);
    // Neighbouring atoms of one residue form one table, written with that residue's name and
    // class.
    for (size_t k = 0; k < rest.size();) {
      const S_RE* r = rest[k]->re;
      c.table.clear();
      while (k < rest.size() && rest[k]->re == r) c.table.push_back(rest[k++]);
      writeTable(c, r, residueClass(r), chain);
    }
  }
}

void findObjects(PdbCall& c) {
  // Slot 0 means the current object alone, whether or not its mask is set; any other slot gathers
  // every object with that bit.
  if (c.slot == 0) {
    if (sh->cuob) c.objects.push_back(sh->cuob);
    return;
  }
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (selected(c.mask, o->selMask)) c.objects.push_back(o);
}

}  // namespace shpdb

const char* stfxlere(const char* name, int width) {
  using namespace shpdb;
  // The pairs are read anew at each call, so a changed variable takes effect at once. A null name
  // counts as empty.
  Renames r;
  r.load();
  return stfxle(r.apply(name ? name : ""), width);
}

int shPdb(int slot, unsigned int flags, int* atoms) {
  using namespace shpdb;
  // Set first, so the error and header-only returns report 0 atoms.
  if (atoms) *atoms = 0;
  PdbCall c;
  // Keeps the shift below within 32 bits.
  c.slot = slot & 31;
  c.mask = 1u << c.slot;
  findObjects(c);
  if (c.objects.empty()) return wrer("[2745] no object selected in shPdb");
  c.virt = gecmop(cm_virtual);
  c.charge = gecmop(cm_charge);
  c.exact = gecmop(cm_exact);
  c.field = fncmop(cm_field);
  c.sort = (flags & PDB_WRITE_SORT) != 0;
  c.warn = settingOn("l_warn");
  c.renames.load();
  // Must come before any record is composed, since SEQRES, HELIX, LINK, SSBOND and the atom lines
  // print ml->chain.
  assignChains(c);
  if (!(flags & PDB_WRITE_ATOMS_ONLY)) {
    writeTitle(c, c.objects[0]);
    writeSeqres(c);
    writeSecondary(c, true);
    writeSecondary(c, false);
    writeLinks(c);
    // shSSbond2 writes through a buffer of its own; without this flush its SSBOND records would
    // come out ahead of the pending HEADER to LINK records.
    c.flush();
    if (!c.quit) shSSbond2(c.slot, c.slot);
    writeCryst(c, c.objects[0]);
    if (flags & PDB_WRITE_HEADER_ONLY) {
      c.flush();
      return 1;
    }
  }
  for (S_OB* ob : c.objects)
    for (S_ML* ml = ob->firstMol; ml && !c.quit; ml = ml->next) {
      if (!selected(c.mask, ml->selMask)) continue;
      if (c.field) writeFieldMolecule(c, ml);
      else writeMolecule(c, ml);
    }
  // An output without atom lines gets no END.
  if ((flags & PDB_WRITE_END) && !(flags & (PDB_WRITE_ATOMS_ONLY | PDB_WRITE_HEADER_ONLY)) && c.written)
    c.out += "END\n";
  // Writes the last block, which is below the size that makes emit flush.
  c.flush();
  if (atoms) *atoms = c.written;
  return 1;
}

// ---- disulphides ----

namespace shpdb {

// Compares names in the lower case in which they are stored; upper case appears only at output.
bool isCysSg(const S_AT* a) {
  return a->re && !std::strcmp(a->name, "sg") && !std::strcmp(a->re->name, "cys");
}

bool isSulphurCode(const S_AT* a) {
  int code = atomCode(a);
  return code == 251 || code == 252 || code == 268;
}

// The partners of an atom: the internal-coordinate bonds (bond atom and
// extra bonds) for objects of type 0, else the bond list.
std::vector<S_AT*> partners(const S_OB* ob, const S_AT* a) {
  std::vector<S_AT*> p;
  // An object of type 0 whose atom has no vk falls through to the bond list. Both lists end with a
  // null pointer and may be missing.
  if (ob->type == 0 && a->vk) {
    if (a->vk->parent) p.push_back(a->vk->parent);
    for (S_AT** q = a->vk->c2; q && *q; q++) p.push_back(*q);
    return p;
  }
  for (S_AT** q = a->nb; q && *q; q++) p.push_back(*q);
  return p;
}

// The disulphide pairs of an object, the earlier atom first; pairs where
// the partner is not a cysteine sulphur are left out unless loose (the
// listing of type-0 objects does not check the partner).
std::vector<std::pair<S_AT*, S_AT*>> disulphides(S_OB* ob, bool loose) {
  // The positions in atom order of the gathered atoms; for objects of type
  // 0, whose partners need not be cysteine sulphurs, of every atom.
  std::unordered_map<const S_AT*, int> order;
  std::vector<S_AT*> gathered;
  bool native = ob->type == 0;
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
    // Objects of type 0 are searched by atom code, others by atom and residue name.
    bool take = native ? isSulphurCode(a) : isCysSg(a);
    if (take) gathered.push_back(a);
    if (take || native) order[a] = k;
  }
  std::vector<std::pair<S_AT*, S_AT*>> pairs;
  for (S_AT* l : gathered)
    for (S_AT* o : partners(ob, l)) {
      auto it = order.find(o);
      // Keeps the pair from its earlier atom: atoms at 10 and 55 are paired when 10 is visited and
      // skipped at 55. A partner missing from order is no candidate.
      if (it == order.end() || it->second <= order[l]) continue;
      if (!loose && !isCysSg(o)) continue;
      pairs.emplace_back(l, o);
    }
  return pairs;
}

// A null residue is in no selection, which matters for loose pairs, whose partner is not checked.
bool inMask(const S_RE* r, uint32_t mask) { return r && (r->selMask & mask); }

}  // namespace shpdb

int shSSbond2(int a, int b) {
  using namespace shpdb;
  uint32_t ma = 1u << (a & 31), mb = 1u << (b & 31);
  // A call state of its own, for the renaming, number limits, warnings and buffered output.
  PdbCall c;
  c.warn = settingOn("l_warn");
  c.renames.load();
  // With slot 0 the loop runs once, for the current object, or not at all if there is none.
  for (S_OB* ob = a == 0 ? sh->cuob : sh->firstObject; ob; ob = a == 0 ? nullptr : ob->next) {
    // Numbers start again at 1 in each object.
    int serial = 1;
    for (const auto& p : disulphides(ob, false)) {
      const S_RE* r1 = p.first->re;
      const S_RE* r2 = p.second->re;
      // Either residue may be in either selection; with a equal to b both must be in the same one.
      if (!((inMask(r1, ma) && inMask(r2, mb)) || (inMask(r1, mb) && inMask(r2, ma)))) continue;
      char n1[4], n2[4];
      Line l;
      l.printf("SSBOND %3d %-4s%c %4d%c   %-4s%c %4d%c", serial++, c.resName(typeName(r1), n1),
               field(r1->ml ? r1->ml->chain : ' '), c.resNumber(r1->number), field(r1->ins),
               c.resName(typeName(r2), n2), field(r2->ml ? r2->ml->chain : ' '), c.resNumber(r2->number),
               field(r2->ins));
      c.emit(l);
    }
  }
  c.flush();
  return 1;
}

int shSSbond() {
  using namespace shpdb;
  int a = gecmsl(0);
  int second = gecmsl(-1);
  // A negative second slot is taken as slot 0.
  uint32_t ma = 1u << (a & 31), mb = 1u << ((second < 0 ? 0 : second) & 31);
  for (S_OB* ob = a == 0 ? sh->cuob : sh->firstObject; ob; ob = a == 0 ? nullptr : ob->next) {
    bool native = ob->type == 0;
    // For type 0 the partner is not checked, so the listing can show pairs that shSSbond2 leaves
    // out.
    for (const auto& p : disulphides(ob, native)) {
      const S_RE* r1 = p.first->re;
      const S_RE* r2 = p.second->re;
      if (!((inMask(r1, ma) && inMask(r2, mb)) || (inMask(r1, mb) && inMask(r2, ma)))) continue;
      // Copied because atst is called again for the second atom before the line is written.
      std::string first = atst(p.first);
      // A nonzero result from wrou ends the listing early, still with result 1.
      if (wrou(native ? " %s <--> %s\n" : " %s <--> %s \t# non-VEK ssbond\n", first.c_str(), atst(p.second)))
        return 1;
    }
  }
  return 1;
}
