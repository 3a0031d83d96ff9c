// The common course of the text-database index writers: the description
// of the database (table or file name), its checks, the line reader over
// the data file, the entry scan and the index file's header, records and
// data sections. Each writer supplies its catalogue, messages and the
// fields of one entry.
#ifndef VKB_ENGINE_PROJECTFILE_INXLAYOUT_H
#define VKB_ENGINE_PROJECTFILE_INXLAYOUT_H

#include <cstdio>
#include <string>
#include <vector>

struct S_VATB;

namespace inx {

// One field code: its descriptor type and width, whether entry records
// hold its (offset, length) pair and whether it has a data section;
// lengthOnly: the records hold its length alone.
struct Field {
  const char* code;
  int type, width;
  bool pair, data;
  bool lengthOnly = false;
};

// A writer's messages, in the order of the checks.
struct Messages {
  const char *dir, *ext, *fi, *fd, *nfi, *empty, *unknown, *twice, *notFound, *tooMany, *create, *size;
};

// A writer: its field catalogue in file order, the fields indexed when the
// description names none (null: an empty list is an error) and whether
// the description must have "fd"; versioned: heavy indexes carry the
// version word and 64-bit file sizes. A writer without a catalogue takes
// the names of "fd" as they are (Job::names) and builds the job's own
// fields from them. slot: scratch bytes each entry start takes.
struct Writer {
  const Field* catalogue;
  int nCatalogue;
  const char* const* defaults;
  int nDefaults;
  bool needFd;
  bool versioned;
  const Messages* m;
  int slot = 4;
};

// The database being indexed.
struct Job {
  const Writer* w = nullptr;
  std::string table;                // the description table's name, or ""
  std::string dir, fi, ext, data;   // data = dir + fi + ext
  std::vector<int> selected;        // catalogue indexes, ascending
  std::vector<std::string> names;   // "fd" as given, for a writer without a catalogue
  std::vector<Field> own;           // that writer's fields, codes pointing into names
  std::vector<long long> starts;    // entry starts, then the end of the last
  bool heavy = false;
  long long capacity = 0;           // entries the offset table may hold
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::string index;                // the index file's path
  int n() const { return starts.empty() ? 0 : static_cast<int>(starts.size()) - 1; }
  long long length(int k) const { return starts[k + 1] - starts[k]; }
  bool has(int field) const;
  // Field k of the writer's catalogue, or of the job's own fields.
  const Field& field(int k) const { return w->catalogue ? w->catalogue[k] : own[k]; }
  int nFields() const { return w->catalogue ? w->nCatalogue : static_cast<int>(own.size()); }
};

// A line of the data file: its offset in the file, its length
// as read (line end included), whether it ended with a line feed, and its
// first 4095 bytes as a text (n bytes).
struct Line {
  long long at, len;
  bool lf;
  const char* t;
  size_t n;
};

// Buffered reading of the data file by lines.
struct Reader {
  FILE* f;
  std::vector<char> b;
  size_t p = 0, e = 0;
  long long off = 0;  // file offset of the next byte
  char t[4096];
  explicit Reader(FILE* file) : f(file), b(1 << 16) {}
  // The next line, ending at stop at the latest (-1: anywhere); false at
  // the end of the file or at stop.
  bool next(Line* l, long long stop);
  // Continue reading at offset `to` of the file.
  bool seek(long long to);
};

// What one entry gives each catalogue field: the record's (offset,
// length), the signature words (w0 also an integer's bits), the byte and
// the real of the data sections.
struct Values {
  std::vector<long long> off, len;
  std::vector<unsigned> w0, w1;
  std::vector<unsigned char> byte;
  std::vector<float> real;
  explicit Values(int n) : off(n), len(n), w0(n), w1(n), byte(n), real(n) {}
  void clear();
};

// Collects the description from the table, or from the data file name,
// and checks it. 1, or 0 after the writer's message.
int describe(Job* job, S_VATB* table, const char* data);
// Opens the data file through the read gate and takes the capacity. 1, or
// 0 after the message.
int openData(Job* job);
// Scans the data file for entry starts (isStart on each line); interrupt
// tested after each start when `interruptible`; onLong, when given, gets
// the length of every line longer than the 4095 bytes a line keeps. 1, 0
// after "too many entries" (reported) or -1 after an interrupt.
int scan(Job* job, bool (*isStart)(const Line&), bool interruptible, void (*onLong)(const Job&, long long) = nullptr);
// Scans a file whose entries end at lines of their own (isEnd): entry 0
// starts at 0 and each next one after an end line; text after the last end
// line is no entry. 1, or 0 after "too many entries" (reported).
int scanEnds(Job* job, bool (*isEnd)(const Line&));
// The index path from the given name (or fallback): its directory and base
// name with ".inx".
std::string indexPath(const char* given, const std::string& fallback);
// Creates the index file and writes the header with the data file's size.
// 1, or 0 after the writer's message (the files are closed).
int writeHeader(Job* job);
// The records and data sections: entry k's fields come from
// fields(job, reader, k, cut, values), the reader at the entry's start and
// cut the number of its bytes that may be read (65535 for a long entry in
// normal mode). progress, when given, is called after each record, and the
// interrupt is tested there when `interruptible`. 1, or -1 after an
// interrupt.
int writeBody(Job* job, void (*fields)(Job&, Reader&, int, long long, Values*), bool interruptible,
              void (*progress)(int, int));
// Header, body and closing lines of a scanned job with its index path: the
// field lines under l_info, then `created` (index path, field count,
// plural); i_out becomes the entry count. 1, or 0 after a message or an
// interrupt (cleared).
int finish(Job& job, void (*fields)(Job&, Reader&, int, long long, Values*), bool interruptible,
           void (*progress)(int, int), const char* created);
// Closes both files.
void closeAll(Job* job);
// "s have been" or " has been" for the closing lines.
const char* plural(int n);
// Text with trailing spaces, tabs, line feeds and carriage returns left out.
size_t trimmed(const char* t, size_t n);
// The signatures of n bytes of text with trailing blanks cut: 32 bits, and
// 64 bits as two words (word 0: bits 0 to 31).
unsigned sig32(const char* t, size_t n);
void sig64(const char* t, size_t n, unsigned* words);

}  // namespace inx

#endif
