// A small pack encoder for the decoder's tests and fuzz seeds: leaf counts
// per length, the leaf bytes, codes most significant bit first and the
// end-of-block code, over a balanced tree or given code lengths.
#ifndef VKB_TESTS_ENGINE_UTIL_PACKENCODE_H
#define VKB_TESTS_ENGINE_UTIL_PACKENCODE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/util/msbbitwriter.h"

namespace packencode {

const int EOB = 256;

// A code length for each symbol used; EOB must have the longest length.
using Lengths = std::map<int, int>;

// Lengths of a balanced tree over the bytes of data and EOB.
inline Lengths balanced(const std::string& data) {
  std::vector<int> syms;
  bool seen[256] = {};
  for (unsigned char c : data) seen[c] = true;
  for (int c = 0; c < 256; c++)
    if (seen[c]) syms.push_back(c);
  syms.push_back(EOB);
  int k = int(syms.size()), L = 1;
  while ((1 << L) < k) L++;
  int shorter = (1 << L) - k;  // these take length L - 1
  Lengths len;
  for (int i = 0; i < k; i++) len[syms[i]] = i < shorter ? L - 1 : L;
  return len;
}

using msbbitwriter::BitWriter;

// The pack file of data with the given code lengths; origLen is the stored
// length (normally data.size()).
inline std::string packEncode(const std::string& data, const Lengths& len, uint32_t origLen) {
  int maxLen = 0;
  for (auto& e : len) maxLen = std::max(maxLen, e.second);
  std::vector<std::vector<int>> byLen(size_t(maxLen) + 1);
  for (auto& e : len)
    if (e.first != EOB) byLen[size_t(e.second)].push_back(e.first);
  byLen[size_t(maxLen)].push_back(EOB);  // the last code of the longest length
  std::string out("\x1f\x1e", 2);
  for (int i = 3; i >= 0; i--) out.push_back(char(origLen >> (8 * i)));
  out.push_back(char(maxLen));
  for (int n = 1; n <= maxLen; n++)
    out.push_back(char(byLen[size_t(n)].size() - (n == maxLen ? 1 : 0)));
  for (int n = 1; n <= maxLen; n++)
    for (int s : byLen[size_t(n)])
      if (s != EOB) out.push_back(char(s));
  // Codes as the decoder numbers them: internal nodes take the lowest
  // values of a length, leaves follow in their stored order.
  std::vector<int> parents(size_t(maxLen) + 2, 0);
  int nodes = 0;
  for (int n = maxLen; n >= 1; n--) {
    nodes >>= 1;
    parents[size_t(n)] = nodes;
    nodes += int(byLen[size_t(n)].size());
  }
  std::map<int, std::pair<uint32_t, int>> code;
  for (int n = 1; n <= maxLen; n++)
    for (size_t i = 0; i < byLen[size_t(n)].size(); i++)
      code[byLen[size_t(n)][i]] = {uint32_t(parents[size_t(n)]) + uint32_t(i), n};
  BitWriter w;
  for (unsigned char c : data) w.put(code[c].first, code[c].second);
  w.put(code[EOB].first, code[EOB].second);
  return out + w.finish();
}

}  // namespace packencode

#endif
