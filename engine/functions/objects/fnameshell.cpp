// Name of what lives in the shell itself: the user's variables of a class
// and those of them selected, the command words and function names,
// strings flagged as scripts or HTML, variables in GUI tab order, the
// built-in chemical property models, and the tables, databases, columns
// and connection of the database session; and the names of sequence items
// and of the alignment member nearest to a sequence.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/shell/predmodel_services.h"  // chemmodels
#include "engine/functions/objects/fnlines.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/wordcmp.h"  // nearest_pse
#include "engine/functions/objects/fnresult.h"
#include "engine/io/read/rdmatrix.h"  // rdPredictionModels
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/client/vksql.h"
#include "tables/shell/pitem.h"

int nameWrongArguments();
const char* nameSyntax();

namespace fnameshell {

// Variable flags read here.
enum : unsigned {
  VAR_SELECTED = 0x10,
  VAR_SCRIPT = 0x1000,
  VAR_HTML = 0x2000,
  VAR_NO_TAB = 0x0001,
};

int namesResult(S_CMWD* w, const std::vector<const char*>& names) {
  S_VASTAY* r = mkbfstay(static_cast<int>(names.size()));
  if (!r) return nameWrongArguments();
  for (size_t k = 0; k < names.size(); k++) {
    r->pt[k] = bstrdup(names[k] ? names[k] : "");
    if (!r->pt[k]) return 0;
  }
  w->value = r;
  return 1;
}

int namesResult(S_CMWD* w, const KivStringVector& names) {
  std::vector<const char*> texts;
  for (int i = 0; i < names.size(); i++) texts.push_back(names[i].data() ? names[i].data() : "");
  return namesResult(w, texts);
}

// The user's records of a store: those after the system records, taken
// when keep says so.
template <typename T, typename Keep>
void userNames(const T* store, int total, int system, Keep keep, std::vector<const char*>* out) {
  for (int i = system; store && i < total; i++)
    if (keep(store[i])) out->push_back(store[i].name);
}

const auto kAll = [](const S_VAANY&) { return true; };

// The parray item kind of a class keyword, or -1.
int parrayClass(long code) {
  switch (code) {
    case cm_chemical: return PT_MOL;
    case cm_image: return PT_IMAGE;
    case cm_model: return PT_MODEL;
    case cm_reaction: return PT_REACTION;
    case cm_slide: return PT_SLIDE;
    case cm_tree: return PT_TREE;
    default: return -1;
  }
}

// The names of a class, all or only the selected; false for a keyword
// that is no class of that form.
bool classNames(long code, bool selectedOnly, std::vector<const char*>* out) {
  const auto selected = [selectedOnly](const S_VAANY& v) { return !selectedOnly || (v.flags & VAR_SELECTED); };
  switch (code) {
    case cm_alignment: userNames(sh->vaal, sh->nAlignments, sh->nSysAlignments, selected, out); return true;
    case cm_grob: userNames(sh->vagrob, sh->nGrobs, sh->nSysGrobs, selected, out); return true;
    case cm_iarray: userNames(sh->vaiiay, sh->nIarrays, sh->nSysIarrays, selected, out); return true;
    case cm_map: userNames(sh->vamp, sh->nMaps, sh->nSysMaps, selected, out); return true;
    case cm_matrix: userNames(sh->vamt, sh->nMatrices, sh->nSysMatrices, selected, out); return true;
    case cm_profile: userNames(sh->vapf, sh->nProfiles, 0, selected, out); return true;
    case cm_rarray: userNames(sh->vadbay, sh->nRarrays, sh->nSysRarrays, selected, out); return true;
    case cm_sarray: userNames(sh->vastay, sh->nSarrays, sh->nSysSarrays, selected, out); return true;
    case cm_table: userNames(sh->vatb, sh->nTables, sh->nSysTables, selected, out); return true;
    case cm_sequence:
      userNames(sh->vase, sh->nSequences, sh->nSysSequences,
                [&selected](const S_VASE& s) { return s.name[0] && selected(s); }, out);
      return true;
    default: break;
  }
  if (selectedOnly) return false;
  switch (code) {
    case cm_integer: userNames(sh->vaii, sh->nIntegers, sh->nSysIntegers, kAll, out); return true;
    case cm_logical: userNames(sh->valo, sh->nLogicals, sh->nSysLogicals, kAll, out); return true;
    case cm_real: userNames(sh->vadb, sh->nReals, sh->nSysReals, kAll, out); return true;
    case cm_string: userNames(sh->vast, sh->nStrings, sh->nSysStrings, kAll, out); return true;
    case cm_command:
      for (int i = 0; i < VK_N_COMMANDS; i++) out->push_back(commands_[i]);
      return true;
    case cm_function:
      for (int i = 0; i < VK_N_FUNCTIONS; i++) out->push_back(functions_[i]);
      return true;
    case cm_macro:
      for (int i = 0; sh->macros && i < sh->nMacros; i++) out->push_back(sh->macros[i].name);
      return true;
    default: break;
  }
  const int kind = parrayClass(code);
  if (kind < 0) return false;
  userNames(sh->vaptay, sh->nParrays, sh->nSysParrays, [kind](const S_VAPTAY& p) { return p.itemKind == kind; },
            out);
  return true;
}

int classList(S_CMWD* w, long code, bool selectedOnly) {
  std::vector<const char*> names;
  if (!classNames(code, selectedOnly, &names)) return nameWrongArguments();
  if (code == cm_sequence && names.empty() && !selectedOnly && settingOn("l_warn"))
    wrwarn(" Warning> [1529] no sequences present in function Name\n");
  return namesResult(w, names);
}

// A variable with its tab order, for the GUI order.
struct S_TABENTRY {
  const char* name;
  int order;
};

int cmp_taborder(const void* a, const void* b) {
  return static_cast<const S_TABENTRY*>(a)->order - static_cast<const S_TABENTRY*>(b)->order;
}

template <typename T>
void tabEntries(const T* store, int total, int system, unsigned exclude, unsigned require,
                std::vector<S_TABENTRY>* out) {
  for (int i = system; store && i < total; i++) {
    const unsigned f = store[i].flags;
    if ((f & exclude) || (require && !(f & require))) continue;
    out->push_back({store[i].name, store[i].taborder});
  }
}

URefPointer<VekSql> connected() { return VekSql::connectedInstance(KivString(), nullptr, 0); }

int databaseTables(S_CMWD* w, bool chemical, const char* database) {
  URefPointer<VekSql> db = connected();
  if (!db) return 0;
  const KivString schema(database ? database : "");
  return namesResult(w, chemical ? db->dravexChemTableList(schema, 0) : db->tableList(schema));
}

}  // namespace fnameshell

int nameClass(S_CMWD* w, long long* s) {  // "S(c)"
  return fnameshell::classList(w, fnSlotPointer<const S_CMWD*>(s[0])->code, false);
}

int nameFlaggedStrings(S_CMWD* w, long long* s) {  // "S({string}c)"
  using namespace fnameshell;
  const long code = fnSlotPointer<const S_CMWD*>(s[1])->code;
  if (code != cm_command && code != cm_html) return wrer("wrong keyword. %s", nameSyntax());
  const unsigned flag = code == cm_command ? VAR_SCRIPT : VAR_HTML;
  std::vector<const char*> names;
  userNames(sh->vast, sh->nStrings, sh->nSysStrings, [flag](const S_VAST& v) { return (v.flags & flag) != 0; },
            &names);
  return namesResult(w, names);
}

int nameGuiOrder(S_CMWD* w, long long* s) {  // "S({gui}c)"
  using namespace fnameshell;
  const long code = fnSlotPointer<const S_CMWD*>(s[1])->code;
  std::vector<S_TABENTRY> entries;
  switch (code) {
    case cm_html: tabEntries(sh->vast, sh->nStrings, sh->nSysStrings, 0, VAR_HTML, &entries); break;
    case cm_table: tabEntries(sh->vatb, sh->nTables, sh->nSysTables, VAR_NO_TAB | VAR_HTML, 0, &entries); break;
    case cm_alignment: tabEntries(sh->vaal, sh->nAlignments, sh->nSysAlignments, VAR_NO_TAB, 0, &entries); break;
    default: return nameWrongArguments();
  }
  if (entries.size() >= 2) std::qsort(entries.data(), entries.size(), sizeof(S_TABENTRY), cmp_taborder);
  std::vector<const char*> names;
  for (const S_TABENTRY& e : entries) names.push_back(e.name);
  return namesResult(w, names);
}

// The names of the built-in chemical property models; the list is loaded
// from the home folder by the first user that finds it empty.
int chemicalPropertyNames(S_CMWD* w) {
  if (chemmodels().empty()) {
    const char* home = settingText("s_vekhome");
    int count = 0;
    rdPredictionModels(home ? home : "", &count);
  }
  KivStringVector names(0);
  for (const VekPredModel* m : chemmodels()) names.append(KivString(predictor_get_name(m)));
  return fnameshell::namesResult(w, names);
}

int nameByTwoKeywords(S_CMWD* w, long long* s) {  // "S(cc)"
  using namespace fnameshell;
  const long first = fnSlotPointer<const S_CMWD*>(s[0])->code;
  const long second = fnSlotPointer<const S_CMWD*>(s[1])->code;
  const bool database = first == cm_sql || first == cm_dravex;
  if (database && second == cm_table) return databaseTables(w, first == cm_dravex, nullptr);
  if (first == cm_sql && second == cm_database) {
    URefPointer<VekSql> db = connected();
    if (!db) return 0;
    return namesResult(w, db->databaseList());
  }
  // The defaults of the connect form's four texts, in its order.
  if (database && second == cm_connect) return namesResult(w, std::vector<const char*>{"", "", "", ""});
  // No desktop GUI here: there is never a foreground tab.
  if (first == cm_foreground) return 0;
  if (first == cm_chemical && second == cm_property) return chemicalPropertyNames(w);
  if (second == cm_selection) return classList(w, first, true);
  return nameWrongArguments();
}

int nameDatabaseTables(S_CMWD* w, long long* s) {  // "S(ccs)"
  using namespace fnameshell;
  const long first = fnSlotPointer<const S_CMWD*>(s[0])->code;
  const long second = fnSlotPointer<const S_CMWD*>(s[1])->code;
  if ((first == cm_sql || first == cm_dravex) && second == cm_table)
    return databaseTables(w, first == cm_dravex, fnSlotPointer<const char*>(s[2]));
  return nameWrongArguments();
}

int nameConnection(S_CMWD* w, long long*) {  // "s({sql})"
  URefPointer<VekSql> db = VekSql::instance(KivString());
  return fnStringResult(w, db && db->connectionId.data() ? db->connectionId.data() : "");
}

int nameDatabaseColumns(S_CMWD* w, long long* s) {  // "S(s{sql}c)" with "column"
  URefPointer<VekSql> db = fnameshell::connected();
  if (!db) return 0;
  const KivString table(fnSlotPointer<const char*>(s[0]) ? fnSlotPointer<const char*>(s[0]) : "");
  if (!db->tableExists(table)) return fnameshell::namesResult(w, std::vector<const char*>());
  return fnameshell::namesResult(w, db->tableColumnList(table));
}

// "S(E)": the names of sequence items, "" for a null or nameless one.
int nameSequenceItems(S_CMWD* w, long long* s) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const int n = p && p->pt ? p->size : 0;
  std::vector<KivString> names(static_cast<size_t>(n));
  std::vector<const char*> texts;
  for (int i = 0; i < n; i++) {
    const Sequence* q = static_cast<const Sequence*>(p->pt[i]);
    if (q) names[static_cast<size_t>(i)] = q->text(Sequence::TextName);
    const KivString& t = names[static_cast<size_t>(i)];
    texts.push_back(t.isNull() || !t.data() ? "" : t.data());
  }
  return fnameshell::namesResult(w, texts);
}

// "s(AC)": the member of the alignment nearest to the sequence; i_out its
// position from 1.
int nameClosestSequence(S_CMWD* w, long long* s) {
  const S_VAAL* al = fnSlotPointer<const S_VAAL*>(s[0]);
  const S_VASE* q = fnSlotPointer<const S_VASE*>(s[1]);
  if (!al || al->nseq <= 0 || !al->se) return fnStringResult(w, "");
  const int k = nearest_pse(al, q, 0);
  if (k < 0 || k >= al->nseq || !al->se[k]) return fnStringResult(w, "");
  setSettingInteger("i_out", k + 1);
  return fnStringResult(w, al->se[k]->name);
}
