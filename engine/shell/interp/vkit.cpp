// Start-up of a shell: vkit fills the zeroed record in a fixed order
// (capacities, stores, vocabulary, system variables, name table, settings
// tables, directories), plus the graphics-window extension record, the
// string-array filler, and the start-up that follows vkit in every host.
#include "engine/shell/interp/vkit.h"

#include <cmath>    // for cos, sin
#include <cstdio>   // for fprintf, stderr, stdout
#include <cstdlib>  // for free, getenv
#include <cstring>  // for strcmp, strncmp, strcpy, memcpy
#include <ctime>    // for time, tzset
#include <initializer_list>

#include "base/values/kivstring.h"
#include "chem/model/textentry.h"  // pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS
#include "chem/shell/depict2d.h"  // initRingTemplates
#include "chem/smiles/objsearch.h"
#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/functions/text/dirpaths.h"
#include "engine/io/read/rdconfig.h"
#include "engine/io/write/plotcmd.h"  // initPlotData
#include "engine/objects/grob/grob.h"  // installGrobItems
#include "engine/objects/model/pairdist.h"  // installPairDistItems
#include "engine/objects/commands/keys.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/prefdefaults.h"  // rdSystemPreferences
#include "engine/sequence/align/seqitems.h"  // installSequenceItems
#include "chem/shell/chemhandles.h"  // installChemicalItems, installReactionItems
#include "engine/sequence/align/sequence_variant.h"
#include "tables/shell/arrayextra.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // installSlideItems
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/util/lineedit.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace {

// The shared empty text of every shell; never freed.
const char kEmptyText[] = "";

// Start-up counts that are not store capacities.
const int kMacroDefault = 1000;
const int kTmpSlotStart = 29;      // temporary selection slots count down
const int kSettingsTableFlags = 9;
const double kDegree = 0.017453292519943;
const double kLowestFloat = -3.4028234663852886e38;

// The five font families of GRAPHICS.font.
const char* const kFontFamilies[] = {"", "courier", "times", "arial", "symbol",
                                     nullptr};

// The built-in consensus rows: symbol (with its alternative) and residues.
const char* const kConsensusSymbols[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "Y", "#h", " g", "+p", "-n",
    nullptr};
const char* const kConsensusResidues[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "Y", "WLVIMAFCYHP", "-",
    "KR", "DE", nullptr};
const int kConsensusFraction = 85;
const int kConsensusWidths[] = {16, 12, 16};

// The system record of that name among the first n records of a store.
// Start-up looks settings up before the name table exists.
template <class R>
R* sysRecord(R* store, int n, const char* name) {
  if (!store) return nullptr;
  for (int i = 0; i < n; i++)
    if (strcmp(store[i].name, name) == 0) return &store[i];
  return nullptr;
}

S_VAST* sysString(const char* name) {
  return sysRecord(sh->vast, sh->nSysStrings, name);
}

S_VADB* sysReal(const char* name) {
  return sysRecord(sh->vadb, sh->nSysReals, name);
}

// Every failed start-up step calls the exit hook (which returns) and makes
// vkit give up; deleteShell frees what was made.
bool failed(bool ok) {
  if (ok) return false;
  vkExitVEK(1);
  return true;
}

bool allocFailed(const void* p) { return failed(p != nullptr); }

// Gives the system string of that name a private copy of text; false only
// when the copy cannot be had (a missing setting is left alone).
bool setSysString(const char* name, const char* text) {
  S_VAST* s = sysString(name);
  if (!s) return true;
  char* copy = msncpy(text ? text : "", -1);
  if (allocFailed(copy)) return false;
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
  return true;
}

// ---- steps 2 to 4: capacities

void setCapacities() {
  sh->BufferSpace = 16777216;
  sh->MnResidueTypes = 400;
  sh->MnSequences = 3000;
  sh->MnMacros = kMacroDefault;
  sh->MnAlignments = 440;
  sh->MnProfiles = 40;
  sh->MnMaps = 40;
  sh->MnArrays = 5000;
  sh->MnGrobs = 200;
  sh->MnTables = 200;
  sh->WinWidth = 0;
  sh->WinHeight = 0;
  sh->WinX = -1;
  sh->WinY = -1;
  sh->tmpAtomSlot = kTmpSlotStart;
  sh->tmpVarSlot = kTmpSlotStart;
  sh->rowMaskCounter = 1;
  sh->emptyText = kEmptyText;
}

void readConfiguration() {
  if (!rdConfig() && !sh->embedded)
    fprintf(stderr,
            "\tHint> create directory, define  %s and copy vek.cfg and "
            "_startup and other scripts to this directory\n",
            "VEKHOME");
  sh->bondListQuota = sh->BufferSpace / 2;
  sh->hbondListQuota = sh->BufferSpace / 10;
  sh->hbondListQuota2 = 2 * sh->BufferSpace / 10;
}

// ---- step 5: buffers and stores

bool allocateBuffers() {
  if (allocFailed(sh->aliases = NNEW0(S_ALIAS, VK_ALIASES))) return false;
  if (allocFailed(sh->wordPool = NNEW0(S_CMWD, VK_WORD_POOL))) return false;
  sh->wordPoolSize = VK_WORD_POOL;
  if (allocFailed(sh->wkinst = NNEW0(char, VK_LINE_SIZE))) return false;
  sh->mnwkinst = VK_LINE_SIZE;
  sh->lewkinst = 0;
  if (allocFailed(sh->workLine = NNEW0(char, VK_LINE_SIZE))) return false;
  sh->workLineSize = VK_LINE_SIZE;
  return !failed(itScratch());
}

bool allocateStores() {
  const int fixed = VK_SCALAR_STORE, sel = VK_SELECTION_STORE;
  return !allocFailed(sh->vaiiay = NNEW0(S_VAIIAY, sh->MnArrays)) &&
         !allocFailed(sh->vadbay = NNEW0(S_VADBAY, sh->MnArrays)) &&
         !allocFailed(sh->vastay = NNEW0(S_VASTAY, sh->MnArrays)) &&
         !allocFailed(sh->vaptay = NNEW0(S_VAPTAY, fixed)) &&
         !allocFailed(sh->vase = NNEW0(S_VASE, sh->MnSequences)) &&
         !allocFailed(sh->vaal = NNEW0(S_VAAL, sh->MnAlignments)) &&
         !allocFailed(sh->vapf = NNEW0(S_VAPF, sh->MnProfiles)) &&
         !allocFailed(sh->vast = NNEW0(S_VAST, fixed)) &&
         !allocFailed(sh->vaii = NNEW0(S_VAII, fixed)) &&
         !allocFailed(sh->vadb = NNEW0(S_VADB, fixed)) &&
         !allocFailed(sh->valo = NNEW0(S_VALO, fixed)) &&
         !allocFailed(sh->vagrob = NNEW0(S_VAGROB, sh->MnGrobs)) &&
         !allocFailed(sh->vaslat = NNEW0(S_VASLAT, sel)) &&
         !allocFailed(sh->vaslva = NNEW0(S_VASLVA, sel)) &&
         !allocFailed(sh->vapref = NNEW0(S_VAPREF, fixed)) &&
         !allocFailed(sh->vamp = NNEW0(S_VAMP, sh->MnMaps)) &&
         !allocFailed(sh->vamt = NNEW0(S_VAMT, fixed)) &&
         !allocFailed(sh->vatb = NNEW0(S_VATB, sh->MnTables));
}

bool allocateLibraries() {
  if (allocFailed(sh->macros = NNEW0(S_MACRO, sh->MnMacros))) return false;
  if (allocFailed(sh->retys = NNEW0(S_RETY, sh->MnResidueTypes))) return false;
  for (int i = 0; i + 1 < sh->MnResidueTypes; i++)
    sh->retys[i].next = &sh->retys[i + 1];
  if (failed(sh->MnResidueTypes > 0 && mkUNKrety(sh->retys))) return false;
  return !allocFailed(sh->bbty = NNEW0(S_BBTY, FF_BBTY_START)) &&
         !allocFailed(sh->bsty = NNEW0(S_BSTY, FF_BSTY_START)) &&
         !allocFailed(sh->toty = NNEW0(S_TOTY, FF_TOTY_START));
}

// ---- step 6 and 11: the vocabulary copies

bool allocateVocabulary() {
  if (allocFailed(sh->commandWords = NNEW0(char *, VK_N_COMMANDS + 1))) return false;
  sh->commandWords[VK_N_COMMANDS] = const_cast<char*>(sh->emptyText);
  if (allocFailed(sh->functionWords = NNEW0(char *, VK_N_FUNCTIONS + 1)))
    return false;
  sh->functionWords[VK_N_FUNCTIONS] = const_cast<char*>(sh->emptyText);
  // Each shell switches its own terms: terms_ is the table every new one
  // starts from.
  if (allocFailed(sh->terms = NNEW(S_TERM, VK_N_TERMS + 1))) return false;
  sh->bornupd = 1;  // no minimisation runs yet: the term set-up may renew Born radii
  std::memcpy(sh->terms, terms_, sizeof(S_TERM) * (VK_N_TERMS + 1));
  return true;
}

// Private copies of the words before the table's empty text.
bool copyWords(char** to, const char* const* from, int n) {
  for (int i = 0; i < n && from[i][0]; i++)
    if (allocFailed(to[i] = msncpy(from[i], -1))) return false;
  return true;
}

// ---- steps 7 and 8: system variables and selections

// The counts in use and the system counts of the stores.
void setCounts() {
  sh->nIntegers = sh->nSysIntegers = SV_INTEGERS;
  sh->nReals = sh->nSysReals = SV_REALS;
  sh->nLogicals = sh->nSysLogicals = SV_LOGICALS;
  sh->nStrings = sh->nSysStrings = SV_STRINGS;
  sh->nIarrays = sh->nSysIarrays = SV_IARRAYS;
  sh->nRarrays = sh->nSysRarrays = SV_RARRAYS;
  sh->nSarrays = sh->nSysSarrays = SV_SARRAYS;
  sh->nParrays = sh->nSysParrays = 0;
  sh->nTables = sh->nSysTables = SV_TABLES;
  sh->nMatrices = sh->nSysMatrices = SV_MATRICES;
  sh->nPreferences = sh->nSysPreferences = SV_PREFERENCES;
  sh->nSequences = sh->nAlignments = sh->nProfiles = sh->nMaps = sh->nGrobs = 0;
}


void loadSystemVariables() {
  // Past the settings the images hold only empty records, which the
  // zeroed stores hold already: copying the used part alone leaves the
  // stores' untouched pages alone.
  memcpy(sh->vaii, vaii_, sizeof(S_VAII) * SV_INTEGERS);
  memcpy(sh->vadb, vadb_, sizeof(S_VADB) * SV_REALS);
  memcpy(sh->valo, valo_, sizeof(S_VALO) * SV_LOGICALS);
  // Arrays: name, flags and element count; the elements come in step 17.
  for (int i = 0; i < SV_IARRAYS; i++) {
    strcpy(sh->vaiiay[i].name, vaiiay_[i].name);
    sh->vaiiay[i].flags = vaiiay_[i].flags;
    sh->vaiiay[i].size = vaiiay_[i].size;
  }
  for (int i = 0; i < SV_RARRAYS; i++) {
    strcpy(sh->vadbay[i].name, vadbay_[i].name);
    sh->vadbay[i].flags = vadbay_[i].flags;
    sh->vadbay[i].size = vadbay_[i].size;
  }
  for (int i = 0; i < SV_SARRAYS; i++) {
    strcpy(sh->vastay[i].name, vastay_[i].name);
    sh->vastay[i].flags = vastay_[i].flags;
    sh->vastay[i].size = vastay_[i].size;
  }
  // Counted as soon as copied, so that a start-up that fails later still
  // frees what these records come to own.
  setCounts();
  memcpy(sh->vatb, vatb_, sizeof(S_VATB) * SV_TABLES);
  memcpy(sh->vapref, vapref_, sizeof(S_VAPREF) * SV_PREFERENCES);
  for (int i = 0; i < VK_SELECTION_STORE; i++) {
    sh->vaslat[i].name[0] = 0;
    sh->vaslva[i].name[0] = 0;
  }
}

void makeSelection(S_VASLAT* s, const char* name, int slot) {
  strcpy(s->name, name);
  s->slot = slot;
}

void makeSystemSelections() {
  strcpy(sh->vaslva[0].name, "vs_out");
  sh->vaslva[0].slot = 4;
  sh->nVarSelections = sh->nSysVarSelections = 1;
  makeSelection(&sh->vaslat[0], "as_out", 4);
  makeSelection(&sh->vaslat[1], "as2_out", 5);
  makeSelection(&sh->vaslat[2], "as_graph", 6);
  makeSelection(&sh->vaslat[3], "as2_graph", 7);
  // as_save is filled but not counted, so no name finds it.
  makeSelection(&sh->vaslat[4], "as_save", 8);
  sh->nAtomSelections = sh->nSysAtomSelections = 4;
}

// ---- step 9: shared tables and the stereo matrix

void pointAtTables() {
  for (int i = 0; i < FF_BRIDGE_TYPES; i++) {
    strcpy(sh->bridgeTypeNames[i], sscntyna_[i]);
    sh->bridgeTypeFlags[i] = 0;
  }
  sh->controlWords = controls_;
  sh->arithWords = arithms_;
  sh->boolWords = lo2st_;
  // The SMILES readers read the tautomer preference through this pointer.
  for (int i = 0; i < sh->nSysLogicals; i++)
    if (strcmp(sh->valo[i].name, "TOOLS.smilesIgnoreUndefinedTautomers") == 0)
      pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = &sh->valo[i].value;
}

// The stereo shear matrix starts as the identity; its elements 0 and 8 take
// the cosine and the sine of the stereo angle.
void setStereoMatrix() {
  double* m = sh->ext->data.stereoShear;
  for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
  S_VADB* angle = sysReal("IMAGE.stereoAngle");
  double a = (angle ? angle->value : 0.0) * kDegree;
  m[0] = cos(a);
  m[8] = sin(a);
}

// ---- step 10: the system strings with private copies of their defaults

bool copySystemStrings() {
  for (int i = 0; i < SV_STRINGS; i++) {
    sh->vast[i] = vast_[i];
    const char* text = vast_[i].vu ? vast_[i].vu : "";
    if (allocFailed(sh->vast[i].vu = msncpy(text, -1))) return false;
    sh->vast[i].aux = nullptr;
  }
  return true;
}

// ---- steps 11 to 14

bool startHistory() {
  S_HISTORY* h = NEW0(S_HISTORY);
  if (allocFailed(h)) return false;
  sh->historyFirst = sh->historyCurrent = h;
  if (allocFailed(h->text = msncpy("", -1))) return false;
  sh->fpou = (sh->fpou == stderr) ? stderr : stdout;
  return true;
}

bool addAlias(const char* name, const char* text) {
  S_ALIAS* a = &sh->aliases[sh->nAliases];
  strcpy(a->name, name);
  a->nameLength = (int)strlen(name);
  if (allocFailed(a->text = msncpy(text, -1))) return false;
  sh->nAliases++;
  return true;
}

bool resetState() {
  sh->nAliases = 0;
  if (!addAlias("sys", "unix") || !addAlias("DIRSEP", "\"/\"")) return false;
  sh->nMacros = 0;
  sh->evaluating = 1;
  sh->recordHistory = 1;
  sh->inputFile = stdin;  // the bottom command source
  int n = 0;
  while (sh->functionWords[n] && sh->functionWords[n][0]) n++;
  sh->nFunctions = n;
  return true;
}


bool setDisplayDefaults() {
  rehash_mmff2atcd();
  // The comparison-matrix reader scales by these: they must exist before
  // any library is read.
  fillBackgroundFrequencies();
  gapStatisticsTable();  // the default score statistics of the matrices
  sh->ntomaps = -1;  // no torsion map read yet
  GF_WINDOW_DATA& d = sh->ext->data;
  d.distanceRestraintLimit = kLowestFloat;
  d.hbondLimit = 2.5;
  d.clashLimit = -0.2;
  d.displayDefaults[0] = 1.025;
  d.displayDefaults[1] = 0.0865;
  d.displayDefaults[2] = -1;
  if (allocFailed(sh->vk = NEW0(S_VK))) return false;
  if (allocFailed(sh->ak = NEW0(S_AK))) return false;
  for (int i = 0; i < 14; i++) sh->displayStyles[i] = i;
  return true;
}

// ---- step 16: clipping planes, unit sphere, keys, terminal

void makeClipPlane(GF_CLIP_PLANE* p, const char* name) {
  strcpy(p->name, name);
  p->scale = 1.0;
  p->range = 99.9;
  p->angle = 90.0;
}

bool prepareGeometry() {
  makeClipPlane(&sh->ext->clipPlanes[0], "vt0");
  makeClipPlane(&sh->ext->clipPlanes[1], "vtZ");
  makeClipPlane(&sh->ext->clipPlanes[2], "vtY");
  itBindKey();
  fnwwsz();
  return true;
}

// ---- step 17: elements of the system arrays

void setReals(const char* name, int from, const double* values, int n) {
  S_VADBAY* a = sysRecord(sh->vadbay, sh->nSysRarrays, name);
  if (!a) return;
  for (int i = 0; i < n && from + i < a->size; i++) a->pt[from + i] = values[i];
}

void setRealDefaults() {
  const double one[] = {1, 1};
  setReals("PLOT.box", 2, one, 2);
  // Shininess, then grey ambient, diffuse and specular light, no emission.
  const double light[] = {1, 0.3, 0.3, 0.3, 0.65, 0.65, 0.65, 0.4, 0.4, 0.4, 0, 0, 0};
  setReals("GRAPHICS.light", 0, light, 13);
  const double transparency[] = {0.4, 1};
  setReals("GRAPHICS.transparency", 0, transparency, 2);
  const double lightPosition[] = {-1, -2, 2};
  setReals("GRAPHICS.lightPosition", 0, lightPosition, 3);
  const double rgb2bw[] = {0.3125, 0.5, 0.1875};
  setReals("IMAGE.rgb2bw", 0, rgb2bw, 3);
  const double cell[] = {1, 1, 1, 90, 90, 90};
  setReals("defCell", 0, cell, 6);
  const double acc[] = {0.33, 2.35, 0.211, -15};
  setReals("accFunction", 0, acc, 4);
  const double gap[] = {2.4, 0.15};
  setReals("gapFunction", 0, gap, 2);
  const double weights[] = {1, 1, 1, 1, 1, 1, 1};
  setReals("gpWeights", 0, weights, 7);
  const double membrane[] = {1, 0, 30, 5, 5};
  setReals("TOOLS.membrane", 0, membrane, 5);
  const double shape[] = {20};
  setReals("TOOLS.tsShapeData", 0, shape, 1);
}

// Element storage of at least one slot, zeroed.
int slots(int size) { return size > 0 ? size : 1; }

bool giveArraysStorage() {
  for (int i = 0; i < sh->nSysIarrays; i++) {
    S_VAIIAY* a = &sh->vaiiay[i];
    if (allocFailed(a->pt = NNEW0(int, slots(a->size)))) return false;
    if (strcmp(a->name, "CONSENSUS.fraction") == 0)
      for (int k = 0; k < a->size; k++) a->pt[k] = kConsensusFraction;
  }
  for (int i = 0; i < sh->nSysRarrays; i++) {
    S_VADBAY* a = &sh->vadbay[i];
    if (allocFailed(a->pt = NNEW0(double, slots(a->size)))) return false;
  }
  setRealDefaults();
  for (int i = 0; i < sh->nSysSarrays; i++) {
    S_VASTAY* a = &sh->vastay[i];
    if (allocFailed(a->pt = NNEW0(char *, slots(a->size)))) return false;
  }
  return true;
}

bool fillSarray(const char* name, const char* const* texts) {
  S_VASTAY* a = sysRecord(sh->vastay, sh->nSysSarrays, name);
  return !a || !failed(fillSarrayFromDesc(a, texts));
}

bool setSarrayDefaults() {
  const char* const vek[] = {"vek", nullptr};
  if (!fillSarray("LIBRARY.res", vek) || !fillSarray("S_chemkeys", chemkeys_) ||
      !fillSarray("CONSENSUS.symbol", kConsensusSymbols) ||
      !fillSarray("CONSENSUS.residues", kConsensusResidues))
    return false;
  // Every element left empty becomes a private empty text.
  for (int i = 0; i < sh->nSysSarrays; i++) {
    S_VASTAY* a = &sh->vastay[i];
    for (int k = 0; k < a->size; k++)
      if (!a->pt[k] && allocFailed(a->pt[k] = msncpy(sh->emptyText, -1))) return false;
  }
  return true;
}

// ---- step 18 to 20: matrix, name table, settings tables

bool makeOutMatrix() {
  sh->vamt[0] = vamt_[0];
  S_VAMT* m = &sh->vamt[0];
  return !allocFailed(m->mt = (float**)new0_mt(m->rows, m->cols, sizeof(float)));
}

int failTable(const S_VATB* t) { return wrer("[1851] can not create table  %s \n", t->name); }

// Row count and row mask from the table's first member.
bool giveRowMask(S_VATB* t) {
  int rows = 0;
  if (t->nCol + t->nHeader > 0) rows = static_cast<S_VAAY*>(t->tb[0])->size;
  if (allocFailed(t->ms = NNEW0(int, slots(rows)))) return false;
  t->nRow = rows;
  return true;
}

int assembleTables() {
  for (int i = 0; i < sh->nSysTables; i++) {
    S_VATB* t = &sh->vatb[i];
    if (strcmp(t->name, "CONSENSUS") == 0) {
      const char* const columns[] = {"symbol", "fraction", "residues"};
      if (!mkTable(t, 3, columns, kSettingsTableFlags)) return failTable(t);
      // The display widths live in each column's extras.
      for (int c = 0; c < 3 && c < t->nCol; c++)
        demandArrayExtraField(static_cast<S_VAAY*>(t->tb[c])->extra)->width = kConsensusWidths[c];
      if (!giveRowMask(t)) return 0;
    } else {
      if (!mkTable(t, 0, nullptr, kSettingsTableFlags)) return failTable(t);
      if (strcmp(t->name, "VEKEXTENSIONS") == 0 && !giveRowMask(t)) return 0;
    }
  }
  return 1;
}

// ---- step 21 to 25

bool setSystemCommands() {
  for (int i = 0; i < 8; i++) {
    sh->colorNames[i][0] = 'F';
    sh->colorNames[i][1] = (char)('0' + i);
    sh->colorNames[i][2] = 0;
  }
  static const char* const commands[][2] = {
      {"s_sysRm", "rm"}, {"s_sysMv", "mv"}, {"s_sysCp", "cp"},
      {"s_sysLs", "ls"}, {"s_sysLst", "ls -t"}, {"s_sysLtt", "ls -lt"}};
  for (const auto& c : commands)
    if (!setSysString(c[0], c[1])) return false;
  if (S_VADB* gamma = sysReal("displayGamma")) gamma->value = 1.3;
  return true;
}

// Sets a directory (ending in "/") or path setting, standardized; an empty
// value stays empty.
bool setPath(const char* name, const KivString& value, bool directory) {
  char* text = nullptr;
  if (!value.isEmpty())
    text = directory ? dir_standardize_dirpath(value.c_str(), 0)
                     : dir_standardize_path(value.c_str(), 0);
  bool ok = setSysString(name, text ? text : value.c_str());
  free(text);
  return ok;
}

// Sets a setting from a heap text of the path layer, which it frees.
bool setHeapPath(const char* name, char* text) {
  bool ok = setSysString(name, text ? text : "");
  free(text);
  return ok;
}

KivString withSlash(const KivString& dir) {
  if (dir.isEmpty() || dir.c_str()[dir.length() - 1] == '/') return dir;
  return dir + "/";
}

bool setDirectories() {
  S_VAST* home = sysString("s_vekhome");
  KivString vekhome(home && home->vu ? home->vu : "");
  const char* env = getenv("HOME");
  KivString base = env ? KivString(env) : vekhome;
  KivString userDir = withSlash(base) + ".vek/";
  KivString blast(getenv("BLASTDB") ? getenv("BLASTDB") : "");
  if (blast.isEmpty()) blast = vekhome + "data/blast/";
  return setPath("s_userDir", userDir, true) &&
         setPath("s_logDir", userDir + "log/", true) &&
         setHeapPath("s_projectsDir", dir_default_projects_dir(0)) &&
         setHeapPath("s_tempDir", dir_default_temp_dir(0)) &&
         setHeapPath("s_outputDir", dir_default_output_dir(0)) &&
         setPath("s_xpdbDir", vekhome + "data/xpdb/", true) &&
         setPath("s_inxDir", userDir + "inx/", true) &&
         setPath("s_prositeDat", vekhome + "prosite.dat", false) &&
         setPath("s_swissprotDat", vekhome + "sprot.dat", false) &&
         setPath("s_blastdbDir", blast, true);
}

bool setFonts() {
  S_VASTAY* font = sysRecord(sh->vastay, sh->nSysSarrays, "GRAPHICS.font");
  if (!font || font->size < 5) {
    vkExitVEK(1);
    return false;
  }
  for (int i = 0; i < 5; i++) {
    char* copy = msncpy(kFontFamilies[i], -1);
    if (allocFailed(copy)) return false;
    free(font->pt[i]);
    font->pt[i] = copy;
  }
  return true;
}

bool finishStartup() {
  initPlotData();
  initCollections();
  if (!setFonts()) return false;
  if (!sh->embedded && failed(rdSystemPreferences())) return false;
  initRingTemplates();
  const char* user = getenv("USERNAME");
  return !user || setSysString("USER.name", user);
}

}  // namespace

void initGFData(GF_WINDOW_DATA* data) {
  memset(data, 0, sizeof *data);
  for (double& r : data->viewRange) r = -1.0;
  data->pickedItem = -1;
}

S_VKSHELL_* vkitExt() {
  delete sh->ext;
  sh->ext = sh->extView = new GF_WINDOW_DATA_EXT();
  return sh;
}

S_VKSHELL_* freeExt() {
  delete sh->ext;
  sh->ext = sh->extView = nullptr;
  return sh;
}

int fillSarrayFromDesc(S_VASTAY* sarray, const char* const* texts) {
  int n = 0;
  while (texts[n]) n++;
  char** pt = NNEW0(char *, slots(n));
  if (!pt) return 0;
  for (int i = 0; i < n; i++) {
    if (!(pt[i] = msncpy(texts[i], -1))) {
      for (int k = 0; k < i; k++) free(pt[k]);
      free(pt);
      return 0;
    }
  }
  for (int i = 0; sarray->pt && i < sarray->size; i++) free(sarray->pt[i]);
  free(sarray->pt);
  sarray->pt = pt;
  sarray->size = n;
  return 1;
}

int vkit() {
  tzset();
  // Values that variants read from project files and pages.
  installSequenceTypes();
  installSequenceItems();
  installChemicalItems();
  installReactionItems();
  installGrobItems();
  installPairDistItems();
  installSlideItems();
  vkitExt();
  setCapacities();
  readConfiguration();
  if (!allocateBuffers() || !allocateStores() || !allocateLibraries() ||
      !initObjectTree() || !allocateVocabulary())
    return 0;
  loadSystemVariables();
  makeSystemSelections();
  pointAtTables();
  setStereoMatrix();
  if (!copySystemStrings()) return 0;
  if (!copyWords(sh->commandWords, commands_, VK_N_COMMANDS) ||
      !copyWords(sh->functionWords, functions_, VK_N_FUNCTIONS) || !startHistory())
    return 0;
  if (!resetState()) return 0;
  if (!setDisplayDefaults()) return 0;
  sh->startTime = ptime();
  if (!itcmpt()) vkExitVEK(1);
  if (!prepareGeometry() || !giveArraysStorage() || !setSarrayDefaults() ||
      !makeOutMatrix())
    return 0;
  itimshob();
  itbiop();
  if (!assembleTables()) return 0;
  if (!setSystemCommands() || !setDirectories()) return 0;
  if (!finishStartup()) return 0;
  return 1;
}

int startShell(bool quiet) {
  if (!vkit()) return 0;
  if (quiet)
    for (const char* name : {"l_info", "l_warn"}) {
      int type = WD_UNKNOWN;
      void* r = fnimnaValue(name, &type);
      if (type == WD_LOGICAL && r) static_cast<S_VALO*>(r)->value = 0;
    }
  vknolb(1, 0);
  wrou("INIT_WROU");
  sh->interruptRequest = 0;
  sh->stereoRequest = 0;
  sh->errorCount = 0;
  embeddedStartup();
  return 1;
}
