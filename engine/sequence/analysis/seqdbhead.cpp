// Header records of protein database entries: the naive BER reading of a
// definition-line set, the clean-ups of identifier prefixes, the name fix
// and the identifier/description split.
#include "engine/sequence/analysis/seqdbhead.h"

#include <cctype>
#include <cstring>

#include "engine/shell/interp/messages.h"

namespace seqdbhead {

typedef unsigned char uc;

// The index of the VisibleString tag 0x1A of the first pair 0x80, 0x1A
// whose tag lies at from or later; -1 when there is none.
long long tagAt(const uc* r, long long n, long long from) {
  for (long long k = from < 1 ? 1 : from; k < n; k++)
    if (r[k - 1] == 0x80 && r[k] == 0x1A) return k;
  return -1;
}

// The string whose tag is at k: its start and its length, the length in
// the short form or the long form of one to four bytes, clipped to the
// record. false when the length bytes run out or are not a BER length.
bool stringAt(const uc* r, long long n, long long k, bool longForm, long long* start, long long* length) {
  if (k + 1 >= n) return false;
  long long b1 = r[k + 1], len = b1, at = k + 2;
  if (longForm && b1 > 0x80) {
    int count = static_cast<int>(b1 - 0x80);
    if (count > 4 || at + count > n) return false;
    len = 0;
    for (int j = 0; j < count; j++) len = len << 8 | r[at + j];
    at += count;
  }
  if (len > n - at) len = n - at;
  *start = at;
  *length = len;
  return true;
}

bool alnum(char c) { return std::isalnum(static_cast<uc>(c)) != 0; }

// "sp|" at the start or after a '|', with a further '|' followed by no
// white space: the entry name after that '|' is kept. Then "ref|" at the
// start or after a '|' goes with all before it.
void dropPrefixes(std::string* t) {
  for (size_t at = t->find("sp|"); at != std::string::npos; at = t->find("sp|", at + 1)) {
    if (at != 0 && (*t)[at - 1] != '|') continue;
    size_t bar = t->find('|', at + 3);
    if (bar != std::string::npos && !std::isspace(static_cast<uc>(bar + 1 < t->size() ? (*t)[bar + 1] : 0)))
      t->erase(0, bar + 1);
    break;
  }
  for (size_t at = t->find("ref|"); at != std::string::npos; at = t->find("ref|", at + 1)) {
    if (at != 0 && (*t)[at - 1] != '|') continue;
    t->erase(0, at + 4);
    break;
  }
}

}  // namespace seqdbhead

int parse_ASN_naively(char* record, int size) {
  using namespace seqdbhead;
  const uc* r = reinterpret_cast<const uc*>(record);
  long long n = size, k = size >= 2 ? tagAt(r, n, 1) : -1, start = 0, length = 0;
  if (k < 0 || !stringAt(r, n, k, true, &start, &length)) return wrer("[1216] failed to parse ASN header");
  // Several definition lines are separated by 0x01: the first is used.
  const void* cut = std::memchr(r + start, 0x01, static_cast<size_t>(length));
  long long t = cut ? static_cast<const uc*>(cut) - (r + start) : length;
  std::string title(record + start, static_cast<size_t>(t));
  std::string out = title;
  long long j = tagAt(r, n, start + t + 1), idStart = 0, idLength = 0;
  if (j >= 0 && stringAt(r, n, j, false, &idStart, &idLength) &&
      !(idLength >= 7 && std::memcmp(record + idStart, "BL_ORD_", 7) == 0)) {
    std::string id(record + idStart, static_cast<size_t>(idLength));
    // A chain letter in the title names the chain: 1abc and "Chain B, ..." give 1abc_B.
    if (title.size() >= 8 && title.compare(0, 6, "Chain ") == 0 && std::isalpha(static_cast<uc>(title[6])) &&
        title[7] == ',')
      id += std::string("_") + title[6];
    out = id + " " + title;
  }
  dropPrefixes(&out);
  size_t keep = out.size() < static_cast<size_t>(size) ? out.size() : static_cast<size_t>(size);
  std::memcpy(record, out.data(), keep);
  record[keep] = 0;
  return 1;
}

char* fixUglySeqName(char* text) {
  using seqdbhead::alnum;
  size_t n = std::strlen(text);
  if (n > 5 && alnum(text[0]) && alnum(text[1]) && alnum(text[2]) && alnum(text[3]) && text[4] == '_') return text;
  char* blank = std::strchr(text, ' ');
  if (!blank) return text;
  char* second = blank + 1;
  size_t wordLength = std::strcspn(second, " ");
  if (alnum(second[0]) && std::memchr(second, '_', wordLength))
    std::memmove(text, second, std::strlen(second) + 1);
  return text;
}

int cleanSeqdbHeader(std::string* text, int ber) {
  int ok = 1;
  std::string t = *text;
  if (ber) {
    t.push_back('\0');
    ok = parse_ASN_naively(&t[0], static_cast<int>(t.size() - 1));
    t.resize(std::strlen(t.c_str()));
    for (char& c : t)
      if (!std::isprint(static_cast<unsigned char>(c))) c = '_';
  } else {
    t.resize(std::strlen(t.c_str()));
    if (!t.empty() && t[0] == '>') {
      size_t from = t.find_first_not_of(' ', 1);
      t.erase(0, from == std::string::npos ? t.size() : from);
    }
  }
  t.push_back('\0');
  fixUglySeqName(&t[0]);
  text->assign(t.c_str());
  return ok;
}

void splitSeqdbHeader(const std::string& text, std::string* id, std::string* de) {
  size_t blank = text.find(' ');
  *id = text.substr(0, blank);
  size_t from = blank == std::string::npos ? std::string::npos : text.find_first_not_of(' ', blank);
  *de = from == std::string::npos ? std::string() : text.substr(from);
}
