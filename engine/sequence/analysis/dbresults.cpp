// The results stage of the database search: re-estimation of the hits'
// probabilities from the run-time statistics, the final order and cut, the
// hits' headers and the molecule-type filter, the result table, the three
// report files, the screen listing, i_out and the closing line.
#include "engine/sequence/analysis/dbresults.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/outfile.h"
#include "engine/sequence/align/rdfasta.h"
#include "engine/sequence/analysis/dbprofile.h"
#include "engine/sequence/analysis/dbscan.h"
#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/sequence/analysis/seqdbhead.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"
#include "engine/util/vkalloc.h"

namespace dbresults {

// One hit that survived the filter, with its header split.
struct Row {
  const S_DBHIT* hit;
  std::string id, de;
};

// The table's columns in order, with their kinds.
struct Column {
  const char* name;
  char kind;  // 's', 'i' or 'r'
};
const Column kColumns[] = {{"NA1", 's'}, {"NA2", 's'},  {"QMI", 'i'},   {"QMX", 'i'}, {"MI", 'i'},
                           {"MX", 'i'},  {"LMIN", 'i'}, {"LN", 'r'},    {"H", 'r'},   {"Ident", 'r'},
                           {"SC", 'r'},  {"pP", 'r'},   {"DE", 's'}};
const int kNColumns = static_cast<int>(sizeof kColumns / sizeof kColumns[0]);

// The species codes of the score increment, by rising increment.
const char* const kSpecies[] = {"THETH", "STAAU", "DROME", "BACAM", "HELPY", "THET2", "BACST",
                                "PIG",   "RABIT", "PYRHO", "PSEAE", "SULSO", "BACCE", "SALTY",
                                "THEMA", "CHICK", "BPT4",  "BACSU", "MYCTU", "THET8", "HALMA",
                                "RAT",   "MOUSE", "YEAST", "BOVIN", "ECOLI", "HUMAN"};

// What the search's general error ends with.
int failed(const S_SQDB& db, int code) {
  wrer("[1337] while searching BLASTDB-formatted database %s (code %d)", db.sequences.c_str(), code);
  return 0;
}

void freeHitTexts() {
  for (int k = 0; k < nnhits; k++) {
    std::free(hits[k].header);
    hits[k].header = nullptr;
    std::free(hits[k].subsequence);
    hits[k].subsequence = nullptr;
  }
}

// Step 2: the probabilities re-estimated from the scores of this search,
// pP = w pP + (1 - w) log10(1 + e^z). An accumulator that cannot give a
// line and a spread (no comparisons recorded, a singular system, no
// positive variance) leaves every pP as the scan gave it: the formula
// would give NaN and the sort that follows a random order.
void reestimate(double w) {
  const double* f = pafida_stat;
  if (f[1] <= 0) return;
  double det = f[0] * f[3] - f[1] * f[1];
  if (det == 0) return;
  double inv = 1 / det;
  double m = inv * (f[0] * f[4] - f[1] * f[2]);
  double b = inv * (f[3] * f[2] - f[1] * f[4]);
  double v = (m * m * f[3] + b * b * f[0] + f[5] - 2 * m * f[4] - 2 * b * f[2]) / f[1] + 2 * m * b;
  if (!(v > 0)) return;
  double decay = std::sqrt(v) / 1.813;
  if (settingOn("l_info"))
    wrou(" Info> run-time statistics: Mean=%f*L%+.3f, Decay=%f*sqrtL, alignOldStatWeight=%f\n", m, b, decay, w);
  for (int k = 0; k < nnhits; k++) {
    S_DBHIT& h = hits[k];
    if (h.LMIN <= 0) continue;
    double L = h.LMIN;
    double z = (h.SC - m * L - b) / (decay * std::sqrt(L));
    // log10(1 + e^z) without overflow for large z.
    double lg = z + std::log1p(std::exp(-z));
    if (z < 0) lg = std::log1p(std::exp(z));
    h.pP = static_cast<float>(w * h.pP + (1 - w) * 0.4342944819032518 * lg);
  }
}

int byCehi(const void* a, const void* b) {
  return cehi(static_cast<const S_DBHIT*>(a), static_cast<const S_DBHIT*>(b));
}

// Step 3: sorted by cehi and cut at the first hit below -log10 R. Returns
// 1 when only the fallback best hit is left.
int cut(double R) {
  std::qsort(hits, static_cast<size_t>(nnhits), sizeof(S_DBHIT), byCehi);
  const double least = -std::log10(R);
  int keep = 0;
  while (keep < nnhits && hits[keep].pP >= least) keep++;
  int fallback = 0;
  if (keep == 0) {
    keep = 1;
    fallback = 1;
    if (settingOn("l_info")) wrou(" Info> no hits with pP>%.2f, keeping %d best hit\n", least, 1);
  }
  for (int k = keep; k < nnhits; k++) {
    std::free(hits[k].subsequence);
    hits[k].subsequence = nullptr;
  }
  nnhits = keep;
  return fallback;
}

// Steps 5 to 7: every hit's cleaned header, the hits of the wrong molecule
// type dropped (Ident 0; exact searches test the description) and the
// longest identifier of the hits into *iw (at least 1).
int headers(S_SQDB& db, int routine, int filter, std::vector<Row>* rows, int* iw) {
  const char* unwanted = filter == DBRES_PROTEIN ? "mol:n" : filter == DBRES_NUCLEIC ? "mol:protein" : nullptr;
  for (int k = 0; k < nnhits; k++) {
    S_DBHIT& h = hits[k];
    std::string id, de;
    if (!sqdbHeader(db, h.entry, &id, &de)) return failed(db, 100 * k + 104);
    std::string whole = de.empty() ? id : id + " " + de;
    h.header = msncpy(whole.c_str(), -1);
    if (static_cast<int>(id.size()) > *iw) *iw = static_cast<int>(id.size());
    const std::string& tested = routine == DBSCAN_EXACT ? de : whole;
    if (unwanted && tested.find(unwanted) != std::string::npos) h.Ident = 0;
    if (h.Ident == 0) continue;
    for (char& c : de)
      if (c == '"') c = '\'';
    rows->push_back(Row{&h, id, de});
  }
  return 1;
}

// 0.0001 x the place of the identifier's species code after its first '_'.
double speciesIncrement(const std::string& id) {
  size_t u = id.find('_');
  if (u == std::string::npos) return 0;
  const char* code = id.c_str() + u + 1;
  for (size_t k = 0; k < sizeof kSpecies / sizeof kSpecies[0]; k++)
    if (std::strcmp(code, kSpecies[k]) == 0) return 0.0001 * static_cast<double>(k);
  return 0;
}

double numberOf(const Row& r, int c) {
  const S_DBHIT& h = *r.hit;
  switch (c) {
    case 2: return h.QMI;
    case 3: return h.QMX;
    case 4: return h.MI;
    case 5: return h.MX;
    case 6: return h.LMIN;
    case 7: return h.LN;
    case 8: return h.H;
    case 9: return h.Ident;
    case 10: return h.SC + speciesIncrement(r.id);
    default: return h.pP;
  }
}

const char* textOf(const Row& r, int c) {
  if (c == 0) return r.hit->query ? r.hit->query->name : "";
  return c == 1 ? r.id.c_str() : r.de.c_str();
}

// One column array "table.column" with slots for every hit (at least one)
// and the rows' values. 1, or 0 (reported by the shell).
int column(const std::string& table, int c, const std::vector<Row>& rows, int slots) {
  std::string name = table + "." + kColumns[c].name;
  const int n = slots > 0 ? slots : 1;
  const int used = static_cast<int>(rows.size());
  int index = -1;
  switch (kColumns[c].kind) {
    case 's': {
      if (!mkshva(name.c_str(), WD_SARRAY, &index) || index < 0) return 0;
      S_VASTAY* a = &sh->vastay[index];
      freeSarray(a);
      if (!(a->pt = NNEW0(char*, n))) return 0;
      for (int r = 0; r < used; r++) {
        if (!(a->pt[r] = msncpy(textOf(rows[static_cast<size_t>(r)], c), -1))) return 0;
        a->size = r + 1;
      }
      return 1;
    }
    case 'i': {
      if (!mkshva(name.c_str(), WD_IARRAY, &index) || index < 0) return 0;
      S_VAIIAY* a = &sh->vaiiay[index];
      int* pt = NNEW0(int, n);
      if (!pt) return 0;
      for (int r = 0; r < used; r++) pt[r] = static_cast<int>(numberOf(rows[static_cast<size_t>(r)], c));
      std::free(a->pt);
      a->pt = pt;
      a->size = used;
      return 1;
    }
    case 'r': {
      if (!mkshva(name.c_str(), WD_RARRAY, &index) || index < 0) return 0;
      S_VADBAY* a = &sh->vadbay[index];
      double* pt = NNEW0(double, n);
      if (!pt) return 0;
      for (int r = 0; r < used; r++) pt[r] = numberOf(rows[static_cast<size_t>(r)], c);
      std::free(a->pt);
      std::free(a->spec);
      a->pt = pt;
      a->spec = nullptr;
      a->size = used;
      return 1;
    }
    default: wrer("[1334] vek-absurd"); return -1;
  }
}

// Step 8: the columns, the doubleClick header and the table of the rows.
// 1; 0 after the general error (code 1); -1 after [1334].
int table(const S_SQDB& db, const char* name, const std::vector<Row>& rows) {
  const std::string t = name ? name : "";
  for (int c = 0; c < kNColumns; c++) {
    int made = column(t, c, rows, nnhits);
    if (made < 0) return -1;
    if (!made) return failed(db, 1);
  }
  int index = -1;
  std::string header = t + ".doubleClick";
  if (!mkshva(header.c_str(), WD_STRING, &index) || index < 0) return failed(db, 1);
  S_VAST* s = &sh->vast[index];
  char* text = msncpy("nice Field(\"%2\",1,\"_\" )", -1);
  if (!text) return failed(db, 1);
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = text;
  const char* names[kNColumns];
  for (int c = 0; c < kNColumns; c++) names[c] = kColumns[c].name;
  if (!mkSortTable(static_cast<int>(rows.size()), kNColumns, names, t.c_str(), nullptr, 0)) return failed(db, 1);
  return 1;
}

// text in lines of 60 letters.
void lines60(const char* text, size_t n) {
  for (size_t at = 0; at < n; at += 60) {
    size_t k = n - at < 60 ? n - at : 60;
    wrou("%.*s\n", static_cast<int>(k), text + at);
  }
}

// The hit's letters MI ... MX: its subsequence, or for a hit without one
// (exact hits) the stretch read from the database.
std::string hitLetters(S_SQDB& db, const S_DBHIT& h) {
  size_t n = h.MX >= h.MI ? static_cast<size_t>(h.MX - h.MI + 1) : 0;
  if (h.subsequence) {
    size_t have = std::strlen(h.subsequence);
    return std::string(h.subsequence, have < n ? have : n);
  }
  std::string all;
  if (!sqdbResidues(db, h.entry, &all) || h.MI < 1 || static_cast<size_t>(h.MI) > all.size()) return std::string();
  return all.substr(static_cast<size_t>(h.MI - 1), n);
}

// True when the query record is a sequence of the shell's store.
bool storedSequence(const S_VAANY* q) {
  const S_VASE* s = static_cast<const S_VASE*>(q);
  return sh->vase && s >= sh->vase && s < sh->vase + sh->MnSequences;
}

// The query's letters: a stored sequence's residues; else from the scan's
// query text: a pattern's searched text, exact codes through the
// database's alphabet, letter indices (0 ... 25 for A ... Z) otherwise.
std::string queryLetters(const S_SQDB& db, int q, int routine) {
  const S_VAANY* r = seli[q];
  if (storedSequence(r)) {
    const S_VASE* s = static_cast<const S_VASE*>(r);
    return s->se ? std::string(s->se, static_cast<size_t>(s->length > 0 ? s->length : 0)) : std::string();
  }
  const char* codes = pafida_se1 ? pafida_se1[q] : nullptr;
  int n = pafida_l1 ? pafida_l1[q] : 0;
  if (!codes) return std::string();
  if (routine == DBSCAN_PATTERN) return std::string(codes);
  std::string out;
  const size_t letters = std::strlen(db.alphabet);
  for (int k = 0; k < n; k++) {
    size_t c = static_cast<unsigned char>(codes[k]);
    if (routine == DBSCAN_EXACT) out.push_back(c >= 1 && c <= letters ? db.alphabet[c - 1] : 'X');
    else out.push_back(c < 26 ? static_cast<char>('A' + c) : c == 26 ? '-' : 'X');
  }
  return out;
}

const char* const kHeading = "  QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   DE";

// One row's columns up to pP in the widths of the listing, SC without the
// species increment.
std::string rowText(const Row& r, int nw, int iw) {
  const S_DBHIT& h = *r.hit;
  const char* q = h.query ? h.query->name : "";
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%-*s %-*s %5d %5d %5d %5d %5d %6.3f %6.3f %6.1f %7.2f %7.2f", nw, q, iw,
                        r.id.c_str(), h.QMI, h.QMX, h.MI, h.MX, h.LMIN, h.LN, h.H, h.Ident, h.SC, h.pP);
  if (n < static_cast<int>(sizeof buf)) return std::string(buf, static_cast<size_t>(n > 0 ? n : 0));
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(&out[0], out.size() + 1, "%-*s %-*s %5d %5d %5d %5d %5d %6.3f %6.3f %6.1f %7.2f %7.2f", nw, q, iw,
                r.id.c_str(), h.QMI, h.QMX, h.MI, h.MX, h.LMIN, h.LN, h.H, h.Ident, h.SC, h.pP);
  return out;
}

// The "#>T" line: the table name and 48 blanks.
void tableLine(const char* name) { wrou("#>T %s%48s\n", name ? name : "", ""); }

// Step 9: the hit sequences, the source sequences and the hits table.
void files(S_SQDB& db, int routine, const char* output, const char* name, const std::vector<Row>& rows, int nw,
           int iw) {
  if (wr(WR_OPEN, output, ".seq")) {
    for (const Row& r : rows) {
      if (r.hit->MI < 2) wrou(">%s %s\n", r.id.c_str(), r.de.c_str());
      else wrou(">%s_%d %s\n", r.id.c_str(), r.hit->MI, r.de.c_str());
      std::string letters = hitLetters(db, *r.hit);
      lines60(letters.c_str(), letters.size());
    }
    std::string n = std::to_string(rows.size());
    wr(WR_CLOSE, rows.size() == 1 ? "hit sequence" : "hit sequences", n.c_str());
  }
  std::string source = std::string(output) + "_";
  if (wr(WR_OPEN, source.c_str(), ".seq")) {
    for (int q = 0; q < pafida_nse; q++) {
      if (storedSequence(seli[q])) wrsehd(static_cast<const S_VASE*>(seli[q]));
      else wrou(">%s\n", seli[q]->name);
      std::string letters = queryLetters(db, q, routine);
      lines60(letters.c_str(), letters.size());
    }
    std::string n = std::to_string(pafida_nse);
    wr(WR_CLOSE, pafida_nse == 1 ? "source sequence" : "source sequences", n.c_str());
  }
  if (wr(WR_OPEN, output, ".tab")) {
    tableLine(name);
    wrou("%-*s %-*s %s\n", nw, "#> NA1", iw, "NA2", kHeading);
    for (const Row& r : rows) wrou("%s \"%s\"\n", rowText(r, nw, iw).c_str(), r.de.c_str());
    wr(WR_CLOSE, "hits table", "1");
  }
}

// Step 10: the rows on the screen, descriptions cut to the line.
void screen(const char* name, const std::vector<Row>& rows, int nw, int iw) {
  sh->pageRequest = 1;
  int w = fnwwsz();
  if (w <= 0) w = 80;
  const int line = w > nw + iw + 71 ? w : 2 * (nw + iw) + 144;
  if (settingOn("l_warn"))
    wrwarn(" Warning> [144] screen output is adjusted to fit the window (the table file is not)\n\n");
  tableLine(name);
  std::string heading = std::string(kHeading) + " ";
  wrou("%-*s %-*s %s\n", nw, "#> NA1", iw, "NA2", heading.c_str());
  for (const Row& r : rows) {
    std::string row = rowText(r, nw, iw);
    const int room = line - static_cast<int>(row.size());
    const int len = static_cast<int>(r.de.size());
    if (len < room - 4) wrou("%s \"%s\"\n", row.c_str(), r.de.c_str());
    else if (room >= 8) wrou("%s \"%.*s...\"\n", row.c_str(), room - 7, r.de.c_str());
    else wrou("%s\n", row.c_str());
  }
}

// The name width of the listings: the longest query name, at least 6.
int nameWidth() {
  int nw = 6;
  for (int q = 0; q < pafida_nse; q++) {
    int n = static_cast<int>(std::strlen(seli[q]->name));
    if (n > nw) nw = n;
  }
  return nw;
}

}  // namespace dbresults

int dbsearchResults(S_SQDB& db, int routine, double R, const char* output, const char* table, int filter) {
  using namespace dbresults;
  int left = 0, fallback = 0, ok = 1;
  if (nnhits > 0 && hits) {
    const double w = settingReal("alignOldStatWeight", 1.0);
    if (w < 1) {
      reestimate(w);
      fallback = cut(R);
    }
    std::vector<Row> rows;
    int iw = 1;
    if (db.hoff.empty()) ok = failed(db, 3);
    else ok = headers(db, routine, filter, &rows, &iw);
    const int nw = nameWidth();
    const bool write = output && output[0];
    if (ok && routine == DBSCAN_EXACT) ok = dbresults::table(db, table, rows) > 0;
    if (ok && write && !rows.empty()) files(db, routine, output, table, rows, nw, iw);
    if (ok && routine != DBSCAN_EXACT && !rows.empty()) ok = dbresults::table(db, table, rows) > 0;
    if (ok && settingOn("l_info")) screen(table, rows, nw, iw);
    left = static_cast<int>(rows.size());
  }
  freeHitTexts();
  if (!ok) return 0;
  setSettingInteger("i_out", fallback ? 0 : left);
  if (settingOn("l_info"))
    wrou(" Info> %d hit%s found searching %d sequence%s vs. database  %s\n", left, left == 1 ? "" : "s",
         pafida_nse, pafida_nse == 1 ? "" : "s", db.sequences.c_str());
  return 1;
}
