// The rename command's order of forms and its checks on the new name, the
// renaming of variables, macros, vocabulary words and tables through the
// name table, the resolution and synthesis-step renaming of sequences, and
// set name. Molecular nodes and variable selections are renamenodes.cpp's.
#include "engine/shell/interp/renamecmd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"  // makeVekName
#include "engine/objects/build/buildcmd.h"  // bdAtom
#include "engine/objects/commands/smallutils.h"  // renameTabElements, cycleSteps
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // rename_in_slides
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // legalName, ic2name
#include "engine/shell/interp/nametable.h"
#include "chem/shell/autoobjects.h"  // rmAutoObjects, renameAutoObjects
#include "chem/shell/chemhandles.h"  // chemical_set_name
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/tablecols.h"  // correctTableHeaders, setChemNameFromParray
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/dravex/vksql_manage.h"  // vkRenameDravex
#include "tables/shell/pitem.h"  // PT_MOL, PT_SEQUENCE

namespace renamecmd {

const char kSyntax[] =
    "Syntax:\n"
    "  rename <anything> <s_newName>\n"
    "  rename atom <as1> <s_newElement>\n"
    "  rename <as1>|<rs1>|<ms1>|<os1> <s_newName>\n"
    "  rename image <P_imageArray> <i_index> <s_name>\n"
    "  rename page  <P_pageArray>  <i_index> <s_name>\n"
    "  rename sequence resolution   # from 1abc_a to 1abc_a21 for sequences linked to a_A. used in group "
    "unique..";

const char kSetNameSyntax[] =
    "Syntax:\n set name <chemArray> {<S_names>|<s_name>} [i|I]\n set name <seqArray> {<S_names>|<s_name>}\n";

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Words left after the two names are dropped, as after every rename.
int dropRest() {
  while (gecmar(-1)) {
  }
  return 1;
}

// The name the source word stands for: a vocabulary text, a macro's or a
// variable's name; "" for a value without one.
char* sourceName(const S_CMWD* w) {
  static char none[1] = "";
  if (w->type == WD_COMMAND && w->code >= 0 && w->code < VK_N_COMMANDS) return sh->commandWords[w->code];
  if (w->type == WD_FUNCTION && w->code >= 0 && w->code < sh->nFunctions) return sh->functionWords[w->code];
  if (!w->value) return none;
  if (w->type == WD_MACRO) return static_cast<S_MACRO*>(w->value)->name;
  if (w->type >= WD_INTCONST && w->type <= WD_PARRAY && w->type != WD_UNKNOWN)
    return static_cast<S_VAANY*>(w->value)->name;
  return none;
}

// Kind of a value word with its variable's odd code folded onto the even one.
int kindOf(const S_CMWD* w) { return w->type >= WD_INTCONST && w->type <= WD_PARRAY ? w->type & ~1 : w->type; }

// The new name of step 9 into name; 0 after the message.
int targetName(const S_CMWD* source, const S_CMWD* target, std::string* name) {
  const int kind = kindOf(source);
  if (target->type == WD_STRCONST) {
    const S_VAST* s = static_cast<const S_VAST*>(target->value);
    *name = s && s->vu ? s->vu : "";
    const char* old = sourceName(source);
    const char* dot = std::strchr(old, '.');
    if (dot && kind != WD_ASELCONST && kind != WD_VSELCONST) {
      std::string table(old, static_cast<size_t>(dot - old));
      size_t at = name->find('.');
      if (name->empty() || (at != std::string::npos && name->compare(0, at, table) != 0) ||
          (at != std::string::npos && at != table.size()))
        return wrer("[4027] invalid column name: %s", name->c_str());
      if (at == std::string::npos) *name = table + "." + *name;
    }
    return 1;
  }
  if (target->type == WD_SARRAYCONST) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(target->value);
    *name = a && a->pt && a->size > 0 && a->pt[0] ? a->pt[0] : "";
    if (kind != WD_ASELCONST || sh->slotLevel[source->code & 31] != LEVEL_RESIDUE)
      return wrer("[950] illegal syntax: rename ... S_names  may be used with rs_ only");
    return 1;
  }
  if (target->type == WD_UNKNOWN) {
    *name = target->value ? static_cast<const char*>(target->value) : "";
    return 1;
  }
  return wrer("[949] rename: illegal target name");
}

// Step 10. 1: go on; 2: the name is the source's own (warned, done); 0: refused.
int checkName(const S_CMWD* source, const std::string& name) {
  const int kind = kindOf(source);
  if (kind == WD_ASELCONST) return 1;
  // The length comes first: legalName cuts a long name and would call it
  // illegal instead.
  if (kind != WD_VSELCONST && name.size() > VA_NAME_MAX)
    return wrer("[954] new name \"%s\" is too long.", name.c_str());
  if (kind != WD_VSELCONST) {
    const int type = fnimna(name.c_str(), nullptr);
    if (type != WD_UNKNOWN) {
      if (name.empty() || !isLetter(name[0])) return wrer("[3649] rename: illegal target name %s %s", name.c_str(), "");
      if (name == sourceName(source)) {
        if (settingOn("l_warn")) wrwarn(" Warning> renaming '%s' into itself :-)\n", name.c_str());
        return 2;
      }
      return wrer("[3648] rename: target name '%s' (of type %s) already exists", name.c_str(), ic2name(type));
    }
    if (kind != WD_SEQCONST && (name.empty() || !isLetter(name[0])))
      return wrer("[3649] rename: illegal target name %s %s", name.c_str(), "");
    if (source->type == WD_COMMAND && (source->code == cm_alias || source->code == cm_unix)) {
      const char* word = commands_[source->code];
      return wrer("[951] cannot rename  %s.  Use: alias %s %s", word, name.c_str(), word);
    }
    if (source->value && source->type >= WD_INTCONST && source->type <= WD_PARRAY && isbfcm(source->value))
      return wrer("[952] illegal first argument");
  }
  const char* legal = legalName(name.c_str());
  if (name != legal) return wrer("[953] illegal name '%s'. Suggestion: '%s'", name.c_str(), legal);
  return 1;
}

// A command or function word: its private text takes the new name and its
// name-table entry moves to the new place.
int renameWord(S_CMWD* source, const std::string& name) {
  char** words = source->type == WD_COMMAND ? sh->commandWords : sh->functionWords;
  char* old = words[source->code];
  int position = -1;
  for (int i = 0; i < sh->nNames; i++)
    if (sh->vkshob[i].name == old) position = i;
  if (position < 0) return wrer("[1358] vek-absurd in mvimshob(): `%s' doesn't exist and can not be moved to '%s'", old, name.c_str());
  char* text = static_cast<char*>(realloc(old, name.size() + 1));
  if (!text) {
    sh->noMemory = 1;
    return wrer(NOMORE_MESSAGE[0], "char", "../vkcommands", 8961);
  }
  words[source->code] = text;
  std::memcpy(text, name.c_str(), name.size() + 1);
  const int type = sh->vkshob[position].type, index = sh->vkshob[position].index;
  if (!dtimshob(position)) return 0;
  int at = fnimshob(text);
  if (at < 0) at = ~at;
  return ieimshob(at, text, type, index);
}

bool inStore(const void* record, const void* base, int count, size_t size) {
  const char* p = static_cast<const char*>(record);
  const char* b = static_cast<const char*>(base);
  return b && p >= b && p < b + static_cast<size_t>(count) * size;
}

// A variable, macro or table: the name-table move, after the checks and
// the companions that carry the name (table columns, slides).
int renameVariable(S_CMWD* source, const std::string& name) {
  const int kind = kindOf(source);
  char* old = sourceName(source);
  if (kind == WD_SEQCONST && !inStore(source->value, sh->vase, sh->nSequences, sizeof *sh->vase))
    return wrer("[3663] variable-sequence '%s' not found", old);
  if (kind == WD_ALIGNCONST && !inStore(source->value, sh->vaal, sh->nAlignments, sizeof *sh->vaal))
    return wrer("[3665] variable-alignment '%s' not found", old);
  if (name.size() > VA_NAME_MAX) return wrer("[954] new name \"%s\" is too long.", name.c_str());
  // The engine finds its system variables by name: they keep theirs.
  int index = -1, isSystem = 0;
  const int type = fnimna(old, &index);
  if (type >= WD_INTEGER && type <= WD_PARRAY && (type & 1)) getVarByType(index, type, &isSystem);
  if (isSystem || (source->type != WD_MACRO && (static_cast<S_VAANY*>(source->value)->flags & VA_PROTECTED)))
    return wrer("[1093] %s: can not rename a system variable", old);
  if (kind == WD_TABLECONST) {
    S_VATB* t = static_cast<S_VATB*>(source->value);
    rmAutoObjects(t);
    if (!renameTabElements(t, name.c_str())) return 0;
  } else if (std::strchr(old, '.')) {
    int column = -1;
    int t = vkfntbel(old, &column);
    if (t >= 0 && correctTableHeaders(&sh->vatb[t], old, name.c_str()) > 0) sh->vatb[t].flags |= VA_MODIFIED;
  }
  if (kind == WD_MAPCONST || kind == WD_GROBCONST) rename_in_slides(old, name.c_str());
  return mvimshob(old, name.c_str());
}

int renameBySource(S_CMWD* source, const std::string& name, unsigned long long flags) {
  const int kind = kindOf(source);
  if (source->type == WD_COMMAND || source->type == WD_FUNCTION) return renameWord(source, name);
  if (source->type == WD_MACRO || (kind >= WD_INTCONST && kind <= WD_TABLECONST) || kind == WD_PARRAYCONST)
    return renameVariable(source, name);
  if (kind == WD_ASELCONST) return renameSelectedNodes(static_cast<int>(source->code), name.c_str(), flags);
  if (kind == WD_VSELCONST) return renameSelectedVariable(static_cast<int>(source->code), name.c_str());
  return wrer("[972] wrong arguments. usage: %s from to", "rename");
}

int stepRename() {
  for (int i = 0; sh->vase && i < sh->nSequences; i++) {
    S_VASE* s = &sh->vase[i];
    if (!s->name[0]) continue;
    char name[VA_NAME_SIZE + 16];
    snprintf(name, sizeof name, "%s_%d", s->name, synthesisSteps(s->se));
    if (!mvimshob(s->name, name)) return 0;
  }
  return 1;
}

// ---- set name

// The names of set name: a string array, or else one string.
struct NameWords {
  const S_VASTAY* names = nullptr;
  const char* name = nullptr;
};

NameWords takeNames() {
  NameWords n;
  if (S_CMWD* w = gecmar(WD_SARRAYCONST)) n.names = static_cast<const S_VASTAY*>(w->value);
  else n.name = gecmst(nullptr);
  return n;
}

int itemCount(const S_VAPTAY* p) { return p->pt && p->size > 0 ? p->size : 0; }

int namesSize(const S_VASTAY* a) { return a->pt && a->size > 0 ? a->size : 0; }

// The name of item i (0-based): element i of the array or the one string.
const char* nameFor(const NameWords& n, int i) {
  if (!n.names) return n.name;
  return n.names->pt[i] ? n.names->pt[i] : "";
}

// A chemical's name is one line: a newline becomes "_".
void nameChemical(void* chemical, const char* text) {
  std::string line(text ? text : "");
  for (char& c : line)
    if (c == '\n') c = '_';
  chemical_set_name(static_cast<ChemicalData*>(chemical), line.c_str());
}

int nameChemicals(S_VAPTAY* p) {
  const NameWords n = takeNames();
  const S_VAIIAY* list = gecmiiay();
  int index = gecmii(-1);
  if (!list && index == -1) {
    index = geopii1(cm_index, -1);
    if (S_CMWD* w = geopar(cm_index, WD_IARRAYCONST)) list = static_cast<const S_VAIIAY*>(w->value);
  }
  if (!n.names && !n.name) return wrer("%s", kSetNameSyntax);
  const int size = itemCount(p);
  if (n.names && namesSize(n.names) != size)
    return wrer("non-matching array dimensions [%d vs %d]", size, namesSize(n.names));
  // A single index outside the array would otherwise rename every
  // chemical: it is reported instead.
  if (index != -1 && (index < 1 || index > size))
    return wrer("index %d out of range [%d:%d]", index, 1, size);
  if (index != -1) {
    if (p->pt[index - 1]) nameChemical(p->pt[index - 1], nameFor(n, index - 1));
  } else if (list) {
    for (int k = 0; list->pt && k < list->size; k++) {
      const int i = list->pt[k] - 1;
      if (i >= 0 && i < size && p->pt[i]) nameChemical(p->pt[i], nameFor(n, i));
    }
  } else {
    for (int i = 0; i < size; i++)
      if (p->pt[i]) nameChemical(p->pt[i], nameFor(n, i));
  }
  setChemNameFromParray(p, -1, true);
  return 1;
}

int nameSequences(S_VAPTAY* p) {
  const NameWords n = takeNames();
  const int size = itemCount(p);
  if (n.names && namesSize(n.names) != size)
    return wrer("sequence and name array sizes do not match (%d vs %d).", size, namesSize(n.names));
  if (!n.names && !n.name) return wrer("sequence names not specified. %s", kSetNameSyntax);
  for (int i = 0; i < size; i++) {
    Sequence* s = static_cast<Sequence*>(p->pt[i]);
    if (s) s->texts.resizeSetAt(Sequence::TextName, KivString(nameFor(n, i)));
  }
  return 1;
}

}  // namespace renamecmd

// The rename form skips letters outside the cycle and ignores case.
int synthesisSteps(const char* text) { return cycleSteps(text, 0, true); }

int renameSequence(unsigned long long flags) {
  using namespace renamecmd;
  if (!(flags & 0x1000)) return 1;
  int count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const int n = static_cast<int>(10 * ob->resolution);
    char suffix[3];
    if (n >= 1 && n <= 99) snprintf(suffix, sizeof suffix, "%02d", n);
    else std::memcpy(suffix, "No", 3);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!ml->seq || !ml->seq->name[0]) continue;
      char* name = ml->seq->name;
      const size_t length = std::strlen(name);
      // A name that already ends in the suffix was renamed before; "No"
      // is tested like the digits so that a second call adds nothing.
      if (length >= 3 && std::strcmp(name + length - 2, suffix) == 0) continue;
      if (length > 123) continue;
      std::string renamed = std::string(name) + suffix;
      if (!mvimshob(name, renamed.c_str())) return 0;
      count++;
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d sequences renamed according to resolution\n", count);
  return 1;
}

int vkRename() {
  using namespace renamecmd;
  const unsigned long long unique = gecmo_(cm_unique);
  if (gecmop(cm_help) || n_cmar(-1) == 0) {
    wrou(" %s\n", kSyntax);
    return 1;
  }
  if (gecmop(cm_atom)) {
    const char* element = gecmst("c");
    return bdAtom(gecmsl(-1), element, 0, KF_graphic | KF_info);
  }
  if (gecmop(cm_image)) return vkRenameImage();
  if (gecmop(cm_audio)) return vkRenameAudio();
  if (gecmop(cm_sequence)) return renameSequence(gecmop(cm_resolution) ? 0x1000 : 0);
  if (gecmop(cm_dravex)) return vkRenameDravex();
  const char* sequenceOption = geopst(cm_sequence);
  if (sequenceOption && std::strstr(sequenceOption, "step")) return stepRename();
  unsigned long long flags = unique | gecmo_(cm_full) | gecmo_(cm_auto) | gecmo_(cm_only);
  gecmop(cm_delete);
  if ((flags & KF_auto) && gecmop(cm_object)) return renameAutoObjects();
  if (n_cmar(-1) != 2) return wrer("[948] wrong arguments. usage: %s from to", "rename");
  S_CMWD* source = gecmar(-1);
  S_CMWD* target = gecmar(-1);
  std::string name;
  if (!targetName(source, target, &name)) return 0;
  if ((flags & KF_auto) && kindOf(source) != WD_ASELCONST)
    name = makeVekName(name.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE);
  int checked = checkName(source, name);
  if (checked == 0) return 0;
  if (checked == 2) return dropRest();
  if (!renameBySource(source, name, flags)) return 0;
  return dropRest();
}

int vkSetName() {
  using namespace renamecmd;
  if (S_VAPTAY* p = gecmptay(PT_MOL)) return nameChemicals(p);
  if (S_VAPTAY* p = gecmptay(PT_SEQUENCE)) return nameSequences(p);
  return wrer("wrong arguments. %s", kSetNameSyntax);
}
