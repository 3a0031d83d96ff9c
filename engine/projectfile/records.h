// The records of a project: the one record reader rdBinaryVar and writer
// wrBinaryVar, which switch on the record kind, the frame reader of nested
// records, and what the kind families share (their context, the checked
// cursor over a record's bytes, the growing big-endian output).
#ifndef VKB_ENGINE_PROJECTFILE_RECORDS_H
#define VKB_ENGINE_PROJECTFILE_RECORDS_H

#include <string>

struct S_VKBNFILE;
struct S_VKDIRENTRY;
struct S_VAPTAY;
struct S_OB_;
struct BinCursor;

// Read options of one record.
enum : unsigned long long {
  RB_APPEND = 0x1ULL,
  RB_HTML = 0x80ULL,
  RB_SYSTEM = 0x100ULL,  // records of system variables are accepted
  RB_WHOLE = 0x200ULL,
  RB_EDIT = 1ULL << 42,
  RB_NOCHECK = 1ULL << 53
};

// Reads one top-level record. Returns what it filled (a variable record,
// session state or a non-null token), or null when the record was refused,
// skipped or damaged; a damaged record leaves the shell as it was.
void* rdBinaryVar(S_VKBNFILE* f, S_VKDIRENTRY* entry, int* kindOut, unsigned long long options,
                  S_VAPTAY* target);

// The frame reader of records nested in an owner's body (a table's
// columns and headers, an alignment's sequences): int32 kind, the name (a
// text field from format 16, else 31 bytes), the body. It binds only
// "<owner>.<member>" records: of the table member kinds
// (tableMemberKind) in a table, of kinds 12 to 17 and 22/23 in an
// alignment; never an existing system variable unless systemTable (the
// columns of the system table being restored), and a nested record never
// holds records of its own. kindOut receives the kind read. The record, or
// null (the cursor fails when the bytes were damaged).
void* rdNestedRecord(BinCursor& c, const S_VKBNFILE* f, const char* owner, int inAlignment,
                     int systemTable, unsigned long long options, int* kindOut);

// The kinds a table holds as nested records: the plain values integer,
// real, string, logical and matrix (headers only) and the integer, real,
// string and object arrays (columns and headers); either code of a kind.
int tableMemberKind(int kind, int column);
// Measures the body of a nested record of a table member kind at the
// cursor without storing it, and moves past it: the cursor fails for a
// damaged body. *count receives the elements of an array kind (0 else).
int measureNestedBody(BinCursor& c, const S_VKBNFILE* f, int kind, int* count);

// Writes one record at the container's position; the bytes of its body
// (nested records: with their frame), or 0 on failure. kind: the variable
// code, 50/51 for named selections, 43-54 for the session kinds. top: a
// directory entry is added and the directory offset moves past the record.
long wrBinaryVar(int kind, void* variable, S_VKBNFILE* f, int top, S_OB_* object, int embed,
                 S_OB_** objects, int mode, unsigned long long objectFlags);

// The molecular-object records (kinds 37 and 39,
// engine/projectfile/projwrite_objects.cpp): the one object given, or the
// objects marked in the selection's slot, one record and entry each. The
// bytes written (1 when the slot marks no object), 0 on failure.
long wrObjectRecords(int kind, const void* selection, S_VKBNFILE* f, S_OB_* object, int mode,
                     unsigned long long objectFlags);

// ---- shared by the kind families (engine/projectfile/*records.cpp)

// The container a record comes from and how it is framed.
struct PlacedElements;
struct S_RECCTX {
  const S_VKBNFILE* f;
  unsigned entryFlags;  // 0 for nested records
  int nested;
  // The elements of a big array record, read already (the cursor holds
  // the record without them); null for the others.
  PlacedElements* placed = nullptr;
};
// Big-endian output of one record body.
struct RecOut {
  std::string b;
  void u1(int v) { b += static_cast<char>(v); }
  void be(unsigned long long v, int n) {
    for (int i = n - 1; i >= 0; i--) b += static_cast<char>(v >> (8 * i));
  }
  void i2(int v) { be(static_cast<unsigned short>(v), 2); }
  void i4(long long v) { be(static_cast<unsigned int>(v), 4); }
  void i8(long long v) { be(static_cast<unsigned long long>(v), 8); }
  void f4(float v);
  void f8(double v);
  // n elements at once (arrays).
  void i4s(const int* p, int n);
  void f8s(const double* p, int n);
  // A text field: n counts the NUL; null gives n = 0.
  void text(const char* s);
};
// A text field at the cursor: false for an absent text (n = 0); a failed
// cursor for a negative n or one past the end.
bool readText(BinCursor& c, std::string* out);

// The variable record named name of variable code v that a family reader
// fills: the existing record (*created 0) or a new one (*created 1, which
// the reader deletes with dtAll when its body fails); null when the name
// is refused (empty, protected, of another kind, a setting a page may not
// set), with the warning that belongs.
void* bindRecordVariable(const char* name, int v, unsigned long long options, int* created);
// A nested record of one of the plain kinds at the end of o: its frame
// (int32 kind, the name as a text field) and its body. 0 for a kind
// without a plain body.
int nestedRecordBytes(RecOut& o, int kind, const void* variable, int mode);
// " Warning> record '%s' is damaged: skipped" (with l_warn).
void recordDamaged(const char* name);

// The writer's version text compares at least as new as v (byte-wise).
int writerAtLeast(const S_VKBNFILE* f, const char* v);

// The session kinds (engine/projectfile/sessionrecords.cpp): the body read
// from the cursor; null when the record failed.
void* rdSessionRecord(BinCursor& c, const S_RECCTX& x, int kind, unsigned long long options);
int wrSessionRecord(RecOut& o, int kind, void* caller, int embed, unsigned* entryFlags,
                    const char** entryName);

// The settings record's password: scrambled under the string setting
// s_projectKey (built-in value VKB_PROJECT_KEY, 11 characters); the wait
// before a password given in advance is checked goes through the sleeper,
// which tests replace.
extern const char VKB_PROJECT_KEY[];
std::string projectScramblingKey();
extern void (*projectPasswordSleep)(int seconds);

#endif
