// The predictor's training file: the file name, line reading, the residue
// and state codes, field splitting, the section readers and the
// normalisation of the pair matrices.
#include "engine/sequence/analysis/predict/prdtrain.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/shell/interp/vkshell.h"

// Loads the training file into the call's tables. ReadTrainData opens it, and readSections runs
// the section readers on that one stream: database, four pair matrices, window cube, thresholds,
// reliability table. Each reader starts where the one before stopped, so neither their order nor
// the lines one consumes can change alone. A reader returns 0 on failure and ReadTrainData adds
// the phase; the pair matrices are scaled once all sections are in. SplitString and ReadThresholds
// hold static data that outlives a call.
const char AMINOACIDS[] = "ARNDCQEGHILKMFPSTWYVXZB";
// The index of a letter is its state code: H 0, E 1, C 2.
const char STRUCTURES[] = "HEC";

namespace prdtrain {

enum {
  SHORT_LINE = 1024,   // line buffer of the matrix, cube and threshold sections
  LONG_LINE = 10000,   // line buffer of the database and reliability sections
  MAX_FIELDS = 32,     // fields looked at on one line (a count above 20 is enough)
  NO_RESIDUE = 20      // the code of a line feed: never used as an index
};

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
  FILE* f = prdErrorStream();
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fflush(f);
}

// One physical line into buf (at most room - 1 characters, the rest of a
// longer line is dropped); 0 at the end of the file.
int readLine(FILE* f, char* buf, int room) {
  if (!std::fgets(buf, room, f)) return 0;
  size_t n = std::strlen(buf);
  // A full buffer without a line feed means the line goes on. Its remainder is read away, else the
  // next call would take it for a new line.
  if (n + 1 == static_cast<size_t>(room) && buf[n - 1] != '\n') {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return 1;
}

// Length of a line without its line end.
int textLength(const char* s) {
  int n = static_cast<int>(std::strlen(s));
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) n--;
  return n;
}

// The next data line of a split section: '#' lines and lines without
// fields skipped; the number of fields (at most max), or -1 at the end.
int nextDataLine(FILE* f, char* buf, char** fields, int max) {
  // '#' counts only in the first column. The fields point into SplitString's buffer, so they must
  // be used before the next line is split.
  while (readLine(f, buf, SHORT_LINE)) {
    if (buf[0] == '#') continue;
    int n = SplitString(buf, fields, max);
    if (n > 0) return n;
  }
  return -1;
}

// Reads 20 fields unchecked; the callers test the count first.
void readRow(char** fields, float* row) {
  for (int c = 0; c < PRD_RESIDUES; c++) row[c] = static_cast<float>(std::strtod(fields[c], nullptr));
}

// The entry being assembled from NM, SQ and SS lines.
struct Pending {
  char* name = nullptr;
  int* seq = nullptr;
  int length = 0;
  // Nothing calls this automatically: ReadDatabase does so at its end, and nulls the pointers
  // itself once the tables own them, so they are not freed twice.
  void release() {
    prdFree(name);
    prdFree(seq);
    name = nullptr;
    seq = nullptr;
    length = 0;
  }
};

// The values follow the line order within an entry, so (last + 1) % 3 is the kind expected next;
// OTHER stays outside that cycle.
enum { NM = 0, SQ = 1, SS = 2, OTHER = 3 };

int lineKind(const char* line) {
  if (!std::strncmp(line, "NM", 2)) return NM;
  if (!std::strncmp(line, "SQ", 2)) return SQ;
  if (!std::strncmp(line, "SS", 2)) return SS;
  return OTHER;
}

}  // namespace prdtrain

// A given trainPath wins. Otherwise the directory is PRE_DIR or the current one, and dsspTrain
// picks the file name. snprintf cuts a path longer than room.
void prdTrainPath(const PrdOptions* cmd, char* path, size_t room) {
  if (cmd->trainPath[0]) {
    std::snprintf(path, room, "%s", cmd->trainPath);
    return;
  }
  const char* dir = std::getenv("PRE_DIR");
  std::snprintf(path, room, "%s/%s", dir ? dir : ".", cmd->dsspTrain ? "dssp.dat" : "stride.dat");
}

// Accepts either case. Returns 0 at the first unknown letter after printing it; codes is then
// filled only up to that place.
int Char2Int(const char* text, int* codes, int n) {
  for (int i = 0; i < n; i++) {
    int c = std::toupper(static_cast<unsigned char>(text[i]));
    // strchr also finds the terminator, so a zero character would get a code past the letters; the
    // test on c rules that out.
    const char* at = c ? std::strchr(AMINOACIDS, c) : nullptr;
    if (c == '\n') {
      codes[i] = prdtrain::NO_RESIDUE;
      continue;
    }
    if (!at) {
      FILE* f = prdOutput();
      std::fprintf(f, "\n\a Error> illegal aminoacid symbol \"%c\" in \"%.*s\"\n", text[i], n, text);
      std::fflush(f);
      return 0;
    }
    int code = static_cast<int>(at - AMINOACIDS);
    // X, Z and B lie at 20 to 22 in AMINOACIDS, beyond the 20 x 20 tables, so they take the codes
    // of G, Q and N: "AXB" becomes 0, 7, 2.
    codes[i] = c == 'X' ? 7 : c == 'Z' ? 5 : c == 'B' ? 2 : code;
  }
  return 1;
}

// '_' is read as coil, so "H_E" gives 0, 2, 1. Another letter returns 0 without a message, unlike
// in Char2Int; ReadDatabase reports it.
int Str2Int(const char* text, int* codes, int n) {
  for (int i = 0; i < n; i++) {
    int c = std::toupper(static_cast<unsigned char>(text[i]));
    if (c == '_') c = 'C';
    const char* at = c ? std::strchr(STRUCTURES, c) : nullptr;
    if (!at) return 0;
    codes[i] = static_cast<int>(at - STRUCTURES);
  }
  return 1;
}

// Splits a copy, so text stays as it is. The copy is static: the fields hold until the next call
// overwrites them, and two threads must not split at once.
int SplitString(const char* text, char** fields, int max) {
  // Large enough for the longest line the readers take, so that a
  // reliability line is split whole.
  static char buffer[prdtrain::LONG_LINE + 1];
  size_t n = std::strlen(text);
  if (n < 2 || max <= 0) return 0;
  n -= 1;  // the line end
  // The buffer has one character more than this limit, so the terminator still fits.
  if (n > prdtrain::LONG_LINE) n = prdtrain::LONG_LINE;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return prdSplitInPlace(buffer, fields, max);
}

// Writes terminators into line and points the fields into it, so they live only as long as line.
// "1 2 3" with max 2 gives "1" and "2", the second one still terminated.
int prdSplitInPlace(char* line, char** fields, int max) {
  int count = 0;
  char* p = line;
  while (count < max) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    fields[count++] = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    *p++ = 0;
  }
  return count;
}

namespace prdtrain {

// Goes over every slot, not just the first nStr, so each must be null or owned by the table.
void freeEntries(PrdTrain* train) {
  for (int i = 0; i < PRD_MAX_ENTRIES; i++) {
    prdFree(train->NmDb[i]);
    prdFree(train->SeqDb[i]);
    prdFree(train->StrDb[i]);
    train->NmDb[i] = nullptr;
    train->SeqDb[i] = nullptr;
    train->StrDb[i] = nullptr;
    train->lenDb[i] = 0;
  }
  train->nStr = 0;
}

}  // namespace prdtrain

// Frees the tables but not the PrdTrain itself, which is left empty and can be filled again.
void prdFreeTrainTables(PrdTrain* train) {
  prdtrain::freeEntries(train);
  prdFree(train->Rel);
  train->Rel = nullptr;
  train->nRel = 0;
}

// Collects NM and SQ lines in entry and stores it when its SS line arrives. There are two grades
// of failure: ok = 0 for an illegal residue, which Char2Int has printed and which keeps the
// entries read so far, and ok = -1 for wrong line order or states, which empties the database and
// reports 3098.
int ReadDatabase(FILE* f, const char* path, PrdTrain* train) {
  prdtrain::freeEntries(train);
  char* line = static_cast<char*>(ckalloc(prdtrain::LONG_LINE));
  prdtrain::Pending entry;
  int seen = 0, completed = 0, last = prdtrain::SS, ok = 1;
  while (ok && prdtrain::readLine(f, line, prdtrain::LONG_LINE)) {
    int kind = prdtrain::lineKind(line);
    if (kind == prdtrain::OTHER) {
      // Foreign lines before the first entry are skipped. The first one after it ends the section
      // and is consumed, so the matrix reader starts on the line that follows.
      if (seen) break;
      continue;
    }
    seen = 1;
    // After the first entry the lines come as NM, SQ, SS.
    if (completed && kind != (last + 1) % 3) {
      ok = -1;
      break;
    }
    last = kind;
    int full = static_cast<int>(std::strlen(line));
    // The text begins at the fourth character, after the two-letter mark and one separator; a
    // shorter line counts as empty.
    const char* text = full > 3 ? line + 3 : "";
    int n = prdtrain::textLength(text);
    if (kind == prdtrain::NM) {
      prdFree(entry.name);
      entry.name = prdStrdup(text, n);
    } else if (kind == prdtrain::SQ) {
      prdFree(entry.seq);
      entry.seq = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(n)));
      entry.length = n;
      if (!Char2Int(text, entry.seq, n)) ok = 0;
    } else {
      // The states complete the entry: one per residue.
      if (n != entry.length) {
        // SeqDb and StrDb share one length in lenDb, so a state line of another length cannot be
        // stored.
        ok = -1;
        break;
      }
      int* states = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(n)));
      if (!Str2Int(text, states, n)) {
        prdFree(states);
        ok = -1;
        break;
      }
      completed++;
      if (train->nStr < PRD_MAX_ENTRIES) {
        int k = train->nStr++;
        // The tables take over name and residues; the nulls below keep release from freeing them.
        // A missing name becomes an empty text, missing residues a one-element block with length
        // 0.
        train->NmDb[k] = entry.name ? entry.name : prdStrdup("", 0);
        train->SeqDb[k] = entry.seq ? entry.seq : static_cast<int*>(ckalloc(sizeof(int)));
        train->StrDb[k] = states;
        train->lenDb[k] = entry.length;
        entry.name = nullptr;
        entry.seq = nullptr;
        entry.length = 0;
      } else {
        prdFree(states);  // the tables are full: the entry is skipped
        entry.release();
      }
    }
  }
  // Frees an entry that never got its SS line; at the end of the section such a rest is dropped
  // without an error.
  entry.release();
  prdFree(line);
  if (ok < 0) {
    prdtrain::freeEntries(train);
    prdtrain::report("[3098] reading %s\n", path);
    return 0;
  }
  return ok;
}

// Takes 20 data lines as rows 0 to 19. Fields after the twentieth are not looked at; a short row
// gives 3096, the end of the file 3095.
int ReadProp(FILE* f, const char* path, float** m) {
  char line[prdtrain::SHORT_LINE];
  char* fields[prdtrain::MAX_FIELDS];
  for (int r = 0; r < PRD_RESIDUES; r++) {
    int n = prdtrain::nextDataLine(f, line, fields, PRD_RESIDUES);
    if (n < 0) {
      prdtrain::report("[3095] reading %s\n", path);
      return 0;
    }
    if (n < PRD_RESIDUES) {
      prdtrain::report("[3096] reading %s\n", path);
      return 0;
    }
    prdtrain::readRow(fields, m[r]);
  }
  return 1;
}

int ReadMbr(FILE* f, const char* path, float*** cube) {
  char line[prdtrain::SHORT_LINE];
  char* fields[prdtrain::MAX_FIELDS];
  for (int k = 0; k < PRD_WINDOW * PRD_RESIDUES; k++) {
    int n = prdtrain::nextDataLine(f, line, fields, PRD_RESIDUES);
    if (n < 0) {
      prdtrain::report("[3097] reading %s\n", path);
      return 0;
    }
    // A short row goes to die here, whereas ReadProp reports one and returns 0.
    if (n < PRD_RESIDUES) die("reading %s\n", path);
    // k runs over all 260 rows of the cube: k = 45 fills row 5 of window position 2.
    prdtrain::readRow(fields, cube[k / PRD_RESIDUES][k % PRD_RESIDUES]);
  }
  return 1;
}

int ReadThresholds(FILE* f, const char* path, PrdTrain* train) {
  char line[prdtrain::SHORT_LINE];
  char* fields[prdtrain::MAX_FIELDS];
  // The threshold values stay from call to call: a set the file does not
  // give keeps the values it had (0 at first use).
  static float kept[2][PRD_THRESHOLDS];
  float* sets[2] = {train->ThresholdsM, train->ThresholdsS};
  for (int k = 0; k < 2; k++) std::memcpy(sets[k], kept[k], sizeof kept[k]);
  for (int k = 0; k < 2; k++) {
    int n = prdtrain::nextDataLine(f, line, fields, prdtrain::MAX_FIELDS);
    // The end of the file is no error: the sets not reached keep what was copied from kept.
    if (n < 0) return 1;
    // Up to 32 fields are counted, so a line with too many values is rejected as well as one with
    // too few.
    if (n != PRD_THRESHOLDS) {
      prdtrain::report("[3099] reading %s\n", path);
      return 0;
    }
    for (int i = 0; i < PRD_THRESHOLDS; i++) sets[k][i] = static_cast<float>(std::strtod(fields[i], nullptr));
    // Saved set by set, so the first set carries over to later calls even when the second one
    // fails.
    std::memcpy(kept[k], sets[k], sizeof kept[k]);
  }
  return 1;
}

// Loads only the lines of the current mode, RS or RM, and skips the rest. Finding none is no
// failure: Rel stays null and nRel 0, so nRel has to be checked before Rel is read.
int ReadRel(FILE* f, const char* path, PrdTrain* train, int singleSeq) {
  prdFree(train->Rel);
  train->Rel = nullptr;
  train->nRel = 0;
  const char* mark = singleSeq ? "RS" : "RM";
  char* line = static_cast<char*>(ckalloc(prdtrain::LONG_LINE));
  char* fields[PRD_REL_VALUES];
  int room = 0, ok = 1;
  while (train->nRel < PRD_MAX_REL && prdtrain::readLine(f, line, prdtrain::LONG_LINE)) {
    if (std::strncmp(line, mark, 2)) continue;
    const char* text = std::strlen(line) > 3 ? line + 3 : "";
    if (SplitString(text, fields, PRD_REL_VALUES) < PRD_REL_VALUES) {
      prdtrain::report("[3100] reading %s\n", path);
      ok = 0;
      break;
    }
    if (train->nRel == room) {
      // Room doubles from 256 to 65536 and then goes to 78125 rather than 131072, the same cap as
      // in the loop condition.
      room = room ? (room * 2 < PRD_MAX_REL ? room * 2 : PRD_MAX_REL) : 256;
      train->Rel = static_cast<float(*)[PRD_REL_VALUES]>(
          myrealloc(train->Rel, sizeof(float) * PRD_REL_VALUES * static_cast<size_t>(room)));
    }
    // Taken after the growth above, because reallocation may move the block.
    float* entry = train->Rel[train->nRel++];
    for (int i = 0; i < PRD_REL_VALUES; i++) entry[i] = static_cast<float>(std::strtod(fields[i], nullptr));
  }
  prdFree(line);
  return ok;
}

// The floor of 0.0005 keeps zero and negative values from giving minus infinity or NaN, so no
// result is below about -7.6. With >= a NaN fails the test and takes the floor too.
void LnMat(float** m) {
  for (int r = 0; r < PRD_RESIDUES; r++)
    for (int c = 0; c < PRD_RESIDUES; c++) m[r][c] = std::log(m[r][c] >= 0.0005f ? m[r][c] : 0.0005f);  // NaN too
}

// Clamps each value to low ... high and maps that range linearly to 0 ... 1. high must be greater
// than low, or the division has no meaning.
void NormalizeMatrixArtif(float** m, float low, float high) {
  for (int r = 0; r < PRD_RESIDUES; r++)
    for (int c = 0; c < PRD_RESIDUES; c++) {
      float v = m[r][c] < low ? low : m[r][c] > high ? high : m[r][c];
      m[r][c] = (v - low) / (high - low);
    }
}

// Works in place and must run once per loading, since a second pass would take logarithms of
// scaled values. For 0.01 the logarithm is -4.605: a bridge matrix gets 3.395 / 5.5 = 0.617, Alpha
// 3.395 / 8 = 0.424. Bridge values from about 0.082 upwards all become 1.
void Normalize(PrdCall* call) {
  for (float** m : {call->Bridge1, call->Bridge2, call->Bridge3, call->Alpha}) LnMat(m);
  for (float** m : {call->Bridge1, call->Bridge2, call->Bridge3}) NormalizeMatrixArtif(m, -8.0f, -2.5f);
  NormalizeMatrixArtif(call->Alpha, -8.0f, 0.0f);
}

namespace prdtrain {

// The sections in file order; the index is the phase of "[3094]".
int readSections(FILE* f, const char* path, PrdCall* call, int* phase) {
  PrdTrain* t = call->train;
  // Without options the entries for homologues (RM) are read.
  int single = call->cmd ? call->cmd->singleSeq : 0;
  *phase = 0;
  if (!ReadDatabase(f, path, t)) return 0;
  // ReadProp checks no matrix name, so this order alone decides which rows land in which matrix;
  // the phases are 1 to 4.
  float** matrices[] = {call->Bridge1, call->Bridge2, call->Bridge3, call->Alpha};
  for (float** m : matrices) {
    ++*phase;
    if (!ReadProp(f, path, m)) return 0;
  }
  *phase = 5;
  if (!ReadMbr(f, path, call->MbrMat)) return 0;
  *phase = 6;
  if (!ReadThresholds(f, path, t)) return 0;
  *phase = 7;
  return ReadRel(f, path, t, single);
}

}  // namespace prdtrain

// call->train is made on first use and reused later. After a failed section it stays allocated,
// perhaps partly filled, and the pair matrices are left unscaled.
int ReadTrainData(PrdCall* call) {
  char path[2 * PRD_PATH];
  PrdOptions none;
  // Zeroed options serve a call without cmd: the path becomes stride.dat in PRE_DIR or the current
  // directory.
  std::memset(&none, 0, sizeof none);
  prdTrainPath(call->cmd ? call->cmd : &none, path, sizeof path);
  FILE* f = std::fopen(path, "r");
  if (!f) {
    prdtrain::report("[3093] Can not open %s\n", path);
    return 0;
  }
  if (!call->train) {
    call->train = static_cast<PrdTrain*>(ckalloc(sizeof(PrdTrain)));
    // ReadDatabase begins by freeing every slot, so the pointers must be null before the first
    // read.
    std::memset(call->train, 0, sizeof(PrdTrain));
  }
  int phase = 0, ok = 0;
  try {
    ok = prdtrain::readSections(f, path, call, &phase);
  } catch (const PrdFatal&) {
    // A FILE* is not closed by unwinding, so it is closed here before the exception goes on to the
    // caller.
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  if (!ok) {
    prdtrain::report("[3094] reading %s, phase %d\n", path, phase);
    return 0;
  }
  Normalize(call);
  return 1;
}
