// The database search command (find database): its options, the queries
// (sequences, profiles, wildcard patterns, exact stretches) with their
// score matrices and the probability threshold, the database's files and
// index, the translation of the sequence file's codes, the hit list, the
// scan, and the hand-over of the hits to the result stage. With the option
// write the database is dumped as FASTA instead.
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/analysis/dbcommand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/dnatrans.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/analysis/dbpattern.h"
#include "engine/sequence/analysis/dbprofile.h"
#include "engine/sequence/analysis/dbresults.h"
#include "engine/sequence/analysis/dbscan.h"
#include "engine/sequence/align/profscan.h"
#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/sequence/analysis/seqdblist.h"
#include "engine/objects/commands/groupseq.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace dbcommand {

const char* const kUsage =
    "[1338] Use: find database [pattern={s_|S_}] [seq_1 ..] [ali_1 ..] [output=s_projectName] "
    "s_databasePath r_probabilityThreshold(0.0001)";

// Everything one search owns; the module globals of the scan point into it
// while it runs and are cleared when it ends.
struct Search {
  bool write = false, exact = false, area = false, selection = false, type = false;
  bool protein = false, nucleotide = false, filter = false;
  bool patterns = false, profiles = false, requested = false;
  int confirm = 0;
  std::string path, output, table;
  double R = 0;
  const S_CMMTPA* stat = nullptr;
  S_SQDB db;
  std::vector<S_VAANY*> records;        // the query records, seli
  std::vector<S_VAST> patternRecords;   // the pattern queries' records
  std::vector<std::string> patternTexts, codes;
  std::vector<char*> codePointers;
  std::vector<int> lengths;
  std::vector<std::vector<float>> matrices;
  std::vector<float*> matrixPointers;
  S_VASE** sequences = nullptr;  // getseli's list (malloc)
};

// The module state a search leaves behind must not point into it: the
// hit list lives in the command's scratch space.
void clearState() {
  dbhitsFree();
  hits = nullptr;
  mnhits = nnhits = 0;
  seli = nullptr;
  pafida_se1 = nullptr;
  pafida_l1 = nullptr;
  pafida_nse = 0;
  pafida_mt = nullptr;
  bfix = nullptr;
  ndbse = 0;
  fbsq = fbsa = "";
}

void finish(Search& s) {
  setSettingLogical("l_confirm", s.confirm);
  sqdbClose(s.db);
  std::free(s.sequences);
  s.sequences = nullptr;
  clearState();
}

// The usage path: the databases at hand listed under l_info, then [1338].
int usage(Search& s) {
  finish(s);
  if (settingOn("l_info")) {
    while (sh->command && sh->command->next) unlinkWord(sh->command->next);
    wrou(" Available databases:\n");
    lsDatabase(0);
    lsDatabase(1);
  }
  return wrer("%s", kUsage);
}

int general(Search& s, int code) {
  std::string file = s.db.sequences;
  finish(s);
  return wrer("[1337] while searching BLASTDB-formatted database %s (code %d)", file.c_str(), code);
}

// The base name of a path: between its last '/' and the extension.
std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// The path with the extension of its last component dropped.
std::string withoutExtension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// keyword=n (n from an integer word), bare keyword (bare), or none (absent).
int intOption(int code, int bare, int absent, bool* given) {
  if (S_CMWD* w = geopar(code, WD_INTCONST)) {
    if (given) *given = true;
    return static_cast<int>(w->code);
  }
  if (gecmop(code)) {
    if (given) *given = false;
    return bare;
  }
  return absent;
}

// keyword=value as text: a string's text, a keyword's word, or the name
// of whatever else follows (a new word, a table or sequence of that name);
// a bare keyword gives ""; null when absent.
const char* textOption(int code) {
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type != WD_OPTION || w->code != code || !w->next) continue;
    S_CMWD* v = w->next;
    const char* text = nullptr;
    if (v->type == WD_STRCONST || v->type == WD_STRING) {
      const S_VAST* st = static_cast<const S_VAST*>(v->value);
      text = st && st->vu ? st->vu : "";
    } else if (v->type == WD_COMMAND && v->code >= 0 && v->code < VK_N_COMMANDS) {
      text = commands_[v->code];
    } else {
      text = operandName(v);
    }
    if (!text) continue;
    unlinkWord(v);
    unlinkWord(w);
    return text;
  }
  return gecmop(code) ? "" : nullptr;
}

void readFlags(Search& s) {
  s.write = gecmop(cm_write);
  vxUqFiDa = gecmop(cm_unique);
  s.exact = gecmop(cm_exact);
  s.area = gecmop(cm_area);
  s.selection = gecmop(cm_selection);
  s.protein = gecmop(cm_protein);
  s.nucleotide = gecmop(cm_nucleotide);
  s.type = gecmop(cm_type);
  s.confirm = settingOn("l_confirm") ? 1 : 0;
  if (gecmop(cm_delete)) setSettingLogical("l_confirm", 0);
  s.filter = s.protein || s.nucleotide;
  pafida_rep = 0;
  lemx1 = 1;
  nnhits = 0;
  fbsa = fbsq = "";
}

void readPath(Search& s) {
  if (const char* p = gecmst(nullptr)) {
    s.path = withoutExtension(p);
    return;
  }
  // The user's pdbseq holds both kinds: the query's type picks the filter.
  if (!s.protein && !s.nucleotide) s.type = true;
  const char* user = settingText("s_userDir");
  if (settingOn("l_warn")) wrwarn(" Warning> [134] database not specified. Trying: \"%s/blastdb/pdbseq\"\n", user);
  s.path = std::string(user) + '/' + "blastdb" + '/' + "pdbseq";
}

void readOutput(Search& s) {
  const char* o = textOption(cm_output);
  const char* name = textOption(cm_name);
  if (name && !*name) name = nullptr;
  std::string base = baseName(s.path);
  if (o && *o) {
    s.output = o;
    s.requested = true;
  } else {
    s.output = base.empty() ? "SearchResults" : base;
    s.requested = o != nullptr;
    if (!s.requested) s.output = base;
    if (s.requested && settingOn("l_info")) wrou(" Info> default file output=\"%s\" is used\n", s.output.c_str());
  }
  s.table = name ? name : baseName(s.output);
  // An output name ending in '/' has no base name to lend the table.
  if (s.table.empty()) s.table = "SearchResults";
}

void readNumbers() {
  int margin = intOption(cm_margin, 999999, 0, nullptr);
  marginFiDa = margin < 0 ? 0 : margin;
  int distance = intOption(cm_distance, 10, 0, nullptr);
  nmutatFiDa = distance < 0 ? 0 : distance;
  bool given = false;
  int n = intOption(cm_fast, 0, -1, &given);
  vxFaFiDa = n != -1 || given ? 1 : 0;
  speedFiDa = vxFaFiDa ? fastSpeed(given ? 1 : 0, n) : 20;
}

// One pattern query; 0 when it is invalid (reported, dropped).
void addPattern(Search& s, const std::string& name, const char* text) {
  std::vector<char> searched(std::strlen(text) + 2);
  int length = dbpnSearched(text, searched.data());
  if (length < 0) {
    wrer("[1306] pattern %s (%s) is invalid and removed from the list", name.c_str(), text);
    return;
  }
  S_VAST r{};
  std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
  s.patternRecords.push_back(r);
  s.patternTexts.push_back(searched.data());
  s.lengths.push_back(length);
  if (length > lemx1) lemx1 = length;
}

// pattern=s or pattern=S: 1, 0 for the usage path, -1 when not given.
int readPatterns(Search& s) {
  S_CMWD* w = nullptr;
  for (int t : {WD_STRING, WD_STRCONST, WD_SARRAY, WD_SARRAYCONST})
    if (!w) w = geopar(cm_pattern, t);
  if (!w) return -1;
  s.patterns = true;
  const S_VAANY* v = static_cast<const S_VAANY*>(w->value);
  std::string name = v && v->name[0] ? v->name : "pat";
  if (w->type == WD_STRING || w->type == WD_STRCONST) {
    const S_VAST* st = static_cast<const S_VAST*>(w->value);
    addPattern(s, name, st && st->vu ? st->vu : "");
  } else {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
    if (!a || a->size < 1) {
      wrer("[1305] no patterns selected for search through database");
      return 0;
    }
    for (int k = 0; k < a->size; k++)
      addPattern(s, name + std::to_string(k + 1), a->pt[k] ? a->pt[k] : "");
  }
  if (s.patternRecords.empty()) {
    wrer("[1307] no valid patterns selected for search through database");
    return 0;
  }
  for (S_VAST& r : s.patternRecords) s.records.push_back(&r);
  for (std::string& t : s.patternTexts) s.codePointers.push_back(&t[0]);
  return 1;
}

// The statistics row of the matrix and gapFunction: 1, 0 for the usage
// path.
int readStatistics(Search& s) {
  const S_VADBAY* g = static_cast<const S_VADBAY*>(settingRecord("gapFunction", WD_RARRAY));
  double open = g && g->size > 0 && g->pt ? g->pt[0] : 0;
  double extension = g && g->size > 1 && g->pt ? g->pt[1] : 0;
  s.stat = fnStat(1, sh->cmmtName, open, extension);
  if (!s.stat) {
    if (sh->ncmmtpa < 1 || !sh->cmmtpa) return 0;
    s.stat = &sh->cmmtpa[0];
    if (settingOn("l_warn"))
      wrwarn(" Warning> [137] using statistics for %s gapOpen=%.2f gapExtension=%.2f , not %s/%.2f/%.2f\n",
             s.stat->name, s.stat->open, s.stat->extend, sh->cmmtName, open, extension);
  }
  setScanStatistics(s.stat);
  return 1;
}

void buildTranslation(const Search& s) {
  const char* letters = s.db.alphabet;
  const int n = static_cast<int>(std::strlen(letters));
  if (s.patterns || s.write) {
    std::memset(aa_btoa, 'X', sizeof aa_btoa);
    aa_btoa[0] = 0;
    for (int k = 0; k < n; k++) aa_btoa[k + 1] = static_cast<unsigned char>(letters[k]);
  } else if (s.exact) {
    const int x = static_cast<int>(std::strchr(letters, 'X') - letters) + 1;
    std::memset(aa_btoa, x, sizeof aa_btoa);
    aa_btoa[0] = 0;
    for (int k = 0; k < n; k++) aa_btoa[static_cast<unsigned char>(letters[k])] = static_cast<unsigned char>(k + 1);
  } else {
    std::memset(aa_btoa, 23, sizeof aa_btoa);
    for (int k = 0; k < n; k++)
      if (letters[k] >= 'A' && letters[k] <= 'Z') aa_btoa[k + 1] = static_cast<unsigned char>(letters[k] - 'A');
  }
}

// The direct-hit probability check of one query of score S and length Lq.
void directHit(Search& s, const char* name, double S, int Lq, double* Pmin) {
  const double* c = s.stat->stat;
  double z = (S - (c[9] * Lq + c[8])) / (c[11] * Lq + c[10]);
  double P = Xval(z);
  if (P < *Pmin) *Pmin = P;
  if (P > s.R && settingOn("l_warn"))
    wrwarn(" Warning> [%d] %s will not produce hits (prob.threshold %.2g < direct hit probability %.2g)\n",
           s.profiles ? 141 : 139, name, s.R, P);
}

// Query codes and the 26 x Lq matrix of a profile.
void profileQuery(Search& s, const S_VAPF* p, size_t q, double* S) {
  const int Lq = s.lengths[q];
  std::vector<float>& mt = s.matrices[q];
  *S = 0;
  for (int k = 0; k < Lq; k++) {
    const float* row = p->mx[k];
    int best = 0;
    for (int a = 0; a < 26; a++) {
      mt[static_cast<size_t>(a) * Lq + k] = row[a];
      if (row[a] > row[best]) best = a;
    }
    s.codes[q][k] = static_cast<char>(best);
    *S += row[best];
  }
}

// Query codes and matrix of a sequence translated codon by codon.
void frameQuery(Search& s, const S_VASE* se, size_t q) {
  const int Lq = s.lengths[q];
  std::vector<char> aa(static_cast<size_t>(Lq) + 1, 'X');
  DnaTranslate2(se, aa.data(), kTranslateByPosition, nullptr);
  uint32_t bits = 0xFEFFFFFFu;
  float lowest;
  std::memcpy(&lowest, &bits, sizeof lowest);
  std::vector<float>& mt = s.matrices[q];
  for (int k = 0; k < Lq; k++) {
    const char c = aa[static_cast<size_t>(k)];
    const bool capital = c >= 'A' && c <= 'Z';
    s.codes[q][k] = static_cast<char>(capital ? c - 'A' : 0);
    for (int a = 0; a < 26; a++) mt[static_cast<size_t>(a) * Lq + k] = capital ? sh->cmmt[0]->m[c - 'A'][a] : lowest;
  }
}

// Query codes and matrix of a plain sequence, and its direct-hit score.
void sequenceQuery(Search& s, const S_VASE* se, size_t q, double* S) {
  const int Lq = s.lengths[q];
  futrse(se->se, &s.codes[q][0]);
  std::vector<float>& mt = s.matrices[q];
  *S = 0;
  for (int k = 0; k < Lq; k++) {
    const int c = static_cast<unsigned char>(s.codes[q][k]);
    for (int a = 0; a < 26; a++) mt[static_cast<size_t>(a) * Lq + k] = sh->cmmt[0]->m[c][a];
    *S += sh->cmmt[0]->m[c][c];
  }
}

bool nucleotideSequence(const S_VASE* se) { return se->seex && se->seex->reso == 2; }

// Profile or sequence queries: 1, 0 after a message (finished), -1 for the
// usage path.
int readQueries(Search& s) {
  std::vector<const S_VAPF*> profiles;
  for (S_CMWD* w; (w = gecmar(WD_PROFILE)) || (w = gecmar(WD_PROFCONST));)
    if (w->value) profiles.push_back(static_cast<const S_VAPF*>(w->value));
  int n = 0;
  if (!profiles.empty()) {
    s.profiles = true;
    if (s.exact) {
      wrer("[1314] option exact is incompatible with profile search");
      return general(s, 2);
    }
    for (const S_VAPF* p : profiles) s.records.push_back(const_cast<S_VAPF*>(p));
  } else {
    if (!getseli(&s.sequences, &n, nullptr, s.selection ? 1 : 0)) return -1;
    // getseli reads the sequence and alignment words and leaves them.
    for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w;) {
      S_CMWD* next = w->next;
      if (w->type == WD_SEQCONST || w->type == WD_SEQUENCE || w->type == WD_ALIGNCONST || w->type == WD_ALIGNMENT)
        unlinkWord(w);
      w = next;
    }
    for (int i = 0; i < n; i++) {
      S_VASE* se = s.sequences[i];
      if (!se || se->length < 1 || !se->se) {
        wrer("[1312] sequence %s has zero length and is removed from the list", se ? se->name : "");
        continue;
      }
      s.records.push_back(se);
    }
    if (s.records.empty()) {
      wrer("[1313] no sequences selected in 'find database'");
      finish(s);
      return 0;
    }
  }
  const size_t nq = s.records.size();
  s.codes.assign(nq, std::string());
  s.lengths.assign(nq, 0);
  s.matrices.assign(nq, std::vector<float>());
  const bool frame = !s.profiles && std::strcmp(settingWord("alignMethod", ""), "frame-H-align") == 0;
  double Pmin = 0.999;
  bool anyScored = false;
  for (size_t q = 0; q < nq; q++) {
    S_VAANY* r = s.records[q];
    const int Lq = s.profiles ? static_cast<const S_VAPF*>(r)->length : static_cast<const S_VASE*>(r)->length;
    s.lengths[q] = Lq;
    if (Lq > lemx1) lemx1 = Lq;
    if (!r->name[0]) std::snprintf(r->name, sizeof r->name, "seq%d", static_cast<int>(q) + 1);
    s.codes[q].assign(static_cast<size_t>(Lq) + 1, '\0');
    if (!s.exact) s.matrices[q].assign(26 * static_cast<size_t>(Lq), 0.0f);
    double S = 0;
    bool scored = true;
    if (s.profiles) {
      profileQuery(s, static_cast<const S_VAPF*>(r), q, &S);
    } else {
      const S_VASE* se = static_cast<const S_VASE*>(r);
      if (s.type && nq == 1) s.filter = true, s.nucleotide = nucleotideSequence(se), s.protein = !s.nucleotide;
      if (frame) {
        if (settingOn("l_warn") && !nucleotideSequence(se))
          wrwarn(" Warning> [138] method is frame-Halign, but sequence %s type is not nucl.\n", r->name);
        frameQuery(s, se, q);
        scored = false;
      } else if (s.exact) {
        for (int k = 0; k < Lq; k++) s.codes[q][k] = static_cast<char>(aa_btoa[static_cast<unsigned char>(se->se[k])]);
        scored = false;
      } else {
        sequenceQuery(s, se, q, &S);
      }
    }
    if (scored) directHit(s, r->name, S, Lq, &Pmin), anyScored = true;
  }
  // Only queries with a direct-hit score can raise the threshold: exact and
  // translated queries have none.
  if (anyScored && Pmin > s.R) {
    s.R = Pmin * 1.001;
    if (s.profiles || settingOn("l_warn"))
      wrwarn(" Warning> [%d] prob.threshold increased to %.2g\n", s.profiles ? 142 : 140, s.R);
  }
  for (std::string& c : s.codes) s.codePointers.push_back(&c[0]);
  for (std::vector<float>& m : s.matrices) s.matrixPointers.push_back(m.data());
  return 1;
}

// The result table's name freed: 1, or 0 after [1316].
int freeTableName(const Search& s) {
  int index = -1, type = 0;
  // Only a variable makes the name busy; vocabulary words and new names
  // are free.
  if (!fnimnaValue(s.table.c_str(), &type)) return 1;
  int t = fnimna(s.table.c_str(), &index);
  if (t == WD_TABLE && index >= sh->nSysTables) return dtTable(index, 0) ? 1 : 0;
  return wrer("[1316] cannot create project table: name '%s' is busy", s.table.c_str());
}

// The part limit must hold twice the longest entry; the product is taken
// in 64 bits, since maxMemory of 2048 and more overflows 32.
void checkMemory(const Search& s) {
  double mm = settingReal("maxMemory", 8.0);
  long long bytes = static_cast<long long>(mm * 1048576.0);
  long long need = 2LL * s.db.lemx;
  if (bytes >= need) return;
  double now = need / 1048576.0;
  wrer("[1326] system variable  maxMemory=%.3f  is reset to %.3f (which is doubled size of the longest DB entry in "
       "Mbytes)",
       mm, now);
  setSettingReal("maxMemory", now);
}

// The hit list of mnSolutions records: 1, or 0 after [1333].
int makeHits(Search& s) {
  const int n = static_cast<int>(settingInteger("mnSolutions", 50));
  const float threshold = static_cast<float>(-settingReal("alignOldStatWeight", 1.0) * std::log10(s.R));
  if (dbhitsNew(n, threshold)) return 1;
  long long left = sh->scratch ? sh->scratch + sh->BufferSpace - sh->scratchTop : 0;
  long long room = left / static_cast<long long>(sizeof(S_DBHIT));
  wrer("[1333] mnSolutions  is too big (>%d)", static_cast<int>(room));
  return 0;
}

int search(Search& s) {
  readFlags(s);
  readPath(s);
  readOutput(s);
  readNumbers();
  int p = readPatterns(s);
  if (p == 0) return usage(s);
  S_CMWD* number = gecmnu();
  s.R = number ? number->real : s.patterns ? 1.0 : 0.00001;
  if (!(s.R > 0)) {
    wrer("[1308] set the probability threshold (0.0 < r_prob < 1.0)");
    return usage(s);
  }
  if (s.R > 3) s.R = std::pow(10.0, -s.R);
  if (sh->ncmmt < 1 || !sh->cmmt[0]) {
    wrer("[1309] compMatrix is not loaded. command skipped");
    return usage(s);
  }
  double w = settingReal("alignOldStatWeight", 1.0);
  if (w < 0 || w > 1) {
    int now = w < 0 ? 0 : 1;
    wrer("[1310] alignOldStatWeight must be between 0 and 1. Corrected %f to %d", w, now);
    setSettingReal("alignOldStatWeight", now);
  }
  if (!readStatistics(s)) return usage(s);
  std::string path = s.path;
  if (path.find('/') == std::string::npos) {
    const char* dir = settingText("s_blastdbDir");
    if (*dir) path = std::string(dir) + '/' + path;
  }
  if (sqdbFiles(s.db, path.c_str()) != 1) {
    wrer("[1311] BLASTDB-file \"%s\" (or *.psq) not found", s.db.sequences.c_str());
    return usage(s);
  }
  buildTranslation(s);
  if (!s.write && !s.patterns) {
    int q = readQueries(s);
    if (q < 0) return usage(s);
    if (q == 0) return 0;
  }
  const int nq = static_cast<int>(s.records.size());
  if (!s.write && settingOn("l_info")) {
    const char* what = s.patterns ? "pattern" : "sequence";
    if (s.exact)
      wrou(" Info> %d %s%s selected for subsequence search through database\n", nq, what, nq == 1 ? "" : "s");
    else
      wrou(" Info> %d %s%s selected for%s search through database with prob.threshold=%.2g\n", nq, what,
           nq == 1 ? "" : "s", vxFaFiDa ? " *fast*" : "", s.R);
  }
  const long long mn = settingInteger("mnSolutions", 50);
  if (mn < 1) {
    wrer("[1315] set your number of solutions limit, e.g.  mnSolutions=100");
    return usage(s);
  }
  if (settingOn("l_info"))
    wrou(" Info> only  mnSolutions=%d  solution%s will be retained. db=%s file=%s table=%s\n", static_cast<int>(mn),
         mn == 1 ? "" : "s", s.path.c_str(), s.output.c_str(), s.table.c_str());
  if (!freeTableName(s)) return general(s, s.write && !s.patterns ? 0 : 2);
  fbsa = "";
  std::string accessFile;
  if (s.area) {
    accessFile = sqdbAccessFile(s.db);
    if (accessFile.empty()) {
      std::string name = s.db.path + (s.db.own ? ".bsa" : ".psa");
      wrer("[1317] VEK/BLASTDB-file \"%s\" not found. Accessibility will not be used in search", name.c_str());
    } else {
      prepFac();
    }
  }
  int r = sqdbOpen(s.db, path.c_str());
  if (r != 1) {
    finish(s);
    return 0;
  }
  checkMemory(s);
  if (s.write) {
    r = sqdbDump(s.db, s.output.c_str());
    finish(s);
    return r ? 1 : 0;
  }
  ndbse = s.db.nse;
  bfix = s.db.soff.data();
  lemx = s.db.lemx;
  fbsq = s.db.sequences.c_str();
  fbsa = accessFile.c_str();
  seli = s.records.data();
  pafida_nse = nq;
  pafida_se1 = s.codePointers.data();
  pafida_l1 = s.lengths.data();
  pafida_mt = s.matrixPointers.empty() ? nullptr : s.matrixPointers.data();
  std::memset(pafida_stat, 0, sizeof pafida_stat);
  if (!makeHits(s)) return general(s, 1);
  if (s.exact) pafidaex();
  else if (s.patterns) pafidapn();
  else pafida();
  const int routine = s.exact ? DBSCAN_EXACT : s.patterns ? DBSCAN_PATTERN : DBSCAN_PROFILE;
  const int filter = !s.filter ? DBRES_ANY : s.nucleotide ? DBRES_NUCLEIC : DBRES_PROTEIN;
  r = dbsearchResults(s.db, routine, s.R, s.requested ? s.output.c_str() : nullptr, s.table.c_str(), filter);
  finish(s);
  return r ? 1 : 0;
}

}  // namespace dbcommand

int vkFindDatabase() {
  dbcommand::Search s;
  return dbcommand::search(s);
}
