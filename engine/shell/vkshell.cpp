// The shell record's lifetime: createShell makes a zeroed record current,
// deleteShell frees everything start-up gave it (stores with the values
// their records own, vocabulary copies, history, buffers, libraries) and
// leaves no current shell.
#include "engine/shell/vkshell.h"

#include <cstdlib>  // for calloc, free

#include "engine/shell/cmfile.h"  // command sources: freeInputStack
#include "engine/shell/lexer.h"   // token caches: freeTokenCache
#include "engine/shell/tempvals.h"  // temporary parrays: freeTmpParrays
#include "engine/shell/collections.h"  // collection items: freeVariantItems
#include "engine/forcefield/forcefield_services.h"
#include "engine/objects/modelcmd_services.h"
#include "engine/objects/objmodel_services.h"
#include "engine/shell/nametable.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/inbuffer.h"  // input buffer: closeFilterPipes
#include "engine/util/unitsphere.h"

S_VKSHELL_* sh = nullptr;

namespace {

template <class T>
void freeNull(T*& p) {
  free(p);
  p = nullptr;
}

// A string's text unless it is the shared empty text.
void freeText(char*& text) {
  if (text != sh->emptyText) free(text);
  text = nullptr;
}

// A row-pointer matrix: the data block through the first row, then the rows.
void freeMatrix(float**& mt) {
  if (mt) free(mt[0]);
  freeNull(mt);
}

void freeTables() {
  for (int i = 0; sh->vatb && i < sh->nTables; i++) {
    S_VATB* t = &sh->vatb[i];
    freeNull(t->tb);
    freeNull(t->tbty);
    freeNull(t->ms);
    freeNull(t->columnWidths);
    freeNull(t->rowex);
  }
  sh->nTables = 0;
}

// The values that variable records own; the records go with their stores.
void freeVariableContents() {
  for (int i = 0; sh->vast && i < sh->nStrings; i++) {
    freeText(sh->vast[i].vu);
    freeNull(sh->vast[i].aux);
  }
  for (int i = 0; sh->vaiiay && i < sh->nIarrays; i++) freeNull(sh->vaiiay[i].pt);
  for (int i = 0; sh->vadbay && i < sh->nRarrays; i++) {
    freeNull(sh->vadbay[i].pt);
    freeNull(sh->vadbay[i].spec);
  }
  for (int i = 0; sh->vastay && i < sh->nSarrays; i++) {
    S_VASTAY* a = &sh->vastay[i];
    for (int k = 0; a->pt && k < a->size; k++) freeText(a->pt[k]);
    freeNull(a->pt);
  }
  for (int i = 0; sh->vaptay && i < sh->nParrays; i++) freeNull(sh->vaptay[i].pt);
  for (int i = 0; sh->vamt && i < sh->nMatrices; i++) {
    freeMatrix(sh->vamt[i].mt);
    freeNull(sh->vamt[i].aux);
  }
}

// The vocabulary copies up to the first empty text, then the array.
void freeWords(char**& words) {
  for (int i = 0; words && words[i] && words[i][0]; i++) free(words[i]);
  freeNull(words);
}

void freeHistoryEntry(S_HISTORY* h) {
  free(h->text);
  freeTokenCache(h->tokens);  // lexer: the line's token cache
  free(h);
}

// From the current entry forwards, then from the one before it backwards.
void freeHistory() {
  S_HISTORY* start = sh->historyCurrent ? sh->historyCurrent : sh->historyFirst;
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

void freeStores() {
  freeNull(sh->vaiiay);
  freeNull(sh->vadbay);
  freeNull(sh->vastay);
  freeNull(sh->vaptay);
  freeNull(sh->vase);
  freeNull(sh->vaal);
  freeNull(sh->vaii);
  freeNull(sh->vadb);
  freeNull(sh->valo);
  freeNull(sh->vapf);
  freeNull(sh->vast);
  freeNull(sh->vamt);
  freeNull(sh->vagrob);
  freeNull(sh->vamp);
  freeNull(sh->vatb);
  freeNull(sh->vaslat);
  freeNull(sh->vaslva);
  freeNull(sh->vapref);
  freeNull(sh->macros);
}

void freeLibraries() {
  for (int i = 0; sh->retys && i < sh->MnResidueTypes; i++)
    freeNull(sh->retys[i].description);
  freeNull(sh->retys);
  freeNull(sh->bbty);
  freeNull(sh->bsty);
  freeNull(sh->toty);
  freeNull(sh->vk);
  freeNull(sh->ak);
  freeNull(sh->vkshob);
  freeNull(sh->defaultPreferences);
}

}  // namespace

int createShell() {
  S_VKSHELL_* shell = static_cast<S_VKSHELL_*>(calloc(1, sizeof(S_VKSHELL_)));
  if (!shell) return 0;
  sh = shell;
  return 1;
}

int deleteShell() {
  if (!sh) return 1;
  // ==== collections (engine/shell/collections.cpp) ====
  for (int i = 0; sh->vaptay && i < sh->nParrays; i++) freeVariantItems(&sh->vaptay[i]);
  // ==== end collections ====
  freeTables();
  freeVariableContents();
  freeExt();
  freeNull(sh->gbfibf);
  sh->gbfipo = nullptr;
  // ==== command sources (engine/shell/cmfile.cpp) ====
  freeInputStack();
  // ==== end command sources ====
  // ==== input buffer (engine/util/inbuffer.cpp) ====
  closeFilterPipes();
  // ==== end input buffer ====
  // ==== temporary values (engine/shell/tempvals.cpp) ====
  freeTmpParrays(0);
  // ==== end temporary values ====
  // ==== macros (engine/shell/macro.cpp) ====
  for (int i = 0; i < VK_FLOW_LEVELS; i++) freeNull(sh->levels[i].bindings);
  // ==== end macros ====
  for (int i = 0; sh->aliases && i < sh->nAliases; i++) freeNull(sh->aliases[i].text);
  freeNull(sh->aliases);
  freeWords(sh->commandWords);
  freeWords(sh->functionWords);
  freeNull(sh->wordPool);
  freeHistory();
  freeungb();
  freeNull(sh->wkinst);
  freeNull(sh->workLine);
  freeNull(sh->rawLine);
  freeScratch();
  freeStores();
  freeLibraries();
  free(sh);
  sh = nullptr;
  return 1;
}
