// Nucleotide assembly through sim4: the members of a group laid one by one
// onto the reference (later ones onto the consensus), the reference
// extended into a hybrid sequence when a member reaches past one of its
// ends (the pass then restarts), the IUPAC consensus, and the final maps
// with insertion columns. The work outside sim4 is linear in members x
// width.
#include "engine/sequence/align/ntassembly.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/align/alihelpers.h"  // ceseleOrder
#include "engine/sequence/align/njtree.h"      // freeNJTree
#include "engine/sequence/align/seqcomplement.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/sim4run.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"  // mnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// A temporary file that cannot be made or written: the file opener's text.
#define NT_FILE_FAILED "[3180] could not open file  %s  for mode \"%s\""

namespace ntassembly {

const int kMaxExtensions = 5;
const int kMinOverlap = 25;      // matched nucleotides a member needs
const int kMinOverhang = 21;     // member residues past a reference end
const int kMaxUncovered = 3;     // reference residues left uncovered at that end
const int kMergeDistance = 4;    // insertion blocks closer than this may merge
const char kCandidates[] = "ABCDGHKMNRSTVWY";
const char kFilePattern[] = "veksim4XXXXXX.seq";

// The vector of a letter in the order T, G, C, A (12 for one nucleotide).
void nucleotideVector(char letter, int v[4]) {
  static const struct {
    char c;
    int t, g, cy, a;
  } table[] = {{'A', 0, 0, 0, 12}, {'C', 0, 0, 12, 0}, {'G', 0, 12, 0, 0}, {'T', 12, 0, 0, 0}, {'U', 12, 0, 0, 0},
               {'R', 0, 6, 0, 6},  {'Y', 6, 0, 6, 0},  {'K', 6, 6, 0, 0},  {'M', 0, 0, 6, 6},  {'S', 0, 6, 6, 0},
               {'W', 6, 0, 0, 6},  {'B', 4, 4, 4, 0},  {'D', 4, 4, 0, 4},  {'H', 4, 0, 4, 4},  {'V', 0, 4, 4, 4},
               {'N', 3, 3, 3, 3},  {'X', 3, 3, 3, 3}};
  v[0] = v[1] = v[2] = v[3] = 0;
  for (const auto& e : table)
    if (e.c == letter) {
      v[0] = e.t, v[1] = e.g, v[2] = e.cy, v[3] = e.a;
      return;
    }
}

double distance2(const double mean[4], char letter) {
  int v[4];
  nucleotideVector(letter, v);
  double d = 0;
  for (int i = 0; i < 4; i++) d += (mean[i] - v[i]) * (mean[i] - v[i]);
  return d;
}

bool info() { return settingOn("l_info"); }

// Sets the residues of s to text; false after the out-of-memory message
// (named after the hybrid's residues, the larger of the two texts).
bool setResidues(S_VASE* lsse, const std::string& text) {
  if (!NREALLOC(lsse->se, char, static_cast<long long>(text.size()) + 1)) return false;
  std::memcpy(lsse->se, text.data(), text.size());
  lsse->se[text.size()] = 0;
  lsse->length = static_cast<int>(text.size());
  return true;
}

std::string residues(const S_VASE* s) { return s->se && s->length > 0 ? std::string(s->se, s->length) : ""; }

// The sequence variable name, made when absent; null after the message.
S_VASE* sequenceNamed(const std::string& name) {
  int type = WD_UNKNOWN;
  void* v = fnimnaValue(name.c_str(), &type);
  if (type == WD_SEQUENCE && v) return static_cast<S_VASE*>(v);
  int index = -1;
  if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0) return nullptr;
  return &sh->vase[index];
}

// Appends s to the group's members; false after the message.
bool appendMember(S_VAAL* pal, S_VASE* s) {
  if (!NREALLOC(pal->se, S_VASE*, static_cast<long long>(pal->nseq) + 1)) return false;
  pal->se[pal->nseq++] = s;
  return true;
}

// The sums of the nucleotide vectors of the members' letters in each
// reference column, with their counts: members are added as they are laid,
// so that each consensus update costs one pass over the columns.
struct ColumnSums {
  int w = 0;
  std::vector<double> sum;  // 4 per column
  std::vector<int> count;
  void reset(int width) {
    w = width;
    sum.assign(static_cast<size_t>(w) * 4, 0.0);
    count.assign(static_cast<size_t>(w), 0);
  }
  void add(const S_VASE* s, const int* row) {
    for (int c = 0; c < w; c++) {
      const int p = row[c];
      if (p < 0 || p >= s->length) continue;
      const char x = static_cast<char>(std::toupper(static_cast<unsigned char>(s->se[p])));
      if (!std::isalpha(static_cast<unsigned char>(x))) continue;
      int v[4];
      nucleotideVector(x, v);
      for (int i = 0; i < 4; i++) sum[static_cast<size_t>(c) * 4 + i] += v[i];
      count[static_cast<size_t>(c)]++;
    }
  }
  // The letter nearest the mean in every column written into consensus
  // where it differs; 1 when one changed.
  int apply(S_VASE* consensus, const S_VASE* reference) const {
    const int n = std::min(std::min(reference->length, consensus->length), w);
    const bool bug = settingOn("l_bug");
    int changed = 0;
    for (int c = 0; c < n; c++) {
      double mean[4];
      const int k = count[static_cast<size_t>(c)];
      for (int i = 0; i < 4; i++) mean[i] = k ? sum[static_cast<size_t>(c) * 4 + i] / k : 0;
      char letter = reference->se[c];
      double best = 0;
      if (k > 1) {
        best = distance2(mean, letter) - 0.01;
        if (best > 0)
          for (const char* t = kCandidates; *t; t++) {
            const double d = distance2(mean, *t);
            if (d < best) {
              best = d;
              letter = *t;
            }
            if (d < 1.17549435e-32) break;
          }
      }
      if (letter == consensus->se[c]) continue;
      if (bug)
        wrou(".oOo. [%d] %c-->%c    %.0f %.0f %.0f %.0f    %.2f\n", c, consensus->se[c], letter, mean[0] / 0.12,
             mean[1] / 0.12, mean[2] / 0.12, mean[3] / 0.12, best);
      consensus->se[c] = letter;
      changed = 1;
    }
    return changed;
  }
};

// Outcomes of laying one member.
enum { LAY_FATAL = 0, LAY_DONE = 1, LAY_EXTENDED = 2, LAY_DELETED = 3 };

// Where the reading of one sim4 block stands.
struct Block {
  int xs = 1, ys = 1;  // the expected next start
  int xe = 0, ye = 0;  // end bounds
  int segments = 0;
  long long overlap = 0;
  double sum = 0;      // length x percent identity
};

struct Assembly {
  S_VAAL* g = nullptr;
  S_VASE* cons = nullptr;
  S_VASE* hyb = nullptr;
  std::string consName, hybName;
  std::vector<double> divergence;
  ColumnSums sums;  // the reference and the members laid in this pass
  int extensions = 0;
  bool strip = false;

  S_VASE* reference() const { return g->se[g->nseq - 1]; }
  int* row(int k) const { return g->al[k]; }
  int width() const { return g->length; }

  bool startPass();
  int layMember(int k, Sim4File& refFile);
  bool readBlock(int k, const std::vector<std::string>& lines, size_t from, bool memberFirst, bool complement,
                 int len1, int len2, Block* b);
  void storeSegment(int k, bool memberFirst, bool refReversed, int len1, int len2, int x1, int y1, int x2);
  int extend(int k, int c0, int s0, int c1, int s1);
  void rebuildStrict();
  bool finishMaps();
};

// Step 2 of a pass: identity row of the reference, empty rows, zeroed
// divergences, the consensus a copy of the reference.
bool Assembly::startPass() {
  const int n = g->nseq, w = reference()->length;
  int** maps = reinterpret_cast<int**>(mnew(n, w > 0 ? w : 1, sizeof(int)));
  if (!maps) return false;
  for (int k = 0; k < n; k++)
    for (int c = 0; c < w; c++) maps[k][c] = k == n - 1 ? c : -1;
  free_mt(g->al);
  g->al = maps;
  g->length = w;
  divergence.assign(static_cast<size_t>(n) + 3, 0.0);
  sums.reset(w);
  sums.add(reference(), maps[n - 1]);
  return setResidues(cons, residues(reference()));
}

// One accepted segment stored in the member's frame: member position at
// each reference position (both 0-based). sim4 reports a reverse-strand
// match in the reverse-complemented frame of the shorter file (of the
// second when both are equal): when that is the reference's file, both
// coordinates are turned around.
void Assembly::storeSegment(int k, bool memberFirst, bool refReversed, int len1, int len2, int x1, int y1, int x2) {
  const int L = x2 - x1;
  int m1 = memberFirst ? x1 : y1, r1 = memberFirst ? y1 : x1;
  const int lm = memberFirst ? len1 : len2, lr = memberFirst ? len2 : len1;
  if (refReversed) {
    m1 = lm + 1 - (m1 + L);
    r1 = lr + 1 - (r1 + L);
  }
  const int w = width(), len = g->se[k]->length;
  int* r = row(k);
  for (int i = 0; i <= L; i++) {
    int c = r1 - 1 + i, p = m1 - 1 + i;
    if (c >= 0 && c < w && p >= 0 && p < len) r[c] = p;
  }
}

// The 'b', 'e' and 'l' lines of the block; false when a 'b' line ended it
// (the member's divergence is then -1).
bool Assembly::readBlock(int k, const std::vector<std::string>& lines, size_t from, bool memberFirst,
                         bool complement, int len1, int len2, Block* b) {
  const S_VASE* ref = reference();
  const S_VASE* m = g->se[k];
  // sim4 complements the shorter file, the second of two equal ones.
  const bool refReversed = complement && (memberFirst ? len1 >= len2 : len1 < len2);
  b->xe = len1;
  b->ye = len2;
  for (size_t i = from; i < lines.size(); i++) {
    const char* p = lines[i].c_str();
    while (*p == ' ' || *p == '\t') p++;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The rest of the line keeps its line end: the messages print it last.
    const char* after = *p ? p + 1 : p;
    while (*after == ' ' || *after == '\t') after++;
    const std::string rest = std::string(after) + "\n";
    if (*p == 'e') {
      if (std::sscanf(p + 1, "%d %d", &x1, &y1) == 2 && x1 >= 1 && x1 <= len1 && y1 >= 1 && y1 <= len2) {
        b->xe = x1;
        b->ye = y1;
      } else {
        wrer("[2124] %s/%s: not aligned, lengths=%d,%d, sim4 ending at %s$", ref->name, m->name, len1, len2,
             rest.c_str());
      }
    } else if (*p == 'b') {
      if (std::sscanf(p + 1, "%d %d", &x1, &y1) == 2 && x1 >= 1 && x1 <= len1 && y1 >= 1 && y1 <= len2) {
        b->xs = x1;
        b->ys = y1;
        continue;
      }
      if (x1 == len1 + 1 && y1 == len2 + 1) {
        if (info())
          wrou(" Info> %s/%s: not aligned, dropping from group, lengths=%d,%d\n", ref->name, m->name, len1, len2);
      } else {
        wrer("[2123] %s/%s: not aligned, dropping from group, lengths=%d,%d, sim4 beginning at %s$", ref->name,
             m->name, len1, len2, rest.c_str());
      }
      divergence[k] = -1;
      return false;
    } else if (*p == 'l') {
      float pc = 0;
      if (std::sscanf(p + 1, "%d %d %d %d %f", &x1, &y1, &x2, &y2, &pc) != 5) continue;
      if (x2 - x1 == y2 - y1 && x1 >= b->xs && x1 <= x2 && x2 <= b->xe && y1 >= b->ys && y1 <= y2 && y2 <= b->ye) {
        b->segments++;
        b->overlap += x2 - x1 + 1;
        b->sum += static_cast<double>(x2 - x1 + 1) * pc;
        b->xs = x2 + 1;
        b->ys = y2 + 1;
        storeSegment(k, memberFirst, refReversed, len1, len2, x1, y1, x2);
      } else if (!(x1 - x2 == 1 && y1 - y2 == 1)) {
        wrer("[2125] corrupt message from sim4 %s/%s %d:%d %d:%d (limits are %d:%d %d:%d)", ref->name, m->name, x1,
             x2, y1, y2, b->xs, b->xe, b->ys, b->ye);
      }
    }
  }
  return true;
}

// The hybrid made (or changed) to reach past the reference's ends as
// member k does; LAY_EXTENDED, or LAY_FATAL after the message.
int Assembly::extend(int k, int c0, int s0, int c1, int s1) {
  S_VASE* ref = reference();
  S_VASE* m = g->se[k];
  const int lr = ref->length, lm = m->length;
  const bool left = s0 >= kMinOverhang && c0 <= kMaxUncovered;
  const bool right = lm - 1 - s1 >= kMinOverhang && lr - 1 - c1 <= kMaxUncovered;
  const std::string refName = ref->name;
  if (ref != hyb) {
    if (!(hyb = sequenceNamed(hybName)) || !setResidues(hyb, residues(ref)) || !appendMember(g, hyb)) return LAY_FATAL;
  }
  extensions++;
  std::string text = residues(hyb);
  const std::string member = residues(m);
  if (left) {
    if (info())
      wrou(" Info> extending %s to the left  (+%d-%d from %s) and restarting (%d)\n\n", refName.c_str(), s0, c0,
           m->name, extensions);
    text = member.substr(0, static_cast<size_t>(s0)) + text.substr(static_cast<size_t>(c0));
    c1 += s0 - c0;
  }
  if (right) {
    if (info())
      wrou(" Info> extending %s to the right (+%d-%d from %s) and restarting (%d)\n\n", refName.c_str(), lm - s1,
           lr - c1 + (left ? s0 - c0 : 0), m->name, extensions);
    text = text.substr(0, static_cast<size_t>(c1)) + member.substr(static_cast<size_t>(s1));
  }
  if (text.size() >= static_cast<size_t>(INT_MAX))
    return wrer("[2122] alignment is longer than %d positions, use 64-bit VEK (with 32-bit numt_t)", INT_MAX);
  return setResidues(hyb, text) ? LAY_EXTENDED : LAY_FATAL;
}

// Step 3 for member k against the file of the reference (or consensus).
int Assembly::layMember(int k, Sim4File& refFile) {
  S_VASE* m = g->se[k];
  const S_VASE* ref = reference();
  int* r = row(k);
  for (int c = 0; c < width(); c++) r[c] = -1;
  const bool memberFirst = m->length <= cons->length;
  Sim4File memberFile;
  std::string out;
  if (!memberFile.write(m)) return wrer(NT_FILE_FAILED, kFilePattern, "w");
  const int ran = memberFirst ? runSim4(memberFile.path.c_str(), refFile.path.c_str(), &out)
                              : runSim4(refFile.path.c_str(), memberFile.path.c_str(), &out);
  memberFile.remove();
  if (ran == SIM4_INTERRUPTED) return LAY_DONE;
  if (ran == SIM4_REFUSED) return LAY_FATAL;
  if (ran != SIM4_RAN) {
    wrer("[2129] do you have sim4 program? Get and build it from %s", SIM4_SOURCE);
    dtAlignment(static_cast<int>(g - sh->vaal));
    return LAY_DELETED;
  }
  const int len1 = memberFirst ? m->length : cons->length;
  const int len2 = memberFirst ? cons->length : m->length;
  const std::vector<std::string> lines = sim4Lines(out);
  if (lines.empty()) {
    if (info()) wrou(" Info> %s/%s: not aligned, dropping from group, lengths=%d,%d\n", ref->name, m->name, len1, len2);
    divergence[k] = -1;
    return LAY_DONE;
  }
  bool complement = false;
  size_t i = 0;
  for (; i < lines.size(); i++) {
    const char* p = lines[i].c_str();
    while (*p == ' ' || *p == '\t') p++;
    if (!std::strncmp(p, "(complement)", 12)) complement = true;
    if (!std::strncmp(p, "a {", 3)) break;
  }
  Block b;
  if (i < lines.size()) readBlock(k, lines, i + 1, memberFirst, complement, len1, len2, &b);
  if (b.overlap == 0) return LAY_DONE;
  const int lmin = std::min(m->length, ref->length);
  const int gaps = b.segments - 1;
  const int overlap = static_cast<int>(b.overlap);
  if (overlap < kMinOverlap && overlap < lmin - 1) {
    divergence[k] = -1;
    for (int c = 0; c < width(); c++) r[c] = -1;
    if (info())
      wrou(" Info> %s/%s: aligned less than 25nt, dropping from group, gaps/overlap/Lmin=%d/%d/%d\n", ref->name,
           m->name, gaps, overlap, lmin);
    return LAY_DONE;
  }
  if (complement && !complementInplace(m)) return LAY_FATAL;
  const double identity = b.sum / b.overlap;
  divergence[k] = 100 - identity;
  if (info())
    wrou(" Info> %s/%s\tID=%.1f%%\tgaps/overlap/Lmin=%d/%d/%d\n", ref->name, m->name, identity, gaps, overlap, lmin);
  if (extensions < kMaxExtensions &&
      ((overlap >= lmin / 2 && identity > 90 && overlap > 50 * gaps) || (overlap >= 50 && identity > 97.5))) {
    int c0 = -1, c1 = -1;
    for (int c = 0; c < width(); c++)
      if (r[c] >= 0) {
        if (c0 < 0) c0 = c;
        c1 = c;
      }
    const int s0 = r[c0], s1 = r[c1];
    const bool left = s0 >= kMinOverhang && c0 <= kMaxUncovered;
    const bool right = m->length - 1 - s1 >= kMinOverhang && ref->length - 1 - c1 <= kMaxUncovered;
    if (left || right) return extend(k, c0, s0, c1, s1);
  }
  // As makeNuclConsensus(cons, ref, g, k): members k to the last.
  sums.add(m, r);
  if (sums.apply(cons, ref) && !refFile.write(cons))
    return wrer(NT_FILE_FAILED, kFilePattern, "w");
  return LAY_DONE;
}

// Step 5: the letter every member shows in the column, 'N' where one has
// none or they disagree.
void Assembly::rebuildStrict() {
  const int n = g->nseq;
  for (int c = 0; c < width() && c < cons->length; c++) {
    char letter = 0;
    bool all = true;
    for (int k = 0; k < n && all; k++) {
      const int p = g->al[k][c];
      if (p < 0 || p >= g->se[k]->length) {
        all = false;
        break;
      }
      const char x = static_cast<char>(std::toupper(static_cast<unsigned char>(g->se[k]->se[p])));
      if (!std::isalpha(static_cast<unsigned char>(x))) continue;
      if (!letter) letter = x;
      else if (x != letter) all = false;
    }
    cons->se[c] = all && letter ? letter : 'N';
  }
}

// The insertion counts of the working rows: ins[k * (w + 1) + c] residues
// of member k before column c (c = 0: its leading residues), trail[k]
// after its last placed one.
struct Insertions {
  int w = 0, members = 0;
  std::vector<int> ins, width, count, trail;
  int at(int k, int c) const { return ins[static_cast<size_t>(k) * (w + 1) + c]; }
  int& at(int k, int c) { return ins[static_cast<size_t>(k) * (w + 1) + c]; }
};

void countInsertions(const std::vector<int>& rows, const std::vector<int>& lengths, int w, Insertions* s) {
  const int m = static_cast<int>(lengths.size());
  s->w = w;
  s->members = m;
  s->ins.assign(static_cast<size_t>(m) * (w + 1), 0);
  s->width.assign(static_cast<size_t>(w) + 1, 0);
  s->count.assign(static_cast<size_t>(w) + 1, 0);
  s->trail.assign(static_cast<size_t>(m), 0);
  for (int k = 0; k < m; k++) {
    const int* r = &rows[static_cast<size_t>(k) * w];
    int q = -1;
    for (int c = 0; c < w; c++) {
      const int p = r[c];
      if (p < 0) continue;
      if (p > q + 1) s->at(k, q < 0 ? 0 : c) = q < 0 ? p : p - q - 1;
      q = p;
    }
    s->trail[static_cast<size_t>(k)] = lengths[static_cast<size_t>(k)] - 1 - q;
  }
  for (int k = 0; k < m; k++)
    for (int c = 0; c < w; c++)
      if (s->at(k, c) > 0) {
        s->width[static_cast<size_t>(c)] = std::max(s->width[static_cast<size_t>(c)], s->at(k, c));
        s->count[static_cast<size_t>(c)]++;
      }
}

long long totalInsertion(const Insertions& s) {
  long long total = 0;
  for (int c = 0; c < s.w; c++) total += s.width[static_cast<size_t>(c)];
  int trail = 0;
  for (int t : s.trail) trail = std::max(trail, t);
  return total + trail;
}

// Step 8: blocks closer than four columns merged where their members allow
// it; the narrower block's residues move into the wider one by shifting
// the member's placed positions between them.
void mergeInsertions(std::vector<int>& rows, const std::vector<const char*>& names, Insertions& s) {
  const int w = s.w, m = s.members;
  const bool bug = settingOn("l_bug");
  std::vector<int> firstCol(static_cast<size_t>(m), w);
  for (int k = 0; k < m; k++)
    for (int c = 0; c < w; c++)
      if (rows[static_cast<size_t>(k) * w + c] >= 0) {
        firstCol[static_cast<size_t>(k)] = c;
        break;
      }
  int prev = s.width[0] > 0 ? 0 : -1;
  for (int c = 1; c < w; c++) {
    if (s.width[static_cast<size_t>(c)] == 0) continue;
    const int b = prev;
    if (b >= 0 && c - b < kMergeDistance && s.count[static_cast<size_t>(b)] + s.count[static_cast<size_t>(c)] <= m) {
      const int sumWidth = s.width[static_cast<size_t>(b)] + s.width[static_cast<size_t>(c)];
      bool fits = true;
      for (int k = 0; k < m && fits; k++) fits = s.at(k, b) + s.at(k, c) != sumWidth;
      if (fits) {
        const bool forward = s.width[static_cast<size_t>(b)] < s.width[static_cast<size_t>(c)];
        const int from = forward ? b : c, to = forward ? c : b;
        for (int k = 0; k < m; k++) {
          int* r = &rows[static_cast<size_t>(k) * w];
          bool placedBetween = false;
          for (int j = b; j < c; j++) placedBetween = placedBetween || r[j] >= 0;
          // The moved residues must land in the target block: the member
          // must be placed at column c (forward) or at b after an earlier
          // placed residue (back; block 0 holds the leading residues).
          bool movable = placedBetween && r[c] >= 0;
          if (!forward) movable = movable && (b == 0 || (r[b] >= 0 && firstCol[static_cast<size_t>(k)] < b));
          const int room = s.width[static_cast<size_t>(to)] - s.at(k, to);
          const int moved = movable ? std::min(s.at(k, from), room) : 0;
          if (moved <= 0) continue;
          for (int j = b; j < c; j++)
            if (r[j] >= 0) r[j] += forward ? -moved : moved;
          s.at(k, from) -= moved;
          s.at(k, to) += moved;
          if (bug)
            wrou(forward ? " ZZZ   %d  ===%d==>  %d  for seq. %s\n" : " ZZZ   %d  <==%d===  %d  for seq. %s\n", b,
                 moved, c, names[static_cast<size_t>(k)]);
        }
        int rest = 0, count = 0;
        for (int k = 0; k < m; k++) {
          rest = std::max(rest, s.at(k, from));
          count += s.at(k, from) > 0;
        }
        int countTo = 0;
        for (int k = 0; k < m; k++) countTo += s.at(k, to) > 0;
        s.width[static_cast<size_t>(from)] = rest;
        s.count[static_cast<size_t>(from)] = count;
        s.count[static_cast<size_t>(to)] = countTo;
        if (bug && rest == 0)
          wrou(forward ? " ZZZ   %d  ======>  %d  fully reduced\n" : " ZZZ   %d  <======  %d  fully reduced\n", b, c);
      }
    }
    if (s.width[static_cast<size_t>(c)] > 0) prev = c;
  }
}

// Steps 6 to 11: dropped members removed, insertion columns, the final
// maps, the consensus as a member when it differs, the divergence matrix.
bool Assembly::finishMaps() {
  const int w = width();
  std::vector<int> keep;
  for (int k = 0; k < g->nseq; k++)
    if (divergence[static_cast<size_t>(k)] >= 0 || k == g->nseq - 1) keep.push_back(k);
  const int n = static_cast<int>(keep.size());
  const S_VASE* ref = g->se[keep.back()];
  // Working rows of the members other than the reference, positions that
  // do not advance dropped.
  const int m = n - 1;
  std::vector<int> rows(static_cast<size_t>(m) * w, -1), lengths(static_cast<size_t>(m));
  std::vector<const char*> names(static_cast<size_t>(m));
  for (int i = 0; i < m; i++) {
    const S_VASE* s = g->se[keep[static_cast<size_t>(i)]];
    lengths[static_cast<size_t>(i)] = s->length;
    names[static_cast<size_t>(i)] = s->name;
    int q = -1;
    for (int c = 0; c < w; c++) {
      const int p = g->al[keep[static_cast<size_t>(i)]][c];
      if (p > q && p < s->length) rows[static_cast<size_t>(i) * w + c] = q = p;
    }
  }
  Insertions s;
  countInsertions(rows, lengths, w, &s);
  long long total = totalInsertion(s);
  if (settingOn("l_bug")) wrou("... %lld insertions\n", total);
  // Merging only moves residues into room a wider block already has: the
  // total recounted after it is never larger than the one checked here.
  if (w + total >= INT_MAX)
    return wrer("[2126] alignment is longer than %d positions, use 64-bit VEK (with 32-bit numt_t)", INT_MAX);
  mergeInsertions(rows, names, s);
  countInsertions(rows, lengths, w, &s);
  total = totalInsertion(s);
  // Column of each reference position in the final maps.
  std::vector<long long> colAt(static_cast<size_t>(w) + 1);
  long long at = 0;
  for (int c = 0; c < w; c++) {
    at += s.width[static_cast<size_t>(c)];
    colAt[static_cast<size_t>(c)] = at++;
  }
  colAt[static_cast<size_t>(w)] = at;  // the trailing block
  const int finalWidth = static_cast<int>(w + total);
  const bool consDiffers = cons->length != ref->length || residues(cons) != residues(ref);
  const int rowsOut = n + (consDiffers ? 1 : 0);
  int** maps = reinterpret_cast<int**>(mnew(rowsOut, finalWidth > 0 ? finalWidth : 1, sizeof(int)));
  if (!maps) return false;
  for (int k = 0; k < rowsOut; k++)
    for (int c = 0; c < finalWidth; c++) maps[k][c] = -1;
  for (int i = 0; i < m; i++) {
    const int* r = &rows[static_cast<size_t>(i) * w];
    int* out = maps[i];
    int q = -1;
    for (int c = 0; c < w; c++) {
      const int p = r[c];
      if (p < 0) continue;
      const long long blockEnd = colAt[static_cast<size_t>(c)];
      if (q < 0) {
        // Leading residues at the right end of the block before column 0.
        const long long start = colAt[0] - p;
        for (int j = 0; j < p; j++) out[start + j] = j;
      } else {
        const long long start = blockEnd - s.width[static_cast<size_t>(c)];
        for (int j = q + 1; j < p; j++) out[start + (j - q - 1)] = j;
      }
      out[blockEnd] = p;
      q = p;
    }
    for (int j = q + 1; j < lengths[static_cast<size_t>(i)]; j++) out[colAt[static_cast<size_t>(w)] + (j - q - 1)] = j;
  }
  for (int c = 0; c < w; c++) maps[m][colAt[static_cast<size_t>(c)]] = c;
  if (consDiffers) std::memcpy(maps[n], maps[m], sizeof(int) * static_cast<size_t>(finalWidth));
  // The members in their order, the reference last, then the consensus.
  std::vector<S_VASE*> members;
  std::vector<double> div;
  for (int k : keep) {
    members.push_back(g->se[k]);
    div.push_back(divergence[static_cast<size_t>(k)] < 0 ? 0 : divergence[static_cast<size_t>(k)]);
  }
  if (consDiffers) {
    members.push_back(cons);
    div.push_back(0);
  }
  S_VAAL* pal = g;
  if (!NREALLOC(pal->se, S_VASE*, static_cast<long long>(members.size()) + 1)) return free_mt(maps), false;
  std::memcpy(pal->se, members.data(), sizeof(S_VASE*) * members.size());
  pal->nseq = rowsOut;
  free_mt(pal->al);
  pal->al = maps;
  pal->length = finalWidth;
  // Texts and marks of the old columns no longer fit.
  std::free(pal->mask), pal->mask = nullptr;
  std::free(pal->consensus), pal->consensus = nullptr;
  std::free(pal->columnMarks), pal->columnMarks = nullptr;
  free_mt(pal->m1), pal->m1 = nullptr;
  dropDueDistances(pal);
  free_mt(pal->m2), pal->m2 = nullptr;
  freeNJTree(static_cast<S_NJTREE*>(pal->tree));
  pal->tree = nullptr;
  pal->m1 = reinterpret_cast<float**>(mnew(rowsOut, rowsOut, sizeof(float)));
  if (!pal->m1) return false;
  for (int i = 0; i < rowsOut; i++)
    for (int j = 0; j < rowsOut; j++)
      pal->m1[i][j] = i == j ? 0.0f : static_cast<float>(div[static_cast<size_t>(i)] + div[static_cast<size_t>(j)]);
  return true;
}

// Members named like the consensus or the hybrid get a trailing '_'.
bool renameClashes(S_VAAL* g, const std::string& consName, const std::string& hybName) {
  for (int k = 0; k < g->nseq; k++) {
    S_VASE* s = g->se[k];
    if (consName != s->name && hybName != s->name) continue;
    const std::string renamed = std::string(s->name) + "_";
    if (settingOn("l_warn")) wrwarn(" Warning> [239] renaming %s to %s\n", s->name, renamed.c_str());
    if (!mvimshob(s->name, renamed.c_str())) return false;
  }
  return true;
}

// Shorter first, then by residue text; equal texts keep their order.
void orderMembers(S_VASE** se, int n) {
  std::stable_sort(se, se + n, [](const S_VASE* x, const S_VASE* y) { return ceseleOrder(x, y) < 0; });
}

}  // namespace ntassembly

int makeNuclConsensus(S_VASE* consensus, const S_VASE* reference, const S_VAAL* group, int first) {
  if (!consensus || !reference || !group || !group->al) return 0;
  ntassembly::ColumnSums sums;
  sums.reset(group->length);
  for (int k = first < 0 ? 0 : first; k < group->nseq; k++) sums.add(group->se[k], group->al[k]);
  return sums.apply(consensus, reference);
}

int ntAssemble(S_VAAL* g, S_VASE* seed, bool strip) {
  using namespace ntassembly;
  if (!g || g->nseq < 1 || !g->se) return 0;
  if (g->nseq > 1 && !pageMayRun(PAGE_RUN_PROGRAM, "sim4")) return 0;
  Assembly a;
  a.g = g;
  a.strip = strip;
  a.consName = std::string(g->name) + "_cons";
  a.hybName = std::string(g->name) + "_hyb";
  if (!renameClashes(g, a.consName, a.hybName)) return 0;
  int seedAt = -1;
  for (int k = 0; seed && k < g->nseq; k++)
    if (g->se[k] == seed) seedAt = k;
  if (seedAt >= 0) {
    std::rotate(g->se + seedAt, g->se + seedAt + 1, g->se + g->nseq);
    orderMembers(g->se, g->nseq - 1);
  } else {
    orderMembers(g->se, g->nseq);
  }
  for (int k = 0; k < g->nseq; k++)
    if (!g->se[k]->se && g->se[k]->length > 0) return wrer("[3198] sequence #%d in the alignment/group is broken", k);
  if (a.reference()->length >= INT_MAX)
    return wrer("[2122] alignment is longer than %d positions, use 64-bit VEK (with 32-bit numt_t)", INT_MAX);
  if (seedAt >= 0 && g->nseq > 1 && g->se[g->nseq - 2]->length >= INT_MAX)
    return wrer("[2121] alignment is longer than %d positions, use 64-bit VEK (with 32-bit numt_t)", INT_MAX);
  if (!(a.cons = sequenceNamed(a.consName))) return 0;
  for (;;) {
    if (!a.startPass()) return 0;
    if (g->nseq == 1) break;
    Sim4File refFile;
    if (!refFile.write(a.reference()))
      return wrer(NT_FILE_FAILED, kFilePattern, "w");
    int result = LAY_DONE;
    for (int k = g->nseq - 2; k >= 0 && !sh->interruptRequest; k--) {
      result = a.layMember(k, refFile);
      if (result != LAY_DONE) break;
    }
    if (result == LAY_FATAL || result == LAY_DELETED) return 0;
    if (result == LAY_EXTENDED) continue;
    if (strip) a.rebuildStrict();
    if (!a.finishMaps()) return 0;
    break;
  }
  if (g->nseq == 1) {
    free_mt(g->m1);
    dropDueDistances(g);
    free_mt(g->m2);
    g->m2 = nullptr;
    g->m1 = reinterpret_cast<float**>(mnew(1, 1, sizeof(float)));
    if (!g->m1) return 0;
    g->m1[0][0] = 0;
  }
  if (info())
    wrou(" Info> %d sequence%s aligned in %s , %s consensus sequence created\n", g->nseq, g->nseq == 1 ? "" : "s",
         g->name, a.cons->name);
  return 1;
}
