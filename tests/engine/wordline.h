// Command lines built by hand for tests of the argument getters: words of
// any type linked in the shell's word pool as the lexer links them, each
// value record owned by the builder.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace wordline {

// One word to build: its type, code (integer value, keyword code, slot, or
// for parrays the item kind), real value, text (strings, unknown names,
// record names) and the elements of an integer or real array.
struct Tok {
  int type;
  long code = 0;
  double real = 0;
  const char* text = nullptr;
  std::vector<double> values = {};
};

inline Tok kw(int code) { return {WD_COMMAND, code}; }
inline Tok opt(int code) { return {WD_OPTION, code}; }
inline Tok ii(long v) { return {WD_INTCONST, v, static_cast<double>(v)}; }
inline Tok db(double v) { return {WD_REALCONST, 0, v}; }
inline Tok st(const char* text) { return {WD_STRCONST, 0, 0, text}; }
inline Tok unk(const char* text) { return {WD_UNKNOWN, 0, 0, text}; }
inline Tok lo(long v) { return {WD_LOGCONST, v}; }
inline Tok typed(int type, long code = 0) { return {type, code}; }
inline Tok iay(std::vector<double> v) { return {WD_IARRAYCONST, 0, 0, nullptr, std::move(v)}; }
inline Tok ray(std::vector<double> v) { return {WD_RARRAYCONST, 0, 0, nullptr, std::move(v)}; }

class WordLine {
protected:
  // Makes verb + args the current command; `before` words precede the verb
  // on the same line.
  void build(int verb, const std::vector<Tok>& args, const std::vector<Tok>& before = {}) {
    int n = 0;
    S_CMWD* prev = nullptr;
    auto place = [&](const Tok& t) {
      S_CMWD* w = &sh->wordPool[n++];
      *w = S_CMWD{};
      w->type = t.type;
      w->code = t.code;
      w->real = t.real;
      w->value = recordFor(t);
      w->prev = prev;
      if (prev) prev->next = w;
      prev = w;
      return w;
    };
    for (const Tok& t : before) place(t);
    sh->command = place(kw(verb));
    for (const Tok& t : args) place(t);
  }

  // The value record of a word.
  void* recordFor(const Tok& t) {
    switch (t.type) {
      case WD_STRCONST: {
        texts.emplace_back(t.text);
        S_VAST& s = strings.emplace_back();
        s.vu = &texts.back()[0];
        return &s;
      }
      case WD_UNKNOWN: texts.emplace_back(t.text); return &texts.back()[0];
      case WD_PARRAYCONST: {
        S_VAPTAY& p = parrays.emplace_back();
        p.itemKind = static_cast<int>(t.code);
        return &p;
      }
      case WD_IARRAYCONST: {
        std::vector<int>& v = ints.emplace_back(t.values.begin(), t.values.end());
        S_VAIIAY& a = iarrays.emplace_back();
        a.pt = v.empty() ? nullptr : v.data();
        a.size = static_cast<int>(v.size());
        return &a;
      }
      case WD_RARRAYCONST: {
        std::vector<double>& v = reals.emplace_back(t.values);
        S_VADBAY& a = rarrays.emplace_back();
        a.pt = v.empty() ? nullptr : v.data();
        a.size = static_cast<int>(v.size());
        return &a;
      }
      case WD_SARRAYCONST: return &sarrays.emplace_back();
      case WD_GROBCONST: return &grobs.emplace_back();
      case WD_TABLECONST: return &tables.emplace_back();
      default: return nullptr;
    }
  }

  std::deque<std::string> texts;
  std::deque<S_VAST> strings;
  std::deque<std::vector<int>> ints;
  std::deque<std::vector<double>> reals;
  std::deque<S_VAPTAY> parrays;
  std::deque<S_VAIIAY> iarrays;
  std::deque<S_VADBAY> rarrays;
  std::deque<S_VASTAY> sarrays;
  std::deque<S_VAGROB> grobs;
  std::deque<S_VATB> tables;
};

}  // namespace wordline
