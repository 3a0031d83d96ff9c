// Sarray: string arrays from a size and a fill text, a directory listing,
// the names of selections, the items of integer, real, date, variant and
// chemical arrays, and from another string array reversed, made unique,
// cut to substrings or digested; and rdDirectory, its directory lister.
#include "engine/functions/text/fsarray.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/extreal.h"
#include "base/values/kivsort.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/shell/chemhandles.h"  // chemical_as_molfile
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"  // tryLine
#include "engine/functions/objects/fnsel.h"   // fnSlotOf
#include "engine/functions/objects/vekname.h"  // itona
#include "engine/io/write/showcolumns.h"    // getIndexEntries
#include "engine/objects/model/confstack.h"   // S_AK, S_CF
#include "engine/objects/model/objlookup.h"    // rsStrings
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"     // obFirstAtom, slotBit
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/objloops.h"   // torsionChar
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"  // sarrayFromVec

namespace fsarray {

const char* const kSarraySyntax =
    "Syntax:\n Sarray( [<i_n>=0 [<s_value>]] ) => <S[n]>\n Sarray( <s_path> directory [simple|all] ) => <S>\n Sarray( "
    "<as_> [append|name|residue] ) => <S> # see also: Name( <?s> [full])\n Sarray( <vs_> ) => <S>\n Sarray( "
    "[conf|stack] <vs_> ) => <S>\n Sarray( <I|R|Date> ) => <S>\n Sarray( <chems> ) => <S>\n Sarray( <S> reverse ) => "
    "<S_reverse order>\n Sarray( <S> <i_from> <i_to> ) => <S>\n Sarray( <T_index> ) => <S>\n";

const int kMaxCount = 214748364;

int wrongArguments() { return wrer("[1604] wrong arguments in function. %s", kSarraySyntax); }

int out(S_CMWD* w, S_VASTAY* r) {
  if (!r) return 0;
  w->value = r;
  return 1;
}

// A scratch array of the texts, in order.
S_VASTAY* arrayOf(const KivStringVector& texts) { return sarrayFromVec(texts, true, NumVector<int>()); }

int textsOut(S_CMWD* w, const KivStringVector& texts) { return out(w, arrayOf(texts)); }

// n copies of the text, or of shuffles of it.
int filled(S_CMWD* w, int n, const char* text, bool randomize) {
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    KivString t(text ? text : "");
    if (randomize) t.shuffle();
    r->pt[i] = bstrdup(t.c_str());
    if (!r->pt[i]) return 0;
  }
  return out(w, r);
}

// The names rsStrings writes for the slot (already scratch texts).
int selectionNames(S_CMWD* w, int slot, const char* mode) {
  char** names = nullptr;
  const int n = rsStrings(slot, &names, mode);
  if (n <= 0 && !names) return 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) r->pt[i] = names[i];
  return out(w, r);
}

template <typename Text>
int eachText(S_CMWD* w, int n, Text text) {
  KivStringVector v;
  for (int i = 0; i < n; i++) v.append(text(i));
  return textsOut(w, v);
}

// "a b", "a b", "x1": a_b1, a_b2, x1c.
KivString uniqueName(const char* s, int i) {
  std::string t = s ? s : "";
  if (t.empty()) return KivString(itona(i));
  const bool letterLast = std::isalpha(static_cast<unsigned char>(t.back())) != 0;
  for (char& c : t)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  t += letterLast ? std::to_string(i + 1) : std::string(itona(i));
  return KivString(t.c_str());
}

// From position f to l (1-based, below 1 as 1), cut at the end; f > l
// runs backwards from min(f, length) down to l.
KivString substring(const char* s, int f, int l) {
  const std::string t = s ? s : "";
  const int n = static_cast<int>(t.size());
  if (f < 1) f = 1;
  if (l < 1) l = 1;
  std::string r;
  if (f <= l) {
    for (int k = f; k <= l && k <= n; k++) r += t[static_cast<size_t>(k - 1)];
  } else {
    for (int k = f < n ? f : n; k >= l; k--) r += t[static_cast<size_t>(k - 1)];
  }
  return KivString(r.c_str());
}

KivString digest(const char* s, int base) {
  const KivString d = KivString(s ? s : "").MD5();
  return base == 32 ? d.toBase32() : d.toHex().asLower();
}

int directoryListing(S_CMWD* w, const char* path, const S_CMWD* options) {
  unsigned int flags = RDDIR_KEEP_DIR;
  // The options after directory: simple, all, sort, in any order.
  for (const S_CMWD* k = options; k; k = k->next) {
    if (isKeyword(k, cm_simple)) flags &= ~RDDIR_KEEP_DIR;
    else if (isKeyword(k, cm_all)) flags |= RDDIR_RECURSIVE;
    else if (isKeyword(k, cm_sort)) flags |= RDDIR_NEWEST_FIRST;
    else return wrongArguments();
  }
  S_VASTAY* r = rdDirectory(path, flags);
  if (r) return out(w, r);
  if (pageInput()) return 0;  // refused, and said so
  // An unreadable directory lists nothing, with a warning.
  KivString dir;
  KivDir::fileNameWExt(KivString(path ? path : ""), &dir);
  if (settingOn("l_warn")) wrwarn(" Warning> cannot read directory '%s'\n", dir.c_str());
  return out(w, mkbfstay(0));
}

}  // namespace fsarray

S_VASTAY* rdDirectory(const char* path, unsigned int flags) {
  KivString dir;
  KivString pattern = KivDir::fileNameWExt(KivString(path ? path : ""), &dir);
  if (pattern.isEmpty()) pattern = "*";
  if (dir.isEmpty()) dir = KivDir::current();
  if (!pageMayRead(dir.c_str())) return nullptr;
  // Wildcards in the directory part are the lister's: only a plain
  // directory is checked for being readable.
  if (!std::strpbrk(dir.c_str(), "*?")) {
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    closedir(d);
  }
  KivStringVector found;
  if (!KivDir::rdDir(dir, pattern, found, true, false, (flags & RDDIR_RECURSIVE) != 0)) return nullptr;
  KivStringVector names;
  for (int i = 0; i < found.size(); i++)
    if (!pageInput() || pageMayReadQuietly(found[i].c_str())) names.append(found[i]);
  NumVector<int> order;
  if (flags & RDDIR_NEWEST_FIRST) {
    GVector<double> times(names.size(), 0.);
    GVector<int> perm(names.size(), 0);
    for (int i = 0; i < names.size(); i++) {
      struct stat st;
      times.r(i) = stat(names[i].c_str(), &st) == 0 ? static_cast<double>(st.st_mtime) : 0.;
      perm.r(i) = i;
    }
    if (names.size() > 1) kivSort(times.refData(), 0, names.size() - 1, static_cast<KivSortOrder>(2), &perm);
    KivStringVector sorted;
    for (int i = 0; i < perm.size(); i++) sorted.append(names[perm[i]]);
    names = sorted;
  }
  if (!(flags & RDDIR_KEEP_DIR)) {
    const std::string prefix = dir.c_str();
    for (int i = 0; i < names.size(); i++) {
      std::string n = names[i].c_str();
      if (n.compare(0, prefix.size(), prefix) == 0) {
        n.erase(0, prefix.size());
        if (!n.empty() && n[0] == '/') n.erase(0, 1);
      }
      names.r(i) = KivString(n.c_str());
    }
  }
  return sarrayFromVec(names, true, order);
}

namespace fsarray {

// One variable of the current object marked in a variable-selection slot:
// its kind code, residue and place among a conformation's values (three
// per atom in chain order: torsion, angle, bond length).
struct S_MARKEDVAR {
  int kind;
  const S_RE* residue;
  long long value;
};

// The marked variables in the order of the object's variable list: per
// atom in chain order its torsion, angle and bond length.
std::vector<S_MARKEDVAR> markedVariables(const S_OB* ob, uint32_t bit) {
  std::vector<S_MARKEDVAR> v;
  long long i = 0;
  for (const S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next, i++) {
    if (!a->vk) continue;
    if (a->vk->tMask & bit) v.push_back({a->vk->tNum, a->re, 3 * i});
    if (a->vk->aMask & bit) v.push_back({a->vk->aNum, a->re, 3 * i + 1});
    if (a->vk->bMask & bit) v.push_back({a->vk->bNum, a->re, 3 * i + 2});
  }
  return v;
}

// Per conformation of the shell's stack one text of class letters of the
// marked variables, each read from its own atom's values: a phi writes
// nothing and waits for the psi of its residue, which writes the zone
// letter of the pair; every other variable writes the sector letter of
// its own value.
int stackClasses(S_CMWD* w, int slot) {
  const S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0 || !ak->data) return wrer("[1603] stack is empty");
  const std::vector<S_MARKEDVAR> vars = markedVariables(sh->cuob, slotBit(slot));
  const long long stride = static_cast<long long>(ak->blocks) * CF_BLOCK;
  const long long values = (stride - CF_HEADER) / 8;
  KivStringVector texts(0);
  for (int c = 0; c < ak->count; c++) {
    const unsigned char* conf = static_cast<const unsigned char*>(ak->data) + c * stride;
    std::string text;
    bool havePhi = false;
    double phi = 0;
    const S_RE* phiResidue = nullptr;
    for (const S_MARKEDVAR& var : vars) {
      if (var.value >= values) continue;
      double x;
      std::memcpy(&x, conf + CF_HEADER + 8 * var.value, sizeof x);
      if (var.kind == 1 || var.kind == 101) {
        havePhi = true, phi = x, phiResidue = var.residue;
      } else if ((var.kind == 2 || var.kind == 102) && havePhi && phiResidue == var.residue) {
        text += torsionChar(2, phi, x);
        havePhi = false;
      } else {
        text += torsionChar(0, x, FLT_MAX);
      }
    }
    texts.append(KivString(text.c_str()));
  }
  return textsOut(w, texts);
}

}  // namespace fsarray

int f_sARRAY(S_CMWD* w) {
  using namespace fsarray;
  int n = 0;
  int f = 0, l = 0, base = 0;
  const char* s = nullptr;
  S_CMWD* k = nullptr;
  S_VASLAT* a = nullptr;
  S_VASLVA* v = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  S_VAPTAY* p = nullptr;
  S_VATB* t = nullptr;
  long long slot[12];
  if (gefuar(0, "S()")) return out(w, mkbfstay(0));
  if (gefuar(0, "S(i!)", &n, 0, kMaxCount)) return filled(w, n, "", false);
  if (gefuar(0, "S(i!s)", &n, 0, kMaxCount, &s)) return filled(w, n, s, false);
  if (gefuar(0, "S(i!s{randomize})", &n, 0, kMaxCount, &s, &k)) return filled(w, n, s, true);
  S_CMWD* options = nullptr;
  if (gefuar(0, "S(s{directory}..)", &s, &k, &options)) {
    const std::string path = s ? s : "";
    return directoryListing(w, path.c_str(), options);
  }
  if (gefuar(0, "S(s)", &s)) return textsOut(w, KivStringVector(1, KivString(s ? s : "")));
  if (gefuar(0, "S(a)", &a)) return selectionNames(w, fnSlotOf(a), nullptr);
  if (tryLineInto({"S(ac)", 1, "minimize name residue append"}, slot)) {
    a = reinterpret_cast<S_VASLAT*>(slot[0]);
    k = reinterpret_cast<S_CMWD*>(slot[1]);
    const char* mode = k->code == cm_minimize ? "compress" : k->code == cm_name ? "name"
                       : k->code == cm_residue ? "residue" : "append";
    return selectionNames(w, fnSlotOf(a), mode);
  }
  if (gefuar(0, "S(v)", &v)) return selectionNames(w, fnSlotOf(v), "variable");
  // The torsion classes of the conformation stack come with its texts.
  if (tryLineInto({"S(cv)", 0, "conf stack"}, slot))
    return stackClasses(w, fnSlotOf(reinterpret_cast<S_VASLVA*>(slot[1])));
  if (gefuar(0, "S(e)", &p) || gefuar(0, "S(q)", &p)) {
    const int kind = p->itemKind;
    return eachText(w, p->pt ? p->size : 0, [&](int i) { return pitemToString(kind, p->pt[i], 0); });
  }
  if (gefuar(0, "S(I)", &ia)) return eachText(w, ia->size, [&](int i) { return KivString::number(ia->pt[i]); });
  if (gefuar(0, "S(X)", &p))
    return eachText(w, p->pt ? p->size : 0, [&](int i) {
      char* m = chemical_as_molfile(static_cast<ChemicalData*>(p->pt[i]), 0, 64);
      KivString text(m ? m : "");
      std::free(m);
      return text;
    });
  if (gefuar(0, "S(D)", &da))
    return eachText(w, da->size, [&](int i) {
      return da->spec ? dspectoa(da->pt[i], static_cast<E_DBSPEC>(da->spec[i]), "") : ftoa(da->pt[i], "");
    });
  if (gefuar(0, "S(S)", &sa)) return out(w, sa);
  if (gefuar(0, "S(S{reverse})", &sa, &k))
    return eachText(w, sa->size, [&](int i) { return KivString(sa->pt[sa->size - 1 - i] ? sa->pt[sa->size - 1 - i] : ""); });
  if (gefuar(0, "S(S{unique})", &sa, &k)) return eachText(w, sa->size, [&](int i) { return uniqueName(sa->pt[i], i); });
  if (gefuar(0, "S(Sii)", &sa, &f, &l)) return eachText(w, sa->size, [&](int i) { return substring(sa->pt[i], f, l); });
  if (gefuar(0, "S(S{hash})", &sa, &k)) return eachText(w, sa->size, [&](int i) { return digest(sa->pt[i], 16); });
  if (gefuar(0, "S(Si{hash})", &sa, &base, &k)) {
    if (base != 16 && base != 32) return wrongArguments();
    return eachText(w, sa->size, [&](int i) { return digest(sa->pt[i], base); });
  }
  const S_CMWD* first = sh->functionWord && sh->functionWord->next ? sh->functionWord->next->next : nullptr;
  const int rowBit = first ? static_cast<int>(static_cast<unsigned long>(first->code) % 32) : 0;
  if (gefuar(0, "S(T)", &t)) {
    if (!hasIndexEntries(t)) return wrongArguments();
    std::vector<std::string> entries;
    if (!getIndexEntries(t, rowBit, &entries)) return 0;
    KivStringVector v;
    for (const std::string& e : entries) v.append(KivString(e.c_str()));
    return textsOut(w, v);
  }
  return wrongArguments();
}
