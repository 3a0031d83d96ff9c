// VekFileIndex: entries of a text database located through the records of
// its index file. A record holds the entry's position (the file number is
// the position modulo the file count, the byte offset the quotient) and its
// length; both come from outside, so an entry that would lie outside its
// database file is a failed read.
#include "tables/indexed/vekfileindex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/eval/kivfindex.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/byteorder.h"

namespace vekfileindex {

// Turns an entry number into a file position and then into text, keeping at most one database file
// open beside the index file. A caller opens the index first; each read seeks to the entry's
// record, splits the stored position, and swaps database files only when the file number changes.
// The table pointer and both descriptors are shared state: a failed read resets them all, so
// nothing more can be read until the index is opened again.
const S_IXHD* headerOf(const S_VATB* t) {
  return t && (t->flags & TB_OWNS_INDEX) ? t->indexHeader : nullptr;
}

int openRead(const char* path) {
  if (!pageMayRead(path)) return -1;
  return open(path, O_RDONLY | O_CLOEXEC);
}

}  // namespace vekfileindex

VekFileIndex::VekFileIndex() : indexFd_(-1), dataFd_(-1), dataFileNo_(-1), table_(nullptr) {}

VekFileIndex::~VekFileIndex() { closeIndex(); }

bool VekFileIndex::openIndex(S_VATB* table) {
  const S_IXHD* x = vekfileindex::headerOf(table);
  // Positions are divided by the file count: a header without database
  // files is refused here.
  if (!x || x->nFiles < 1) return false;
  // This comes before the assignment because closeIndex clears table_.
  closeIndex();
  table_ = table;
  indexFd_ = vekfileindex::openRead(x->indexPath);
  dataFd_ = dataFileNo_ = -1;
  if (indexFd_ < 0) return fileError(false);
  return true;
}

void VekFileIndex::closeIndex() {
  if (indexFd_ >= 0) close(indexFd_);
  if (dataFd_ >= 0) close(dataFd_);
  indexFd_ = dataFd_ = dataFileNo_ = -1;
  table_ = nullptr;
}

bool VekFileIndex::readEntryPos(int entry, long long* position, long long* length) {
  const S_IXHD* x = vekfileindex::headerOf(table_);
  // After a failure or closeIndex, table_ is null, so this returns false without printing a second
  // message.
  if (!x || indexFd_ < 0) return false;
  bool wide = x->wide != 0;
  // Widened before multiplying, so a large entry number does not wrap an int: tableOffset 100,
  // entrySize 12 and entry 3 give 136.
  long long at = static_cast<long long>(x->tableOffset) + static_cast<long long>(entry) * x->entrySize;
  if (entry < 0 || entry >= table_->nRow || at < 0 || lseek(indexFd_, static_cast<off_t>(at), SEEK_SET) < 0)
    return fileError(false);
  if (wide) {
    int64_t p = 0;
    int32_t n = 0;
    // The length directly follows the position, so both reads rely on the seek above and on their
    // order.
    if (!vkrd(indexFd_, &p, 8) || !vkrd(indexFd_, &n, 4)) return fileError(false);
    *position = p;
    *length = n;
  } else {
    int32_t p = 0;
    // Unsigned, so narrow lengths from 32768 to 65535 stay positive.
    uint16_t n = 0;
    if (!vkrd(indexFd_, &p, 4) || !vkrd(indexFd_, &n, 2)) return fileError(false);
    *position = p;
    *length = n;
  }
  return true;
}

KivString VekFileIndex::databaseFilename(const S_VATB* table, int fileNo) {
  const S_IXHD* x = vekfileindex::headerOf(table);
  if (!x || fileNo < 0 || fileNo >= x->nFiles) return KivString();
  const char* name = x->fileNames && x->fileNames[fileNo] ? x->fileNames[fileNo] : "";
  return KivString((std::string(x->directory) + name + x->extension).c_str());
}

KivString VekFileIndex::readEntry(int entry) {
  long long position = 0, length = 0;
  if (!readEntryPos(entry, &position, &length)) return KivString();
  const S_IXHD* x = table_->indexHeader;
  if (position < 0 || length < 0 || length >= 2147483647LL) return fileError(false), KivString();
  // With 3 files, position 10 gives file 1 and offset 3.
  int file = static_cast<int>(position % x->nFiles);
  long long offset = position / x->nFiles;
  if (file != dataFileNo_) {
    if (dataFd_ >= 0) close(dataFd_);
    // Set before the open so that a failure message names the file being opened.
    dataFileNo_ = file;
    dataFd_ = vekfileindex::openRead(databaseFilename(table_, file).c_str());
    if (dataFd_ < 0) return fileError(true), KivString();
  }
  struct stat st;
  // Subtracting instead of adding avoids overflow: in a file of 100 bytes, offset 90 admits length
  // 10 but not 11. The check also bounds the allocation below by the file's size.
  if (fstat(dataFd_, &st) != 0 || offset > st.st_size || length > st.st_size - offset)
    return fileError(true), KivString();
  KivString text(static_cast<int>(length), '\0');
  if (readAt(dataFd_, text.chars(), length, offset) != length) return fileError(true), KivString();
  return text;
}

bool VekFileIndex::fileError(bool database) {
  if (sh->userInterrupt) wrer("Interrupted");
  else if (database) wrer(" while reading database file \"%s\" ", databaseFilename(table_, dataFileNo_).c_str());
  else wrer(" while reading index file \"%s\" ", table_ && table_->indexHeader ? table_->indexHeader->indexPath : "");
  // Closing comes last since the messages take their file names from table_ and dataFileNo_.
  closeIndex();
  return false;
}

bool VekFileIndex::makeIndex(S_VATB* table, KivFindex* index, const NumVector<int>& entries) {
  VekFileIndex reader;
  if (!index || !reader.openIndex(table)) return false;
  int n = entries.size();
  // Gathered apart from index, which is touched only once every read has succeeded.
  NumVector<long> offsets(n), lengths(n);
  long* o = offsets.refData();
  long* l = lengths.refData();
  for (int k = 0; k < n; k++) {
    long long position = 0, length = 0;
    if (!reader.readEntryPos(entries[k], &position, &length)) return false;
    o[k] = static_cast<long>(position);
    l[k] = static_cast<long>(length);
  }
  reader.closeIndex();
  index->offsets = offsets;
  index->lengths = lengths;
  index->fileEnd = 0;
  return true;
}
