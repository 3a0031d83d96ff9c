// Sketch texts and sites: the stored-text conventions of S_TEXT_ENTRY (line
// breaks, hidden "<!--name=value-->" fields, the arrow, plus and site kinds),
// adding, deleting and re-centring entries, carrying sites and per-atom data
// to a rebuilt chemical, and the chemical that holds one text.
#include "chem/model/chemdata.h"

#include <cmath>

#include "base/io/kivregex.h"

namespace sketchtexts_cpp {

const char* kSiteMarker = "_SITE_";

bool isSpecialKind(const KivString& t) {
  return t == "_ARROW_" || t == "_PLUS_" || t.startsWith(kSiteMarker);
}

// The field pattern for a name matched literally: every byte of the name
// other than a letter, digit or underscore is written as a hexadecimal escape,
// so no character of a name taken from a page acts as expression syntax.
KivRegex fieldPattern(const KivString& name) {
  static const char hex[] = "0123456789abcdef";
  KivString p("<!--");
  for (int i = 0; i < name.length(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      p.append(char(c));
    } else {
      p += "\\x";
      p.append(hex[c >> 4]);
      p.append(hex[c & 15]);
    }
  }
  p += "=(.*?)-->";
  return KivRegex(p, 0);
}

// Sets the mark bit on the listed atoms only and gives their mean main x, y
// (single-precision sums, one atom after the other).
void markedCentre(ChemicalData* c, const GVector<int>& list, float& x, float& y) {
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~AT_VISITED;
  for (int k = 0; k < list.size(); ++k) c->atom(list[k]).flags |= AT_VISITED;
  float sx = 0, sy = 0;
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i) {
    const S_KIV_AT& a = c->atom(i);
    if (!(a.flags & AT_VISITED)) continue;
    sx += a.x;
    sy += a.y;
    ++n;
  }
  if (n == 0) return;
  x = sx / float(n);
  y = sy / float(n);
}

// Indices of list that lie inside the atom array; a site read from a file
// may name atoms the chemical lacks, and those are left out of its centre.
GVector<int> validAtoms(const ChemicalData* c, const GVector<int>& list) {
  GVector<int> out;
  for (int k = 0; k < list.size(); ++k)
    if (list[k] >= 0 && list[k] < c->nAtoms()) out.append(list[k]);
  return out;
}

// Copies element i of from into to[at], growing to with zero elements (a
// vector made here gets room for n + n/2 + 1 elements).
template <class T>
void putAt(GVector<T>& to, int at, const T& v) {
  if (to.isNull()) to.qCreate_h(at + 1);
  if (to.size() <= at) to.resize(at + 1, T());
  to.setAt(at, v);
}

// Position k of theirs holding v, or -1.
int pairOf(const NumVector<int>& theirs, int v) {
  for (int k = 0; k < theirs.size(); ++k)
    if (theirs[k] == v) return k;
  return -1;
}

}  // namespace sketchtexts_cpp

// ---- S_TEXT_ENTRY ----

KivString S_TEXT_ENTRY::getText() const {
  KivString t = text;
  t.replace("<br>", "\n");
  // A pattern of its own per call: the engine keeps match state in its nodes.
  KivRegex hidden(KivString("<!--.*?-->"), 0);
  t.replace(hidden, "");
  return t;
}

void S_TEXT_ENTRY::setText(const KivString& t, float width, float height) {
  using namespace sketchtexts_cpp;
  text = t;
  text.replace("\n", "<br>");
  if (isSpecialKind(text)) return;
  // A NaN is not 0 and is recorded as such.
  if (!(width == 0)) setField("width", ftoa(width, ""));
  if (!(height == 0)) setField("height", ftoa(height, ""));
}

void S_TEXT_ENTRY::setField(const KivString& name, const KivString& value) {
  KivRegex r = sketchtexts_cpp::fieldPattern(name);
  KivString repl = KivString("<!--") + name + "=" + value + "-->";
  // Built by hand rather than with a replacement template, so that nothing
  // in the value is read as a group reference.
  KivString out("");
  int from = 0, len = 0, hits = 0;
  for (int at = text.index(r, &len, from); at >= 0 && len > 0; at = text.index(r, &len, from)) {
    out.quickAdd(text.data() + from, at - from);
    out += repl;
    from = at + len;
    ++hits;
  }
  if (hits == 0) {
    text += repl;
    return;
  }
  out.quickAdd(text.data() + from, text.length() - from);
  text = out;
}

KivString S_TEXT_ENTRY::field(const KivString& name, const KivString& defaultValue) const {
  if (text.isEmpty()) return defaultValue;
  KivRegex r = sketchtexts_cpp::fieldPattern(name);
  int len = 0;
  int at = text.index(r, &len, 0, 1);
  if (at < 0 || len < 0) return defaultValue;
  return KivString(text.data() + at, len);
}

// ---- ChemicalData ----

void ChemicalData::addText(const S_TEXT_ENTRY& e) {
  if (!texts) texts = new Array<S_TEXT_ENTRY>(0);
  texts->append(e);
}

bool ChemicalData::addSite(const WPoint& p, const NumVector<int>& list, const KivString& label,
                           const KivString& colour, double distance, const KivString& extra) {
  S_TEXT_ENTRY e;
  e.x = p.x;
  e.y = p.y;
  e.atoms = list;
  e.text = KivString(sketchtexts_cpp::kSiteMarker) + ";;" + label + ";;" + colour + ";;" +
           ftoa(distance, "") + ";;" + extra;
  addText(e);
  return true;
}

int ChemicalData::deleteSite(const WPoint& p) {
  if (!texts) return 0;
  const float reach = S_BO::defBondLength_ * 0.125f;
  int removed = 0;
  for (int i = 0; i < texts->count;) {
    const S_TEXT_ENTRY& e = (*texts)[i];
    double dx = double(e.x) - p.x, dy = double(e.y) - p.y, dz = p.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= reach) {
      texts->Delete(i, 1);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void ChemicalData::updateSites() {
  using namespace sketchtexts_cpp;
  if (!texts) return;
  for (int i = 0; i < texts->count; ++i) {
    S_TEXT_ENTRY& e = (*texts)[i];
    if (!e.text.startsWith(kSiteMarker) || e.atoms.isEmpty()) continue;
    markedCentre(this, validAtoms(this, e.atoms), e.x, e.y);
  }
}

bool ChemicalData::copyExtraDataFrom(int options, ChemicalData* src) {
  using namespace sketchtexts_cpp;
  if (!src) return false;
  NumVector<int> mine, theirs;
  if (!match(0, src, 2, &mine, &theirs)) return false;
  if ((options & 1) && src->texts) {
    for (int i = 0; i < src->texts->count; ++i) {
      const S_TEXT_ENTRY& s = (*src->texts)[i];
      if (!s.text.startsWith(kSiteMarker) || s.atoms.isEmpty()) continue;
      GVector<int> list;
      for (int k = 0; k < s.atoms.size(); ++k) {
        int at = pairOf(theirs, s.atoms[k]);
        if (at >= 0 && mine[at] >= 0 && mine[at] < nAtoms()) list.append(mine[at]);
      }
      if (list.isEmpty()) continue;
      S_TEXT_ENTRY e;
      e.text = s.text;
      e.atoms = list;
      markedCentre(this, list, e.x, e.y);
      addText(e);
    }
  }
  if (options & 2) {
    atomKr.unlink();
    atomKr.clear();
    for (int i = 0; i < nAtoms(); ++i) atom(i).tolerance = 0;
    for (int i = 0; i < src->atomKr.size(); ++i) {
      int k = pairOf(theirs, i);
      if (k >= 0 && mine[k] >= 0) putAt(atomKr, mine[k], src->atomKr[i]);
    }
  }
  if (options & 8) {
    atomEx.unlink();
    atomEx.clear();
    for (int i = 0; i < src->atomEx.size(); ++i) {
      int k = pairOf(theirs, i);
      if (k >= 0 && mine[k] >= 0) putAt(atomEx, mine[k], src->atomEx[i]);
    }
  }
  if (options & 4)
    for (int k = 0; k < mine.size() && k < theirs.size(); ++k)
      if (mine[k] >= 0 && mine[k] < nAtoms() && theirs[k] >= 0 && theirs[k] < src->nAtoms())
        atom(mine[k]).flags = src->atom(theirs[k]).flags;
  return true;
}

// ---- Chemical ----

// No atoms, bonds, lists or properties; dimension 2, not chiral.
Chemical::Chemical(const S_TEXT_ENTRY& entry)
    : d_(new ChemicalData(nullptr, nullptr, GVector<S_CHEM_PROP>(), nullptr, 2, false)) {
  d_->addText(entry);
}
