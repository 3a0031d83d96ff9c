// The chain namer's last phase: writes the substituent prefixes with their
// locants and multipliers, the parent stem (retained, benzene, ring
// descriptors, acyl and alkane stems), the unsaturation with its locants,
// the parent or substituent ending and the principal suffix.
#include "chem/depict/namerecognisers.h"
#include "chem/depict/namework.h"
#include "chem/model/chemdata.h"

namespace nameassemble_cpp {

std::string str(const KivString& s) { return std::string(s.c_str(), size_t(s.length())); }
std::string num(int v) { return std::to_string(v); }

bool endsWithSpace(const std::string& t) { return !t.empty() && t.back() == ' '; }

// An ester's alkyl part is written as a separate word, followed by a space instead of a hyphen. A
// bondOrder of 0 means that a parent is being named; other values name a substituent.
bool esterAlkyl(const S_NAME_WORK& w, const S_UPAC_BR& b) {
  return w.bondOrder == 0 && w.info.principalGroup == 9 && b.kind == 1008;
}

bool amineParent(const S_NAME_WORK& w) { return w.bondOrder == 0 && w.info.principalGroup == 48; }

// Branches with equal names merge into one prefix at the place of the first: methyl at 2 and at 3
// gives "2,3-dimethyl". The order of the prefixes is that of w.branches, which is not sorted here.
void prefixes(S_NAME_WORK& w, std::string& text) {
  int nb = w.branches.count;
  // A ring with double bonds (benzene aside) numbers them first: its one
  // prefix then needs its locant too.
  bool singleRing = w.bondOrder == 0 && w.info.cyclic && !w.info.heteroRing && w.total == 0 &&
                    nb == 1 && w.info.bondCount[2] + w.info.bondCount[3] == 0;
  // One substituent on a two-carbon chain without a principal group can sit at either end alike,
  // so it needs no locant.
  bool ethane = w.bondOrder == 0 && w.info.principalGroup == 0 && w.n == 2 && nb == 1;
  bool omit = singleRing || ethane;
  bool ringSystem = w.info.cyclic && w.info.ringCode != 1;
  bool writeLocants = ((w.n > 1 || amineParent(w)) && !omit) || ringSystem;
  std::vector<char> used(size_t(nb), 0);
  for (int j = 0; j < nb; ++j) {
    if (used[size_t(j)]) continue;
    const S_UPAC_BR& bj = w.branches[j];
    bool jEster = esterAlkyl(w, bj);
    if (!text.empty() && !endsWithSpace(text)) text += "-";
    int m = 0;
    for (int k = j; k < nb; ++k) {
      const S_UPAC_BR& bk = w.branches[k];
      // An ester alkyl is not merged with an equally named ordinary branch, as one is a word of
      // its own and the other a prefix.
      if (used[size_t(k)] || !(bk.name == bj.name) || esterAlkyl(w, bk) != jEster) continue;
      if (writeLocants) {
        if (m > 0) text += ",";
        if (bk.kind == 7 && amineParent(w)) {
          text += "N";
          // With one amine group, or a one-atom chain, nitrogens are told apart by primes:
          // orderKey 0 gives "N" and 2 gives "N''". Otherwise the position follows the N.
          if (!(w.total == 1 || w.n < 2))
            text += num(bk.pos);
          else
            text += std::string(size_t(bk.orderKey > 0 ? bk.orderKey : 0), '\'');
        } else if (jEster) {
          // With a single ester group the alkyl word gets neither a number here nor the hyphen
          // below.
          if (w.total >= 2) text += num(bk.pos);
        } else {
          text += num(bk.pos);
        }
      }
      used[size_t(k)] = 1;
      ++m;
    }
    if (jEster ? (writeLocants && w.total > 1)
               : ((w.n > 1 && !omit) || amineParent(w) || ringSystem))
      text += "-";
    bool enclose = bj.enclose && !(jEster && w.total == 1);
    std::string name = str(bj.name);
    // "methylamino" consists of letters alone and would pass as simple, so names longer than
    // "amino" that end in it are tested separately. They then multiply as "bis(methylamino)".
    bool compound = bj.kind == 16 || nameCompound(name) ||
                    (bj.kind == 7 && name.size() > 5 && name.compare(name.size() - 5, 5, "amino") == 0);
    text += nameMultiplied(m, name, enclose, compound);
    if (jEster) text += " ";
  }
}

// Locants of the bonds of type t, joined by ",".
std::string bondLocants(S_NAME_WORK& w, int t) {
  std::string out;
  auto add = [&](const std::string& s) {
    if (!out.empty()) out += ",";
    out += s;
  };
  int n = w.n;
  // In a bicycle a bond may join atoms whose locants are not neighbours, and the second one then
  // goes in brackets. With n = 7, a bond between indexes 3 and 6 gives "4(7)", and one between 0
  // and 5 gives "1(6)". The bounds on k keep a bond from being listed twice.
  if (w.info.ringCode == 3) {
    for (int k = 0; k <= n - 2; ++k) {
      if (bondBetween(w.at(k), w.at(k + 1)) == t) add(num(k + 1));
      if (k > 0 && k < n - 2 && bondBetween(w.at(k), w.at(n - 1)) == t)
        add(num(k + 1) + "(" + num(n) + ")");
      if (k == 0)
        for (int p = 2; p <= n - 1; ++p)
          if (bondBetween(w.at(0), w.at(p)) == t) add("1(" + num(p + 1) + ")");
    }
    return out;
  }
  for (int k = 0; k < n; ++k) {
    // The last locant pairs with 1, which covers a ring's closing bond; in an open chain those two
    // atoms are not bonded. With n = 2 the wrap would meet the same bond again, but ending() asks
    // for locants only above 2.
    int l1 = k + 1, l2 = k + 2 > n ? 1 : k + 2;
    if (l1 == l2) continue;
    if (bondBetween(w.at(w.position(l1)), w.at(w.position(l2))) == t) add(num(k + 1));
  }
  return out;
}

// Principal groups at the atom with locant l.
int principalAt(S_NAME_WORK& w, int l) { return w.principal[size_t(w.position(l))]; }

// A locant is repeated for each group on its atom, so two groups on atom 1 give "1,1".
std::string principalLocants(S_NAME_WORK& w) {
  std::string out;
  for (int l = 1; l <= w.n; ++l)
    for (int c = principalAt(w, l); c > 0; --c) {
      if (!out.empty()) out += ",";
      out += num(l);
    }
  return out;
}

bool unsaturated(const S_NAME_WORK& w) {
  return w.info.bondCount[2] + w.info.bondCount[3] + w.info.bondCount[4] > 0;
}

bool finalE(S_NAME_WORK& w) { return !w.hetRing() || (w.hwFlags & 16); }

// principalGroup is a row number counted from 1. The text so far must end in the stem without its
// final "e", as ending() leaves it when total is above 0.
void suffix(S_NAME_WORK& w, std::string& text) {
  int pg = w.info.principalGroup;
  if (pg < 1 || pg > kUpacGroupRows) return;
  const S_UPAC_GROUP& g = groups[pg - 1];
  bool open = !w.info.cyclic;
  bool het = w.hetRing();
  bool system = w.info.cyclic && w.info.ringCode != 1;
  std::string s = str(get_multi_prefix(w.total));
  if (g.kind == 1 || g.kind == 2) {
    // An open chain with up to two groups, or benzene with one, takes the plain suffix. Three
    // groups on a chain, or one on a cyclohexane, take carboSuffix.
    s += (open && w.total <= 2) || (w.benzene && w.total == 1) ? g.suffix : g.carboSuffix;
    // The "e" comes back before a consonant, and the multiplier counts as part of the suffix:
    // "propan" goes straight on to "ol", but "diol" needs "propane".
    if (!s.empty() && !isVowel(s[0]) && finalE(w)) text += "e";
    bool noneAt1 = principalAt(w, 1) == 0;
    bool locants = het || (w.allRing && w.total != 1) || system ||
                   (open && w.n > 1 && (noneAt1 || w.total > 2));
    if (locants) text += "-" + principalLocants(w);
    bool dash = w.total > 2 || (w.total == 2 && w.allRing) || het || (open && noneAt1) || system;
    if (dash) text += "-";
    text += s;
    return;
  }
  if (g.kind == 3 || g.kind == 6 || g.kind == 4) {
    s += g.suffix;
    if (!s.empty() && !isVowel(s[0]) && finalE(w)) text += "e";
    // This kind takes no locants, whatever the parent is.
    if (g.kind == 4) {
      text += s;
      return;
    }
    bool locants = true;
    // Ethanol and cyclohexanol go without a number, while ethane-1,2-diol and propan-1-ol have
    // one. The test after these two puts locants back for heterocycles and ring systems.
    if (open && ((w.n == 2 && w.total == 1) || w.n < 2)) locants = false;
    if (w.info.cyclic && w.info.ringCode == 1 && !het && w.total == 1) locants = false;
    if (het || system || (open && w.n >= 3)) locants = true;
    if (locants) text += "-" + principalLocants(w) + "-";
    text += s;
  }
}

void carbonStem(S_NAME_WORK& w, std::string& text) {
  if (w.allRing) {
    if (w.info.ringCode == 2)
      text += "spiro[" + num(w.parts[0]) + "." + num(w.parts[1]) + "]";
    else if (w.info.ringCode == 3)
      text += "bicyclo[" + num(w.parts[2]) + "." + num(w.parts[1]) + "." + num(w.parts[0]) + "]";
    else
      text += "cyclo";
  }
  int n = w.n;
  // An unsaturated acyl chain takes the alkane stem, its double bonds and
  // "oyl" ("prop-2-enoyl"): the ending adds the "o".
  if (w.termOxo && unsaturated(w)) {
    text += str(get_alkanes_prefix(n));
  } else if (w.termOxo == 44 && n >= 1 && n < countNames(Oxo_cnbr_prefix)) {
    text += Oxo_cnbr_prefix[n];
  } else if (w.termOxo == 45 && n == 1) {
    text += "thioform";
  } else {
    // Acyl stems stop short of the "yl" that ending() adds: "hex" + "ano" + "yl", or "eth" +
    // "anethio" + "yl".
    text += str(get_alkanes_prefix(n));
    if (w.termOxo == 44) text += "ano";
    if (w.termOxo == 45) text += "anethio";
  }
}

// bo is 0 for a parent, 1 to 3 for yl, ylidene and ylidyne forms, and 4 for attachment through
// oxygen. attachText has to go between the stem and the "yl", so it is passed in rather than
// appended beforehand.
void ending(S_NAME_WORK& w, std::string& text, const std::string& attachText) {
  int bo = w.bondOrder;
  int d = w.info.bondCount[2], t = w.info.bondCount[3];
  bool saturated = d + t + w.info.bondCount[4] == 0;
  if (w.monoHet() && w.n <= 10) {
    if (bo == 0) {
      if (w.total == 0 && (w.hwFlags & 16)) text += "e";
    } else {
      text += bo == 4 ? "yloxy" : "yl";
      if (bo == 2) text += "idene";
      if (bo == 3) text += "idyne";
    }
    return;
  }
  if (saturated) {
    text += attachText;
    if (bo == 0) {
      // "an" is left open for suffix(), which decides on the "e".
      text += w.total == 0 ? "ane" : "an";
    } else if (bo == 4) {
      // Up to four carbons contract, as in "butoxy"; longer chains and acyl groups keep the "yl",
      // as in "pentyloxy".
      text += (w.termOxo || w.n > 4) ? "yloxy" : "oxy";
    } else {
      text += "yl";
      // A single carbon drops the "id", which gives "methylene" beside "ethylidene".
      if (bo == 2) text += std::string(w.n > 1 ? "id" : "") + "ene";
      if (bo == 3) text += std::string(w.n > 1 ? "id" : "") + "yne";
    }
    return;
  }
  if (w.benzene) {
    if (bo == 0)
      text += w.total == 0 ? "ene" : "en";
    else
      text += bo == 4 ? "oxy" : "yl";
    return;
  }
  // The "a" eases the stem into a multiplier: "but" + "a" + "-1,3-" + "di" + "en" + "e" gives
  // "buta-1,3-diene".
  if (d > 1 || t > 1) text += "a";
  if (d > 0) {
    if (w.n > 2) text += "-" + bondLocants(w, 2) + "-";
    text += str(get_multi_prefix(d)) + "en";
  }
  if (t > 0) {
    if (w.n > 2) text += "-" + bondLocants(w, 3) + "-";
    text += str(get_multi_prefix(t)) + "yn";
  }
  if (bo == 0 && w.info.bondCount[4] > 0) text += "en";
  text += attachText;
  if (w.termOxo && (bo == 1 || bo == 4)) {
    text += w.termOxo == 45 ? "ethioyl" : "oyl";
    if (bo == 4) text += "oxy";
    return;
  }
  switch (bo) {
    case 4:
      text += (w.termOxo || w.n > 4) ? "yloxy" : "oxy";
      break;
    case 1:
      text += "yl";
      break;
    case 2:
      text += "ylidene";
      break;
    case 3:
      text += "ylidyne";
      break;
    default:
      if (w.total == 0) text += "e";
      break;
  }
}

}  // namespace nameassemble_cpp

// A digit, hyphen, bracket or capital shows that the prefix has parts of its own, as in
// "2-chloroethyl".
bool nameCompound(const std::string& name) {
  for (char c : name)
    if (c < 'a' || c > 'z') return true;
  return false;
}

// Simple names take "di" or "tri". Compound or enclosed ones take "bis", "tris" or, from four on,
// a form such as "tetrakis", with brackets so that the multiplier covers the whole name.
std::string nameMultiplied(int m, const std::string& name, bool enclose, bool compound) {
  if (m <= 1) return enclose ? "(" + name + ")" : name;
  if (!compound && !enclose) return nameassemble_cpp::str(get_multi_prefix(m)) + name;
  std::string times = m == 2 ? "bis" : m == 3 ? "tris" : nameassemble_cpp::str(get_multi_prefix(m)) + "kis";
  return times + "(" + name + ")";
}

// Writes the name from left to right: prefixes, stem, ending, then the suffix for a parent. When
// ok comes back false the text is empty. enclose tells the caller whether the name needs brackets
// when used inside another one.
std::string nameAssemble(S_NAME_WORK& w, bool& enclose, bool& ok) {
  using namespace nameassemble_cpp;
  ok = true;
  std::string text;
  prefixes(w, text);
  enclose = w.branches.count > 0 || w.hetRing() || w.info.ringCode == 2 || w.info.ringCode == 3;
  if (!w.hetRing()) {
    if (w.branches.count > 0 && !endsWithSpace(text)) text += "-";
  } else if (!nameHeterocycle(w, text)) {
    ok = false;
    return std::string();
  }
  // Set when the stem already includes its ending and any suffix, so that neither is added again.
  bool complete = false;
  std::string attachText;
  if (!w.retained.empty()) {
    text += w.retained;
    complete = true;
  } else if (w.benzene) {
    if (w.bondOrder != 0) {
      text += "phen";
    } else {
      int pg = w.info.principalGroup;
      const char* bn = pg >= 1 && pg <= kUpacGroupRows ? groups[pg - 1].benzeneName : nullptr;
      if (pg > 0 && bn && *bn && w.total == 1) {
        text += bn;
        // The benzene name already expresses the one principal group. prefixes() has read total by
        // now, and clearing it earlier would change its choice of locants.
        w.total = 0;
        complete = true;
      } else {
        text += "benz";
      }
    }
  } else if (w.monoHet() && w.n <= 10) {
    if (w.hwFlags & 8) nameHwStem(w, text);
  } else {
    // Stems end at a hundred carbons.
    if (get_alkanes_prefix(w.n).isNull()) {
      ok = false;
      return std::string();
    }
    carbonStem(w, text);
  }
  if (w.bondOrder != 0) {
    if (w.monoHet() && w.n <= 10) {
      text += "-" + num(w.locant(0)) + "-";
    } else if (w.monoHet()) {
      int d = w.info.bondCount[2] + w.info.bondCount[3] + w.info.bondCount[4];
      // Saturated systems need the "an" here, since ending() goes straight on to "yl": "hept" +
      // "an-2-" + "yl". With double bonds the "en" has already been written.
      attachText = std::string(d == 0 ? "an" : "") + "-" + num(w.locant(0)) + "-";
    } else if (w.allRing && w.info.cyclic && w.info.ringCode != 1) {
      for (int j = 0; j < w.n; ++j)
        if (w.at(j)->flags & 0x100) {
          // In a carbon ring system the first atom flagged 0x100 supplies the attachment locant. A
          // plain carbon ring gets none.
          int d = w.info.bondCount[2] + w.info.bondCount[3] + w.info.bondCount[4];
          attachText = std::string(d == 0 ? "an" : "") + "-" + num(j + 1) + "-";
          break;
        }
    }
  }
  if (complete) return text;
  ending(w, text, attachText);
  if (w.bondOrder == 0 && w.total > 0) suffix(w, text);
  return text;
}
