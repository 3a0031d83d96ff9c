// Protein databases written in code for the database reader's tests and
// fuzz seeds: both layouts (formatdb: .pin/.psq/.phr; own: .atb/.bsq/.ahd),
// versions 3 (text headers) and 4 (BER definition lines, the eight-byte
// little-endian total), from FASTA entries. The three files are returned
// as bytes, so that a test can damage a field before writing them; the
// offsets of the fields a test edits are kept. No test framework: the fuzz
// harness uses it too.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_SEQDBWRITER_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_SEQDBWRITER_H

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace seqdbwriter {

// The FASTA files the tests read and the Debian packages holding them.
const char* const kSwsmall = "/usr/share/EMBOSS/test/data/structure/swsmall.fasta";
const char* const kSwsmallPackage = "emboss-test";
const char* const kGlobins = "/usr/share/doc/hmmer/examples/tutorial/globins45.fa";
const char* const kGlobinsPackage = "hmmer-examples";

struct Entry {
  std::string id;           // first word after '>'
  std::string description;  // the rest of the line after its blanks
  std::string residues;
};

// The entries of a FASTA file; none when it cannot be read.
inline std::vector<Entry> readFasta(const char* path) {
  std::vector<Entry> out;
  FILE* f = std::fopen(path, "rb");
  if (!f) return out;
  char line[65536];
  while (std::fgets(line, sizeof line, f)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (!l.empty() && l[0] == '>') {
      Entry e;
      size_t from = l.find_first_not_of(' ', 1);
      std::string rest = from == std::string::npos ? "" : l.substr(from);
      size_t blank = rest.find(' ');
      e.id = rest.substr(0, blank);
      size_t de = blank == std::string::npos ? std::string::npos : rest.find_first_not_of(' ', blank);
      e.description = de == std::string::npos ? "" : rest.substr(de);
      out.push_back(e);
    } else if (!out.empty()) {
      for (char c : l)
        if (!std::isspace(static_cast<unsigned char>(c))) out.back().residues += c;
    }
  }
  std::fclose(f);
  return out;
}

struct Options {
  bool own = false;   // the own layout
  int version = 3;    // 4: BER headers and the eight-byte total
  std::string title = "test database";  // the stored title bytes
  std::string date = "Dec 21, 2026  8:26 PM";  // formatdb layout only
  bool ordinalIds = false;  // version 4: BL_ORD_ID identifiers in place of the entries' own
};

// The three files, and where the index's fields start.
struct Db {
  std::string index, sequences, headers;
  size_t versionAt = 0, titleLengthAt = 0, countAt = 0, totalAt = 0, longestAt = 0;
  size_t soffAt = 0, hoffAt = 0;  // the first offset of each table
};

inline void be32(std::string& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((v >> s) & 0xff);
}
inline void le32(std::string& b, uint32_t v) {
  for (int s = 0; s <= 24; s += 8) b += static_cast<char>((v >> s) & 0xff);
}
// Overwrites the big-endian word at offset.
inline void putBe32(std::string& b, size_t at, uint32_t v) {
  std::string w;
  be32(w, v);
  b.replace(at, 4, w);
}
inline uint32_t getBe32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; k++) v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

// A BER VisibleString: tag, length (short form, 0x81 n or 0x82 hi lo),
// bytes.
inline std::string visible(const std::string& s) {
  std::string b = "\x1a";
  size_t n = s.size();
  if (n < 128) {
    b += static_cast<char>(n);
  } else if (n < 256) {
    b += '\x81';
    b += static_cast<char>(n);
  } else {
    b += '\x82';
    b += static_cast<char>(n >> 8);
    b += static_cast<char>(n & 0xff);
  }
  return b + s;
}

// A definition-line set of one line with a title and a local string
// identifier, or the BL_ORD_ID identifier of entry ordinal, as indefinite-
// length BER.
inline std::string berHeader(const std::string& title, const std::string& id, int ordinal, bool ordinalId) {
  std::string end2("\0\0", 2);
  std::string b = std::string("\x30\x80\x30\x80\xa0\x80", 6) + visible(title) + end2;
  b += std::string("\xa1\x80\x30\x80", 4);
  if (ordinalId) {
    b += std::string("\xaa\x80\x30\x80\xa0\x80", 6) + visible("BL_ORD_ID") + end2;
    b += std::string("\xa1\x80\xa0\x80\x02\x01", 6) + static_cast<char>(ordinal & 0x7f);
    b += end2 + end2 + end2 + end2;
  } else {
    b += std::string("\xa0\x80\xa1\x80", 4) + visible(id) + end2 + end2 + end2;
  }
  return b + end2 + end2 + end2;
}

inline Db build(const std::vector<Entry>& entries, const Options& o) {
  const char* letters = o.own ? "ARNDCQEGHILKMFPSTWYVBZX*" : "ABCDEFGHIKLMNPQRSTVWXYZU*";
  unsigned char code[256];
  std::memset(code, static_cast<int>(std::strchr(letters, 'X') - letters + 1), sizeof code);
  for (int k = 0; letters[k]; k++) {
    code[static_cast<unsigned char>(letters[k])] = static_cast<unsigned char>(k + 1);
    code[std::tolower(static_cast<unsigned char>(letters[k]))] = static_cast<unsigned char>(k + 1);
  }
  Db db;
  std::vector<uint32_t> soff, hoff;
  db.sequences.assign(1, '\0');
  uint32_t total = 0, longest = 0;
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry& e = entries[i];
    hoff.push_back(static_cast<uint32_t>(db.headers.size()));
    if (o.version == 4) {
      db.headers += berHeader(e.description, e.id, static_cast<int>(i), o.ordinalIds);
    } else {
      db.headers += (o.own ? ">" : "") + e.id + (e.description.empty() ? "" : " " + e.description);
    }
    soff.push_back(static_cast<uint32_t>(db.sequences.size()));
    for (char c : e.residues) db.sequences += static_cast<char>(code[static_cast<unsigned char>(c)]);
    db.sequences += '\0';
    uint32_t n = static_cast<uint32_t>(e.residues.size());
    total += n;
    if (n > longest) longest = n;
  }
  hoff.push_back(static_cast<uint32_t>(db.headers.size()));
  soff.push_back(static_cast<uint32_t>(db.sequences.size()));

  std::string& b = db.index;
  if (o.own) be32(b, 0x78857A4F);
  db.versionAt = b.size();
  be32(b, static_cast<uint32_t>(o.version));
  if (!o.own) be32(b, 1);
  db.titleLengthAt = b.size();
  be32(b, static_cast<uint32_t>(o.title.size()));
  b += o.title;
  if (o.own)
    for (size_t n = o.title.size(); n % 4; n++) b += '\0';
  if (!o.own) {
    be32(b, static_cast<uint32_t>(o.date.size()));
    b += o.date;
  }
  db.countAt = b.size();
  be32(b, static_cast<uint32_t>(entries.size()));
  db.totalAt = b.size();
  if (o.version == 4) {
    le32(b, total);
    be32(b, 0);
  } else {
    be32(b, total);
  }
  db.longestAt = b.size();
  be32(b, longest);
  const std::vector<uint32_t>& first = o.own ? soff : hoff;
  const std::vector<uint32_t>& second = o.own ? hoff : soff;
  (o.own ? db.soffAt : db.hoffAt) = b.size();
  for (uint32_t v : first) be32(b, v);
  (o.own ? db.hoffAt : db.soffAt) = b.size();
  for (uint32_t v : second) be32(b, v);
  return db;
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The files at path plus the layout's extensions.
inline bool write(const std::string& path, const Db& db, bool own) {
  return writeBytes(path + (own ? ".atb" : ".pin"), db.index) &&
         writeBytes(path + (own ? ".bsq" : ".psq"), db.sequences) &&
         writeBytes(path + (own ? ".ahd" : ".phr"), db.headers);
}

}  // namespace seqdbwriter

#endif
