// The String forms of atom selections: the selection text that reselects
// the same nodes (runs compressed into ranges), its simple form, one
// element by index, the object and conformation of a grid layer, the PDB
// text, the formula and the line notations. The settings switched for a
// form are restored on every way out.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/io/kivdir.h"
#include "base/io/ustream.h"
#include "base/values/kivstring.h"
#include "chem/shell/receptor.h"  // getCurrentRecConf
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/text/fstring.h"
#include "engine/io/write/shpdb.h"
#include "engine/objects/build/objnames.h"  // rest, atst, renu
#include "engine/objects/build/objsmiles.h"
#include "engine/objects/model/objtree.h"
#include "engine/functions/science/chemformula.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/outfile.h"  // wr
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/shellnames.h"  // slst
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace fstringsel {

int text(S_CMWD* w, const std::string& t) { return fnStringResult(w, t.data(), t.size()); }

// A logical setting held at a value for the life of the guard.
struct SettingFor {
  const char* name;
  bool old;
  bool active;
  // The old value is read before the new one is set, otherwise the destructor would restore the
  // wrong state. A negative value makes the guard idle, so callers can pass -1 for "leave the
  // setting alone".
  SettingFor(const char* n, int value) : name(n), old(settingOn(n)), active(value >= 0) {
    if (active) setSettingLogical(name, value);
  }
  ~SettingFor() {
    if (active) setSettingLogical(name, old ? 1 : 0);
  }
};

std::string number(int n) { return std::to_string(n); }

// Runs of consecutive numbers: first, ",n" for each further run start,
// ":n" closing runs of two or more.
struct Runs {
  std::string out;
  int last = -1000000;
  int runStart = -1000000;
  bool any = false;
  // Atoms 3, 4, 5 and 9 go as follows: 3 writes first, 4 and 5 only move last, 9 closes with ":5"
  // and adds ",9". The caller must add numbers in rising order and call close once at the end, or
  // the final run lacks its upper bound.
  void add(int n, const std::string& first) {
    if (any && n == last + 1) {
      last = n;
      return;
    }
    close();
    out += any ? "," + number(n) : first;
    any = true;
    runStart = last = n;
  }
  void close() {
    // A run of one number has last equal to runStart and gets no ":n". Nothing is reset here, so a
    // second call without an add between would write the bound again.
    if (any && last > runStart) out += ":" + number(last);
  }
};

int objectLevel(S_CMWD* w, unsigned bit, int index) {
  if (index >= 1) {
    int k = 0;
    // The index is 1-based and counts selected objects only; k then holds the selection size for
    // the message.
    for (S_OB* o = sh->firstObject; o; o = o->next)
      if ((o->selMask & bit) && ++k == index) return text(w, std::string("a_") + o->name + ".");
    return wrer("[3415] index [%d] exceeds the molecule selection size [%d]", index, k);
  }
  // Neighbours in the list make a run, whatever their numbers.
  int position = 0;
  std::string t;
  int lastPos = -10, runFirstPos = -10, lastNumber = 0;
  bool any = false;
  // position advances for unselected objects too, so an unselected one between two selected ones
  // breaks the run. Selected neighbours numbered 1, 2 and 5 give "a_1:5.".
  for (S_OB* o = sh->firstObject; o; o = o->next, position++) {
    if (!(o->selMask & bit)) continue;
    if (any && position == lastPos + 1) {
      lastPos = position;
      lastNumber = o->number;
      continue;
    }
    if (any && lastPos > runFirstPos) t += ":" + number(lastNumber);
    t += any ? "," + number(o->number) : "|a_" + number(o->number);
    any = true;
    runFirstPos = lastPos = position;
    lastNumber = o->number;
  }
  if (any && lastPos > runFirstPos) t += ":" + number(lastNumber);
  if (any) t += ".";
  // Each group starts with "|" and the first one is dropped here. The empty case is tested because
  // substr(1) on an empty string throws.
  return text(w, t.empty() ? t : t.substr(1));
}

// The selected molecules of an object in runs of list neighbours that pass
// keep: "|a_<object>.<n>", ",<n>", ":<n>".
std::string moleculeRuns(const S_OB* o, unsigned bit, bool (*keep)(const S_ML*, unsigned)) {
  std::string t;
  int position = 0, lastPos = -10, runFirstPos = -10, lastNumber = 0;
  bool any = false;
  for (const S_ML* m = o->firstMol; m; m = m->next, position++) {
    // A molecule refused by keep breaks a run just as an unselected one does, since its position
    // is still counted. In object x, molecules 1, 2 and 4 selected with 3 left out give
    // "|a_x.1:2,4".
    if (!(m->selMask & bit) || (keep && !keep(m, bit))) continue;
    if (any && position == lastPos + 1) {
      lastPos = position;
      lastNumber = m->number;
      continue;
    }
    if (any && lastPos > runFirstPos) t += ":" + number(lastNumber);
    t += any ? "," + number(m->number) : std::string("|a_") + o->name + "." + number(m->number);
    any = true;
    runFirstPos = lastPos = position;
    lastNumber = m->number;
  }
  if (any && lastPos > runFirstPos) t += ":" + number(lastNumber);
  return t;
}

int moleculeLevel(S_CMWD* w, unsigned bit, int index) {
  if (index >= 1) {
    int k = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) {
      // Molecules count only inside selected objects, so the object mask has to agree with the
      // molecule masks.
      if (!(o->selMask & bit)) continue;
      for (S_ML* m = o->firstMol; m; m = m->next)
        if ((m->selMask & bit) && ++k == index) return text(w, std::string("a_") + o->name + "." + m->name);
    }
    return wrer("[3414] index [%d] exceeds the molecule selection size [%d]", index, k);
  }
  std::string t;
  // Runs never cross objects: moleculeRuns starts afresh for each and writes its own "|a_" prefix.
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (o->selMask & bit) t += moleculeRuns(o, bit, nullptr);
  return text(w, t.empty() ? t : t.substr(1));
}

// A molecule without residues counts as whole, because the loop finds nothing unselected.
bool wholeMolecule(const S_ML* m, unsigned bit) {
  for (const S_RE* r = m->firstRes; r; r = r->next)
    if (!(r->selMask & bit)) return false;
  return true;
}
bool partMolecule(const S_ML* m, unsigned bit) { return !wholeMolecule(m, bit); }

// A residue number (renu without its insertion code) for the run rule.
int residueNumber(const S_RE* r) { return std::atoi(renu(r)); }

int residueLevel(S_CMWD* w, unsigned bit, int index) {
  if (index >= 1) {
    int k = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) {
      if (!(o->selMask & bit)) continue;
      for (S_ML* m = o->firstMol; m; m = m->next) {
        if (!(m->selMask & bit)) continue;
        for (S_RE* r = m->firstRes; r; r = r->next)
          if ((r->selMask & bit) && ++k == index) return text(w, rest(r));
      }
    }
    return wrer("[3413] index [%d] exceeds the residue selection size [%d]", index, k);
  }
  std::string t;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    const std::string whole = moleculeRuns(o, bit, wholeMolecule);
    if (!whole.empty()) t += whole + "/*";
  }
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit) || !partMolecule(m, bit)) continue;
      bool any = false, inRun = false;
      const S_RE* runLast = nullptr;
      const S_RE* prev = nullptr;
      for (const S_RE* r = m->firstRes; r; prev = r, r = r->next) {
        const bool on = (r->selMask & bit) != 0;
        // A run needs the previous residue selected and no jump upwards in number. An equal
        // number, as with insertion codes, continues it. Selected 5, 6, 7 and 10 give the full
        // name of 5, then ":7", then ",10".
        if (on && inRun && prev && (prev->selMask & bit) && residueNumber(r) <= residueNumber(prev) + 1) {
          runLast = r;
          continue;
        }
        // runLast is set only from the second residue of a run on, so a single residue gets no
        // upper bound.
        if (inRun && runLast) t += std::string(":") + renu(runLast);
        inRun = false;
        runLast = nullptr;
        if (!on) continue;
        // any lasts for the whole molecule and inRun for one run: the first residue of a molecule
        // carries the full name from rest, later run starts only their number.
        t += any ? std::string(",") + renu(r) : std::string("|") + rest(r);
        any = inRun = true;
      }
      // A run that reaches the end of the molecule has no following residue to close it, so it is
      // closed here.
      if (inRun && runLast) t += std::string(":") + renu(runLast);
    }
  }
  return text(w, t.empty() ? t : t.substr(1));
}

int atomLevel(S_CMWD* w, unsigned bit, int index) {
  std::string t;
  if (index >= 1) {
    int k = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) {
      if (!(o->selMask & bit)) continue;
      for (S_AT* a = obFirstAtom(o); a; a = a->next)
        if ((a->selMask & bit) && ++k == index) return text(w, atst(a));
    }
    return wrer("[3412] index [%d] exceeds the atom selection size [%d]", index, k);
  }
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    // -1 is the value for a call without an index and gives atom numbers in runs. Zero and the
    // other negative values fall to the branch with atom names.
    if (index == -1) {
      Runs runs;
      int n = 0;
      for (S_AT* a = obFirstAtom(o); a; a = a->next) {
        // Every atom of the object is counted, selected or not, so n is the atom's place in the
        // object starting from 1.
        n++;
        if (a->selMask & bit) runs.add(n, std::string("|a_") + o->name + ".//" + number(n));
      }
      runs.close();
      t += runs.out;
    } else {
      bool first = true;
      for (S_AT* a = obFirstAtom(o); a; a = a->next) {
        if (!(a->selMask & bit)) continue;
        // Only the first atom of an object carries its full name; the rest follow as bare names
        // after commas.
        t += first ? std::string("|") + atst(a) : std::string(",") + a->name;
        first = false;
      }
    }
  }
  return text(w, t.empty() ? t : t.substr(1));
}

int selectionText(S_CMWD* w, int slot, int index, int resCodes) {
  if (vknoob()) return stringWrongArguments();
  const unsigned bit = 1u << (slot & 31);
  // A slot outside 0-31 gets level 0 and so ends in the message of the default case, before any
  // mask is used.
  const int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  switch (level) {
    case 1: return objectLevel(w, bit, index);
    case 2: return moleculeLevel(w, bit, index);
    case 3: {
      // The guard lives until residueLevel has built its text, because rest and renu run under
      // this setting. The old value returns when the case is left.
      SettingFor codes("l_showResCodeInSelection", resCodes);
      return residueLevel(w, bit, index);
    }
    case 4: return atomLevel(w, bit, index);
    default:
      return wrer("[1646] wrong selection level. For chemical formula, use String( as_ simple ) or String( as_ all )");
  }
}

int simpleText(S_CMWD* w, int slot, const S_CMWD* k) {
  // The selection's own level is the default; a keyword replaces it, and an unknown keyword is an
  // error.
  int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  if (k) {
    if (isKeyword(k, cm_molecule)) level = 2;
    else if (isKeyword(k, cm_atom)) level = 4;
    else if (isKeyword(k, cm_object)) level = 1;
    else if (isKeyword(k, cm_residue)) level = 3;
    else return stringWrongArguments();
  }
  const KivString t = slst(nullptr, 1u << (slot & 31), level);
  return text(w, t.isNull() ? "" : t.c_str());
}

int gridLayer(S_CMWD* w, int slot, int layer) {
  S_OB* ob = nullptr;
  int conf = -1;
  // Layers are 1-based for the user and 0-based in the call. A layer below 1 or one without an
  // object gives an empty text, not a message.
  if (layer < 1 || !getCurrentRecConf(slot, layer - 1, &ob, &conf) || !ob) return text(w, "");
  char t[96];
  // The conformation is shown 1-based: 2 becomes 3, and a negative value, meaning none was given,
  // is shown as 1.
  std::snprintf(t, sizeof t, "%s:%d", ob->name, conf < 0 ? 1 : conf + 1);
  return text(w, t);
}

// Hill order over the selected atoms of the selected objects.
std::string formulaOf(unsigned bit) {
  // The counts run over all selected objects together, so two selected molecules give one summed
  // formula; dotFormula keeps them apart.
  std::map<std::string, long> counts;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(o); a; a = a->next)
      if (a->selMask & bit) {
        const std::string s = formulaSymbol(a);
        // Atoms without a formula symbol are left out of the count.
        if (!s.empty()) counts[s]++;
      }
  }
  std::string t;
  hillFormula(counts, true, &t);
  return t;
}

int dotFormula(S_CMWD* w, unsigned bit) {
  std::string t;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      // The dot is written ahead of each molecule except the first, across object borders too, so
      // the text has no leading or closing dot of its own.
      if (!t.empty()) t += ".";
      chemFormula(m, bit, &t);
    }
  }
  return text(w, t);
}

}  // namespace fstringsel

int stringOfSelection(S_CMWD* w) {
  using namespace fstringsel;
  S_VASLAT* a = nullptr;
  S_CMWD* k = nullptr;
  S_CMWD* level = nullptr;
  // Only the prototypes with an integer set i; the others pass -1 outright for "no index".
  int i = -1;
  if (gefuar(0, "s(a{simple})", &a, &k)) return simpleText(w, fnSlotOf(a), nullptr);
  if (gefuar(0, "s(a{simple}c)", &a, &k, &level)) return simpleText(w, fnSlotOf(a), level);
  if (gefuar(0, "s(a)", &a)) return selectionText(w, fnSlotOf(a), -1, -1);
  // The last argument is the residue-code setting: 1 for name, 0 for number, -1 to keep the
  // current one. It matters only at residue level.
  if (gefuar(0, "s(a{name})", &a, &k)) return selectionText(w, fnSlotOf(a), -1, 1);
  if (gefuar(0, "s(a{number})", &a, &k)) return selectionText(w, fnSlotOf(a), -1, 0);
  if (gefuar(0, "s(ai)", &a, &i)) return selectionText(w, fnSlotOf(a), i, -1);
  if (gefuar(0, "s(ai{grid})", &a, &i, &k)) return gridLayer(w, fnSlotOf(a), i);
  return -1;
}

int stringOfSelectionPdb(S_CMWD* w) {
  S_VASLAT* a = nullptr;
  S_CMWD* k = nullptr;
  if (!gefuar(0, "s(a{pdb})", &a, &k)) return -1;
  const char* tmp = settingText("s_tempDir");
  // The PDB writer works on the shell's output file, so the text goes through a temporary file and
  // is read back. From here on each way out must remove that file.
  const KivString file = KivDir::tempFileName("tmppdb", KivString(tmp ? tmp : ""), true);
  if (file.isEmpty()) return 0;
  // Silences l_info while the file is written; the guard restores it on each return below.
  fstringsel::SettingFor quiet("l_info", 0);
  if (!wr(WR_OPEN_NAMED, file.c_str(), nullptr)) {
    unlink(file.c_str());
    return 0;
  }
  const bool written = shPdb(fnSlotOf(a), PDB_WRITE_END, nullptr) != 0;
  // The file is closed before it is read, so that buffered output is complete, and also after a
  // failed write, with the code for failure.
  wr(written ? WR_CLOSE : WR_CLOSE_FAILED, nullptr, nullptr);
  const KivString pdb = written ? UFile::readAll(file) : KivString();
  // Comes after the read and before the failure test, so the file goes in both cases.
  unlink(file.c_str());
  if (!written) return 0;
  return fnStringResult(w, pdb.isNull() ? "" : pdb.c_str(), pdb.isNull() ? 0 : static_cast<size_t>(pdb.length()));
}

int stringOfSelectionFormula(S_CMWD* w) {
  using namespace fstringsel;
  S_VASLAT* a = nullptr;
  S_CMWD* k = nullptr;
  // The keyword may stand before or after the selection; both prototypes fill the same two
  // variables.
  if (!gefuar(0, "s(ac)", &a, &k) && !gefuar(0, "s(ca)", &k, &a)) return -1;
  const int slot = fnSlotOf(a);
  const unsigned bit = 1u << (slot & 31);
  if (isKeyword(k, cm_all)) return text(w, formulaOf(bit));
  if (isKeyword(k, cm_dot)) return dotFormula(w, bit);
  if (isKeyword(k, cm_sln) || isKeyword(k, cm_smiles)) {
    const char* t = isKeyword(k, cm_smiles) ? mkSmiles(slot) : mkSln(slot);
    // A null notation ends the call with 0 and never reaches text, which needs a real string here.
    if (!t) return 0;
    return text(w, t);
  }
  return stringWrongArguments();
}
