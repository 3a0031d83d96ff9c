// find prosite: one sequence scanned against every pattern of a PROSITE
// data file. Each pattern record (one or more PA lines up to its '.') is
// translated by the PROSITE reader's translator into the wildcard syntax
// and tried at every start position; the matches of patterns whose
// chance score passes the threshold become rows of the table SITES.
#include "engine/sequence/analysis/findprosite.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdprosite.h"
#include "engine/io/read/rdtext.h"
#include "engine/sequence/analysis/dbpattern.h"
#include "engine/sequence/analysis/findpattern.h"
#include "engine/sequence/analysis/prositecache.h"
#include "engine/sequence/analysis/prositematch.h"
#include "engine/sequence/analysis/sitestable.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"
#include "engine/util/wildcard.h"

namespace findprosite {

// Room of the translated pattern: 1022 characters and the NUL, and the
// one character the searched form may add.
constexpr size_t kPatternMax = 1022;
constexpr int kShown = 29;
const char kScanFailed[] = "[3448] while scanning prosite file  %s";

struct Scan {
  const S_VASE* seq = nullptr;
  double threshold = 0.6;
  long long maxRows = 50;
  int mute = 0, number = 0, shown = 0;
  std::string file;
  int line = 0;         // lines read, from 1
  int entries = 0;      // ID lines
  std::string ac, de;   // of the current entry
  long long counted = 0;
  bool full = false;    // the maximal number of rows was reached
  // The rows.
  std::vector<std::string> acs, des;
  std::vector<int> from, to;
  std::vector<double> score;
  // The records met on the way, kept when the whole file was read.
  std::vector<prositecache::PatternRecord>* records = nullptr;
};

using rdprosite::column6;
using rdprosite::hasCode;

// The accession without the trailing characters that are neither letters
// nor digits (the ';' of an AC line).
std::string accession(const char* text) {
  std::string a = text;
  while (!a.empty() && !std::isalnum(static_cast<unsigned char>(a.back()))) a.pop_back();
  return a;
}

// Reads the pattern record that begins on line into *pattern: 1, or 0
// after the reported error.
int readRecord(Scan* s, char* line, std::string* pattern) {
  using namespace rdprosite;
  for (;;) {
    int state = convertPattern(column6(line), pattern, kPatternMax);
    if (state == PA_END) return 1;
    if (state == PA_BAD) return wrer(" no closing parenthesis in line %d", s->line);
    if (state == PA_LONG) {
      wrer("[1262] pattern  %s  is too long, truncated", pattern->c_str());
      break;
    }
    const int last = s->line;
    line = bgets();
    if (line) s->line++;
    if (!line || !hasCode(line, "PA")) {
      s->line = last;
      break;
    }
  }
  return wrer(" unterminated PA record in line %d. Edit the prosite.dat file and add dot [.]", s->line);
}

// One match of the record at residues p .. e.
void record(Scan* s, double pP, int p, int e) {
  const double score = std::floor(10 * pP) / 10;
  s->acs.push_back(s->ac);
  s->des.push_back(s->de);
  s->from.push_back(p);
  s->to.push_back(e);
  s->score.push_back(score);
  if (s->shown) {
    std::string matched(s->seq->se + p - 1, static_cast<size_t>(e - p + 1));
    char cut[kShown + 3];
    s_trim(cut, matched.c_str(), kShown);
    wrou(" %s %s [%d:%d] %s %.1f\n", s->de.c_str(), s->seq->name, p, e, cut, score);
  }
  if (static_cast<long long>(s->acs.size()) >= s->maxRows) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [130] maximal number of solutions exceeded. Increase mnSolutions and resubmit the "
             "command\n");
    s->full = true;
  }
}

// Most start positions fail at the pattern's first residue. When that is
// one residue (a letter or a class, not repeated), the matcher is asked
// once per residue letter whether the element alone takes it, and start
// positions whose letter it refuses are not tried.
struct FirstResidue {
  std::string element;  // empty: no such first element
  signed char takes[256];
  explicit FirstResidue(const char* pattern) {
    std::memset(takes, -1, sizeof takes);
    const char* end = nullptr;
    if (pattern[0] == '[') {
      const char* close = std::strchr(pattern + 1, ']');
      if (close) end = close + 1;
    } else if (std::isupper(static_cast<unsigned char>(pattern[0]))) {
      end = pattern + 1;
    }
    if (end && !(end[0] == '\\' && end[1] == '{')) element.assign(pattern, static_cast<size_t>(end - pattern));
  }
  bool mayStart(char c) {
    if (element.empty()) return true;
    signed char& t = takes[static_cast<unsigned char>(c)];
    if (t < 0) {
      const char text[2] = {c, 0};
      t = pn_new_match(element.c_str(), text) > 0;
    }
    return t != 0;
  }
};

// Watches the matcher calls of one pattern for a reported error. Every
// error sets the last error code, whatever errorAction says, so the code
// is cleared for the watch; without an error it gets its old value back.
class MatcherErrors {
public:
  MatcherErrors() : saved_(sh->lastErrorCode) { sh->lastErrorCode = 0; }
  ~MatcherErrors() {
    if (!seen()) sh->lastErrorCode = saved_;
  }
  MatcherErrors(const MatcherErrors&) = delete;
  MatcherErrors& operator=(const MatcherErrors&) = delete;
  bool seen() const { return sh->lastErrorCode != 0; }

private:
  int saved_;
};

// Tries the translated pattern at every start position of the sequence.
// A malformed or too complex pattern fails the matcher at position after
// position, so its first error ends this pattern's scan: one report, no
// rows after it; the file's next pattern is scanned as usual.
// A kept record brings its searched form compiled; otherwise it is made
// here. The compiled form matches when it can stand in for the matcher.
// 1, or 0 after the reported error.
int scanPattern(Scan* s, const std::string& translated, const prositecache::PatternRecord* kept) {
  std::vector<char> searched;
  int anchored = 0, length = -1;
  const char* pattern = nullptr;
  if (kept && kept->compiled) {
    pattern = kept->searched.c_str();
    anchored = kept->anchored;
    length = kept->length;
  } else {
    searched.resize(translated.size() + 2);
    length = pnSearchForm(translated.c_str(), searched.data(), &anchored);
    pattern = searched.data();
  }
  if (length < 0) return wrer("[1263] invalid pattern  %s", translated.c_str());
  if (!s->seq->se) return 1;
  const int starts = pnStarts(s->seq->length, length, anchored);
  if (starts < 1) return 1;
  const prositematch::Compiled* compiled = kept ? kept->compiled.get() : nullptr;
  std::unique_ptr<prositematch::Compiled> made;
  if (!compiled) compiled = (made = std::make_unique<prositematch::Compiled>(pattern)).get();
  if (compiled->usable()) {
    // No error can arise: the loop of the matcher below, less its checks.
    sh->pnopen = 0;
    double pP = 0;
    bool scored = false;
    compiled->scan(s->seq->se, starts, [&](int start, int v) {
      const int p = start + 1;
      if (s->number) {
        s->counted++;
        return true;
      }
      if (!scored) pP = pn_probability(pattern), scored = true;
      if (pP > s->threshold) record(s, pP, p, p + v - 2);
      return !s->full;
    });
    return 1;
  }
  // The score only matters for matches that are recorded.
  double pP = 0;
  bool scored = false;
  FirstResidue first(pattern);
  MatcherErrors errors;
  sh->pnopen = 0;
  // After an error the matcher gives 0, so the loop test sees it next.
  for (int p = 1; p <= starts && !s->full && !errors.seen(); p++) {
    if (!first.mayStart(s->seq->se[p - 1])) continue;
    const int v = pn_new_match(pattern, s->seq->se + p - 1);
    if (!v) continue;
    if (s->number) {
      s->counted++;
      continue;
    }
    if (!scored) pP = pn_probability(pattern), scored = true;
    if (pP > s->threshold) record(s, pP, p, p + v - 2);
  }
  return 1;
}

// Reads the lines of the loaded file; 1, or 0 after the reported error.
int scanLines(Scan* s) {
  for (char* line = bgets(); line && !s->full; line = bgets()) {
    s->line++;
    if (line[0] && std::strchr("#!*>", line[0])) continue;
    if (hasCode(line, "ID")) {
      s->entries++;
      s->ac.clear();
      s->de.clear();
    } else if (hasCode(line, "AC")) {
      s->ac = accession(column6(line));
    } else if (hasCode(line, "DE")) {
      s->de = column6(line);
    } else if (hasCode(line, "PA")) {
      std::string translated;
      if (!readRecord(s, line, &translated)) return 0;
      const prositecache::PatternRecord* kept = nullptr;
      if (s->records) {
        s->records->push_back({s->entries, s->ac, s->de, translated, nullptr, "", -1, 0});
        prositecache::PatternRecord& r = s->records->back();
        std::vector<char> searched(translated.size() + 2);
        r.length = pnSearchForm(translated.c_str(), searched.data(), &r.anchored);
        if (r.length >= 0) {
          r.searched = searched.data();
          r.compiled = std::make_shared<prositematch::Compiled>(searched.data());
        }
        kept = &r;
      }
      if (!scanPattern(s, translated, kept)) return 0;
    }
  }
  return 1;
}

// The records of a kept file, scanned as scanLines scans them when it
// reads the file.
int scanRecords(Scan* s, const prositecache::PatternLibrary& library) {
  for (const prositecache::PatternRecord& r : library.records) {
    s->entries = r.entries;
    s->ac = r.ac;
    s->de = r.de;
    if (!scanPattern(s, r.translated, &r)) return 0;
    if (s->full) return 1;
  }
  s->entries = library.entries;
  return 1;
}

// Options under which the opener reads something else than the named file
// as it stands.
bool plainFile(const std::string& name) {
  if (sh->sectionMode || urlIsURL(name.c_str())) return false;
  for (int option : {cm_stdin, cm_limit, cm_input, cm_unix, cm_pattern})
    if (fncmar(0, option)) return false;
  return true;
}

// The kept library of the file, or null when it must be read. The opener's
// page gate is asked of the loaded file, quietly: a refusal reads the file
// the usual way, which reports it.
const prositecache::PatternLibrary* keptLibrary(const std::string& name, bool own) {
  if (!plainFile(name)) return nullptr;
  const prositecache::PatternLibrary* library = prositecache::findPatterns(name, own);
  if (!library) return nullptr;
  auto mayRead = [&] { return pageMayReadQuietly(name.c_str()) && pageMayReadQuietly(library->full.c_str()); };
  if (own) {
    PageOwnDataRead ownData;
    if (!mayRead()) return nullptr;
  } else if (!mayRead()) {
    return nullptr;
  }
  // What the opener leaves behind: the split name, the loaded file and the
  // source's name.
  sh->rowPipe = 0;
  if (!finadiv(name.c_str(), &sh->fina)) return nullptr;
  std::snprintf(sh->fina.full, sizeof sh->fina.full, "%s", library->full.c_str());
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", library->source.c_str());
  sh->gbfiln = library->bytes;
  sh->gbfinl = library->lines;
  return library;
}

// The rows into SITES, or the count with number; 1, or 0 after an error.
int finish(Scan* s) {
  if (s->number) {
    setSettingInteger("i_out", s->counted);
    if (!s->counted && settingOn("l_info")) wrou(" Info> nothing has been found\n");
    return 1;
  }
  const int n = static_cast<int>(s->acs.size());
  if (!n) {
    setSettingInteger("i_out", 0);
    if (settingOn("l_info")) wrou(" Info> nothing has been found\n");
    return 1;
  }
  std::vector<const char*> ac, de;
  for (int i = 0; i < n; i++) {
    ac.push_back(s->acs[static_cast<size_t>(i)].c_str());
    de.push_back(s->des[static_cast<size_t>(i)].c_str());
  }
  if (mkSitesTable(n, ac.data(), de.data(), s->from.data(), s->to.data(), s->score.data(), "site", s->mute))
    return 1;
  return wrer("cannot make the site table");
}

// The arguments; 0 after [1260] or [1261].
int takeArguments(Scan* s) {
  s->seq = findSequenceWord();
  if (!s->seq) s->seq = firstNamedSequence();
  if (const S_CMWD* w = gecmnu()) s->threshold = w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
  if (settingOn("l_bug")) wrou(" find prosite> thres. score =%f\n", s->threshold);
  s->maxRows = gecmii(static_cast<int>(settingInteger("mnSolutions", 50)));
  s->mute = gecmop(cm_mute);
  s->number = gecmop(cm_number);
  s->shown = !s->mute && settingOn("l_warn");
  const char* file = gecmst(nullptr);
  s->file = file ? file : settingText("s_prositeDat");
  if (!s->seq) return wrer("[1260] specify sequence to scan against prosite patterns");
  if (s->maxRows < 1) return wrer("[1261] Maximal number of solutions should be at least 1");
  return 1;
}

}  // namespace findprosite

int vkFindProsite() {
  using namespace findprosite;
  Scan s;
  if (!takeArguments(&s)) return 0;
  const bool named = std::strcmp(s.file.c_str(), settingText("s_prositeDat")) != 0;
  if (const prositecache::PatternLibrary* library = keptLibrary(s.file, !named)) {
    const std::string shown = rdtext::shownFile(s.file.c_str());
    if (!scanRecords(&s, *library) || !finish(&s)) return bclose(rdtext::kCloseError, kScanFailed, shown.c_str());
    return bclose(0, " Info> %d prosite patterns scanned from %s", s.entries, shown.c_str());
  }
  const bool plain = plainFile(s.file);
  bool opened;
  if (named) {
    opened = vkuopen(0, s.file.c_str(), nullptr, nullptr, nullptr, "prosite file") != nullptr;
  } else {
    // The setting names the engine's own data file, which page input
    // cannot change.
    PageOwnDataRead own;
    opened = vkuopen(0, s.file.c_str(), nullptr, nullptr, nullptr, "prosite file") != nullptr;
  }
  if (!opened) return 0;
  // A plain file read to its end is kept while it stays as it is now.
  prositecache::PatternLibrary library;
  const bool keep = plain && prositecache::stampOf(sh->fina.full, &library.stamp) &&
                    prositecache::settled(library.stamp);
  if (keep) {
    library.name = s.file;
    library.own = !named;
    library.directory = prositecache::workingDirectory();
    library.full = sh->fina.full;
    library.source = sh->gbfina;
    library.bytes = sh->gbfiln;
    library.lines = sh->gbfinl;
    s.records = &library.records;
  }
  const std::string shown = rdtext::shownFile(s.file.c_str());
  if (!scanLines(&s)) return bclose(rdtext::kCloseError, kScanFailed, shown.c_str());
  if (keep && !s.full) {
    library.entries = s.entries;
    s.records = nullptr;
    prositecache::keepPatterns(std::move(library));
  }
  if (!finish(&s)) return bclose(rdtext::kCloseError, kScanFailed, shown.c_str());
  return bclose(0, " Info> %d prosite patterns scanned from %s", s.entries, shown.c_str());
}
