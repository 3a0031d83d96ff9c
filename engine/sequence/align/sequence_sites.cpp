// The sites of a Sequence: adding, finding and printing them, the sites at
// a position, dropping sites outside the sequence, and keeping them in step
// with residue insertions and deletions. A site that changes is copied
// first and the copy replaces it in the sequence's own vector, so copies of
// the sequence keep what they had.
#include "engine/sequence/align/sequence.h"

#include <climits>  // for INT_MAX

#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"

namespace sequence_sites_cpp {

// Whether a site with points lies inside 0..last.
bool insideSequence(const ASite& site, int last) {
  return site.nData() == 0 || (site.firstPoint() >= 0 && site.lastPoint() <= last);
}

int clampedEnd(int p, int n) {
  long long e = static_cast<long long>(p) + n - 1;
  return e > INT_MAX ? INT_MAX : static_cast<int>(e);
}

}  // namespace sequence_sites_cpp

using namespace sequence_sites_cpp;

ASite* Sequence::siteForChange(int i) {
  ASite* copy = sites[i]->makeCopy();
  sites.setAt(i, URefPointer<ASite>(copy));
  return copy;
}

// A refused site that no handle holds is deleted: callers hand new sites
// over as they make them.
bool Sequence::addSite(ASite* site) {
  if (!site) return true;
  if (!insideSequence(*site, length() - 1)) {
    if (site->refCount == 0) delete site;
    return false;
  }
  sites.append(URefPointer<ASite>(site));
  return true;
}

bool Sequence::setSite(const KivString& rangeText, const KivString& description) {
  URefPointer<ASite> site(new ASite(ASite::Plain));
  if (!site->initFromString(rangeText, 1)) return false;
  site->texts.setAt(ASite::TextDescription, description);
  sites.append(site);
  return true;
}

int Sequence::findSiteByType(int kind) const {
  for (int i = 0; i < sites.size(); ++i)
    if (sites[i] && sites[i]->type == kind) return i;
  return -1;
}

int Sequence::findSiteByName(const KivString& name) const {
  for (int i = 0; i < sites.size(); ++i)
    if (sites[i] && sites[i]->text(ASite::TextName) == name) return i;
  return -1;
}

int Sequence::findSiteByCategory(const KivString& category) const {
  for (int i = 0; i < sites.size(); ++i)
    if (sites[i] && sites[i]->text(ASite::TextKey) == category) return i;
  return -1;
}

KivString Sequence::sitesAll() const {
  KivString out;
  for (int i = 0; i < sites.size(); ++i) {
    if (!sites[i]) continue;
    out += sites[i]->print();
    out += "\n";
  }
  return out;
}

KivString Sequence::sitesAt(int p) const {
  KivString out;
  if (p < 0 || p >= length()) return out;
  for (int i = 0; i < sites.size(); ++i)
    if (sites[i] && sites[i]->contains(p)) out += sites[i]->print();
  return out;
}

int Sequence::removeIncorrectSites() {
  int last = length() - 1;
  int kept = 0, n = sites.size();
  for (int i = 0; i < n; ++i) {
    if (!sites[i] || !insideSequence(*sites[i], last)) continue;
    if (kept != i) sites.setAt(kept, sites[i]);
    ++kept;
  }
  if (kept == n) return 0;
  // The slots past the new end release their sites now.
  for (int i = kept; i < n; ++i) sites.setAt(i, URefPointer<ASite>());
  sites.resize(kept);
  return n - kept;
}

void Sequence::makeSingletons() {
  for (int i = 0; i < sites.size(); ++i)
    if (sites[i] && sites[i]->hasEqualEnds()) siteForChange(i)->collapseEqualEnds();
}

void Sequence::insertSpaceToSites(int p, int n) {
  if (n <= 0) return;
  for (int i = 0; i < sites.size(); ++i) {
    if (!sites[i] || !sites[i]->hasPointFrom(p)) continue;
    RangeList<int> before = *sites[i];
    ASite* site = siteForChange(i);
    site->shiftPointsFrom(p, n);
    if (ASite_Surface* surface = dynamic_cast<ASite_Surface*>(site))
      surface->followShift(before, p, n, true);
  }
}

void Sequence::deleteSpaceFromSites(int p, int n) {
  if (n <= 0) return;
  int end = clampedEnd(p, n);
  for (int i = 0; i < sites.size(); ++i) {
    if (!sites[i] || !sites[i]->hasPointFrom(p)) continue;
    RangeList<int> before = *sites[i];
    ASite* site = siteForChange(i);
    site->removeInRange(p, end);
    if (end < INT_MAX) site->shiftPointsFrom(end + 1, -static_cast<long long>(n));
    if (ASite_Surface* surface = dynamic_cast<ASite_Surface*>(site))
      surface->followShift(before, p, n, false);
  }
  makeSingletons();
}

// ---- residue editing ----

void Sequence::insertChar(int position, char c) {
  KivString letters = alphabet->toString(codes);
  letters.insert(position, c);
  codes = alphabet->fromString(letters.data(), letters.length());
  insertSpaceToSites(position, 1);
}

void Sequence::delChars(int position, int count) {
  KivString letters = alphabet->toString(codes);
  letters.remove(position, count);
  codes = alphabet->fromString(letters.data(), letters.length());
  deleteSpaceFromSites(position, count);
}

void Sequence::insertString(int position, const KivString& text) {
  KivString letters = alphabet->toString(codes);
  letters.insert(position, text.length(), text.data());
  codes = alphabet->fromString(letters.data(), letters.length());
  insertSpaceToSites(position, text.length());
}
