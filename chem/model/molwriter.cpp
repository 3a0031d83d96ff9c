// The Molfile and SD writer: chemAsString renders one chemical as a V2000
// record in fixed columns, with the published property lines (APO, CHG,
// ISO, SUB, RAD, RGP, ALS), the system's own lines (ZZ tags, ZZL sites),
// "M  END", the R-group query wrapper around a chemical with R-group
// definitions, and SD data items. Each line is formatted in one fixed
// buffer and appended; CHG, ISO and SUB entries go eight to a line. A
// chemical whose counts do not fit the counts line's three columns is
// refused: a widened line could not be read back.
#include "chem/model/molwriter.h"

#include <cmath>  // for std::lround

#include "base/values/kivarray.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/ph4types.h"  // for isPh4Element
#include "chem/model/chemdata.h"
#include "chem/model/elements.h"

// Turns a chemical into record text in one forward pass over a growing string. chemAsString first
// checks all counts, R-group members included, then a Writer emits header, counts, atoms, bonds,
// texts and properties in that order. The order matters: the atom pass also collects the radical
// entries and the R-label count that the property lines use later. R-group members go back through
// chemAsString as records of their own. Stored indices start at 0 and become numbers from 1 in the
// text.
void (*molWriterClock)(std::tm* out) = nullptr;

namespace molwriter_cpp {

// The largest count the counts line's three columns hold.
constexpr int kMaxCount = 999;
// Property entries on one line.
constexpr int kPerLine = 8;
const char* const kSitePrefix = "_SITE_";

// Splits the texts in two: those with the prefix go out as ZZL lines, the rest as sketch texts.
// textCount, texts and ownLines must all use this same test, or the counts line would disagree
// with the entries that follow.
bool isSite(const S_TEXT_ENTRY& t) { return t.text.startsWith(kSitePrefix, CaseSensitive); }
bool isRLabel(int e) { return e >= EL_RGROUP && e <= EL_R19; }

// The table's two-column symbol; blanks for a code outside the table.
const char* symbol(int e) { return e >= 0 && e < EL_COUNT ? Elements[e].symbol : "  "; }

// The Molfile charge code of a charge in twelfths.
int get_charge_as_char(int charge) {
  // The division drops fractions, so a charge of 6 twelfths gives code 0 and 12 gives code 3.
  // Charges beyond three units also give 0 here; their value is carried by the CHG line, when that
  // is written.
  switch (charge / 12) {
    case 3: return 1;
    case 2: return 2;
    case 1: return 3;
    case -1: return 5;
    case -2: return 6;
    case -3: return 7;
    default: return 0;
  }
}

// Exchanges parities 1 and 2 and passes other values through, so applying it twice gives the first
// value back.
int swapStereo(int parity) { return parity == 1 ? 2 : parity == 2 ? 1 : parity; }

// A text on one line: line ends become blanks, so that no text can end its
// line early and start a line of its own.
KivString oneLine(const KivString& text) {
  KivString out = text;
  // Each character is replaced separately, so a carriage return and line feed pair leaves two
  // blanks and the length stays the same.
  out.replace('\n', ' ');
  out.replace('\r', ' ');
  return out;
}

void headerTime(std::tm* out) {
  if (molWriterClock) {
    molWriterClock(out);
    return;
  }
  std::time_t now = std::time(nullptr);
  localtime_r(&now, out);
}

// Counts only the texts that texts() writes, at two lines each; a null chemical or one without a
// text list gives 0.
int textCount(const ChemicalData* d) {
  int n = 0;
  if (d && d->texts)
    for (int i = 0; i < d->texts->count; ++i) n += !isSite((*d->texts)[i]);
  return n;
}

// Every count of the record and of its R-group members fits three columns.
bool countsFit(const ChemicalData* d) {
  if (!d) return true;
  if (d->nAtoms() > kMaxCount || d->nBonds() > kMaxCount || textCount(d) > kMaxCount) return false;
  if (d->atomLists && d->atomLists->count > kMaxCount) return false;
  // Descends into the members before any output exists, so one oversized member refuses the whole
  // record rather than leaving a gap inside the wrapper.
  for (int r = 0; r < d->rgroups.size(); ++r)
    for (int m = 0; m < d->rgroups[r].size(); ++m)
      if (!countsFit(d->rgroups[r][m].data())) return false;
  return true;
}

// Holds the state of a single record. The counters and the radicals text only grow, so a Writer
// serves one call of record() and is then dropped.
struct Writer {
  Writer(ChemicalData* data, unsigned f) : d(data), flags(f), nl(ChemicalData::newline) {}

  // May be null. header, counts, rgroupFile and record test for that; the other methods rely on
  // record having tested it.
  ChemicalData* d;
  unsigned flags;
  const char* nl;
  KivString out = KivString("");
  KivString radicals = KivString("");  // " %3d %3d" entries of the RAD line
  int nRadicals = 0, nApo = 0, nRLabels = 0;

  bool rgroupFile() const { return d && !d->rgroups.isEmpty(); }

  void header() {
    KivString first;
    // A chemical without a name shows its formula on the first line; a null chemical leaves that
    // line empty, so the header still has three lines.
    if (d) first = d->name.isEmpty() ? d->formula(false, false) : oneLine(d->name);
    std::tm t{};
    headerTime(&t);
    out += first;
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the remainder: a tm_year of
    // 107 prints as 07.
    out.appendf(64, "%s  ORVANTA %02d%02d%02d%02d%02d%dD%s", nl, t.tm_mon + 1, t.tm_mday,
                t.tm_year % 100, t.tm_hour, t.tm_min, d ? d->dim() : 0, nl);
    if (d) out += oneLine(d->comment);
    out += nl;
  }

  void counts() {
    int lists = d && d->atomLists ? d->atomLists->count : 0;
    int chiral = d && (d->flags & CH_CHIRAL) ? 1 : 0;
    out.appendf(64, "%3d%3d%3d  0%3d%3d  0  0  0  0999 V2000%s", d ? d->nAtoms() : 0,
                d ? d->nBonds() : 0, lists, chiral, textCount(d), nl);
  }

  void atoms() {
    for (int i = 0; i < d->nAtoms(); ++i) {
      const S_KIV_AT& a = d->atom(i);
      const int e = a.element();
      const int parity = (flags & MOL_PARITIES) ? swapStereo(a.parity) : 0;
      const int charge = get_charge_as_char(a.common.charge);
      if (flags & MOL_SHORT_LINES)
        out.appendf(96, "%10.4f%10.4f%10.4f %-3s%2d%3d%3d%s", a.x, a.y, a.z, symbol(e),
                    a.massDiff, charge, parity, nl);
      else
        out.appendf(96, "%10.4f%10.4f%10.4f %-3s%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%s", a.x,
                    a.y, a.z, symbol(e), a.massDiff, charge, parity, int(a.common.hCount), 0, 0,
                    0, 0, 0, 0, 0, 0, nl);
      // Collected here to save a second pass, and written by properties() once the number of
      // entries is known. Atom 7 with radical value 2 adds "   7   2".
      if (int radical = int((a.flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT)) {
        radicals.appendf(16, " %3d %3d", i + 1, radical);
        ++nRadicals;
      }
      nApo += (a.flags & AT_APO) != 0;
      nRLabels += isRLabel(e);
    }
  }

  void bonds() {
    for (int i = 0; i < d->nBonds(); ++i) {
      const S_BO& b = d->bond(i);
      const int a1 = b.atomA + 1, a2 = b.atomB + 1, type = b.type, stereo = b.stereo;
      // The long form has all seven fields. The short form ends after the stereo field and drops
      // that too when it is 0, giving lines of 12 or 9 characters for numbers that fit their
      // columns.
      if (!(flags & MOL_SHORT_LINES))
        out.appendf(64, "%3d%3d%3d%3d%3d%3d%3d%s", a1, a2, type, stereo, 0, int(b.topology), 0,
                    nl);
      else if (stereo)
        out.appendf(32, "%3d%3d%3d%3d%s", a1, a2, type, stereo, nl);
      else
        out.appendf(32, "%3d%3d%3d%s", a1, a2, type, nl);
    }
  }

  void texts() {
    if (!d->texts) return;
    for (int i = 0; i < d->texts->count; ++i) {
      const S_TEXT_ENTRY& t = (*d->texts)[i];
      if (isSite(t)) continue;
      out.appendf(32, "%10.4f%10.4f%s", t.x, t.y, nl);
      out += oneLine(t.text);
      out += nl;
    }
  }

  // The entries of atoms whose value is not 0, grouped eight to a line.
  template <class Value>
  void grouped(const char* tag, Value value) {
    // pending holds the entries of the line being filled, block the finished lines. value returns
    // whether the atom gets an entry and sets the number to print.
    KivString pending(""), block("");
    int count = 0;
    for (int i = 0; i < d->nAtoms(); ++i) {
      int v = 0;
      if (!value(d->atom(i), v)) continue;
      char entry[32];
      std::snprintf(entry, sizeof entry, " %3d %3d", i + 1, v);
      ChemicalData::process_property(entry, tag, count, kPerLine, pending, block);
    }
    // Writes the last, partly filled line. With ten entries the first eight have gone out as a
    // full line and 10 % 8 = 2 remain; with none or exactly eight, nothing is left to write.
    if (count % kPerLine) {
      ChemicalData::prop_as_string(count % kPerLine, tag, pending);
      block += pending;
    }
    out += block;
  }

  void ownLines() {
    const int n = d->nAtoms();
    for (int i = 0; i < n; ++i)
      if (!d->atom(i).text.isEmpty()) {
        out.appendf(16, "M  ZZC%4d ", i + 1);
        out += oneLine(d->atom(i).text);
        out += nl;
      }
    KivString marked("");
    // The blank goes before each number but the first, so atoms 3 and 8 give "3 8".
    for (int i = 0; i < n; ++i)
      if (d->atom(i).flags & AT_MARKED) marked.appendf(8, marked.isEmpty() ? "%d" : " %d", i + 1);
    if (!marked.isEmpty()) {
      out += "M  ZZS ";
      out += marked;
      out += nl;
    }
    for (int i = 0; i < n; ++i) {
      const S_KIV_AT& a = d->atom(i);
      if (isPh4Element(a.element()) && a.partialCharge != 0)
        out.appendf(48, "M  ZZB%4d %f%s", i + 1, double(a.partialCharge), nl);
    }
    for (int i = 0; i < n; ++i)
      if (d->atom(i).mapNum) out.appendf(32, "M  ZZM%4d %d%s", i + 1, int(d->atom(i).mapNum), nl);
    // Once the flag is set every atom gets a line, zero charges included, unlike the ZZB lines
    // above, which skip zeros.
    if (d->flags & CH_HAS_CHARGES)
      for (int i = 0; i < n; ++i)
        out.appendf(48, "M  ZZQ%4d %f%s", i + 1, double(d->atom(i).partialCharge), nl);
    for (int i = 0; i < n; ++i) {
      const S_KIV_AT& a = d->atom(i);
      // The tolerance is stored in hundredths: 150 is written as 1.500000.
      if (isPh4Element(a.element()) && a.tolerance)
        out.appendf(48, "M  ZZK%4d %f%s", i + 1, a.tolerance / 100.0, nl);
    }
    for (int i = 0; i < d->nBonds(); ++i)
      if (d->bond(i).type == BT_DISTANCE)
        out.appendf(64, "M  ZZP%4d %4s%s", i + 1, d->bond(i).dpropToString().data(), nl);
    // The number on this line is the position in atomEx, counted from 1.
    for (int i = 0; i < d->atomEx.size(); ++i)
      out.appendf(96, "M  ZZE%4d %s%s", i + 1, d->atomEx[i].toString().data(), nl);
    if (d->texts)
      for (int i = 0; i < d->texts->count; ++i) {
        const S_TEXT_ENTRY& t = (*d->texts)[i];
        if (!isSite(t)) continue;
        out.appendf(48, "M  ZZL%10.4f%10.4f ", t.x, t.y);
        out += KivString::dress(t.text.data(), true);
        out += nl;
      }
  }

  void rgpLine() {
    // nRLabels comes from atoms(), which must have run on the same chemical; the count has to
    // stand before the entries on the line.
    if (!nRLabels) return;
    out.appendf(16, "M  RGP%3d ", nRLabels);
    const int n = d->nAtoms();
    for (int i = 0; i < n; ++i) {
      const int e = d->atom(i).element();
      if (!isRLabel(e)) continue;
      // The label's number is its distance from EL_RGROUP: atom 5 with element EL_RGROUP + 2 gives
      // "  5   2".
      out.appendf(16, "%3d %3d", i + 1, e - EL_RGROUP);
      if (i != n - 1) out.append(' ');
    }
    out += nl;
  }

  void listLines() {
    if (!d->atomLists) return;
    for (int k = 0; k < d->atomLists->count; ++k) {
      const S_ALS& l = (*d->atomLists)[k];
      out.appendf(32, "M  ALS %3d%3d %c ", int(l.atom), int(l.count), l.listKind ? 'F' : 'T');
      // At most 16 items are written, whatever the stored count. Each takes four columns, a
      // two-column symbol and two blanks.
      for (int j = 0; j < l.count && j < 16; ++j) {
        out += symbol(l.items[j].element);
        out += "  ";
      }
      out += nl;
    }
  }

  void properties() {
    if (!(flags & MOL_NO_APO_CHG))
      for (int i = 0; i < d->nAtoms(); ++i)
        if (d->atom(i).flags & AT_APO) out.appendf(32, "M  APO%3d %3d %3d%s", 1, i + 1, 1, nl);
    ownLines();
    rgpLine();
    listLines();
    if (!(flags & MOL_NO_APO_CHG))
      grouped("CHG", [](const S_KIV_AT& a, int& v) {
        // Twelfths to whole charges: 24 is written as 2, -12 as -1.
        v = a.common.charge / 12;
        return a.common.charge != 0;
      });
    grouped("ISO", [](const S_KIV_AT& a, int& v) {
      int e = a.element();
      double w = e >= 0 && e < EL_COUNT ? Elements[e].avgWeight : 0;
      // ISO lines carry the absolute mass, while the atom line carries the difference. Carbon with
      // massDiff 1 gives 12 + 1 = 13, its average weight being rounded first.
      v = a.massDiff + int(std::lround(w));
      return a.massDiff != 0;
    });
    grouped("SUB", [](const S_KIV_AT& a, int& v) {
      v = a.common.subst;
      return a.common.subst != 0;
    });
    if (nRadicals) {
      out.appendf(16, "M  RAD%3d", nRadicals);
      out += radicals;
      out += nl;
    }
    queryAtoms();
  }

  // Query atoms that the atom and property lines cannot express go as
  // their bracket SMARTS.
  void queryAtoms() {
    for (int i = 0; i < d->nAtoms(); ++i) {
      KivString sm = d->at_sm(i, 0, nullptr);
      // A bracket alone is not enough; the SMARTS must also hold a logical operator. "[N+]" is
      // passed over, "[#6;D3]" gets a line.
      if (sm[0] != '[' || sm.find_first_of(KivString("!;&,")) < 0) continue;
      out.appendf(16, "M  ZLS%4d ", i + 1);
      out += sm;
      out += nl;
    }
  }

  void record() {
    if (rgroupFile()) {
      out += "$MDL";
      out += nl;
      out += "$MOL";
      out += nl;
      out += "$HDR";
      out += nl;
    }
    if (flags & MOL_HEADER) header();
    if (rgroupFile()) {
      out += "$END HDR";
      out += nl;
      out += "$CTAB";
      out += nl;
    }
    counts();
    // A null chemical gets only the zero counts line and "M  END", besides the header if asked
    // for.
    if (d) {
      atoms();
      bonds();
      texts();
      properties();
    }
    out += "M  END";
    out += nl;
    if (rgroupFile()) rgroups();
  }

  // Continues the wrapper that record() opened: the first line closes the "$CTAB" of the main
  // structure, so this must follow its "M  END".
  void rgroups() {
    out += "$END CTAB";
    out += nl;
    for (int r = 0; r < d->rgroups.size(); ++r) {
      out += "$RGP";
      out += nl;
      out.appendf(16, "%4d%s", r + 1, nl);
      const GVector<Chemical>& members = d->rgroups[r];
      for (int m = 0; m < members.size(); ++m) {
        out += "$CTAB";
        out += nl;
        // Flags 0 give a member long lines, zero parities, its APO and CHG lines and no header of
        // its own.
        out += chemAsString(members[m].data(), 0, nullptr);
        out += "$END CTAB";
        out += nl;
      }
      out += "$END RGP";
      out += nl;
    }
    out += "$END MOL";
    out += nl;
  }

  void items(const GVector<S_CHEM_PROP>& list) {
    for (int i = 0; i < list.size(); ++i) {
      out += ">  <";
      out += list[i].first;
      out += ">";
      out += nl;
      out += list[i].second.toString();
      out += nl;
    }
  }
};

}  // namespace molwriter_cpp

KivString chemAsString(ChemicalData* data, unsigned flags, GVector<S_CHEM_PROP>* items) {
  using namespace molwriter_cpp;
  // Tested before anything is written, so a caller gets either a whole record or the null string,
  // not a partial one.
  if (!countsFit(data)) return KivString();
  Writer w(data, flags);
  w.record();
  if (items) w.items(*items);
  return w.out;
}

KivString ChemicalData::asString(unsigned flags, GVector<S_CHEM_PROP>* items) {
  return chemAsString(this, flags, items);
}

// Adds one entry and moves a full line to block. count runs on over all lines and must start at 0;
// the caller writes the remainder itself, as grouped does.
void ChemicalData::process_property(const char* entry, const char* tag, int& count, int perLine,
                                    KivString& pending, KivString& block) {
  pending += entry;
  ++count;
  if (count % perLine) return;
  prop_as_string(perLine, tag, pending);
  block += pending;
  // Emptied because prop_as_string has turned it into the finished line; otherwise the next line
  // would repeat these entries.
  pending = "";
}

// Rewrites pending in place from bare entries to a whole line, so it may run only once per batch.
// n must match the entries held: tag CHG with two entries gives "M  CHG  2   3   1   7  -1".
void ChemicalData::prop_as_string(int n, const char* tag, KivString& pending) {
  KivString line("");
  line.appendf(16, "M  %3s%3d", tag, n);
  line += pending;
  line += newline;
  pending = line;
}
