// The project container: a 48-byte big-endian header, the records, and a
// directory of 48-byte entries after the last record. Opening on a file, a
// remote address or the engine's input buffer; reading and writing header
// and directory; byte access through a descriptor or a memory buffer; the
// lookups of entries by name and kind; and the checked loading of one
// record's bytes that every record reader starts from.
#ifndef VKB_ENGINE_PROJECTFILE_CONTAINER_H
#define VKB_ENGINE_PROJECTFILE_CONTAINER_H

#include <string>

enum {
  VKB_MAGIC = 0x03C11BEA,         // an ordinary project
  VKB_MAGIC_LOCKED = 0x03C11BEB,  // a project that carries a lock password
  VKB_FORMAT = 16,                // format version of every file written
  VKB_HEADER_SIZE = 48,
  VKB_ENTRY_SIZE = 48,
  VKB_ENTRY_NAME = 31,
  VKB_DIR_GROWTH = 32
};

// Entry flags of this subsystem.
enum {
  DE_SKIP = 0x02,       // passed over by a whole read
  DE_FULL_NAME = 0x10,  // the full name follows the record
  DE_EXT1 = 0x20,       // kind-specific extensions
  DE_EXT2 = 0x40,
  DE_EXT3 = 0x80,
  DE_LOW_FLAGS = 0x0f,  // the variable's own low flag bits
  DE_FLAG8 = 0x8000     // the variable has flag 0x8000000
};

// One directory entry in memory; the name kept NUL-terminated.
struct S_VKDIRENTRY {
  char name[VKB_ENTRY_NAME + 1];
  unsigned short flags;
  int size;
  short kind;
  int offset;
};

// One open container, owned by the caller.
struct S_VKBNFILE {
  unsigned int magic;
  short version;
  int nEntries;
  int dirOffset;
  char vekVersion[9];
  char user[16];
  S_VKDIRENTRY* dir_list;
  int capacity;
  int fd;                 // 0: none
  char* buffer;           // memory source, or null
  long long bufferSize;
  long long position;
  char* name;             // copy of the name opened, owned
  unsigned char inputBuffer;  // opened on "INTERNAL_BUFFER"
};

extern const char VKB_INTERNAL_BUFFER[];  // "INTERNAL_BUFFER"

// The writer's version text: VEKversion cut at the first blank or '/' and
// at 8 characters.
void vkbVersionText(char out[9]);

// Opens the container (open(2) flags: 0 read, 66 append, 578 new file) and
// reads header and directory; extra bit 60 loads the whole file into memory
// first. 1, or 0 (after a message where one belongs).
int binopenEx(const char* name, int flags, S_VKBNFILE* f, unsigned long long extra);
int binopen(const char* name, int flags, S_VKBNFILE* f);
// Writes header and directory when writeBack is 1 and there is a
// descriptor, closes it and frees what the container owns. The engine's
// input buffer is not freed: the shell's pointers to it are cleared.
void binclose(S_VKBNFILE* f, int writeBack);
// The user name of an open container's header.
const char* binUserName(const S_VKBNFILE* f);

int rdBnHeader(S_VKBNFILE* f, int create);
int wrBnHeader(S_VKBNFILE* f);
int rdBnDir(S_VKBNFILE* f);
int wrBnDir(S_VKBNFILE* f);
int addDirEntry(int kind, const char* name, S_VKBNFILE* f, int offset, int size, int flags);

long long rdbin(S_VKBNFILE* f, void* to, long long n);
long long lseekbin(S_VKBNFILE* f, long long offset, int whence);
// Appends n bytes at the current position of a container with a
// descriptor; 1 when all were written.
int wrbin(S_VKBNFILE* f, const void* from, long long n);

S_VKDIRENTRY* dirByName(S_VKBNFILE* f, const char* name);
S_VKDIRENTRY* findDirByType(S_VKBNFILE* f, int kind);
// The command word (keyword text) of the type vocabulary for kinds 6-41.
const char* kindWord(int kind);
S_VKDIRENTRY* dirByType(S_VKBNFILE* f, const char* word, S_VKDIRENTRY* after);
S_VKDIRENTRY* dirByNameAndType(S_VKBNFILE* f, const char* name, const char* word);

int contains_name(const char* name, const char* const* list);
unsigned int otherEndian(unsigned int value);
int STRLEN2(const char* text);

// The bytes that records may occupy: up to the directory and the end of
// the source. -1 when unknown (a descriptor that cannot be measured).
long long recordLimit(S_VKBNFILE* f);
// Loads the n bytes at offset into out when they lie inside the record
// area; 0 for a record reaching past the directory or the file.
int rdRecordBytes(S_VKBNFILE* f, long long offset, long long n, std::string* out);

// One record's bytes as the readers take them: a view into the memory
// source, or a block read from the descriptor that the holder frees.
struct RecordBytes {
  const unsigned char* p = nullptr;
  long long n = 0;
  char* own = nullptr;
  RecordBytes() = default;
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  ~RecordBytes();
};
// rdRecordBytes without a copy of a memory source and without clearing
// the block first; 0 on the same failures.
int rdRecordView(S_VKBNFILE* f, long long offset, long long n, RecordBytes* out);

#endif
