// The PDB reader's header and sequence records: HEADER (entry code and
// date), COMPND, EXPDTA, JRNL, REMARK 2, 4, 76 and 800 (site descriptions),
// the remark paragraphs kept for SITE lines, DBREF and SEQRES, and the
// comparison of the SEQRES words with the residues as they are made. The
// lines are already lower case; columns below are 1-based.
#include "engine/io/read/pdbheader.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/functions/objects/vekname.h"
#include "engine/io/read/pdbread.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace pdbhead {

// Columns a to b of a line (shorter when the line ends earlier).
std::string cols(const char* l, int a, int b) {
  size_t n = std::strlen(l);
  if (static_cast<size_t>(a) > n) return "";
  size_t end = static_cast<size_t>(b) < n ? static_cast<size_t>(b) : n;
  return std::string(l + a - 1, end - (a - 1));
}

std::string trimRight(std::string s) {
  size_t keep = s.find_last_not_of(' ');
  s.resize(keep == std::string::npos ? 0 : keep + 1);
  return s;
}

// The text from the first non-blank at or after column 11, at most 61
// characters, trailing blanks and every "=", "*" and "$" removed.
std::string recordText(const char* l) {
  size_t n = std::strlen(l);
  size_t at = 10;
  while (at < n && l[at] == ' ') at++;
  std::string t = at < n ? std::string(l + at, n - at < 61 ? n - at : 61) : "";
  t = trimRight(t);
  std::string out;
  for (char c : t)
    if (c != '=' && c != '*' && c != '$') out += c;
  return out;
}

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number in the word after the first occurrence of word in text.
bool numberAfter(const char* text, const char* word, double* v) {
  const char* p = std::strstr(text, word);
  if (!p) return false;
  p += std::strlen(word);
  while (*p && *p != ' ') p++;
  while (*p == ' ') p++;
  char* end = nullptr;
  *v = std::strtod(p, &end);
  // Only values a float and an int hold are taken.
  return end != p && std::fabs(*v) < 2.0e9;
}

void addShellInteger(const char* name, long long by) {
  int type = 0;
  void* rec = fnimnaValue(name, &type);
  if (rec && type == WD_INTEGER) static_cast<S_VAII*>(rec)->value += by;
}

void header(S_PDBRD& r, const char* l) {
  S_OB* ob = r.ob;
  S_PDBHEAD& h = pdbHeadState(r);
  size_t n = std::strlen(l);
  int date = 0;
  if (n >= 59 && digit(l[57]) && digit(l[58])) {
    int yy = (l[57] - '0') * 10 + (l[58] - '0');
    int year = yy < 72 ? 2000 + yy : 1900 + yy;
    date = year * 10000;
    static const char kMonths[] = "jan feb mar apr may jun jul aug sep oct nov dec";
    std::string mon = cols(l, 54, 56);
    const char* m = mon.size() == 3 ? std::strstr(kMonths, mon.c_str()) : nullptr;
    if (m && (m - kMonths) % 4 == 0) date += 100 * static_cast<int>((m - kMonths) / 4 + 1);
    if (digit(l[50]) && digit(l[51])) date += (l[50] - '0') * 10 + (l[51] - '0');
  }
  // The object has no date field of its own yet: the date is a named value.
  if (date) set_obj_int(ob, "_date", date);
  std::string code = trimRight(cols(l, 63, 66));
  while (!code.empty() && code[0] == ' ') code.erase(0, 1);
  if (code.empty()) return;
  h.header = true;
  std::snprintf(ob->origName, sizeof ob->origName, "%s", code.c_str());
  // Text of the input= option: the frame names it "STRING" itself, while a
  // buffer handed over keeps the buffer's own name.
  bool fromOption = !std::strcmp(r.source, "STRING") && r.source != sh->gbfina;
  if ((fromOption || !strcasecmp(ob->name, "string")) && n >= 63 && l[62] != ' ') {
    std::string made = makeVekName(code.c_str(), -1, MKNAME_VALID | MKNAME_OBJECT | MKNAME_UNIQUE);
    std::snprintf(ob->name, sizeof ob->name, "%s", made.c_str());
  }
}

void compound(S_PDBRD& r, const char* l) {
  std::string t = recordText(l);
  S_OB* ob = r.ob;
  std::string joined = ob->remark && ob->remark[0] ? std::string(ob->remark) + " " + t : t;
  char* copy = msncpy(joined.c_str(), -1);
  if (!copy) return;
  free(ob->remark);
  ob->remark = copy;
}

void method(S_PDBRD& r, const char* l) {
  static const struct {
    const char* word;
    int method;
  } kWords[] = {{"theor", 3}, {"x-ray", 1}, {"nmr", 2}, {"electron", 4}, {"neutron", 7}, {"fiber", 5}};
  const char* t = std::strlen(l) > 10 ? l + 10 : "";
  for (const auto& w : kWords)
    if (std::strstr(t, w.word)) {
      r.ob->type = w.method;
      return;
    }
}

void journal(S_PDBRD& r, const char* l) {
  if (std::strlen(l) <= 4) return;
  double v = 0;
  if (numberAfter(l + 4, "pmid", &v)) set_obj_int(r.ob, "_pmid", static_cast<int>(v));
}

bool startsWith(const char* l, const char* prefix) { return !std::strncmp(l, prefix, std::strlen(prefix)); }

// An ended paragraph that mentions "site" is kept, at most 100 of them.
void endParagraph(S_PDBRD& r, S_PDBHEAD& h) {
  if (h.paragraph.find("site") != std::string::npos && r.paragraphs.size() < 100) r.paragraphs.push_back(h.paragraph);
  h.paragraph.clear();
  h.paragraphNumber = -1;
}

// REMARK 800: a site identifier followed by its evidence and description
// lines makes a site record of that name and description. The lines of the
// description are taken: no other handler sees them.
void siteDescription(S_PDBRD& r, int i) {
  static const char kId[] = "remark 800 site_identifier:";
  static const char kEvidence[] = "remark 800 evidence_code:";
  const char* l = r.lines[i];
  if (!startsWith(l, kId)) return;
  const char* p = l + sizeof kId - 1;
  while (*p == ' ') p++;
  std::string name;
  while (*p && *p != ' ' && name.size() < 3) name += *p++;
  int n = static_cast<int>(r.lines.size());
  auto starts = [&](int k, const char* prefix) { return k < n && startsWith(r.lines[k], prefix); };
  if (!starts(i + 1, kEvidence) && !starts(i + 1, "remark 800 site_description:")) return;
  int k = i + 1;
  while (starts(k, kEvidence)) k++;
  S_PDBHEAD& h = pdbHeadState(r);
  h.takenFrom = i;
  h.takenTo = k;
  // The description line must be a line of the same remark: a record of
  // another kind is left to its own handler.
  if (!starts(k, "remark 800")) return;
  std::string description = trimRight(cols(r.lines[k], 29, 70));
  description.erase(0, description.find_first_not_of(' ') == std::string::npos ? description.size()
                                                                                 : description.find_first_not_of(' '));
  for (k++; starts(k, "remark 800") && !starts(k, kId); k++) {
    std::string more = trimRight(cols(r.lines[k], 11, 70));
    size_t lead = more.find_first_not_of(' ');
    if (lead == std::string::npos) {
      k++;  // the empty line that ends the description is taken too
      break;
    }
    description += (description.empty() ? "" : " ") + more.substr(lead);
  }
  h.takenTo = k;
  pdbNewSite(r, name, description);
  if (r.bug) wrou(" Info> SITE %-3s : %s\n", name.c_str(), description.c_str());
}

// REMARK 2, 4, 76 and 800; 0 for the other numbers.
int remark(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  long number = std::strtol(cols(l, 8, 10).c_str(), nullptr, 10);
  if (number == 800) {
    siteDescription(r, i);
    return 1;
  }
  if (number != 2 && number != 4 && number != 76) return 0;
  std::string text = trimRight(cols(l, 12, 71));
  if (number == 2) {
    if (r.ob->type == 2 || r.ob->resolution != 0) return 1;
    const char* t = text.c_str();
    if (!std::strncmp(t, "resolution.", 11) || (t[0] == ' ' && !std::strncmp(t + 1, "resolution.", 11))) {
      double v = 0;
      if (numberAfter(t, "resolution.", &v)) r.ob->resolution = static_cast<float>(v);
    }
    return 1;
  }
  if (number == 4) {
    if (text.find("complies with format v.") != std::string::npos && settingOn("l_info") &&
        !(r.model > 0 && r.ob->type == 2))
      wrou(" Info> %s\n", text.c_str());
    return 1;
  }
  if (number == 76) {
    S_PDBHEAD& h = pdbHeadState(r);
    std::string t = recordText(l);
    std::string& kept = h.remark76[r.ob];
    kept += kept.empty() ? t : "\n" + t;
    return 1;
  }
  return 0;
}

void dbref(S_PDBRD& r, char* l) {
  S_PDBHEAD& h = pdbHeadState(r);
  size_t n = std::strlen(l);
  for (size_t k = 26; k < n; k++) l[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[k])));
  std::string db = cols(l, 27, 32);
  if ((db == "UNP   " || db == "SWS   ") && n > 42 && std::isalpha(static_cast<unsigned char>(l[42]))) {
    std::string word = cols(l, 43, static_cast<int>(n));
    word = word.substr(0, word.find(' '));
    unsigned char chain = n >= 13 ? static_cast<unsigned char>(l[12]) : ' ';
    std::snprintf(h.dbref[chain], sizeof h.dbref[chain], "%.14s", word.c_str());
  }
  if (settingOn("l_info")) wrou(" Info> link to %s : %s\n", cols(l, 27, 68).c_str(), cols(l, 13, 25).c_str());
}

void seqres(S_PDBRD& r, const char* l) {
  S_PDBHEAD& h = pdbHeadState(r);
  unsigned char chain = std::strlen(l) >= 12 ? static_cast<unsigned char>(l[11]) : ' ';
  long serial = std::strtol(cols(l, 8, 10).c_str(), nullptr, 10);
  if (serial == 1 && cols(l, 20, 22) == "unk") {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [380] Sequence of chain  \"%s_%c\"  is totally unknown\n", r.ob->name, chain);
    h.seqres[chain].clear();
    return;
  }
  // The chain's lines form one text of residue names, each followed by a
  // blank, copied out of the line so that the text stays as it was read.
  // Appended in place: a line holds thirteen names.
  size_t n = std::strlen(l);
  size_t at = 19, stop = n < 70 ? n : 70;
  std::string& text = h.seqres[chain];
  while (at < stop) {
    while (at < stop && l[at] == ' ') at++;
    size_t end = at;
    while (end < stop && l[end] != ' ') end++;
    if (end > at) {
      text.append(l + at, end - at);
      text += ' ';
    }
    at = end;
  }
  h.lastSeqresChain = chain;
  h.haveLastSeqres = true;
}

// Word positions in a SEQRES text: every word is followed by a blank.
size_t wordAt(const std::string& t, size_t p) {
  while (p < t.size() && t[p] == ' ') p++;
  return p;
}
size_t nextWord(const std::string& t, size_t p) {
  p = wordAt(t, p);
  size_t e = t.find(' ', p);
  return e == std::string::npos ? t.size() : wordAt(t, e);
}
bool wordIs(const std::string& t, size_t p, const std::string& name) {
  return !name.empty() && p < t.size() && !t.compare(p, name.size(), name) && p + name.size() < t.size() &&
         t[p + name.size()] == ' ';
}

}  // namespace pdbhead


// The working state, started by the first record of a read and begun anew
// (all but the database references and biological units) for every object.
S_PDBHEAD& pdbHeadState(S_PDBRD& r) {
  if (!r.head) r.head = std::make_shared<S_PDBHEAD>();
  S_PDBHEAD& h = *r.head;
  if (h.ob != r.ob) {
    h.ob = r.ob;
    for (std::string& s : h.seqres) s.clear();
    h.haveLastSeqres = false;
    h.header = false;
    h.seqPos.clear();
    h.cryst = S_PDBCRYST();
    h.paragraph.clear();
    h.paragraphNumber = -1;
    h.takenFrom = h.takenTo = -1;
    r.paragraphs.clear();
  }
  return h;
}


int pdbHeaderLine(S_PDBRD& r, int i) {
  char* l = r.lines[i];
  if (r.head && r.head->ob == r.ob && i > r.head->takenFrom && i < r.head->takenTo) return 1;
  if (!std::strncmp(l, "head", 4)) return pdbhead::header(r, l), 1;
  if (!std::strncmp(l, "comp", 4)) return pdbhead::compound(r, l), 1;
  if (!std::strncmp(l, "expd", 4)) return pdbhead::method(r, l), 1;
  if (!std::strncmp(l, "jrnl", 4)) return pdbhead::journal(r, l), 1;
  if (!std::strncmp(l, "dbre", 4)) return pdbhead::dbref(r, l), 1;
  if (!std::strncmp(l, "seqr", 4)) return pdbhead::seqres(r, l), 1;
  if (!std::strncmp(l, "rema", 4)) {
    long number = std::strtol(pdbhead::cols(l, 8, 10).c_str(), nullptr, 10);
    if (number == 350) return pdbCrystalLine(r, i);
    return pdbhead::remark(r, i);
  }
  return pdbCrystalLine(r, i);
}

void pdbRemarkParagraph(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  if (!pdbPrefix(l, "rema")) {
    // Any other line ends the paragraph of the current object.
    if (r.head && r.head->ob == r.ob && r.head->paragraphNumber >= 0) pdbhead::endParagraph(r, *r.head);
    return;
  }
  S_PDBHEAD& h = pdbHeadState(r);
  if (i > h.takenFrom && i < h.takenTo) return;
  long number = std::strtol(pdbhead::cols(l, 8, 10).c_str(), nullptr, 10);
  std::string text = pdbhead::trimRight(pdbhead::cols(l, 12, 71));
  if (number != h.paragraphNumber) {
    if (h.paragraphNumber >= 0) pdbhead::endParagraph(r, h);
    h.paragraphNumber = number;
    if (text.find_first_not_of(' ') != std::string::npos) h.paragraph = text;
    return;
  }
  if (text.find_first_not_of(' ', 1) == std::string::npos) {
    pdbhead::endParagraph(r, h);
    h.paragraphNumber = number;
    return;
  }
  // The paragraph buffer holds 4096 characters with its end: text that
  // does not fit is dropped.
  size_t add = h.paragraph.empty() ? text.size() : text.size() + 1;
  if (h.paragraph.size() + add >= 4096) return;
  if (!h.paragraph.empty()) h.paragraph += ' ';
  h.paragraph += text;
}

void pdbSeqresResidue(S_PDBRD& r, S_RE_* re, int line, int next) {
  if (!r.head || !re || !re->ml) return;
  S_PDBHEAD& h = pdbHeadState(r);
  const std::string& t = h.seqres[static_cast<unsigned char>(re->ml->chain)];
  if (t.empty()) return;
  size_t& pos = h.seqPos[re->ml];
  std::string name = re->name;
  size_t cur = pdbhead::wordAt(t, pos);
  if (cur >= t.size()) return;
  if (pdbhead::wordIs(t, cur, name)) {
    pos = pdbhead::nextWord(t, cur);
    return;
  }
  std::string nextName;
  int n = static_cast<int>(r.lines.size());
  if (next >= 0 && next < n && std::strlen(r.lines[next]) >= 18) {
    std::string f = pdbhead::cols(r.lines[next], 18, 20);
    size_t a = f.find_first_not_of(' ');
    if (a != std::string::npos) nextName = f.substr(a, f.find(' ', a) - a);
  }
  size_t after = pdbhead::nextWord(t, cur);
  bool substitution = !nextName.empty() && pdbhead::wordIs(t, after, nextName);
  std::string noted = t.substr(cur, 3);
  if (noted.find(' ') != std::string::npos) noted.resize(noted.find(' '));
  std::string where = pdbhead::cols(r.lines[line], 22, 27);
  bool warn = settingOn("l_warn");
  int count = 1;
  size_t lastEqual = std::string::npos;
  for (size_t w = after; w < t.size(); w = pdbhead::nextWord(t, w)) {
    if (pdbhead::wordIs(t, w, name)) {
      lastEqual = w;
      if (nextName.empty() || pdbhead::wordIs(t, pdbhead::nextWord(t, w), nextName)) {
        if (warn)
          wrwarn(" Warning> [375] %3d missing SEQRES residue%s (%s ..) before %s [%s]\n", count,
                 count == 1 ? "" : "s", noted.c_str(), name.c_str(), where.c_str());
        pdbhead::addShellInteger("i_out", count);
        pos = pdbhead::nextWord(t, w);
        return;
      }
    }
    count++;
  }
  if (substitution) {
    pos = after;
    if (warn)
      wrwarn(" Warning> [376] inconsistent SEQRES residue %s/%s [%s]\n", noted.c_str(), name.c_str(),
             where.c_str());
  } else if (lastEqual != std::string::npos) {
    pos = pdbhead::nextWord(t, lastEqual);
    if (warn)
      wrwarn(" Warning> [377]%3d missing(?) SEQRES residue%s (%s ..) before %s [%s]\n", count,
             count == 1 ? "" : "s", noted.c_str(), name.c_str(), where.c_str());
  }
}

void pdbHeaderEnd(S_PDBRD& r, S_OB_* ob) {
  if (!r.head || !ob) return;
  S_PDBHEAD& h = *r.head;
  auto kept = h.remark76.find(ob);
  if (kept != h.remark76.end() && !kept->second.empty()) {
    char* copy = msncpy(kept->second.c_str(), -1);
    if (copy) {
      free(ob->remark);
      ob->remark = copy;
    }
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    const S_RE* first = ml->firstRes;
    int cls = first && first->rety ? first->rety->classIndex : -1;
    const char* ref = h.dbref[static_cast<unsigned char>(ml->chain)];
    if ((cls == 0 || cls == 2) && ref[0]) std::snprintf(ml->markP, sizeof ml->markP, "%s", ref);
  }
}
