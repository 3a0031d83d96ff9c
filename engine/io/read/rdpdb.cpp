// The PDB reader's frame: its options and part selection, where the
// text comes from, the pre-pass (atom counts, models, shifted atom names),
// the objects it makes per model, the record dispatch and the work done
// after the records of an object and after the last model.
#include "engine/io/read/rdpdb.h"

#include <unistd.h>  // access

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/heapthresholds.h"
#include "chem/shell/bondrepair.h"  // chemical_fixBonds, chemical_arom2keckule
#include "engine/functions/text/fileopen.h"  // UOPEN_BUFFER
#include "engine/functions/text/pdbentry.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/read/aromatic.h"
#include "engine/io/read/atomnames.h"
#include "engine/io/read/pdbheader.h"
#include "engine/io/read/pdbread.h"
#include "engine/io/read/vkhtml.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/commands/autolink.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/io/write/showlines.h"  // shObj
#include "engine/objects/model/selslots.h"  // prefetchAhead
#include "engine/sequence/analysis/dssp.h"     // mkdssp
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace {

const unsigned long long kErrorBit = 1ULL << 61;

bool lineStarts(const char* l, const char* prefix) { return pdbPrefix(l, prefix, 4); }

// What the text pass counts for the pre-pass.
struct TextCounts {
  int atomRecords = 0, models = 0;
  int header = -1;         // the first MODEL line
  bool stopped = false;    // an ENDMDL ended the counting (first model only)
  bool ended = false;      // an ENDMDL came: later atoms are not counted
};

// A shifted atom name (column 13 blank) moves one column left.
bool shiftName(char* l, int n) {
  if (n < 21 || l[12] != ' ') return false;
  bool a = l[16] == ' ' && l[13] == l[17] && l[14] == l[18] && l[15] == ' ' &&
           !std::isalpha(static_cast<unsigned char>(l[19]));
  bool b = l[17] == ' ' && l[13] == l[18] && l[14] == l[19] && l[15] == ' ' &&
           !std::isalpha(static_cast<unsigned char>(l[20]));
  if (!a && !b) return false;
  l[12] = l[13];
  l[13] = l[14];
  l[14] = ' ';
  return true;
}

// One line of the text as the pass completes it: noted, and the
// pre-pass's work on it (atom records and models counted, shifted atom
// names mended, which stops at the first ENDMDL unless all models are read).
void takeLine(S_PDBRD& r, char* l, int n, TextCounts& t) {
  int index = static_cast<int>(r.lines.size());
  r.lines.push_back(l);
  r.lengths.push_back(n);
  // Line starts do not change after this (only atom names and DBREF
  // columns are mended in place): the HELIX/SHEET pass and the bond
  // records' passes take their lines here instead of scanning every line.
  switch (l[0]) {
    case 'h':
      if (pdbPrefix(l, "helix", 5)) r.ssLines.push_back(index);
      break;
    case 's':
      if (pdbPrefix(l, "sheet", 5)) r.ssLines.push_back(index);
      else if (r.firstSsbond < 0 && pdbPrefix(l, "ssbo")) r.firstSsbond = index;
      break;
    case 'l':
      if (pdbPrefix(l, "link")) r.linkLines.push_back(index);
      break;
    case 'm':
      if (t.header < 0 && lineStarts(l, "mode")) t.header = index;
      break;
  }
  if (t.stopped) return;
  if (l[0] == 'e' && lineStarts(l, "endm")) {
    if (!r.all) {
      t.stopped = true;
      return;
    }
    t.models++;
    t.ended = true;
    return;
  }
  if (l[0] != 'a' && l[0] != 'h') return;
  if (!lineStarts(l, "atom") && !lineStarts(l, "heta")) return;
  if (shiftName(l, n)) {
    if (!r.shiftWarned && settingOn("l_warn"))
      wrwarn(" Warning> [456] wrong PDB format: some atom names shifted by 1 pos., autocorrecting .. "
             "e.g.: %s\n", l);
    r.shiftWarned = true;
  }
  if (!t.ended) t.atomRecords++;
}

// One pass over the input buffer: lower-cased first when asked (every
// byte, as bftolw does), split into its NUL-ended lines, each line taken
// while it is at hand. Sixteen bytes are lowered and searched for line
// ends at a time.
void scanText(S_PDBRD& r, bool lower, TextCounts& t) {
  char* p = sh->gbfibf;
  if (!p) return;
  char* end = p + sh->gbfiln;
  if (sh->gbfinl > 0 && sh->gbfinl < (1LL << 30)) {
    r.lines.reserve(static_cast<size_t>(sh->gbfinl) + 1);
    r.lengths.reserve(static_cast<size_t>(sh->gbfinl) + 1);
  }
  char* line = p;
#if defined(__SSE2__)
  const __m128i beforeA = _mm_set1_epi8('A' - 1), afterZ = _mm_set1_epi8('Z' + 1);
  const __m128i caseBit = _mm_set1_epi8(0x20), zero = _mm_setzero_si128();
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (lower) {
      // Signed bytes: those of 0x80 and above are below "A".
      __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
      if (_mm_movemask_epi8(capital)) {
        v = _mm_or_si128(v, _mm_and_si128(capital, caseBit));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
      }
    }
    for (unsigned z = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))); z; z &= z - 1) {
      char* nul = p + __builtin_ctz(z);
      takeLine(r, line, static_cast<int>(nul - line), t);
      line = nul + 1;
    }
  }
#endif
  for (; p < end; p++) {
    if (lower) {
      unsigned char c = static_cast<unsigned char>(*p);
      *p = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
    }
    if (!*p) {
      takeLine(r, line, static_cast<int>(p - line), t);
      line = p + 1;
    }
  }
  // A last line without its NUL inside the buffer runs on to the NUL after it.
  if (line < end) takeLine(r, line, static_cast<int>(std::strlen(line)), t);
}

// Chain items of the molecule part: letters, a letter and a digit, or
// letters in brackets. False for any other form.
bool chainItems(const std::string& part, std::string* chains) {
  size_t i = 0;
  while (i < part.size()) {
    if (part[i] == '[') {
      size_t close = part.find(']', i);
      if (close == std::string::npos || part[i + 1] == '!') return false;
      *chains += part.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (std::isalpha(static_cast<unsigned char>(part[i]))) {
      *chains += part[i++];
    } else {
      return false;
    }
    if (i < part.size() && std::isdigit(static_cast<unsigned char>(part[i]))) i++;
    if (i < part.size() && part[i] != ',') return false;
    if (i < part.size()) i++;
  }
  return true;
}

// A residue bound of one to four digits and an optional insertion letter.
bool residueKey(const std::string& t, char* key) {
  size_t d = 0;
  while (d < t.size() && std::isdigit(static_cast<unsigned char>(t[d]))) d++;
  if (d < 1 || d > 4 || t.size() > d + 1) return false;
  if (t.size() == d + 1 && !std::isalpha(static_cast<unsigned char>(t[d]))) return false;
  std::snprintf(key, 6, "%4s%c", t.substr(0, d).c_str(), t.size() > d ? t[d] : ' ');
  return true;
}

// The part selection after the last "." of a spec ending in "/"; the
// file name is cut off before it in file.
void partSpec(S_PDBRD& r, const char* spec, std::string* file) {
  std::string s = spec ? spec : "";
  *file = s;
  size_t dot = s.rfind('.');
  if (s.empty() || s.back() != '/' || dot == std::string::npos) return;
  *file = s.substr(0, dot);
  std::string t = s.substr(dot + 1);
  std::vector<std::string> parts;
  size_t at = 0;
  for (int k = 0; k < 2; k++) {
    size_t slash = t.find('/', at);
    if (slash == std::string::npos) break;
    parts.push_back(t.substr(at, slash - at));
    at = slash + 1;
  }
  std::string atomPart = at < t.size() ? t.substr(at) : "";
  while (!atomPart.empty() && atomPart.back() == '/') atomPart.pop_back();
  std::string mols = parts.empty() ? "" : parts[0];
  std::string res = parts.size() > 1 ? parts[1] : "";
  r.part = true;
  std::string chains;
  bool wild = t.find_first_of("?*") != std::string::npos;
  if (mols.empty() || mols == "*") {
    chains = "*";
  } else if (mols.size() == 1 && std::isdigit(static_cast<unsigned char>(mols[0]))) {
    chains = mols;
  } else if (wild || !chainItems(mols, &chains)) {
    if (settingOn("l_bug")) wrou(" pdb_> Cannot read part of the file: %s\n", spec);
    r.part = false;
    return;
  }
  if (chains.find('m') != std::string::npos) chains += ' ';
  r.waters = chains == "*" || chains.find('w') != std::string::npos;
  // The record-kind lists are written in capitals; lower-case letters are chains.
  if (mols == "A" || mols == "H") chains = mols;
  r.chains = chains;
  if (!res.empty() && res != "*") {
    size_t colon = res.find(':');
    std::string a = res.substr(0, colon);
    std::string b = colon == std::string::npos ? a : res.substr(colon + 1);
    r.range = residueKey(a, r.first) && residueKey(b, r.last);
  }
  r.atoms = atomPart == "*" ? "" : atomPart;
  if (r.chains == "*" && !r.range && r.atoms.empty()) {
    r.part = false;
    return;
  }
  if (!r.range && r.atoms.empty()) {
    if (settingOn("l_bug"))
      wrou(" pdb_> Reading only chain%s \"%s\"\n", r.chains.size() > 1 ? "s" : "", r.chains.c_str());
  } else if (settingOn("l_info")) {
    wrou(" Info> Reading only selected \"a_%c", r.chains[0]);
    for (size_t k = 1; k < r.chains.size(); k++) wrou(",%c", r.chains[k]);
    if (r.range) wrou("/%s:%s/%s\"\n", r.first, r.last, r.atoms.c_str());
    else wrou("/*/%s\"\n", r.atoms.c_str());
  }
}

// The pre-pass's end, after the text pass counted: fewer than two models
// read as one; 0 after [3452].
int prePass(S_PDBRD& r, const TextCounts& t, unsigned long long flags) {
  if (t.models < 2) r.all = r.stack = false;
  if (!t.atomRecords)
    return bclose(flags | kErrorBit, "[3452] no ATOM/HETATM records found in file %s (is it a PDB-file?)",
                  r.source);
  if (settingOn("l_info")) {
    wrou(" Info> %d atom records ", t.atomRecords);
    if (t.models >= 2) wrou("(* %d models) ", t.models);
    wrou("found in \"%s\". Reading...\n", r.source);
  }
  return 1;
}

// A new object at the end of the shell's chain; null after a message.
S_OB* newObject(S_PDBRD& r, const char* name, unsigned long long flags) {
  r.hetHydrogens.clear();
  std::string base = name ? name : (sh->fina.base ? sh->fina.base : "pdb");
  bool unique = r.part || r.all || !(flags & PDB_DELETE);
  // The free names come from the read's own list of the chain's names: the
  // models of one file are many objects, each named without a walk of all.
  auto valid = [&](const std::string& text) {
    std::string made = makeVekName(text.c_str(), -1, MKNAME_VALID | MKNAME_OBJECT);
    return unique ? std::string(uniqueObjectNameIn(r.names, KivString(made.c_str())).c_str()) : made;
  };
  std::string made = valid(base);
  if (!name && made.size() > 3 && !made.compare(0, 3, "pdb")) made = valid(made.substr(3));
  if (!unique) {
    for (S_OB* o = sh->firstObject; o; o = o->next)
      if (!std::strcmp(o->name, made.c_str())) {
        dtObject(o, 0);
        r.warmBytes = 0;
        break;
      }
  }
  // The atom records are made many small blocks at a time: the heap's
  // pages they land in are mapped in at once, no further than the records
  // fill. A replaced object's freed pages take the new records instead.
  if (r.warmBytes) {
    warmHeapTop(r.warmBytes, r.warmBytes);
    r.warmBytes = 0;
  }
  S_OB* ob = NEW0(S_OB);
  if (!ob) return nullptr;
  std::snprintf(ob->name, sizeof ob->name, "%s", made.c_str());
  ob->type = 3;
  r.previous = sh->lastObject;
  if (sh->lastObject) sh->lastObject->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  takeObjectName(r.names, ob->name);
  if (!r.all) std::snprintf(ob->sourceFile, sizeof ob->sourceFile, "%s", r.source);
  if (r.keepPage) ob->extText = msncpy(r.page.c_str(), -1);
  return ob;
}

// The first atom of the object's atom chain.
S_AT* firstAtomOf(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

// After an object's records: molecules named, bonds, method, links. 1,
// or 0 after an error that ends the read.
int finishObject(S_PDBRD& r, unsigned long long flags, void* bonds) {
  S_OB* ob = r.ob;
  pdbNameMolecules(ob, r.tails);
  ob->flags |= 1;
  ob->selMask |= 1;
  if (!pdbBonds(r, bonds)) return 0;
  pdbHydrogenCodes(r);
  if (r.atomAtoms > 10 && r.caAtoms > 0.8 * r.atomAtoms) ob->type = 8;
  // The chain before the read is counted (a replaced object's removal
  // counted it): each object read counts only itself.
  countAppendedObject(ob, r.previous);
  // The sequences take the residues' codes after the HELIX/SHEET pass.
  if (settingOn("l_autoLink")) autoLink(ob, (settingOn("l_info") ? 0 : AUTOLINK_QUIET) | AUTOLINK_NO_SSTRUCTURE);
  sh->cuob = ob;
  bool linkRecords = !settingOn("TOOLS.forcePdbAutoLink");
  if (linkRecords) pdbLinkRecords(r);
  pdbAutoLinks(r, flags, linkRecords);
  pdbSitesToFeatures(r);
  if (r.range && r.spec) {
    // "1abc.a1/10:20/": the molecules of chain a are named a1.
    const char* dot = std::strchr(r.spec, '.');
    if (dot && dot[1] && std::isdigit(static_cast<unsigned char>(dot[2])) && dot[3] == '/')
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->name[0] == dot[1]) ml->name[1] = dot[2];
  }
  if (r.posOcc == 0 && !r.charge) {
    for (S_AT* a = firstAtomOf(ob); a; a = a->next) a->occ = 1.0f;
    if (settingOn("l_warn")) wrwarn(" Warning> [387] occupancies for all atoms in a_%s. reset to 1\n", ob->name);
  }
  return 1;
}

// Reads the lines of one model (the header lines, then from line from
// on) into a new object. 1 read, 2 no molecule but no error, 0 error; *next
// becomes the line after its ENDMDL, or -1 at the end of the text.
int readObject(S_PDBRD& r, const char* name, unsigned long long flags, void* bonds, int header,
               int from, int* next) {
  r.ob = newObject(r, name, flags);
  if (!r.ob) return 0;
  if (!r.firstOb) r.firstOb = r.ob;
  r.ml = nullptr;
  r.tails.clear();
  r.re = nullptr;
  r.lastAtom = nullptr;
  r.ter = false;
  r.covered = -1;
  r.posOcc = r.negB = r.atomAtoms = r.caAtoms = 0;
  // Each object reads the header lines again: their tables start anew.
  r.het.clear();
  r.lastHetnam = -1;
  r.modres.clear();
  r.sites.clear();
  r.sitesChanged = true;
  r.currentSite = -1;
  int n = static_cast<int>(r.lines.size());
  *next = -1;
  for (int i = 0; i < n; i++) {
    if (i == header) i = from;
    if (i >= n) break;
    const char* l = r.lines[i];
    if (l[0] == 'r' || r.head) pdbRemarkParagraph(r, i);
    if (lineStarts(l, "atom") || lineStarts(l, "heta")) {
      if (!pdbAtomLine(r, i)) return 0;
    } else if (lineStarts(l, "het ")) {
      pdbHetLine(r, i);
    } else if (lineStarts(l, "hetn")) {
      pdbHetnamLine(r, i);
    } else if (lineStarts(l, "modr")) {
      pdbModresLine(r, i);
    } else if (lineStarts(l, "site")) {
      pdbSiteLine(r, i);
    } else if (lineStarts(l, "ter ") || !std::strcmp(l, "ter")) {
      r.ter = true;
    } else if (int h = pdbHeaderLine(r, i)) {
      if (h < 0) return 0;
    } else if (lineStarts(l, "mode")) {
      long m = 0;
      char* end = nullptr;
      m = std::strlen(l) > 7 ? std::strtol(l + 7, &end, 10) : 0;
      r.model = end && end != l + 7 ? static_cast<int>(m) : r.model + 1;
    } else if (lineStarts(l, "endm")) {
      *next = i + 1 < n ? i + 1 : -1;
      break;
    }
  }
  if (!r.ob->firstMol) {
    dtObject(r.ob, 0);
    r.ob = nullptr;
    if (r.part && r.chains != "*") {
      if (settingOn("l_warn")) wrwarn(" Warning> [3480] specified chain(s) not found in %s\n", r.source);
      return 2;
    }
    if (r.range) return bclose(flags | kErrorBit, "[3481] specified residue(s) not found in %s", r.source);
    if (r.atoms.empty()) return bclose(flags | kErrorBit, "[3483] no molecules found in %s", r.source);
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3482] specified atoms (%s) not found in %s\n", r.atoms.c_str(), r.source);
    return 2;
  }
  r.objects.push_back(r.ob);
  return finishObject(r, flags, bonds);
}

// The secondary structure (when asked and no HELIX/SHEET record gave
// one), remark, resolution and charges of an object of this call.
void objectTexts(S_PDBRD& r, S_OB* ob) {
  if (r.sstruct) {
    if (settingOn("l_info")) wrou(" Info> assigning sstructure to the object a_%s. :\n", ob->name);
    mkdssp(ob, 1, 0);
  }
  if (!ob->remark) ob->remark = msncpy("", -1);
  if (ob->remark) {
    if (const char* m = std::strstr(ob->remark, "molecule:")) {
      m += 9;
      while (*m == ' ') m++;
      char* kept = msncpy(m, -1);
      if (kept) {
        free(ob->remark);
        ob->remark = kept;
      }
    }
    if (!ob->origName[0]) std::snprintf(ob->origName, sizeof ob->origName, "%.47s", ob->remark);
  }
  if (ob->resolution == 0) ob->resolution = 9.9f;
  pdbHeaderEnd(r, ob);
  if (r.charge)
    for (S_AT* a = firstAtomOf(ob); a; a = a->next) {
      a->charge = a->occ;
      a->occ = 1.0f;
    }
}

// Identical neighbours are moved apart so that no bond has length 0.
void separateDuplicates(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* before = nullptr;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        prefetchAhead(a);
        if (before && a->x == before->x && a->y == before->y && a->z == before->z) a->x += 0.02;
        before = a;
      }
  }
}

// Warnings on alpha carbons too close or too far along each molecule.
void caDistances(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* before = nullptr;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      S_AT* ca = nullptr;
      for (S_AT* a = re->firstAtom; a && a->re == re && !ca; a = a->next) {
        prefetchAhead(a);
        if (!std::strcmp(a->name, "ca")) ca = a;
      }
      if (!ca) continue;
      if (before) {
        double dx = ca->x - before->x, dy = ca->y - before->y, dz = ca->z - before->z;
        double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < 6.25)
          wrwarn(" Warning> [391] Distance( %s %s ) = %5.2f too small\n", atst(before), atst(ca), std::sqrt(d2));
        else if (d2 > 17.0)
          wrwarn(" Warning> [392] Distance( %s %s ) = %5.2f too large\n", atst(before), atst(ca), std::sqrt(d2));
      }
      before = ca;
    }
  }
}

// A HET molecule: its first residue (its second when it has more) is of
// class Hetatm, or without residues its type letter is "H".
bool hetMolecule(const S_ML* ml) {
  const S_RE* re = ml->firstRes;
  if (!re) return ml->type == 'H';
  return pdbClass(re->next ? re->next : re) == PDB_HETATM;
}

bool readerMade(const S_ML* ml) {
  for (const S_RETY* t = ml->ownTypes; t && ml->firstRes; t = t->next)
    if (t == ml->firstRes->rety) return true;
  return false;
}

// The automatic-bonding mark of a molecule (engine/objects/build/bondlists.cpp).
const uint32_t kAutoBonded = 0x80;

// Bond orders of HET molecules and the aromatic rings of reader-made ones.
void bondOrders(S_OB* ob) {
  bool force = settingOn("l_forceAutoBondTyping"), info = settingOn("l_info");
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!hetMolecule(ml)) continue;
    // mkboli marks a molecule that holds a residue it bonded by distance.
    const bool marked = (ml->flags & kAutoBonded) != 0;
    if (!marked && !force) {
      chemical_fixBonds(ml, 1, FB_AMBIGUOUS);
    } else {
      if (info) wrou(" Info> setting bond order for '%s'\n", mlst(ml));
      chemical_fixBonds(ml, 1, FB_AMBIGUOUS | FB_TYPES | (marked ? FB_RESIDUES : 0ULL));
      ml->flags &= ~kAutoBonded;
    }
  }
  if (settingOn("l_readMolArom")) {
    std::vector<S_ML*> made;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (readerMade(ml)) made.push_back(ml);
    // The atoms of a read come zeroed and no step of the read before this
    // one marks selection slot 30 (the working mark): the object-wide
    // clear would find nothing to clear.
    aromaMolecules(ob, made.data(), static_cast<int>(made.size()), AROMA_KEKULE | AROMA_RINGS | AROMA_CHARGES, true);
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (hetMolecule(ml)) chemical_arom2keckule(ml);
}

// The secondary-structure codes of the amino-acid molecules (l_bug).
void listSecondary(const S_PDBRD& r, S_OB* ob) {
  if (!r.ssFound) {
    wrou(" Info> No sstructure info in \"%s\"\n", r.source);
    return;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_RE* re = ml->firstRes;
    if (!re || !re->next || (pdbClass(re) != PDB_AMINO && pdbClass(re->next) != PDB_AMINO)) continue;
    std::string codes;
    for (; re; re = re->next) codes += re->ss;
    wrou(" Info> sstructure of the molecule %s:\n", mlst(ml));
    wrou("%s\n", codes.c_str());
  }
}

// The steps after the last model.
void finalSteps(S_PDBRD& r) {
  for (S_OB* ob = r.firstOb; ob; ob = ob->next) objectTexts(r, ob);
  S_OB* ob = sh->cuob;
  if (!ob) return;
  separateDuplicates(ob);
  bondOrders(ob);
  if (settingOn("l_info")) {
    if (ob->sourceFile[0]) wrou(" Info> read from '%s': ", ob->sourceFile);
    shObj(ob);
  }
  if (!r.sstruct && r.bug) listSecondary(r, ob);
  if (settingOn("l_warn")) {
    if (r.negB > 1)
      wrwarn(" Warning> [390] negative Bfactor for %d atoms in object a_%s.\n Hint> set bfactor 20.0 "
             "Select(a_%s.//* \"b<0\" )\n", r.negB, ob->name, ob->name);
    caDistances(ob);
  }
}

// The stack the models go into, in place of the shell's own for a while.
struct ModelStack {
  S_AK* saved = nullptr;
  S_AK ak{};
  void begin() {
    saved = sh->ak;
    sh->ak = &ak;
  }
  void end() {
    dtStack(&ak);
    sh->ak = saved;
  }
};

// New coordinates of the next model for the atoms in chain order, from
// line from to its ENDMDL. 1 stored, 2 the models end here (too few or
// too many atoms), 0 after an error; *next is the line after ENDMDL.
int stackModel(S_PDBRD& r, ModelStack& ms, int from, int* next) {
  S_AT* a = firstAtomOf(r.ob);
  int n = static_cast<int>(r.lines.size());
  *next = -1;
  int i = from;
  for (; i < n; i++) {
    const char* l = r.lines[i];
    if (lineStarts(l, "endm")) {
      *next = i + 1;
      break;
    }
    if (lineStarts(l, "mode")) {
      char* end = nullptr;
      long m = std::strlen(l) > 7 ? std::strtol(l + 7, &end, 10) : 0;
      r.model = end && end != l + 7 ? static_cast<int>(m) : r.model + 1;
      continue;
    }
    if (!lineStarts(l, "atom") && !lineStarts(l, "heta")) continue;
    if (!a) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> too many atoms in model %d in line %d of file %s, all models should have the same "
               "composition to be placed in stack", r.model, i + 1, r.source);
      ms.end();
      return 3;
    }
    static const char* const coordError[3] = {"[3458] missing X-coord. in line %d of file %s",
                                              "[3459] missing Y-coord. in line %d of file %s",
                                              "[3460] missing Z-coord. in line %d of file %s"};
    double xyz[3];
    bool atOnce = pdbCoordinates(l, r.lengths[i], xyz);
    for (int k = 0; !atOnce && k < 3; k++) {
      if (!pdbRealField(l, r.lengths[i], 31 + 8 * k, 38 + 8 * k, &xyz[k]) || !std::isfinite(xyz[k])) {
        ms.end();
        return wrer(coordError[k], i + 1, r.source);
      }
    }
    a->x = xyz[0];
    a->y = xyz[1];
    a->z = xyz[2];
    a = a->next;
  }
  if (a) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> too few atoms in model %d in line %d of file %s, all models ought to have the same atoms "
             "to be placed in stack. skipped\n", r.model, i + 1, r.source);
    loadConf(&ms.ak, 0, 0);
    ms.end();
    return 2;
  }
  if (!storeConf(&ms.ak, -1, 0)) {
    ms.end();
    return 0;
  }
  // The number the MODEL line gave (or the one after the previous model).
  if (settingOn("l_info")) wrou(" Info> stored model %d in the stack\n", r.model);
  return 1;
}

// The models after the first as conformations of the first's object. 1
// done, 3 ended early by too many atoms, 0 after an error.
int stackModels(S_PDBRD& r, int next) {
  ModelStack ms;
  ms.begin();
  sh->cuob = r.ob;
  if (!storeConf(&ms.ak, -1, 0)) {
    ms.end();
    return 0;
  }
  int n = static_cast<int>(r.lines.size());
  while (next >= 0 && next < n) {
    while (next < n && !lineStarts(r.lines[next], "mode") && !lineStarts(r.lines[next], "atom") &&
           !lineStarts(r.lines[next], "heta"))
      next++;
    if (next >= n || !lineStarts(r.lines[next], "mode")) break;
    int got = stackModel(r, ms, next, &next);
    if (got == 0 || got == 3) return got;
    if (got == 2) return 1;
  }
  storeCurrentStackInOb(r.ob);
  ms.end();
  return 1;
}

// TOOLS.pdbReadNmrModels: 0 first model, 1 all models, 2 all as a stack.
int nmrModelsPreference() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("TOOLS.pdbReadNmrModels", &type));
  if (type != WD_PREFERENCE || !p || p->current < 0 || p->current > 2) return 0;
  return p->current;
}

// unix <command>: the command's output becomes the text, named by the
// file argument. -1 when the word is absent, else 1 or 0 after a reported error
// (a page's script runs no command: the pipe reader refuses it).
int pipeSource(const char* spec) {
  S_CMWD* w = fncmar(0, cm_unix);
  if (!w) return -1;
  std::string command = w->value ? static_cast<const char*>(w->value) : "";
  gecmop(cm_unix);
  // A page's script is told the gate's answer, also for an empty command.
  if (!pageMayRun(PAGE_RUN_PIPE, command.c_str())) return 0;
  if (command.find_first_not_of(" \t") == std::string::npos || !uopen(command.c_str(), 0))
    return wrer("[3101] failed to read PDB from pipe");
  finadiv("", &sh->fina);
  sh->fina.base = spec;
  return 1;
}

// Where the text comes from; 0 after a reported error.
int openText(S_PDBRD& r, const std::string& file, const char* spec) {
  if (const char* text = geopst(cm_input)) {
    if (!bstropen(text)) return wrer("%s in read pdb", "out of memory");
    r.source = "STRING";
    return 1;
  }
  // A page's script reads only what the gate admits, and is told so in
  // the same words whether the file exists or not.
  if (!pageMayRead(file.c_str())) return 0;
  finadiv(file.c_str(), &sh->fina);
  sh->fina.full[0] = 0;
  // A file that exists is read as it is named: the entry directories (and
  // their download addresses) are only searched for names that are not.
  if (access(file.c_str(), R_OK) == 0) {
    if (!bmopen(0, file.c_str(), nullptr))
      return wrer("[3102] pdb-file %s or %s not found", urlShown(spec).c_str(), urlShown(file.c_str()).c_str());
    return 1;
  }
  if (!vkopen_pdb(UOPEN_BUFFER, &sh->fina))
    return wrer("[3102] pdb-file %s or %s not found", urlShown(spec).c_str(),
                urlShown(sh->fina.full[0] ? sh->fina.full : file.c_str()).c_str());
  return 1;
}

// The header page of the input buffer as html_read_pdb makes it.
std::string headerPage(int flags) {
  char* made = html_read_pdb(sh->gbfiln, sh->gbfibf, flags);
  std::string page = made ? made : "";
  free(made);
  return page;
}

}  // namespace

int rd_pdb(const char* spec, int mode, const char* name, unsigned long long flags, void* bonds) {
  if (!sh) return 0;
  bool memory = (flags & PDB_MEMORY) != 0;
  if (!memory && gecmop(cm_help)) return wrou("%s", " Syntax:\n"), 1;
  if (vknolb(1, 0)) return 0;
  AtomCodeReadScope codes;
  vxFix = (mode & 2) ? 2 : 0;
  setSettingLogical("l_out", 0);
  setSettingInteger("i_out", 0);
  atna2vk(nullptr, 0, nullptr);
  S_PDBRD r;
  r.spec = spec ? spec : "";
  r.exact = mode & 1;
  r.warn = settingOn("l_warn");
  r.bug = settingOn("l_bug");
  unsigned long long closeFlags = flags & PDB_KEEP;
  // html keeps the page with the objects; header the header text instead.
  bool html = !memory && gecmop(cm_html), headerText = !memory && gecmop(cm_header);
  if (memory) {
    r.charge = (flags & PDB_CHARGE) != 0;
    r.sstruct = (flags & PDB_SSTRUCT) != 0;
  } else {
    int piped = pipeSource(r.spec);
    if (piped == 0) return 0;
    if (piped < 0 && sh->sectionMode) {
      // The reader stepping through sections hands over the current one
      // (none: reported below as a missing file).
      vkuopen(UOPEN_BUFFER, r.spec, nullptr, nullptr, nullptr, "pdb");
    } else if (piped < 0) {
      std::string file;
      partSpec(r, spec, &file);
      int models = nmrModelsPreference();
      r.all = gecmop(cm_all) != 0 || models != 0;
      r.stack = r.all && (gecmop(cm_stack) != 0 || models == 2);
      r.charge = gecmop(cm_charge) != 0;
      r.sstruct = gecmop(cm_sstructure) != 0;
      if (r.part) r.all = r.stack = r.charge = r.sstruct = false;
      if (!openText(r, file, r.spec)) return 0;
    }
  }
  if (!sh->gbfibf)
    return wrer("[3102] pdb-file %s or %s not found", urlShown(r.spec).c_str(), urlShown(sh->fina.full).c_str());
  if (!memory && r.source[0] == 0) r.source = sh->gbfina;
  if (memory) r.source = sh->gbfina;
  // The header text is the file's own lines, before they are lower-cased.
  if (headerText) {
    r.page = headerPage(html ? PDBHTML_HEADER | PDBHTML_DOCUMENT : PDBHTML_HEADER);
    r.keepPage = true;
  }
  // A file's text is lower-cased here; the buffer handed over already is.
  TextCounts counts;
  scanText(r, !memory, counts);
  // The page alone is made of the lower-cased text.
  if (html && !headerText) {
    r.page = headerPage(0);
    r.keepPage = true;
  }
  if (!prePass(r, counts, closeFlags)) return 0;
  // Three quarters of the records' atoms: a part read, alternative places
  // or skipped records never make the heap warmer than the read fills.
  if (!r.part) r.warmBytes = static_cast<size_t>(counts.atomRecords) * sizeof(S_AT) * 3 / 4;
  int header = counts.header >= 0 ? counts.header : static_cast<int>(r.lines.size());
  int from = header, next = -1, got = 1;
  while (true) {
    got = readObject(r, name, flags, bonds, header, from, &next);
    if (got == 0) {
      if (r.ob) dtObject(r.ob, 0);
      r.ob = nullptr;
      if (sh->gbfibf) bclose(closeFlags, nullptr);
      return 0;
    }
    if (got == 2 || !r.all || next < 0) break;
    if (r.stack) {
      int stacked = stackModels(r, next);
      if (stacked == 0) {
        if (r.ob) dtObject(r.ob, 0);
        if (sh->gbfibf) bclose(closeFlags, nullptr);
        return 0;
      }
      if (stacked == 3) {
        bclose(0, nullptr);
        return 1;
      }
      break;
    }
    while (next < static_cast<int>(r.lines.size()) && !lineStarts(r.lines[next], "mode") &&
           !lineStarts(r.lines[next], "atom") && !lineStarts(r.lines[next], "heta"))
      next++;
    if (next >= static_cast<int>(r.lines.size()) || !lineStarts(r.lines[next], "mode")) break;
    from = next;
  }
  pdbSecondaryStructure(r);
  for (S_OB* ob : r.objects) autoLinkSstructure(ob);
  bclose(closeFlags, nullptr);
  if (got == 1) finalSteps(r);
  char empty[2] = "";
  atna2vk(empty, 0, nullptr);
  return 1;
}
