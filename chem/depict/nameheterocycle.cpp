// The chain namer's heterocycle block: trivial names of the common five- and
// six-membered heteromonocycles, hydro prefixes and indicated hydrogen, the
// heteroatom locants and replacement stems, the replacement prefixes of
// spiro and bicyclic systems, and the Hantzsch-Widman stems and endings.
#include "chem/depict/namework.h"
#include "chem/model/chemdata.h"

namespace nameheterocycle_cpp {

std::string num(int v) { return std::to_string(v); }
std::string str(const KivString& s) { return std::string(s.c_str(), size_t(s.length())); }

// Callers ask this before adding a hyphen: an empty text, or one ending in a space, is about to
// start a new word, and a hyphen there would lead it.
bool openEnd(const std::string& t) { return !t.empty() && t.back() != ' '; }

int countOf(S_NAME_WORK& w, int element) { return w.info.heteroCount[heteroIndex(element)]; }

// The trivial name text of a heteromonocycle and the flag values it clears
// (2 heteroatom locants, 4 replacement text preferred, 8 ring-size stem, 16
// final "e").
std::string trivial(S_NAME_WORK& w, int& cleared) {
  cleared = 0;
  int n = w.n, d = w.info.bondCount[2];
  int N = countOf(w, EL_N), O = countOf(w, EL_O), S = countOf(w, EL_S);
  // A heteroatom other than N, O or S leaves the sum short of the total, so such a ring gets no
  // trivial name and cleared stays 0.
  if (N + O + S != w.heteroTotal) return std::string();
  int p = -1, q = -1;
  for (int l = 1; l <= n; ++l)
    if (w.hetero[size_t(w.position(l))] > 0) {
      if (p < 0)
        p = l;
      else
        q = l;
    }
  int dist = 0;
  // The separation is taken the shorter way round. Locants 1 and 3 in a five-membered ring give
  // min(2, 3) = 2 and so "imidaz"; 1 and 5 give min(4, 1) = 1 and "pyraz".
  if (p >= 0 && q >= 0) dist = std::min(q - p, n - (q - p));
  if (w.heteroTotal == 1) {
    // The comma operator stores the flag bits in the caller's cleared before the text on its right
    // is returned.
    if (n == 5 && N == 1) return cleared = 4, "pyrr";
    if (n == 5 && O == 1) return cleared = 4 | 8 | 16, d > 0 ? "furan" : "tetrahydro-furan";
    if (n == 5 && S == 1) return cleared = 4 | 8, d > 0 ? "thiophen" : "tetrahydro-thiophen";
    if (n == 6 && N == 1) return cleared = 4 | 8, d > 0 ? "pyridin" : "piperidin";
    if (n == 6 && O == 1) return cleared = 4 | 8 | 16, d > 0 ? "pyran" : "tetrahydro-2H-pyran";
    if (n == 6 && S == 1)
      return cleared = 4 | 8 | 16, d > 0 ? "thiopyran" : "tetrahydro-2H-thiopyran";
    return std::string();
  }
  if (w.heteroTotal != 2) return std::string();
  if (n == 5) {
    if (N == 2) return cleared = 2 | 4, dist == 1 ? "pyraz" : "imidaz";
    if (N == 1 && O == 1) return cleared = 2 | 4, dist == 1 ? "isoxaz" : "oxaz";
    if (N == 1 && S == 1) return cleared = 2 | 4, dist == 1 ? "isothiaz" : "thiaz";
    return std::string();
  }
  if (n != 6) return std::string();
  if (N == 2) {
    cleared = 2 | 4 | 8;
    if (dist == 1) return d > 0 ? "pyridazin" : "hexahydro-pyridazin";
    if (dist == 2) return d > 0 ? "pyrimidin" : "hexahydro-pyrimidin";
    if (dist == 3) return d > 0 ? "pyrazin" : "piperazin";
    return std::string();
  }
  if (dist == 3 && d == 0 && N == 1 && O == 1) return cleared = 2 | 4 | 8, "morpholin";
  if (dist == 3 && d == 0 && N == 1 && S == 1) return cleared = 2 | 4 | 8, "thiomorpholin";
  return std::string();
}

// Hydro locants must come in an even number, so with an odd count the lowest saturated position
// becomes indicated hydrogen instead. Saturated locants 1, 2 and 3 give "2,3-dihydro-1H".
void hydro(S_NAME_WORK& w, std::string& text) {
  int n = w.n, odd = 0;
  for (int j = 0; j < n; ++j)
    if (w.saturation[size_t(j)] > 0) ++odd;
  bool isOdd = odd % 2 == 1;
  int indicated = 0, count = 0;
  for (int l = 1; l <= n; ++l) {
    if (w.saturation[size_t(w.position(l))] <= 0) continue;
    if (indicated == 0 && count == 0 && isOdd) {
      indicated = l;
      continue;
    }
    if (count > 0)
      text += ",";
    else if (openEnd(text))
      text += "-";
    text += num(l);
    ++count;
  }
  if (count > 0) text += "-" + str(get_multi_prefix(count)) + "hydro";
  if (indicated > 0) {
    if (openEnd(text)) text += "-";
    text += num(indicated) + "H";
  }
}

}  // namespace nameheterocycle_cpp

// Locants come from w.position, so nameNumber must already have settled start and direction. The
// lastKind left in w is what nameHwStem later builds its stem and ending on.
bool nameHeterocycle(S_NAME_WORK& w, std::string& text) {
  using namespace nameheterocycle_cpp;
  // Triple bonds in a heterocycle have no name here.
  if (w.info.bondCount[3] > 0) return false;
  bool mono = w.monoHet();
  std::string triv;
  // Above ten atoms there is no ring-size stem: the ring is named as the
  // carbocycle with replacement prefixes ("oxa-cyclododecane"), its double
  // bonds by locants rather than hydro prefixes.
  bool large = mono && w.n > 10;
  if (mono && !large) {
    int cleared = 0;
    triv = trivial(w, cleared);
    // For "imidaz" cleared is 6, and 31 & ~6 = 25: bits 2 and 4 are off, so the heteroatom locants
    // are dropped below and the trivial text is preferred.
    w.hwFlags = 31 & ~cleared;
    hydro(w, text);
  }
  if (openEnd(text)) text += "-";
  std::string replacement, locants;
  bool allSame = false;
  int nLocants = 0;
  for (int i = 1; Heterocycle_atoms_list[i - 1] != 0; ++i) {
    int c = 0;
    for (int l = 1; l <= w.n; ++l) {
      if (w.hetero[size_t(w.position(l))] != i) continue;
      // A lone heteroatom in a monocycle needs no locant. In a small monocycle nLocants runs on
      // across the kinds and builds one list; the other systems reset it after each kind.
      if (w.heteroTotal > 1 || !mono) {
        if (nLocants++ > 0) locants += ",";
        locants += num(l);
      }
      ++c;
    }
    if (c == 0) continue;
    if (c == w.heteroTotal) allSame = true;
    const char* stem = Heterocycles_suffix[i - 1];
    if (large) {
      // Each kind with its own locants: "1,9-dioxa-2,8-disila".
      if (w.heteroTotal > 1) {
        if (openEnd(text) && text.back() != '-') text += "-";
        text += locants + "-";
      }
      text += str(get_multi_prefix(c)) + stem + "a";
      locants.clear();
      nLocants = 0;
      w.lastKind = i - 1;
      continue;
    }
    // The joining "a" is dropped before a single stem that itself begins with "a", so "ox" and
    // "az" join as "oxaz". With two of them a multiplier stands between, and the "a" stays:
    // "oxadiaz".
    if (mono && !replacement.empty() && (c != 1 || stem[0] != 'a')) replacement += "a";
    replacement += str(get_multi_prefix(c)) + stem;
    w.lastKind = i - 1;
    if (!mono) {
      replacement += "a-";
      text += locants + "-" + replacement;
      replacement.clear();
      locants.clear();
      nLocants = 0;
    }
  }
  if (mono && !large) {
    // A ring made wholly of one heteroatom leaves no choice of positions, so its locants are left
    // out.
    if ((!allSame || w.heteroTotal != w.n) && (w.hwFlags & 2)) {
      text += locants;
      if (w.heteroTotal > 1) text += "-";
    }
    if (w.retained.empty()) text += !triv.empty() && !(w.hwFlags & 4) ? triv : replacement;
  }
  return true;
}

void nameHwStem(S_NAME_WORK& w, std::string& text) {
  int n = w.n;
  if (n < 3 || n > 10) return;
  bool saturated = w.info.bondCount[2] == 0;
  int e = w.lastKind >= 0 ? Heterocycle_atoms_list[w.lastKind] : 0;
  int valency = w.lastKind >= 0 ? Heterocycle_atoms_valency[w.lastKind] : 0;
  // A saturated six-membered ring whose last named heteroatom is divalent takes no size stem:
  // "1,4-diox" goes straight to the ending below and becomes "1,4-dioxan".
  if (!(saturated && n == 6 && (e == 83 || valency == 2))) text += Heterocycles_prefix[n - 3];
  if (saturated) {
    text += w.hasN && n <= 5 ? "idin" : "an";
    return;
  }
  // Unsaturated rings of four or five atoms, and of six unless the last heteroatom is one of the
  // four elements tested, get no ending here.
  if (n == 3 && !w.hasN)
    text += "en";
  else if (n == 3 || n >= 7)
    text += "in";
  else if (n == 6 && (e == 15 || e == 33 || e == 5 || e == 51))
    text += "in";
}
