// Protein sequence databases on disk: the formatdb layout (.pin index,
// .psq residues, .phr headers, .psa accessibility) and the engine's own
// sibling layout (.atb, .bsq, .ahd, .bsa). The index's header fields, the
// two offset tables (checked once against the files), one entry's header
// record and residues, and the search's opening of a database with its
// messages. Index numbers are big-endian; files are outside bytes, so every
// count is checked against the bytes the file holds before anything is
// sized by it.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBFILE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBFILE_H

#include <cstdint>
#include <string>
#include <vector>

// Residue code k (from 1) is the k-th letter; code 0 separates entries.
#define SQDB_FORMATDB_LETTERS "ABCDEFGHIKLMNPQRSTVWXYZU*"
#define SQDB_OWN_LETTERS "ARNDCQEGHILKMFPSTWYVBZX*"

// One database: its files, what its index says and the open descriptors.
struct S_SQDB {
  std::string path;       // database path without extension
  std::string index;      // .pin or .atb
  std::string sequences;  // .psq or .bsq
  std::string headers;    // .phr or .ahd
  int own = 0;            // 1: the own layout
  const char* alphabet = SQDB_FORMATDB_LETTERS;
  int version = 0;
  int dbType = 1;              // formatdb layout: 1 for protein
  std::string title, date;     // as stored; empty when skipped or absent
  int nse = 0;                 // entries
  unsigned int total = 0;      // residues (version 4: the low word)
  unsigned int totalHigh = 0;  // version 4: the high word, 0 when sound
  int lemx = 0;                // residues of the longest entry
  std::vector<int32_t> soff;   // nse + 1 sequence offsets, once read
  std::vector<int32_t> hoff;   // nse + 1 header offsets, once read
  long long seqSize = -1, hdrSize = -1, indexSize = -1;
  long long at = 0;            // read position in the index file
  int fdIndex = -1, fdHeader = -1, fdSeq = -1;

  S_SQDB() = default;
  S_SQDB(const S_SQDB&) = delete;
  S_SQDB& operator=(const S_SQDB&) = delete;
  ~S_SQDB();
};

// Results besides 1 (read) and 0 (a field ended short or ran past the file).
enum {
  SQDB_MAGIC = -1,    // own layout, wrong magic (reported)
  SQDB_NEWER = -2,    // formatdb layout, version above 4 (reported)
  SQDB_MISSING = -3,  // neither sequence file has a size (nothing reported)
};

// Which messages the index reader gives: the search's or the listing's.
enum { SQDB_SEARCH = 0, SQDB_LIST = 1 };

// Names the files of the database path (without extension): the formatdb
// layout when path.psq has a size, else the own layout when path.bsq has
// one. 1, or SQDB_MISSING (db.sequences then names the .bsq file).
int sqdbFiles(S_SQDB& db, const char* path);
// Opens file for reading through the page gate ([3251]): the descriptor,
// or -1 (the gate's message given, or the file cannot be opened).
int sqdbOpenFile(const std::string& file);
// Reads the index header fields from db.fdIndex (db.own set) up to the
// longest entry, giving the mode's messages (search: named after the
// header file, with the title and date information lines; listing: named
// after db.path). 1, 0, SQDB_MAGIC or SQDB_NEWER.
int sqdbReadHead(S_SQDB& db, int mode);
// The offset tables after the header fields, in the layout's order, and
// their one check: both non-decreasing from 0, inside the sequence and
// header files (db.seqSize, db.hdrSize), each entry with its separator and
// no longer than the longest. 1, or 0 (nothing reported; the search's
// code 3).
int sqdbReadOffsets(S_SQDB& db);
// The search's opening of the database path: files, index ([1318]) and
// header file ([1319]) opened, the header fields read, the offsets read
// and checked, the information line on entries and residues, the [143]
// warning on the last offset. 1; SQDB_MISSING (nothing reported; the
// search's [1311]); SQDB_MAGIC (reported, the search ends without its
// general error); 0 after the messages ending in the general error [1337]
// with code 2 (short header fields, newer version) or 3 (offsets).
int sqdbOpen(S_SQDB& db, const char* path);
// Closes the open descriptors.
void sqdbClose(S_SQDB& db);

// The header record of entry i (0 <= i < nse, offsets read), cleaned as a
// hit's header: identifier and description. 1, or 0 when it cannot be read.
int sqdbHeader(S_SQDB& db, int i, std::string* id, std::string* de);
// The residues of entry i as letters of the layout's alphabet (a code
// outside it is 'X'; a separator ends the entry early). 1, or 0.
int sqdbResidues(S_SQDB& db, int i, std::string* letters);
// The write option of the database search: every entry of the opened
// database (offsets read) as FASTA text in output + ".seq" through the
// output-file service: the header record as stored (a version 4 record as
// its BER text, with '>'), the residues in lines of 60. 1; 0 after
// [1327], [1328] or [1330] with the search's general error, code 1, or
// when the output file cannot be opened (its message given).
int sqdbDump(S_SQDB& db, const char* output);
// The accessibility file of the database when its size equals the
// sequence file's (formatdb: .psa, else .bsa; own: .bsa); "" otherwise.
std::string sqdbAccessFile(const S_SQDB& db);

#endif
