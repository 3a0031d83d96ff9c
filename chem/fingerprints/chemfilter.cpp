// Chemical filters: the readers of the SD and text forms, the SD writer,
// the filtering run over all elements with its containment rule, and the
// simple mode that only asks whether some pattern occurs.
#include "chem/fingerprints/chemfilter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/io/kivfd.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"

namespace chemfilter_cpp {

const unsigned kFilterOptions = 0x1A;
const unsigned kElementOptions = 0x802;
const unsigned kCountOption = 0x10;
const unsigned kSimpleOptions = 0x2;
const char* const kSdTerminator = "\n$$$$\n";

// The value of the data item whose name equals name without regard to
// case; null when the record has none.
const KivVariant* sdField(const ChemicalData* d, const char* name) {
  KivString key(name);
  for (int i = 0; i < d->props.size(); ++i)
    if (d->props[i].first.equals(key, CaseInsensitive)) return &d->props[i].second;
  return nullptr;
}

// An integer-typed bound; any other value leaves it 0.
float sdBound(const ChemicalData* d, const char* name) {
  const KivVariant* v = sdField(d, name);
  return v && v->type() == KV_Int ? float(v->toInt()) : 0.0f;
}

// Sets the data item name (first of that name, else appended).
void setProp(ChemicalData* d, const char* name, const KivVariant& value) {
  KivString key(name);
  for (int i = 0; i < d->props.size(); ++i)
    if (d->props[i].first.equals(key)) {
      d->props.r(i).second = value;
      return;
    }
  d->props.append(S_CHEM_PROP(key, value));
}

// The pattern read again with the R-group restrictions of the record
// written into its R atoms ("[R1]" becomes "[R1;C,N]" for an R1 item
// "[C,N]"); false, with the pattern kept, when no restriction applies.
bool applyRgroupRestrictions(Chemical& pattern) {
  ChemicalData* d = pattern.data();
  if (!d->has_rpoints()) return false;
  KivString title = d->name;
  KivString smiles = d->smiles(0, -1);
  bool changed = false;
  for (int i = 0; i < d->nAtoms(); ++i) {
    const S_KIV_AT& a = d->atom(i);
    int n = a.element() >= EL_R1 && a.element() <= EL_R19 ? a.element() - EL_RGROUP
                                                          : int(a.common.rgroupNum);
    if (n == 0) continue;
    char label[16];
    std::snprintf(label, sizeof label, "R%d", n);
    const KivVariant* v = sdField(d, label);
    if (!v) continue;
    KivString text = v->toString();
    if (text.isEmpty()) continue;
    KivString inner = text.length() > 2 ? text.mid(1, text.length() - 2) : KivString("");
    KivString plain = KivString("[") + label + "]";
    KivString restricted = KivString("[") + label + ";" + inner + "]";
    smiles.replace(plain.c_str(), restricted.c_str());
    changed = true;
  }
  if (!changed) return false;
  Chemical rewritten;
  if (!rewritten.fromSmarts(smiles, nullptr, 0) || rewritten.isNull()) return false;
  rewritten->name = title;
  pattern = rewritten;
  return true;
}

// A bound as the integer the SD form and the echo hold. The text form
// takes any number, so a bound may be NaN or beyond the integers: a NaN
// lower bound excludes no count and a NaN upper bound admits every count
// (comparisons with NaN fail), which the integer ends say the same way,
// and counts are integers, so clamping keeps every verdict.
int boundAsInt(float v, bool lower) {
  if (std::isnan(v)) return lower ? INT_MIN : INT_MAX;
  if (v <= float(INT_MIN)) return INT_MIN;
  if (v >= float(INT_MAX)) return INT_MAX;
  return int(v);
}

// One element from one SD record; false when it gives none.
bool elementFromRecord(const Chemical& record, ChemFilterElem& e) {
  if (record.isNull()) return false;
  e.pattern = record;
  bool rewritten = applyRgroupRestrictions(e.pattern);
  ChemicalData* src = record.data();
  e.fr = sdBound(src, "fr");
  e.to = sdBound(src, "to");
  if (const KivVariant* v = sdField(src, "name")) {
    e.name = v->toString();
  } else if (!src->name.isEmpty()) {
    e.name = src->name;
    e.name.replace('\n', ' ');
  } else {
    e.name = e.pattern->formula(false, false);
  }
  if (const KivVariant* v = sdField(src, "comment")) e.comment = v->toString();
  if (e.pattern.isNull() || e.pattern->nAtoms() == 0 || e.name.isEmpty()) return false;
  if (!rewritten) e.pattern->autoDegreeAsDrawn(false);
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next run of non-blank characters from pos on; pos after it.
KivString nextField(const char* s, size_t& pos) {
  while (s[pos] && isBlank(s[pos])) ++pos;
  size_t start = pos;
  while (s[pos] && !isBlank(s[pos])) ++pos;
  return KivString(s + start, int(pos - start));
}

// One element from one text line; false when it gives none (a named line
// whose SMARTS does not read is echoed).
bool elementFromLine(const KivString& line, ChemFilterElem& e) {
  const char* s = line.c_str();
  size_t pos = 0;
  while (s[pos] && isBlank(s[pos])) ++pos;
  if (!s[pos] || s[pos] == '#') return false;
  KivString smarts = nextField(s, pos);
  KivString from = nextField(s, pos);
  KivString to = nextField(s, pos);
  KivString name = nextField(s, pos);
  if (name.isEmpty()) return false;
  while (s[pos] && isBlank(s[pos])) ++pos;
  e.comment = KivString(s + pos);
  e.fr = float(std::strtod(from.c_str(), nullptr));
  e.to = float(std::strtod(to.c_str(), nullptr));
  e.name = name;
  e.pattern.fromSmarts(smarts, nullptr, 0);
  if (e.pattern.isNull() || e.pattern->nAtoms() == 0) {
    KivString text = e.pattern.isNull() ? KivString("") : e.pattern->smiles(6, -1);
    std::printf("%s,%d,%d,%s,%s\n", text.c_str(), boundAsInt(e.fr, true), boundAsInt(e.to, false), e.name.c_str(),
                e.comment.c_str());
    return false;
  }
  e.pattern->autoDegreeAsDrawn(false);
  return true;
}

// Destroys the records from n on and zero-fills their slots, as the array
// keeps unused slots.
template <class T>
void cutArray(FastArray<T>* a, int n) {
  if (!a) return;
  for (int i = n; i < a->count; ++i) {
    a->block[i].~T();
    std::memset(static_cast<void*>(&a->block[i]), 0, sizeof(T));
  }
  if (n < a->count) a->count = n;
}

void clearAtomBits(ChemicalData* d, uint32_t bits) {
  for (int i = 0; i < d->nAtoms(); ++i) d->atom(i).flags &= ~bits;
}
void clearBondBits(ChemicalData* d, uint32_t bits) {
  for (int k = 0; k < d->nBonds(); ++k) d->bond(k).flags &= ~bits;
}

// Whether the match just made (hit bits) lies within what earlier elements
// covered, over the heavy atoms: no new atom and some covered atom outside.
bool containedInCovered(const ChemicalData* t) {
  bool fresh = false, outside = false;
  for (int i = 0; i < t->nAtoms(); ++i) {
    const S_KIV_AT& a = t->atom(i);
    if (a.element() == EL_H) continue;
    bool hit = a.flags & CF_HIT, covered = a.flags & CF_COVERED;
    if (hit && !covered) fresh = true;
    if (covered && !hit) outside = true;
  }
  return !fresh && outside;
}

// One label per fragment of the hit atoms that has heavy atoms, at the
// mean of its heavy atoms (raised a quarter bond length over a single one).
void addLabels(ChemicalData* t, const KivString& name, GVector<S_TEXT_ENTRY>& labels) {
  Chemical hits = t->aselection(CF_HIT, false, false, false, 0);
  if (hits.isNull() || hits->nAtoms() == 0) return;
  GVector<Chemical> pieces = hits->splitFragments(false);
  for (int p = 0; p < pieces.size(); ++p) {
    ChemicalData* f = pieces[p].data();
    if (!f || f->nAtoms() == 0) continue;
    double x = 0, y = 0;
    int n = 0;
    for (int i = 0; i < f->nAtoms(); ++i) {
      S_KIV_AT& a = f->atom(i);
      if (a.element() == EL_H) {
        a.flags &= ~CF_COVERED;
        continue;
      }
      a.flags |= CF_COVERED;
      x += a.x;
      y += a.y;
      ++n;
    }
    if (n == 0) continue;
    S_TEXT_ENTRY e;
    e.x = float(x / n);
    e.y = float(y / n);
    if (n == 1) e.y += 0.25f * S_BO::defBondLength_;
    e.text = name;
    labels.append(e);
  }
}

}  // namespace chemfilter_cpp

bool ChemFilterElem::match(const Chemical& target, unsigned options,
                           GVector<S_TEXT_ENTRY>* labels) const {
  using namespace chemfilter_cpp;
  ChemicalData* t = target.data();
  if (pattern.isNull() || !t) return false;
  bool presence = isPresenceAlert();
  options |= kElementOptions;
  if (!presence) options |= kCountOption;
  int found = t->match(CF_HIT, pattern.data(), options, nullptr, nullptr);
  bool contained = containedInCovered(t);
  for (int i = 0; i < t->nAtoms(); ++i)
    if (t->atom(i).flags & CF_HIT) t->atom(i).flags |= CF_COVERED;
  for (int k = 0; k < t->nBonds(); ++k)
    if (t->bond(k).flags & CF_HIT) t->bond(k).flags |= CF_COVERED;
  bool reported = false;
  if (!contained) {
    if (presence) reported = found != 0;
    else reported = float(found) < fr || float(found) > to;
  }
  if (reported && labels) addLabels(t, name, *labels);
  clearAtomBits(t, CF_HIT);
  clearBondBits(t, CF_HIT);
  return reported;
}

bool ChemFilterElem::simpleMatch(const Chemical& target) const {
  if (pattern.isNull() || target.isNull()) return false;
  return target->match(0, pattern.data(), chemfilter_cpp::kSimpleOptions, nullptr, nullptr) != 0;
}

bool ChemFilterElem::fromRecord(const Chemical& record) {
  return chemfilter_cpp::elementFromRecord(record, *this);
}

KivString ChemFilterElem::toString() const {
  // A data item ends at a line holding "$$$$" (the record end) or opening
  // with ">" (the next item): a name or comment of that shape would end the
  // record early and spoil the records after it, so the element has no
  // SD form.
  for (const KivString* v : {&name, &comment})
    if (std::strstr(v->c_str(), "$$$$") || v->c_str()[0] == '>') return KivString();
  Chemical copy = pattern.isNull() ? Chemical(new ChemicalData()) : pattern.makeCopy();
  ChemicalData* d = copy.data();
  chemfilter_cpp::setProp(d, "name", KivVariant(name));
  chemfilter_cpp::setProp(d, "comment", KivVariant(comment));
  chemfilter_cpp::setProp(d, "fr", KivVariant(chemfilter_cpp::boundAsInt(fr, true)));
  chemfilter_cpp::setProp(d, "to", KivVariant(chemfilter_cpp::boundAsInt(to, false)));
  return d->asString(6, &d->props);
}

bool ChemFilter::readFromSDF(KivIn& in) {
  GVector<Chemical> records;
  bool ok = Chemical::readSDF(in, records, nullptr, nullptr);
  for (int i = 0; i < records.size(); ++i) {
    ChemFilterElem e;
    if (chemfilter_cpp::elementFromRecord(records[i], e)) elements.append(e);
  }
  return ok;
}

bool ChemFilter::readFromFile(KivIn& in) {
  // A file that did not open is not an empty filter: a caller caching the
  // result would keep a filter that never reports anything.
  if (!in.isOpen() && !dynamic_cast<StringKivIn*>(&in)) return false;
  KivString line;
  while (in.readString(line, false, false, false)) {
    ChemFilterElem e;
    if (chemfilter_cpp::elementFromLine(line, e)) elements.append(e);
  }
  return true;
}

bool ChemFilter::writeAsSDF(KivOut& out) const {
  bool ok = true;
  for (int i = 0; i < elements.size(); ++i) {
    KivString text = elements[i].toString();
    // An element without an SD form is left out whole: a lone record end
    // would read back as a damaged record.
    if (text.isNull()) {
      ok = false;
      continue;
    }
    int n = text.length(), m = int(std::strlen(chemfilter_cpp::kSdTerminator));
    if (out.write(text.c_str(), n) != n) ok = false;
    if (out.write(chemfilter_cpp::kSdTerminator, m) != m) ok = false;
  }
  return ok;
}

bool ChemFilter::writeAsSDF(const char* path) const {
  KivString text("");
  bool ok = true;
  {
    StringKivOut out(&text);
    ok = writeAsSDF(out);
  }
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) return false;
  const char* p = text.c_str();
  size_t left = size_t(text.length());
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    left -= size_t(w);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

KivString ChemFilter::match(const Chemical& target, const char* sep, uint32_t mark,
                            GVector<S_TEXT_ENTRY>* labels) const {
  using namespace chemfilter_cpp;
  KivString result("");
  ChemicalData* t = target.data();
  if (!t) return result;
  for (int i = 0; i < t->nAtoms(); ++i) {
    t->atom(i).flags |= CF_AVAILABLE;
    t->atom(i).flags &= ~CF_COVERED;
  }
  clearBondBits(t, CF_COVERED);
  int nAtoms = t->nAtoms(), nBonds = t->nBonds();
  // The hydrogens added below take their counts off the heavy atoms; the
  // counts come back with the atoms removed.
  std::vector<uint8_t> stored(static_cast<size_t>(nAtoms), 0);
  for (int i = 0; i < nAtoms; ++i) stored[size_t(i)] = t->atom(i).hStored;
  t->buildHydrogens(0, false);
  for (int k = 0; k < elements.size(); ++k) {
    if (!elements[k].match(target, kFilterOptions, labels)) continue;
    if (!result.isEmpty() && sep) result += sep;
    result += elements[k].name;
  }
  if (t->nAtoms() != nAtoms || t->nBonds() != nBonds) {
    cutArray(t->atoms, nAtoms);
    cutArray(t->bonds, nBonds);
    for (int i = 0; i < nAtoms; ++i) t->atom(i).hStored = stored[size_t(i)] & 15;
    t->calcConnectivity(0);
  }
  clearAtomBits(t, CF_AVAILABLE);
  clearBondBits(t, CF_AVAILABLE);
  if (mark) {
    for (int i = 0; i < t->nAtoms(); ++i)
      if (t->atom(i).flags & CF_COVERED) t->atom(i).flags |= mark;
    for (int k = 0; k < t->nBonds(); ++k)
      if (t->bond(k).flags & CF_COVERED) t->bond(k).flags |= mark;
  }
  return result;
}

bool ChemFilter::simpleMatch(const Chemical& target) const {
  using namespace chemfilter_cpp;
  ChemicalData* t = target.data();
  if (!t) return false;
  for (int k = 0; k < elements.size(); ++k) {
    if (elements[k].pattern.isNull()) continue;
    if (t->match(0, elements[k].pattern.data(), kSimpleOptions, nullptr, nullptr) == 0) continue;
    clearAtomBits(t, CF_AVAILABLE);
    clearBondBits(t, CF_AVAILABLE);
    return true;
  }
  return false;
}
