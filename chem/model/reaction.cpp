// Reactions: chemicals joined side by side and the reaction drawn as one
// chemical with an arrow, the split of such a sketch back into a reaction,
// the duplicate R-group check, reaction SMILES, RXN text (the line reader
// rxn_process_line over the Molfile reader's state, the writer over
// chemAsString), the reaction packet, and the two R-group helpers of
// reaction application.
#include "chem/model/reaction.h"

#include <cstring>           // for strlen
#include <ctime>             // for the program line's time
#include <initializer_list>  // for the loops over both sides

#include "base/io/kivfd.h"
#include "base/values/kivarray.h"
#include "base/values/kivsort.h"
#include "chem/model/chemdata.h"
#include "chem/model/molreader.h"
#include "chem/model/molwriter.h"

namespace reaction_cpp {

const char* const kArrow = "_ARROW_";
constexpr uint8_t kPacketKind = 7;
constexpr int kPacketHead = 9;
// chemAsString flags of each RXN component: header lines and parities.
constexpr unsigned kRxnMolFlags = MOL_HEADER | MOL_PARITIES;

bool hasAtoms(const Chemical& c) { return c.data() && c->nAtoms() > 0; }

// A third of the mean bond length: the margin around a piece.
double margin(const ChemicalData* d) { return d->bondLength(false) / 3.0; }

// The R-group number of an atom: R1 to R19 by element, else its query
// R number; 0 for no R-group atom.
int rgroupNumber(const S_KIV_AT& a) {
  int e = a.element();
  if (e >= EL_R1 && e <= EL_R19) return e - EL_RGROUP;
  return a.common.rgroupNum;
}

// The first duplicate R-group number among the list's atoms; 0 when none.
int duplicateRgroup(const GVector<Chemical>& list) {
  bool seen[20] = {};
  for (int i = 0; i < list.size(); ++i) {
    const ChemicalData* d = list[i].data();
    for (int k = 0; d && k < d->nAtoms(); ++k) {
      int n = rgroupNumber(d->atom(k));
      if (n <= 0 || n >= 20) continue;
      if (seen[n]) return n;
      seen[n] = true;
    }
  }
  return 0;
}

void setMessage(KivString* err, const char* text) {
  if (err) *err = KivString(text);
}

// A fragment and the x of its first atom: the key of the left-to-right order.
struct Piece {
  float x = 0;
  Chemical c;
  bool operator<(const Piece& o) const { return x < o.x; }
};

void sortLeftToRight(GVector<Chemical>& list) {
  if (list.size() < 2) return;
  GVector<Piece> pieces;
  for (int i = 0; i < list.size(); ++i) {
    Piece p;
    p.c = list[i];
    p.x = hasAtoms(p.c) ? p.c->atom(0).x : 0.f;
    pieces.append(p);
  }
  kivSort(pieces, 1);
  GVector<Chemical> sorted;
  for (int i = 0; i < pieces.size(); ++i) sorted.append(pieces[i].c);
  list = sorted;
}

KivString joinSmiles(const GVector<Chemical>& list, unsigned options) {
  KivString out("");
  for (int i = 0; i < list.size(); ++i) {
    if (i > 0) out.append('.');
    const ChemicalData* d = list[i].data();
    if (d) out += d->smiles(options, -1);
  }
  return out;
}

// Each "."-separated piece read into list; false at the first failing one.
bool readSide(const KivString& text, GVector<Chemical>& list, KivString* err, unsigned options) {
  GVector<KivString> pieces = text.split('.');
  for (int i = 0; i < pieces.size(); ++i) {
    Chemical c;
    if (!c.fromSmarts(pieces[i], err, options)) return false;
    list.append(c);
  }
  return true;
}

// "$RXN" or "$MOL" at the start of the line in any letter case, followed
// by white space or the end of the line.
bool isKeyword(const KivString& line, const char* word) {
  int n = int(strlen(word));
  if (!line.startsWith(n, word, CaseInsensitive)) return false;
  if (line.length() == n) return true;
  char c = line[n];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The molecule of the reader's working records into the list its number
// selects: reactants while fewer than the announced reactants were read.
// Only the records that arrived are built; the record state is cleared for
// the next molecule.
void completeMolecule(S_KEMB& r, Reaction* reaction, KivStringVector* names) {
  GVector<Chemical>& target = r.nRead < r.nReactants ? reaction->reactants : reaction->products;
  r.nAtoms = r.atomNo;
  r.nBonds = r.bondNo;
  make_chemical(r, &target, names, true);
  r.atomNo = r.bondNo = r.listNo = 0;
  r.nAtoms = r.nBonds = r.nLists = r.nTexts = 0;
  r.props = GVector<S_CHEM_PROP>();
  r.pendingValue = KivString();
  r.comment = KivString();
  r.name = KivString();
  r.atomLists->Delete(0, r.atomLists->count);
  delete r.texts;
  r.texts = nullptr;
}

// The counts line: reactants in the first three columns, products in the
// number after the blanks behind them (0 when none); an agent count after
// that is not read.
void countsLine(S_KEMB& r, const KivString& line) {
  r.nReactants = S_KEMB::stoi(line.data(), line.length() < 3 ? line.length() : 3, nullptr);
  r.nProducts = 0;
  int pos = 3;
  while (pos < line.length() && line[pos] == ' ') ++pos;
  if (pos < line.length()) {
    const char* p = line.data() + pos;
    int n = 0;
    while (pos + n < line.length() && (p[n] == '-' || (p[n] >= '0' && p[n] <= '9')) && n < 9) ++n;
    if (n > 0) r.nProducts = S_KEMB::stoi(p, n, nullptr);
  }
  r.state = RXN_COUNTS;
  r.sectionLine = 0;
}

void startReaction(S_KEMB& r, Reaction* reaction) {
  reaction->reactants = GVector<Chemical>();
  reaction->products = GVector<Chemical>();
  r.state = RXN_SEEK;
  r.sectionLine = 0;
  r.nRead = 0;
}

void localTime(std::tm* out) {
  if (molWriterClock) {
    molWriterClock(out);
    return;
  }
  std::time_t now = std::time(nullptr);
  localtime_r(&now, out);
}

void putInt32(KivString& out, int32_t v) {
  uint32_t u = uint32_t(v);
  char b[4] = {char(u & 255), char((u >> 8) & 255), char((u >> 16) & 255), char(u >> 24)};
  out += KivString(b, 4);
}

int32_t getInt32(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return int32_t(uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 |
                 uint32_t(u[3]) << 24);
}

// Reads n chemical packets from data + offset into list; false at the
// first one that cannot be read. Each packet is held to the bytes left.
bool readPackets(const char* data, int len, int n, int& offset, GVector<Chemical>& list) {
  for (int i = 0; i < n; ++i) {
    if (len >= 0 && offset >= len) return false;
    Chemical c;
    int used = c.from_bin_packet(data + offset, len < 0 ? -1 : len - offset, 0, 0);
    if (used <= 0) return false;
    if (hasAtoms(c)) c->autoAssignChirality(nullptr, nullptr, 0, 0);
    list.append(c);
    offset += used;
  }
  return true;
}

}  // namespace reaction_cpp

// ---- joining and drawing ----

void Chemical::concat(Chemical& target, const GVector<Chemical>& list, double spacing) {
  using namespace reaction_cpp;
  int maxDim = 0;
  for (int i = 0; i < list.size(); ++i) {
    Chemical copy = list[i].makeCopy();
    if (!hasAtoms(copy)) continue;
    ChemicalData* c = copy.data();
    if (c->dim() == 0) c->nice_form(0, nullptr);
    bool targetHasData = hasAtoms(target);
    if (targetHasData) target->calcBoundaries(false);
    c->calcBoundaries(false);
    // NaN compares unequal to 0: it moves the copy like any other spacing.
    if (!(spacing == 0)) {
      double right = 0, centreT = 0;
      if (targetHasData) {
        double mt = margin(target.data());
        right = target->maxX + mt;
        centreT = ((target->minY - mt) + (target->maxY + mt)) * 0.5;
      }
      double mc = margin(c);
      double dx = spacing + right - (c->minX - mc);
      double dy = centreT - ((c->minY - mc) + (c->maxY + mc)) * 0.5;
      c->translate(dx, dy, 0, false);
    }
    if (!target.data()) target = Chemical(new ChemicalData());
    target->mergeWith(c);
    if (c->dim() > maxDim) maxDim = c->dim();
  }
  if (hasAtoms(target)) {
    target->calcConnectivity(0);
    target->setDim(maxDim, false);
  }
}

Chemical Reaction::toChemical(double spacing) const {
  using namespace reaction_cpp;
  Chemical out;
  Chemical::concat(out, reactants, spacing);
  if (hasAtoms(out)) {
    ChemicalData* d = out.data();
    d->calcBoundaries(false);
    double m = margin(d);
    S_TEXT_ENTRY arrow;
    arrow.text = kArrow;
    arrow.x = float(d->maxX + m + spacing);
    arrow.y = float(((d->minY - m) + (d->maxY + m)) * 0.5);
    d->addText(arrow);
    d->calcBoundaries(false);
  }
  Chemical::concat(out, products, spacing);
  return out;
}

Chemical Reaction::reactantsChemical() const {
  Chemical out;
  Chemical::concat(out, reactants, S_BO::defBondLength_);
  return out;
}

Chemical Reaction::productsChemical() const {
  Chemical out;
  Chemical::concat(out, products, S_BO::defBondLength_);
  return out;
}

bool Reaction::fromChemical(const Chemical& sketch, KivString* err) {
  using namespace reaction_cpp;
  reactants = GVector<Chemical>();
  products = GVector<Chemical>();
  ChemicalData* d = sketch.data();
  if (!d || !d->texts || d->texts->count == 0 || d->nAtoms() == 0) return false;
  const S_TEXT_ENTRY* arrow = nullptr;
  for (int i = 0; i < d->texts->count; ++i)
    if ((*d->texts)[i].text == kArrow) arrow = &(*d->texts)[i];
  if (!arrow) {
    setMessage(err, "Can not find '_ARROW_' text tag to convert molecule to the reaction\n");
    return false;
  }
  float arrowX = arrow->x;
  GVector<Chemical> parts = d->splitFragments(true);
  if (parts.size() < 2) {
    setMessage(err,
               "At least two separated fragments are required to convert molecule to reaction "
               "A+B->C\n");
    return false;
  }
  for (int i = 0; i < parts.size(); ++i) {
    Chemical part = parts[i];
    if (!part.data()) continue;
    part->calcBoundaries(false);
    double m = margin(part.data());
    double cx = ((part->minX - m) + (part->maxX + m)) * 0.5;
    if (arrowX > cx)
      reactants.append(part);
    else
      products.append(part);
  }
  sortLeftToRight(reactants);
  sortLeftToRight(products);
  return true;
}

// ---- R groups ----

bool Reaction::checkReaction(KivString* err) const {
  using namespace reaction_cpp;
  int n = duplicateRgroup(reactants);
  if (n) {
    if (err) err->sprintf("two or more R-groups in reactant have the same number %d", n);
    return false;
  }
  n = duplicateRgroup(products);
  if (n) {
    if (err) err->sprintf("two or more R-groups in product have the same number %d", n);
    return false;
  }
  return true;
}

void Reaction::restoreRgroupMap(const GVector<KivPair<int, int>>& pairs) {
  if (pairs.isEmpty()) return;
  for (GVector<Chemical>* list : {&reactants, &products})
    for (int i = 0; i < list->size(); ++i) {
      ChemicalData* d = (*list)[i].data();
      for (int k = 0; d && k < d->nAtoms(); ++k) {
        S_KIV_AT& a = d->atom(k);
        if (a.element() < EL_R1 || a.element() > EL_R19) continue;
        int now = a.element() - EL_RGROUP;
        for (int p = 0; p < pairs.size(); ++p)
          if (pairs[p].second == now) {
            // Only R1 to R19 exist: another number would make an element
            // code outside the table.
            int back = pairs[p].first;
            if (back >= 1 && back <= EL_R19 - EL_RGROUP) a.common.element = int16_t(back + EL_RGROUP);
            break;
          }
      }
    }
}

void ChemicalData::termAsDrawnForReaction() {
  using namespace reaction_cpp;
  bool any = false;
  for (int i = 0; i < nAtoms() && !any; ++i) any = rgroupNumber(atom(i)) != 0;
  if (!any) return;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (rgroupNumber(a) != 0 || (a.flags & AT_IS_LIST)) continue;
    bool nextToR = false;
    for (int k = 0; k < a.nNbr && a.nbr && a.nbr[k]; ++k) {
      const S_KIV_AT& b = *a.nbr[k];
      if (rgroupNumber(b) != 0 || b.element() == EL_ANY) nextToR = true;
    }
    if (nextToR) continue;
    if (a.nNbr - a.nHNbr != 1 && a.common.subst == 0) a.common.subst = int8_t(a.nNbr);
  }
}

// ---- reaction SMILES ----

KivString Reaction::smiles(unsigned options) const {
  KivString out = reaction_cpp::joinSmiles(reactants, options);
  out += ">>";
  out += reaction_cpp::joinSmiles(products, options);
  return out;
}

bool Reaction::fromSmiles(const KivString& text, KivString* err, bool make2D) {
  reactants = GVector<Chemical>();
  products = GVector<Chemical>();
  GVector<KivString> parts = text.split('>');
  if (parts.size() != 3) {
    reaction_cpp::setMessage(err, "Illegal reaction smiles format. Valid formats: A>B>C or A>>B");
    return false;
  }
  unsigned options = make2D ? unsigned(CH_MAKE_2D) : 0u;
  return reaction_cpp::readSide(parts[0], reactants, err, options) &&
         reaction_cpp::readSide(parts[2], products, err, options);
}

// ---- RXN text ----

bool Reaction::toRXN(KivOut& out) const {
  using namespace reaction_cpp;
  std::tm t{};
  localTime(&t);
  const char* nl = ChemicalData::newline;
  KivString head("");
  head.appendf(128, "$RXN%s%s  ORVANTA %02d%02d%02d%02d%02d%s%s%3d%3d%s", nl, nl, t.tm_mon + 1,
               t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min, nl, nl, reactants.size(),
               products.size(), nl);
  out.write(head.data(), head.length());
  for (const GVector<Chemical>* list : {&reactants, &products})
    for (int i = 0; i < list->size(); ++i) {
      KivString block = KivString("$MOL") + nl;
      block += chemAsString((*list)[i].data(), kRxnMolFlags, nullptr);
      out.write(block.data(), block.length());
    }
  return true;
}

KivString Reaction::asString() const {
  KivString text("");
  {
    StringKivOut out(&text);
    toRXN(out);
  }
  return text;
}

bool rxn_process_line(KivString& line, Reaction* reaction, S_KEMB& r, KivStringVector* names,
                      bool& done) {
  using namespace reaction_cpp;
  done = false;
  if (isKeyword(line, "$RXN")) {
    if (r.state == RXN_HEADER) return false;
    if (r.state == RXN_COUNTS) {
      if (r.nReactants + r.nProducts != 0) return false;
      done = true;
    } else if (r.state < RXN_SEEK) {
      if (r.nReactants + r.nProducts != r.nRead + 1) return false;
      completeMolecule(r, reaction, names);
      done = true;
    }
    r.state = RXN_HEADER;
    r.sectionLine = 0;
    r.nRead = 0;
    return true;
  }
  if (isKeyword(line, "$MOL")) {
    if (r.state == RXN_SEEK || r.state == RXN_HEADER) return false;
    // The molecule being read counts too: a block beyond the announced
    // ones would otherwise become an extra product.
    int started = r.nRead + (r.state < RXN_SEEK ? 1 : 0);
    if (started >= r.nReactants + r.nProducts) return false;
    if (r.state < RXN_SEEK) {
      completeMolecule(r, reaction, names);
      ++r.nRead;
    }
    r.state = MS_HEADER;
    r.headerLine = 1;
    return true;
  }
  if (r.state == RXN_HEADER) {
    if (r.sectionLine < 3)
      ++r.sectionLine;
    else
      countsLine(r, line);
    return true;
  }
  if (r.state < RXN_SEEK) {
    GVector<Chemical> stray;  // a record the Molfile reader ends itself ("$$$$")
    return Mol_process_line(line, r, &stray, names, false);
  }
  return true;
}

bool Reaction::fromRXN(KivIn& in) {
  using namespace reaction_cpp;
  S_KEMB r(in.name());
  startReaction(r, this);
  KivString line;
  bool done = false;
  while (!done && in.readString(line, false, false, false))
    if (!rxn_process_line(line, this, r, nullptr, done)) return false;
  if (r.state < RXN_SEEK) completeMolecule(r, this, nullptr);
  return true;
}

bool Reaction::fromRXN(const KivString& text) {
  StringKivIn in(text);
  in.setName("buffer");
  return fromRXN(in);
}

bool Reaction::fromMultipleRXN(KivIn& in, GVector<Reaction>& out) {
  using namespace reaction_cpp;
  S_KEMB r(in.name());
  Reaction work;
  startReaction(r, &work);
  KivString line;
  bool done = false;
  while (in.readString(line, false, false, false)) {
    if (!rxn_process_line(line, &work, r, nullptr, done)) return false;
    if (!done) continue;
    out.append(work);
    work = Reaction();
  }
  if (r.state == RXN_SEEK) return false;
  if (r.state < RXN_SEEK) completeMolecule(r, &work, nullptr);
  out.append(work);
  return true;
}

// ---- the reaction packet ----

KivString Reaction::asBinString(bool noCoords) const {
  using namespace reaction_cpp;
  KivString out("");
  out.append(char(kPacketKind));
  putInt32(out, reactants.size());
  putInt32(out, products.size());
  for (const GVector<Chemical>* list : {&reactants, &products})
    for (int i = 0; i < list->size(); ++i) {
      KivString packet = (*list)[i].asBinString(noCoords);
      // A chemical without a packet would leave the counts wrong: no
      // packet for the reaction either.
      if (packet.isNull()) return KivString();
      out += packet;
    }
  return out;
}

int Reaction::from_bin_packet(const char* data, int len) {
  using namespace reaction_cpp;
  if (!data || (len >= 0 && len < kPacketHead) || len < -1) return 0;
  int nr = getInt32(data + 1), np = getInt32(data + 5);
  int offset = kPacketHead;
  if (!readPackets(data, len, nr, offset, reactants)) return 0;
  if (!readPackets(data, len, np, offset, products)) return 0;
  return offset;
}
