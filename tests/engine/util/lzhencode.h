// A small LZH (-lh5-) encoder for the decoder's tests and fuzz seeds:
// greedy matches over the 8 KB dictionary, balanced canonical codes per
// block, the code-length code with its zero runs, and the single-value
// forms of each code.
#ifndef VKB_TESTS_ENGINE_UTIL_LZHENCODE_H
#define VKB_TESTS_ENGINE_UTIL_LZHENCODE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/util/msbbitwriter.h"

namespace lzhencode {

const int NC = 510, NT = 19, NP = 14;

using msbbitwriter::BitWriter;

// Lengths of a balanced complete code over the used symbols (at least 2).
inline std::vector<int> balanced(const std::vector<bool>& used) {
  std::vector<int> syms;
  for (size_t s = 0; s < used.size(); s++)
    if (used[s]) syms.push_back(int(s));
  std::vector<int> len(used.size(), 0);
  int k = int(syms.size()), L = 1;
  while ((1 << L) < k) L++;
  int shorter = (1 << L) - k;
  for (int i = 0; i < k; i++) len[size_t(syms[size_t(i)])] = i < shorter ? L - 1 : L;
  return len;
}

// Canonical codes: shorter codes first, then by symbol.
inline std::vector<uint32_t> canonical(const std::vector<int>& len) {
  std::vector<uint32_t> code(len.size(), 0);
  uint32_t next = 0;
  for (int L = 1; L <= 16; L++) {
    for (size_t s = 0; s < len.size(); s++)
      if (len[s] == L) code[s] = next++;
    next <<= 1;
  }
  return code;
}

// One length of the code-length or position code: 3 bits, or 7 and more
// as "111", a one per further unit and a zero.
inline void putPtLength(BitWriter& w, int L) {
  if (L < 7) return w.put(uint32_t(L), 3);
  w.put(7, 3);
  for (int i = 7; i < L; i++) w.put(1, 1);
  w.put(0, 1);
}

// Lengths of a code-length or position code; count n (or the single-value
// form when single >= 0).
inline void putPt(BitWriter& w, const std::vector<int>& len, int nbit, int special, int single) {
  if (single >= 0) {
    w.put(0, nbit);
    w.put(uint32_t(single), nbit);
    return;
  }
  int n = int(len.size());
  while (n > 0 && len[size_t(n) - 1] == 0) n--;
  w.put(uint32_t(n), nbit);
  for (int i = 0; i < n; i++) {
    putPtLength(w, len[size_t(i)]);
    if (i + 1 == special) {
      int z = 0;
      while (z < 3 && i + 1 + z < n && len[size_t(i + 1 + z)] == 0) z++;
      w.put(uint32_t(z), 2);
      i += z;
    }
  }
}

struct Item {
  int c;     // literal or 253 + match length
  int dist;  // match distance, 0 for literals
};

inline int posCode(int v) {  // v = distance - 1
  int p = 0;
  while ((1 << p) <= v) p++;
  return p;
}

// The character/length lengths as code-length symbols: 0 one zero, 1 (+4
// bits) 3-18 zeros, 2 (+9 bits) 20-531 zeros, L + 2 a length L.
struct TSym {
  int sym, extra, extraBits;
};
inline std::vector<TSym> cLenSymbols(const std::vector<int>& cLen) {
  int n = NC;
  while (n > 0 && cLen[size_t(n) - 1] == 0) n--;
  std::vector<TSym> out;
  for (int i = 0; i < n;) {
    if (cLen[size_t(i)] != 0) {
      out.push_back({cLen[size_t(i)] + 2, 0, 0});
      i++;
      continue;
    }
    int r = 0;
    while (i + r < n && cLen[size_t(i + r)] == 0) r++;
    if (r > 531) r = 531;
    if (r == 19) r = 18;
    if (r <= 2) out.push_back({0, 0, 0}), r = 1;
    else if (r <= 18) out.push_back({1, r - 3, 4});
    else out.push_back({2, r - 20, 9});
    i += r;
  }
  return out;
}

// One block of items; explicit complete code lengths may replace the
// balanced codes of the character/length and position codes.
inline void putBlock(BitWriter& w, const std::vector<Item>& items,
              const std::vector<int>* cFixed = nullptr,
              const std::vector<int>* pFixed = nullptr) {
  std::vector<bool> cUsed(NC, false), pUsed(NP, false);
  for (const Item& it : items) {
    cUsed[size_t(it.c)] = true;
    if (it.dist) pUsed[size_t(posCode(it.dist - 1))] = true;
  }
  int cCount = 0, pCount = 0, cOnly = -1, pOnly = 0;
  for (int s = 0; s < NC; s++)
    if (cUsed[size_t(s)]) cCount++, cOnly = s;
  for (int s = 0; s < NP; s++)
    if (pUsed[size_t(s)]) pCount++, pOnly = s;
  w.put(uint32_t(items.size()), 16);
  std::vector<int> cLen(NC, 0), pLen(NP, 0);
  if (cFixed) cCount = 2;
  if (pFixed) pCount = 2;
  if (cCount == 1) {
    putPt(w, {}, 5, 3, 0);  // code-length code unused
    w.put(0, 9);
    w.put(uint32_t(cOnly), 9);
  } else {
    cLen = cFixed ? *cFixed : balanced(cUsed);
    std::vector<TSym> ts = cLenSymbols(cLen);
    std::vector<bool> tUsed(NT, false);
    for (const TSym& t : ts) tUsed[size_t(t.sym)] = true;
    int tCount = 0, tOnly = 0;
    for (int s = 0; s < NT; s++)
      if (tUsed[size_t(s)]) tCount++, tOnly = s;
    std::vector<int> tLen(NT, 0);
    if (tCount == 1) {
      putPt(w, {}, 5, 3, tOnly);
    } else {
      tLen = balanced(tUsed);
      putPt(w, tLen, 5, 3, -1);
    }
    std::vector<uint32_t> tCode = canonical(tLen);
    int n = NC;
    while (n > 0 && cLen[size_t(n) - 1] == 0) n--;
    w.put(uint32_t(n), 9);
    for (const TSym& t : ts) {
      w.put(tCode[size_t(t.sym)], tLen[size_t(t.sym)]);
      if (t.extraBits) w.put(uint32_t(t.extra), t.extraBits);
    }
  }
  if (pCount <= 1) {
    putPt(w, {}, 4, -1, pOnly);
  } else {
    pLen = pFixed ? *pFixed : balanced(pUsed);
    putPt(w, pLen, 4, -1, -1);
  }
  std::vector<uint32_t> cCode = canonical(cLen), pCode = canonical(pLen);
  for (const Item& it : items) {
    w.put(cCode[size_t(it.c)], cLen[size_t(it.c)]);
    if (!it.dist) continue;
    int v = it.dist - 1, p = posCode(v);
    w.put(pCode[size_t(p)], pLen[size_t(p)]);
    if (p > 1) w.put(uint32_t(v - (1 << (p - 1))), p - 1);
  }
}

// Greedy matches over an 8,192-byte dictionary.
inline std::vector<Item> parse(const std::string& data) {
  std::vector<Item> items;
  std::map<uint32_t, size_t> last;
  for (size_t i = 0; i < data.size();) {
    size_t best = 0, dist = 0;
    if (i + 3 <= data.size()) {
      uint32_t key = uint32_t(uint8_t(data[i])) | uint32_t(uint8_t(data[i + 1])) << 8 |
                     uint32_t(uint8_t(data[i + 2])) << 16;
      auto f = last.find(key);
      if (f != last.end() && i - f->second <= 8192) {
        size_t j = f->second, n = 0;
        while (n < 256 && i + n < data.size() && data[j + n] == data[i + n]) n++;
        if (n >= 3) best = n, dist = i - j;
      }
      last[key] = i;
    }
    if (best) {
      items.push_back({int(best) + 253, int(dist)});
      i += best;
    } else {
      items.push_back({uint8_t(data[i]), 0});
      i++;
    }
  }
  return items;
}

// The whole stream: magic, blocks of at most blockItems codes, and the
// closing block count 0 unless `terminate` is false.
inline std::string lzhEncode(const std::string& data, size_t blockItems, bool terminate = true) {
  std::vector<Item> items = parse(data);
  BitWriter w;
  for (size_t i = 0; i < items.size(); i += blockItems) {
    size_t end = std::min(items.size(), i + blockItems);
    putBlock(w, std::vector<Item>(items.begin() + long(i), items.begin() + long(end)));
  }
  if (terminate) w.put(0, 16);
  return std::string("\x1f\xa0", 2) + w.finish();
}

}  // namespace lzhencode

#endif
