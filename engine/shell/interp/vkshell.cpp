// The shell record's lifetime: createShell makes a zeroed record current,
// deleteAll empties a live shell of its user data (or of everything, before
// destruction), deleteShell frees everything the shell owns and leaves no
// current shell, endShellForExit ends it for a process about to exit.
#include "engine/shell/interp/vkshell.h"
#include "chem/model/textentry.h"  // pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS
#include "chem/shell/ligandundo.h"  // clearLigandUndoRedo
#include "engine/shell/interp/gfstate.h"

#include <algorithm>  // for std::find
#include <cstddef>  // for size_t
#include <cstdlib>  // for calloc, free
#include <vector>   // for the macros' own history lists

#include "engine/shell/interp/cmloop.h"  // freeHistoryList
#include "engine/shell/interp/cmfile.h"  // command sources: freeInputStack
#include "engine/shell/interp/cmwords.h"  // KF_* option bits
#include "engine/shell/interp/lexer.h"   // token caches: freeTokenCache
#include "engine/shell/interp/tempvals.h"  // temporary parrays: freeTmpParrays
#include "tables/shell/arrayextra.h"  // display extras of arrays
#include "tables/shell/parray.h"      // parray items: freeParray
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/objects/grob/grob.h"               // freeBufferGrobData
#include "engine/objects/model/restype.h"            // freeHistidineTemplates
#include "engine/objects/build/looptable.h"          // freeLoopTable
#include "engine/objects/build/reslib.h"             // freeGeneratedEntries
#include "engine/objects/model/confstack.h"  // S_AK
#include "engine/objects/model/eqvars.h"             // freeEqCouplings
#include "engine/objects/model/fixvars.h"            // freeFeVa
#include "engine/objects/commands/keys.h"               // freeBoundKeys
#include "engine/objects/build/bondlists.h"          // freeCifIndex
#include "engine/objects/build/loopdb.h"            // freeLoopIndex
#include "engine/forcefield/energy/libraries.h"  // freeParamLibraries
#include "engine/forcefield/energy/pairlists.h"  // releaseInteractionLists
#include "engine/objects/model/objtree.h"
#include "engine/functions/text/recstream.h"  // kept record streams: closeOpenedFiles
#include "engine/projectfile/trajectory.h"  // the open trajectory: closeTrajectory
#include "engine/util/inbuffer.h"  // input buffer: closeFilterPipes
#include "engine/io/read/rdcmsx.h"  // the command syntax table: freeCmsx
#include "engine/io/read/rdsegment.h"  // the fold segment bank: freeSegmentBank
#include "engine/sequence/analysis/solutions.h"  // freeSolutionStore
#include "engine/sequence/analysis/prositecache.h"  // freePrositeCache
#include "engine/util/filehelp.h"  // for enterShellDirectory
#include "engine/util/urladdr.h"  // for freeFtpPasswords
#include "engine/util/unitsphere.h"

S_VKSHELL_* sh = nullptr;

// Built with a sanitizer that checks for leaks at exit.
#if defined(__SANITIZE_ADDRESS__)
#define VKB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VKB_LEAK_CHECKED 1
#endif
#endif

namespace {

// Representation kinds whose display lists an emptied shell rebuilds.
const int kAllRepresentations = 0xf7fff;

// A null pointer is left alone rather than written: the teardown walks
// large arrays of mostly unused records (the 400 flow levels inline in
// the shell), and writing their untouched pages would make them resident
// at exit.
template <class T>
void freeBlock(T*& p) {
  if (!p) return;
  free(p);
  p = nullptr;
}

// ---- deleteAll

// The record of a logical setting, or null.
S_VALO* settingRecord(const char* name) {
  int type = 0;
  void* r = fnimnaValue(name, &type);
  return type == WD_LOGICAL ? static_cast<S_VALO*>(r) : nullptr;
}

// Deletes the records of one store from the last towards index `stop`, so
// that the compaction after each removal never moves a record still to be
// visited. With `check`, records with the protected bit are skipped. The
// live count is read again each time: a deletion may take further records.
int deleteDown(int (*dt)(int), const void* base, size_t size, const int* count,
               int stop, bool check) {
  int ok = 1;
  for (int i = *count - 1; base && i >= stop; i--) {
    if (i >= *count) continue;
    const S_VAANY* r = reinterpret_cast<const S_VAANY*>(
        static_cast<const char*>(base) + static_cast<size_t>(i) * size);
    if (check && (r->flags & VA_PROTECTED)) continue;
    ok &= dt(i) ? 1 : 0;
  }
  return ok;
}

int deleteTableWithObjects(int index) { return dtTable(index, 1); }
int deleteGrob(int index) { return dtGrobNoRedraw(index, nullptr); }

// Every unprotected object (every object in teardown mode), renumbered once.
int deleteObjects(bool teardown) {
  int ok = 1;
  for (S_OB* ob = sh->firstObject; ob;) {
    S_OB* next = ob->next;
    if (teardown || !(ob->flags & OB_SYSTEM)) ok &= dtObject(ob, KF_all | KF_simple) ? 1 : 0;
    ob = next;
  }
  countObject();
  return ok;
}

// Step 4: the stores in their fixed order. Normal mode stops at each
// store's system count and spares protected records; teardown goes down to
// index 0 without a check.
int deleteVariables(bool teardown) {
  bool check = !teardown;
  auto stop = [teardown](int sysCount) { return teardown ? 0 : sysCount; };
  int ok = 1;
  if (!teardown) {
    ok &= deleteDown(dtInteger, sh->vaii, sizeof(S_VAII), &sh->nIntegers, sh->nSysIntegers, true);
    ok &= deleteDown(dtReal, sh->vadb, sizeof(S_VADB), &sh->nReals, sh->nSysReals, true);
  }
  ok &= deleteDown(dtString, sh->vast, sizeof(S_VAST), &sh->nStrings, stop(sh->nSysStrings), check);
  ok &= dtAllStringLabels(0x40000000) ? 1 : 0;
  if (!teardown)
    ok &= deleteDown(dtLogical, sh->valo, sizeof(S_VALO), &sh->nLogicals, sh->nSysLogicals, true);
  ok &= deleteDown(dtIarray, sh->vaiiay, sizeof(S_VAIIAY), &sh->nIarrays, stop(sh->nSysIarrays), check);
  ok &= deleteDown(dtRarray, sh->vadbay, sizeof(S_VADBAY), &sh->nRarrays, stop(sh->nSysRarrays), check);
  ok &= deleteDown(dtSarray, sh->vastay, sizeof(S_VASTAY), &sh->nSarrays, stop(sh->nSysSarrays), check);
  ok &= deleteDown(dtParray, sh->vaptay, sizeof(S_VAPTAY), &sh->nParrays, stop(sh->nSysParrays), check);
  ok &= deleteObjects(teardown);
  ok &= deleteDown(dtMatrix, sh->vamt, sizeof(S_VAMT), &sh->nMatrices, stop(sh->nSysMatrices), check);
  // Alignments and profiles below the system count are left to the
  // deletion's own refusal.
  ok &= deleteDown(dtAlignment, sh->vaal, sizeof(S_VAAL), &sh->nAlignments, 0, check);
  ok &= deleteDown(dtProfile, sh->vapf, sizeof(S_VAPF), &sh->nProfiles, 0, check);
  // In teardown mode deleteShell has emptied the table store already.
  if (!teardown)
    ok &= deleteDown(deleteTableWithObjects, sh->vatb, sizeof(S_VATB), &sh->nTables,
                     sh->nSysTables, true);
  ok &= deleteDown(dtMap, sh->vamp, sizeof(S_VAMP), &sh->nMaps, stop(sh->nSysMaps), check);
  ok &= deleteDown(deleteGrob, sh->vagrob, sizeof(S_VAGROB), &sh->nGrobs, stop(sh->nSysGrobs), check);
  ok &= dtSequences(0) ? 1 : 0;
  ok &= dtStack(sh->ak) ? 1 : 0;
  ok &= dtBoundary() ? 1 : 0;
  return ok;
}

// Empties the value of a string setting without allocating.
void emptyString(const char* name) {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  if (type != WD_STRING || !s) return;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = const_cast<char*>(sh->emptyText);
}

// ---- deleteShell

// Step 1: the contents of every table, system tables included; the
// automatically created objects and the column variables stay.
void freeTables() {
  for (int i = 0; sh->vatb && i < sh->nTables; i++) freeTable(&sh->vatb[i], 0);
  sh->nTables = 0;
}

// A string's text unless it is the shared empty text.
void freeShellText(char*& text) {
  if (text != sh->emptyText) free(text);
  text = nullptr;
}

// What records left in the stores still own: the teardown deletion spares
// records it must not touch (an enclosing level's variables inside a
// function body, protected sequences), and those go with their stores.
void freeSurvivors() {
  for (int i = 0; sh->vast && i < sh->nStrings; i++) {
    freeShellText(sh->vast[i].vu);
    freeBlock(sh->vast[i].aux);
  }
  for (int i = 0; sh->vaiiay && i < sh->nIarrays; i++) {
    freeBlock(sh->vaiiay[i].pt);
    freeBlock(sh->vaiiay[i].sourceFile);
    freeArrayExtra(&sh->vaiiay[i]);
  }
  for (int i = 0; sh->vadbay && i < sh->nRarrays; i++) {
    freeBlock(sh->vadbay[i].pt);
    freeBlock(sh->vadbay[i].spec);
    freeBlock(sh->vadbay[i].sourceFile);
    freeArrayExtra(&sh->vadbay[i]);
  }
  for (int i = 0; sh->vastay && i < sh->nSarrays; i++) {
    S_VASTAY* a = &sh->vastay[i];
    for (int k = 0; a->pt && k < a->size; k++) freeShellText(a->pt[k]);
    freeBlock(a->pt);
    freeBlock(a->sourceFile);
    freeArrayExtra(a);
  }
  for (int i = 0; sh->vaptay && i < sh->nParrays; i++) {
    freeParray(&sh->vaptay[i]);
    freeArrayExtra(&sh->vaptay[i]);
  }
  for (int i = 0; sh->vamt && i < sh->nMatrices; i++) freeMatrix(&sh->vamt[i]);
  for (int i = 0; sh->vamp && i < sh->nMaps; i++) freeMap(&sh->vamp[i]);
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) freeGrob(&sh->vagrob[i]);
  for (int i = 0; sh->vapf && i < sh->nProfiles; i++) freeProfile(&sh->vapf[i]);
  for (int i = 0; sh->vaal && i < sh->nAlignments; i++) freeAlignment(&sh->vaal[i]);
  sh->nAlignments = 0;  // freeing a sequence must find no alignment left
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) freeSequence(&sh->vase[i]);
}

// The vocabulary copies up to the first empty text, then the array.
void freeWords(char**& words) {
  for (int i = 0; words && words[i] && words[i][0]; i++) free(words[i]);
  freeBlock(words);
}

void freeHistoryEntry(S_HISTORY* h) {
  free(h->text);
  freeTokenCache(h->tokens);  // lexer: the line's token cache
  free(h);
}

// Whether h is an entry of the list through start.
bool inList(const S_HISTORY* start, const S_HISTORY* h) {
  for (const S_HISTORY* p = start; p; p = p->next)
    if (p == h) return true;
  for (const S_HISTORY* p = start ? start->prev : nullptr; p; p = p->prev)
    if (p == h) return true;
  return false;
}

// The heads of the lists kept apart for the bodies of macros defined by a
// run that recorded into a fresh history ("call"), each once: nothing but
// their macros points to them.
std::vector<S_HISTORY*> ownMacroLists(const S_HISTORY* start) {
  std::vector<S_HISTORY*> heads;
  for (int i = 0; sh->macros && i < sh->nMacros; i++) {
    S_HISTORY* h = sh->macros[i].definition;
    if (!h || inList(start, h)) continue;
    while (h->prev) h = h->prev;
    if (std::find(heads.begin(), heads.end(), h) == heads.end()) heads.push_back(h);
  }
  return heads;
}

// From the current entry forwards, then from the one before it backwards;
// then the macros' own lists.
void freeHistory() {
  S_HISTORY* start = sh->historyCurrent ? sh->historyCurrent : sh->historyFirst;
  const std::vector<S_HISTORY*> own = ownMacroLists(start);
  for (S_HISTORY* first : own) freeHistoryList(first);
  S_HISTORY* back = start ? start->prev : nullptr;
  for (S_HISTORY* h = start; h;) {
    S_HISTORY* next = h->next;
    freeHistoryEntry(h);
    h = next;
  }
  for (S_HISTORY* h = back; h;) {
    S_HISTORY* prev = h->prev;
    freeHistoryEntry(h);
    h = prev;
  }
  sh->historyFirst = sh->historyCurrent = sh->historyMark = nullptr;
}

// Step 10, in its fixed order.
void freeStores() {
  freeBlock(sh->vaiiay);
  freeBlock(sh->vadbay);
  freeBlock(sh->vastay);
  freeBlock(sh->vaptay);
  freeBlock(sh->vase);
  freeBlock(sh->vaal);
  freeBlock(sh->vaii);
  freeBlock(sh->vadb);
  pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = nullptr;  // it points into the logicals
  freeBlock(sh->valo);
  freeBlock(sh->vapf);
  freeBlock(sh->vast);
  freeBlock(sh->vamt);
  freeBlock(sh->vagrob);
  freeBlock(sh->vamp);
  freeBlock(sh->vatb);
  freeBlock(sh->vaslat);
  freeBlock(sh->vaslva);
  freeBlock(sh->vapref);
  freeBlock(sh->macros);
}

}  // namespace

int createShell() {
  S_VKSHELL_* shell = static_cast<S_VKSHELL_*>(calloc(1, sizeof(S_VKSHELL_)));
  if (!shell) return 0;
  sh = shell;
  return 1;
}

int deleteAll(unsigned long long options) {
  bool teardown = (options & KF_virtual) != 0;
  S_VALO* info = settingRecord("l_info");
  unsigned char infoWas = info ? info->value : 0;
  if (info) info->value = 0;
  Undo(3, 1);
  if (teardown) sh->shellTeardown = 1;
  int ok = deleteVariables(teardown);
  // The logical store is never compacted below its system records, but
  // look the setting up again rather than trust a kept address.
  if (info && (info = settingRecord("l_info"))) info->value = infoWas;
  if (!teardown) emptyString("s_currentProject");
  sh->projectLock = 0;
  clearLigandUndoRedo();
  if (!teardown && sh->graphicsActive) {
    sh->viewPending = 0;
    if (sh->ext) sh->ext->boxOn = 0;
    compileLists(kAllRepresentations, 0);
    vkRedraw(1);
  }
  freeBlock(sh->projectLockText);
  return ok;
}

int deleteShell() {
  if (!sh) return 1;
  // No command runs any more: the deletions have no words to repair.
  sh->command = nullptr;
  freeTables();
  deleteAll(KF_virtual);
  // The histidine templates point into the atom codes and the library.
  freeHistidineTemplates();
  // ==== loop table (engine/objects/build/looptable.cpp) ====
  freeLoopTable();
  // ==== end loop table ====
  // ==== generated library entries (engine/objects/build/wrlib.cpp) ====
  freeGeneratedEntries();
  // ==== end generated library entries ====
  freeLoopIndex();
  freeExt();
  // ==== graphics objects (engine/objects/grob/grob.cpp) ====
  // Libraries and hierarchies of this shell's temporaries.
  freeBufferGrobData();
  // ==== end graphics objects ====
  // ==== input buffer (engine/util/inbuffer.cpp) ====
  closeFilterPipes();
  freeFtpPasswords();
  // ==== end input buffer ====
  // ==== file-opening layer (engine/functions/text/recstream.cpp) ====
  closeOpenedFiles();
  // ==== end file-opening layer ====
  // ==== trajectory files (engine/projectfile/trajectory.cpp) ====
  closeTrajectory();
  // ==== end trajectory files ====
  freeBlock(sh->gbfibf);
  sh->gbfipo = nullptr;
  sh->gbfiln = 0;
  // ==== command syntax table (engine/io/read/rdcmsx.cpp) ====
  freeCmsx();
  // ==== end command syntax table ====
  // ==== fold segment bank (engine/io/read/rdsegment.cpp) ====
  freeSegmentBank();
  // ==== end fold segment bank ====
  // ==== structure-comparison solutions (engine/sequence/analysis/solutions.cpp) ====
  freeSolutionStore();
  // ==== end structure-comparison solutions ====
  // ==== kept PROSITE libraries (engine/sequence/analysis/prositecache.cpp) ====
  freePrositeCache();
  // ==== end kept PROSITE libraries ====
  // ==== command sources (engine/shell/interp/cmfile.cpp) ====
  freeInputStack();
  // ==== end command sources ====
  for (int i = 0; sh->aliases && i < sh->nAliases; i++) freeBlock(sh->aliases[i].text);
  freeBlock(sh->aliases);
  freeWords(sh->commandWords);
  freeWords(sh->functionWords);
  free(sh->terms);
  sh->terms = nullptr;
  freeBlock(sh->wordPool);
  freeHistory();
  freeungb();
  freeBlock(sh->wkinst);
  freeBlock(sh->workLine);
  freeBlock(sh->rawLine);
  freeScratch();
  // ==== temporary values (engine/shell/interp/tempvals.cpp) ====
  freeTmpParrays(0);
  // ==== end temporary values ====
  freeSurvivors();
  // ==== macros (engine/shell/interp/macro.cpp) ====
  for (int i = 0; i < VK_FLOW_LEVELS; i++) freeBlock(sh->levels[i].bindings);
  // ==== end macros ====
  freeStores();
  freeBoundKeys();
  for (int i = 0; sh->retys && i < sh->MnResidueTypes; i++)
    freeBlock(sh->retys[i].description);
  freeBlock(sh->retys);
  freeBlock(sh->bbty);
  freeBlock(sh->bsty);
  freeBlock(sh->toty);
  freeParamLibraries();
  // ==== interaction lists (engine/forcefield/energy/pairlists.cpp, gridterms.cpp) ====
  releaseInteractionLists();
  // ==== end interaction lists ====
  // ==== variables of the current object (engine/objects/model/fixvars.cpp, eqvars.cpp) ====
  freeFeVa();
  freeEqCouplings();
  freeBlock(sh->rbli);
  sh->rbli = nullptr;
  // ==== end variables of the current object ====
  freeBlock(sh->vk);
  freeBlock(sh->ak);
  freeObjectTree();
  freeCifIndex();
  freeBlock(sh->vkshob);
  freeBlock(sh->projectLockText);
  freeBlock(sh->projectWriter);
  for (char*& text : sh->projectIdentity) freeBlock(text);
  free(sh);
  sh = nullptr;
  enterShellDirectory();  // back where the process started
  return 1;
}

int endShellForExit() {
#ifdef VKB_LEAK_CHECKED
  return deleteShell();
#else
  if (!sh) return 1;
  sh->command = nullptr;
  closeFilterPipes();
  closeOpenedFiles();
  closeTrajectory();
  return 1;
#endif
}
