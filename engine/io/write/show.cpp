// The show command: where its output goes (the shell's stream, standard
// output, or a capture file whose text ends in a string variable), the
// words that end it at once, the noun listings and the loop over the value
// arguments.
#include "engine/functions/science/smalldisplay.h"  // shParray
#include "engine/io/write/show.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "chem/commands/ph4search.h"  // vkShowPh4Types
#include "engine/io/write/shmol.h"
#include "engine/io/write/shpdb.h"
#include "engine/io/write/showchecks.h"
#include "engine/io/write/showcolumns.h"
#include "engine/io/write/showenergy.h"
#include "engine/io/write/showhtml.h"
#include "engine/io/write/shownames.h"
#include "engine/io/write/showlines.h"
#include "engine/io/write/showmap.h"
#include "engine/io/write/showseq.h"
#include "engine/io/write/showstack.h"
#include "engine/io/write/showsurface.h"
#include "engine/io/write/showtext.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/build/vartypes.h"  // shTorsionType
#include "engine/projectfile/comments.h"  // vkListBinaryComment
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/wrgrob.h"
#include "engine/sequence/align/sitecmds.h"  // shSite
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delete.h"  // fuClassMask
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/interp/guistate.h"   // vkGuiMessage, vkControlGui
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/vars/list.h"           // lsKeywordClass
#include "engine/shell/vars/list_services.h"  // listFonts
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/scratch.h"   // isbfcm
#include "engine/shell/interp/sysvars.h"   // refusedForPage
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/io/write/showparams.h"  // sh_atcd ... shPref
#include "engine/util/lineedit.h"           // fnwwsz
#include "engine/util/numtext.h"            // dspectoa_c
#include "engine/util/vkalloc.h"            // shSpecCh
#include "tables/shell/pitem.h"                   // PT_COLLECTION

namespace showcmd {

const char kEnergySyntax[] =
    "Syntax:\n  show energy [ mute ] [ <s_termString> ] [ <vs> ] [ <as> [<as2>]]\n  show energy atom [<os>] "
    "[<s_gridTerms>] # atom_Es, eg:.. \"gp\"; gp_e = Bfactor(a_//)-20.\n";

// What the words of the command ask of the listings and writers.
struct Modes {
  unsigned long long options = 0;  // for the string-array, table and parray writers
  unsigned long long number = 0;   // KF_number or 0
  bool numberGiven = false;
  bool typeGiven = false;
  bool all = false;
};

bool given(int code) { return sh->keywordGiven[code] != 0; }
bool noArguments() { return n_cmar(-1) == 0; }

// ---- where the output goes

// The variable name given with output=: a quoted text, a new name, or an
// existing variable's name. False when the option is absent.
bool captureName(std::string& name) {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type != WD_OPTION || w->code != cm_output || !w->next) continue;
    S_CMWD* v = w->next;
    const char* text = "";
    if (v->type == WD_UNKNOWN) {
      text = static_cast<const char*>(v->value);
    } else if (v->type >= WD_INTCONST && v->type <= WD_PARRAY && v->value) {
      const S_VAANY* r = static_cast<const S_VAANY*>(v->value);
      // A quoted text names the variable; a variable word names itself.
      bool quoted = (v->type | 1) == WD_STRING && isbfcm(r);
      text = quoted ? static_cast<const S_VAST*>(r)->vu : r->name;
    }
    name = text ? text : "";
    unlinkWord(v);
    unlinkWord(w);
    return true;
  }
  return false;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stores text as the value of the string variable name. 1, or 0 after the
// report.
int storeCapture(const std::string& name, const std::string& text) {
  int index = -1;
  if (!mkshva(name.c_str(), WD_STRING, &index) || index < 0 || refusedForPage(&sh->vast[index]))
    return wrer("cannot create string variable '%s'", name.c_str());
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) return wrer("cannot create string variable '%s'", name.c_str());
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  S_VAST* s = &sh->vast[index];
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = copy;
  return 1;
}

int dispatch();

// Runs the dispatch with everything it prints going into a new file of
// s_tempDir, then moves the text into the variable; the file goes on
// every path.
int capture(const std::string& name) {
  std::string dir = settingText("s_tempDir");
  KivString file = name.empty() ? KivString() : KivDir::tempFileName("vekout", dir.c_str(), false);
  if (file.isNull()) return wrer("cannot redirect output");
  std::string path = file.c_str();
  if (!wr(WR_OPEN_NAMED, path.c_str(), "")) {
    unlink(path.c_str());
    return wrer("cannot redirect output");
  }
  int r = dispatch();
  wr(WR_CLOSE, nullptr, nullptr);
  std::string text = readWhole(path);
  unlink(path.c_str());
  if (!storeCapture(name, text)) return 0;
  if (r && settingOn("l_info")) wrou(" Info> %d characters written into %s\n", static_cast<int>(text.size()), name.c_str());
  return r;
}

// ---- section 2: words that end the command

bool endingWord(int* result) {
  if (gecmop(cm_history)) return *result = vkHistory(), true;
  if (gecmop(cm_gui)) return *result = vkGuiMessage(), true;
  if (gecmop(cm_pharmacophore) && gecmop(cm_type)) return *result = vkShowPh4Types(), true;
  if (gecmop(cm_database)) return *result = shDatabase(), true;
  if (gecmop(cm_html)) return *result = shHtml(), true;
  if (gecmop(cm_factor)) return *result = shColumn(gecmo_(cm_number)), true;
  if (gecmop(cm_column)) return *result = shColumn(gecmo_(cm_number)), true;
  if (gecmop(cm_binary) && gecmop(cm_comment)) return *result = vkListBinaryComment(), true;
  if (gecmop(cm_name))
    if (S_VAPTAY* c = gecmptay(PT_COLLECTION)) return *result = (shNamesCollection(c), 1), true;
  if (gecmop(cm_edit) && gecmop(cm_molecule)) {
    vkControlGui("moledit", gecmop(cm_off) ? "off" : "on");
    return *result = 1, true;
  }
  return false;
}

// ---- section 4: the noun listings

// User records of a store: the system ones come first.
int userCount(int n, int nSys) { return n - nSys; }

// Exactly one user record: the single writer; else the class listing.
template <typename R, typename F>
int oneOrList(R* records, int n, int nSys, int keyword, F write) {
  if (userCount(n, nSys) == 1) return write(&records[nSys]);
  return lsKeywordClass(keyword);
}

// The OBJ text of a graphics object; the words simple and heavy, taken
// with the other keywords, go back to the command for the writer.
int showGrob(S_VAGROB* g, const Modes& md) {
  if (md.options & KF_simple) pucmop(cm_simple);
  if (given(cm_heavy)) pucmop(cm_heavy);
  return wrGrob(g);
}

int withObjects(int (*f)()) { return sh->firstObject ? f() : 0; }

// The library listings in order, stopping at the first failure.
int showLibrary() {
  int (*const listings[])() = {sh_atcd, sh_bbty, sh_bsty, sh_toty, sh_vwty, sh_hbty, sh_hdty, sh_krcd, sh_rety};
  for (auto f : listings)
    if (!f()) return 0;
  return 1;
}

// show mol X: every chemical array of the command written as SD records,
// each chemical its molfile block and the record end; the arrays leave the
// command. True when there was one.
bool showChemicalArguments() {
  bool any = false;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w;) {
    S_CMWD* next = w->next;
    const S_VAPTAY* p = (w->type | 1) == WD_PARRAY ? static_cast<const S_VAPTAY*>(w->value) : nullptr;
    if (p && p->itemKind == PT_MOL) {
      for (int i = 0; i < p->size && p->pt && !sh->pagerStop; i++) {
        KivString block = pitemToString(PT_MOL, p->pt[i], PITEM_TEXT_FULL);
        const char* text = block.isNull() ? "" : block.c_str();
        size_t n = std::strlen(text);
        wrou("%s%s$$$$\n", text, n && text[n - 1] != '\n' ? "\n" : "");
      }
      unlinkWord(w);
      any = true;
    }
    w = next;
  }
  return any;
}

// The listings; *ends is set when the command ends after one of them.
int nounListings(const Modes& md, bool* ends) {
  int r = 1;
  auto end = [&](int result) {
    *ends = true;
    return result;
  };
  if (given(cm_alias) && noArguments()) r = lsKeywordClass(cm_alias);
  if (given(cm_alignment) && noArguments() && sh->nAlignments > 0)
    for (int i = 0; i < sh->nAlignments; i++) r *= shAlignment(&sh->vaal[i], md.numberGiven ? 1 : 0);
  if (given(cm_mmff) && md.typeGiven) r = sh_atcdMMFF();
  if (given(cm_atom) && !given(cm_mmff) && md.typeGiven) r = sh_atcd();
  if (given(cm_bond))
    r = shBondInfo(gecmsl(0), 0,
                   (given(cm_error) ? KF_error : 0ULL) | (given(cm_mute) ? KF_mute : 0ULL) | (given(cm_help) ? KF_info : 0ULL));
  if (given(cm_color)) {
    if (!noArguments()) sh->keywordGiven[cm_alignment] = 1;
    else r = shColor();
  }
  if (given(cm_comp_matrix) && noArguments()) r = sh_aacmmt();
  if (given(cm_drestraint)) r = md.typeGiven ? sh_cnty() : sh_cn();
  if (given(cm_site)) r = shSite();
  if (given(cm_grob) && noArguments()) {
    if (userCount(sh->nGrobs, sh->nSysGrobs) == 1) return end(showGrob(&sh->vagrob[sh->nSysGrobs], md));
    return end(lsKeywordClass(cm_grob));
  }
  if (given(cm_iarray) && noArguments())
    return end(oneOrList(sh->vaiiay, sh->nIarrays, sh->nSysIarrays, cm_iarray,
                         [&](S_VAIIAY* a) { return shIarray(a, md.number); }));
  if (given(cm_integer) && noArguments()) r = lsKeywordClass(cm_integer);
  if (given(cm_key) && noArguments()) r = lsKeywordClass(cm_key);
  if (given(cm_label) && noArguments()) r = lsKeywordClass(cm_label);
  if (given(cm_library)) r = showLibrary();
  if (given(cm_link)) r = shLink();
  if (given(cm_logical) && noArguments()) r = lsKeywordClass(cm_logical);
  if (given(cm_macro) && noArguments()) r = lsKeywordClass(cm_macro);
  if (given(cm_matrix) && noArguments())
    return end(oneOrList(sh->vamt, sh->nMatrices, sh->nSysMatrices, cm_matrix,
                         [&](S_VAMT* m) { return shMatrix(m, md.number); }));
  if (given(cm_map) && noArguments()) {
    return end(oneOrList(sh->vamp, sh->nMaps, sh->nSysMaps, cm_map,
                         [&](S_VAMP* m) { return shMap(m, nullptr); }));
  }
  if (given(cm_molecule)) {
    if (md.typeGiven) r = wrer("[2694] show molecule type is not active");
    else if (vknoob()) return end(0);
    else r = showMolecules();
  }
  if (given(cm_object)) {
    if (given(cm_sequence) && settingOn("l_warn")) wrwarn(" Warning> [325] Do you mean: show VekSequence(a_*.)\n");
    if (vknoob()) return end(1);
    if (noArguments())
      for (const S_OB* o = sh->firstObject; o; o = o->next) r *= shObject(o);
  }
  unsigned long long sortFlags = (md.all ? KF_all : 0ULL) | (given(cm_nosort) ? 0ULL : KF_sort);
  if (given(cm_pdb)) r = sh->firstObject ? shPdb(gecmsl(0), sortFlags, nullptr) : 0;
  if (given(cm_mol) && !given(cm_table)) {
    // Chemicals named in the command are written themselves; the molecular
    // objects only when no chemical was named or a selection asks for them.
    const bool chemicals = showChemicalArguments();
    const bool selection = fncmar(WD_ASELCONST, 0) || fncmar(WD_ASELECTION, 0);
    if (!chemicals || selection) {
      const char* name = geopst(cm_name);
      unsigned long long f = (given(cm_virtual) ? KF_virtual : 0ULL) | (given(cm_exact) ? KF_exact : 0ULL) |
                             (given(cm_charge) ? KF_charge : 0ULL);
      // Without an object the failure says what is missing.
      r = sh->firstObject ? shMol(gecmsl(0), name ? name : "", nullptr, f) : (vknoob(), 0);
    } else {
      r = 1;
    }
  }
  if (given(cm_mol2)) r = sh->firstObject ? shMol2(gecmsl(0)) : 0;
  if (given(cm_profile) && noArguments())
    for (int i = 0; i < sh->nProfiles; i++) r *= shProfile(&sh->vapf[i]);
  if (given(cm_rarray) && noArguments())
    r = oneOrList(sh->vadbay, sh->nRarrays, sh->nSysRarrays, cm_rarray,
                  [&](S_VADBAY* a) { return shRarray(a, md.number); });
  if (given(cm_real) && noArguments()) r = lsKeywordClass(cm_real);
  if (given(cm_residue)) {
    if (md.typeGiven) r = sh_rety();
    else if (vknoob()) return end(1);
    else r = showResidues();
  }
  if (given(cm_sarray) && noArguments())
    r = oneOrList(sh->vastay, sh->nSarrays, sh->nSysSarrays, cm_sarray,
                  [&](S_VASTAY* a) { return shSarray(a, md.options); });
  if (given(cm_segment)) r = shSegment();
  if (given(cm_stack)) r = shStack();
  if (given(cm_string) && noArguments()) r = lsKeywordClass(cm_string);
  if ((given(cm_sequence) || given(cm_swiss)) && noArguments())
    for (int i = 0; i < sh->nSequences && !sh->pagerStop; i++) {
      S_VASE* s = &sh->vase[i];
      if (!s->name[0] || (given(cm_selection) && !(s->flags & VA_SELECTED))) continue;
      r *= shSequence(s);
    }
  if (given(cm_plane)) r *= shPlane();
  if (given(cm_pmf)) r *= shPmf(given(cm_mute) ? KF_mute : 0ULL);
  if (given(cm_preference) && noArguments())
    for (int i = 0; i < sh->nPreferences; i++) r = shPref(&sh->vapref[i]);
  if (given(cm_property)) r *= shProperty();
  if (given(cm_table) && noArguments() && sh->currentTable) r = shTable(sh->currentTable, 0, 0, md.options);
  if (given(cm_term)) r = shTerm(md.all);
  if (given(cm_tether)) r = shTether();
  if (given(cm_selftether)) {
    int slot = gecmsl(0);
    r = shSelfTether(slot, given(cm_table) ? KF_table : 0ULL, gecmdb(0.0));
  }
  if (given(cm_test)) r = shTest();
  if (given(cm_font)) r = listFonts((given(cm_graphic) ? KF_display : 0ULL) | (given(cm_system) ? KF_system : 0ULL));
  if (given(cm_disulfide)) r = shSSbond();
  if (given(cm_undo)) {
    // The undo state of the script level: the setting itself.
    int type = 0;
    const S_VALO* undo = static_cast<const S_VALO*>(fnimnaValue("l_undo", &type));
    S_VALO* out = static_cast<S_VALO*>(fnimnaValue("l_out", &type));
    if (out && undo) out->value = undo->value;
  }
  if (given(cm_version)) r = shVersion();
  if (given(cm_vrestraint)) r = md.typeGiven ? sh_rsty() : sh_rs();
  if (given(cm_area)) r = shArea();
  if (given(cm_volume)) r = shVolume();
  if (given(cm_variable) && md.typeGiven) r = shTorsionType();
  if (given(cm_energy)) {
    if (given(cm_help)) {
      wrou("%s", kEnergySyntax);
      return end(r);
    }
    return end(shEnergy(0));
  }
  if (given(cm_gradient)) return end(shEnergy(1));
  if (given(cm_hbond)) r = shHbond();
  if (given(cm_clash)) return end(shClash(1));
  return r;
}

// ---- section 5: the argument loop

long long integerOf(const S_CMWD* w) {
  if (w->type == WD_INTEGER && w->value) return static_cast<const S_VAII*>(w->value)->value;
  return w->code;
}

void printReal(const S_CMWD* w) {
  double v = w->real;
  int spec = w->notDetermined;
  if (w->type == WD_REAL && w->value) {
    const S_VADB* r = static_cast<const S_VADB*>(w->value);
    v = r->value;
    spec = r->qualifier;
  }
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);  // what dspectoa_c leaves for an unknown code
  dspectoa_c(spec, b, sizeof b, "%g", v);
  wrou("  %s\n", b);
}

int printLogical(const S_CMWD* w) {
  int v = w->type == WD_LOGICAL && w->value ? static_cast<const S_VALO*>(w->value)->value : w->code != 0;
  return wrou("  %s\n", lo2st_[v ? 1 : 0]);
}

const char* stringOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

const char* atomHeader() {
  return "Atom     Res     Mol    Obj        X        Y        Z      Occ     B MMFF Code  Xi Chrg formal %s as_\n";
}

// The nodes of an atom selection by the slot's level. 0 without objects.
int showSelection(int slot) {
  if (vknoob()) return 0;
  unsigned bit = slot >= 0 && slot < 32 ? 1u << slot : 0;
  int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : LEVEL_ATOM;
  if (level == LEVEL_MOLECULE) wrou("-- i Molecule --- N_Res Object Type Chain ---\n");
  if (level == LEVEL_RESIDUE) wrou("- Num  Res. Type ---- SS Molecule ---- Object - sf - sfRatio\n");
  if (level != LEVEL_MOLECULE && level != LEVEL_RESIDUE && level != LEVEL_OBJECT)
    wrou(atomHeader(), sh->cuob && sh->cuob->type == 0 ? "Grad    Area Grp " : "");
  for (S_OB* o = sh->firstObject; o && !sh->pagerStop; o = o->next) {
    if (!(o->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      shObject(o);
      continue;
    }
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        shMolecule(m);
        continue;
      }
      for (S_RE* re = m->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_RESIDUE) {
          shResidue(re);
          continue;
        }
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (a->selMask & bit) shAtom(a);
      }
    }
  }
  return 1;
}

// One argument: 1 when printed, 0 when not printed, -1 when the command
// ends with 0.
int showArgument(S_CMWD* w, const Modes& md) {
  void* v = w->value;
  switch (w->type) {
    case WD_MACRO: return shMacro(static_cast<int>(static_cast<S_MACRO*>(v) - sh->macros), md.number);
    case WD_OPTION:
      wrer("[2700] '%s' is a reserved word. Wrong assignment in %s", commands_[w->code], sh->rawLine ? sh->rawLine : "");
      return -1;
    case WD_ASELCONST:
    case WD_ASELECTION: {
      const S_VASLAT* s = static_cast<const S_VASLAT*>(v);
      return showSelection(s ? s->slot : static_cast<int>(w->code)) ? 1 : -1;
    }
    default: break;
  }
  if (w->type < WD_INTCONST || w->type > WD_PARRAY) {
    wrer("[2701] illegal argument in: %s", sh->rawLine ? sh->rawLine : "");
    return -1;
  }
  switch (w->type | 1) {
    case WD_INTEGER:
      if (!given(cm_integer)) return 0;
      wrou("  %lld\n", integerOf(w));
      return 1;
    case WD_REAL:
      if (!given(cm_real)) return 0;
      printReal(w);
      return 1;
    case WD_STRING:
      if (given(cm_string)) shStringPages(stringOf(w));
      return 1;
    case WD_IARRAY: return given(cm_iarray) && v && shIarray(static_cast<S_VAIIAY*>(v), md.number);
    case WD_RARRAY: return given(cm_rarray) && v && shRarray(static_cast<S_VADBAY*>(v), md.number);
    case WD_SARRAY: return given(cm_sarray) && v && shSarray(static_cast<S_VASTAY*>(v), md.options);
    case WD_LOGICAL:
      if (!given(cm_logical)) return 0;
      printLogical(w);
      return 1;
    case WD_MATRIX: return given(cm_matrix) && v && shMatrix(static_cast<S_VAMT*>(v), md.number);
    case WD_SEQUENCE: return (given(cm_sequence) || given(cm_swiss)) && v && shSequence(static_cast<S_VASE*>(v));
    case WD_ALIGNMENT:
      return given(cm_alignment) && v &&
             shAlignment(static_cast<S_VAAL*>(v), (md.numberGiven ? 1 : 0) + (given(cm_color) ? 8 : 0));
    case WD_PROFILE: return given(cm_profile) && v && shProfile(static_cast<S_VAPF*>(v));
    case WD_MAP: return given(cm_map) && v && shMap(static_cast<S_VAMP*>(v), gecmst(nullptr));
    case WD_GROB: return v && showGrob(static_cast<S_VAGROB*>(v), md);
    case WD_TABLE:
      return given(cm_table) && v && shTable(static_cast<S_VATB*>(v), static_cast<int>(w->code), 0, md.options);
    case WD_PREFERENCE: return v && shPref(static_cast<S_VAPREF*>(v));
    case WD_VSELECTION: {
      const S_VASLVA* s = static_cast<const S_VASLVA*>(v);
      return shVariable(s ? s->slot : static_cast<int>(w->code));
    }
    case WD_PARRAY: return given(cm_parray) && v && shParray(static_cast<S_VAPTAY*>(v), md.options);
    default: return 0;
  }
}

// Every argument in command order; printed ones leave the command. 0 when
// one ends the command.
int argumentLoop(const Modes& md) {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w;) {
    if (sh->pagerStop) return 1;
    S_CMWD* next = w->type == WD_OPTION && w->next ? w->next->next : w->next;
    int printed = showArgument(w, md);
    if (printed < 0) return 0;
    if (printed > 0) unlinkWord(w);
    w = next;
  }
  return 1;
}

// show T molecule (or mol), with or without the word table: every table
// argument written as SD records. True when the command is of that form.
// The class words are read from the marks the class scan left.
bool tableRecords(Modes md, int* result) {
  bool any = false;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w && !any; w = w->next)
    any = (w->type | 1) == WD_TABLE && w->value;
  if (!any || (!given(cm_molecule) && !given(cm_mol))) return false;
  md.options |= KF_molecule;
  if (given(cm_none)) md.options |= KF_none;
  *result = 1;
  for (S_CMWD* w = sh->command->next; w && *result;) {
    S_CMWD* next = w->next;
    if ((w->type | 1) == WD_TABLE && w->value) {
      *result = shTable(static_cast<S_VATB*>(w->value), static_cast<int>(w->code), 0, md.options);
      unlinkWord(w);
    }
    w = next;
  }
  return true;
}

int dispatch() {
  int result = 0;
  if (endingWord(&result)) return result;
  Modes md;
  if (fncmop(cm_full)) md.options |= KF_full;
  if (gecmop(cm_compress)) md.options |= KF_compress;
  if (gecmop(cm_simple)) md.options |= KF_simple;
  if (gecmop(cm_number)) {
    md.options |= KF_number;
    md.number = KF_number;
    md.numberGiven = true;
  }
  if (gecmop(cm_type)) {
    md.options |= KF_type;
    md.typeGiven = true;
  }
  if (fncmop(cm_mol)) md.options |= KF_molecule;
  if (fncmop(cm_reaction)) md.options |= KF_reaction;
  unsigned char any = 0, all = 0;
  fuClassMask(&any, &all);
  md.all = all != 0;
  if (tableRecords(md, &result)) return result;
  if (noArguments() && !any && !md.numberGiven && !md.typeGiven) return wrer("[2693] Usage: %s arg1 arg2 ...", "show");
  if (!any) return argumentLoop(md);
  bool ends = false;
  int r = nounListings(md, &ends);
  if (ends) return r;
  if (!argumentLoop(md)) return 0;
  return r;
}

}  // namespace showcmd

using namespace showcmd;

int vkShow() {
  sh->pageRequest = 1;
  sh->wrAppend = 0;
  FILE* saved = sh->fpou;
  int r;
  std::string name;
  if (gecmop(cm_stdout)) {
    sh->fpou = stdout;
    r = dispatch();
    std::fflush(stdout);
  } else if (captureName(name)) {
    r = capture(name);
  } else {
    r = dispatch();
  }
  sh->fpou = saved;
  return r;
}
