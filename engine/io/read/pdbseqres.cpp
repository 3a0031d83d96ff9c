// Sequences from the SEQRES records of a PDB entry (read pdb sequence):
// one sequence variable per chosen chain, named after the entry and the
// chain (case swapped), optionally with the resolution, described by the
// compound name. No object is built.
#include "engine/io/read/pdbseqres.h"

#include <unistd.h>  // access

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/functions/text/pdbentry.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/vkalloc.h"

namespace pdbseqres {

// Swaps the case of a letter and returns other characters unchanged, so 'A' gives 'a' and '1'
// stays '1'. The cast to unsigned char is needed because the ctype functions are undefined for
// negative values.
char swapCase(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (std::islower(u)) return static_cast<char>(std::toupper(u));
  if (std::isupper(u)) return static_cast<char>(std::tolower(u));
  return c;
}

std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Columns a to b of a line, counted from 1 with both ends included; a must be at least 1. The end
// is clipped to the line, so columns 2 to 5 of "abc" give "bc", and a start past the end gives an
// empty string.
std::string cols(const char* l, int a, int b) {
  size_t n = std::strlen(l);
  if (static_cast<size_t>(a) > n) return "";
  size_t end = static_cast<size_t>(b) < n ? static_cast<size_t>(b) : n;
  return std::string(l + a - 1, end - (a - 1));
}

bool alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The chains of a selection such as "a,b", "[ab]" or "a1"; false when every
// chain is wanted. Entries are the chain characters as the table holds them.
bool chainList(const std::string& sel, std::vector<bool>* wanted) {
  // On false the caller ignores the table, so entries set before a later item fails have no
  // effect.
  if (sel.empty() || sel.find_first_of("?*") != std::string::npos) return false;
  size_t i = 0;
  while (i < sel.size()) {
    size_t end = sel.find(',', i);
    if (end == std::string::npos) end = sel.size();
    std::string item = sel.substr(i, end - i);
    i = end + 1;
    if (item.size() >= 2 && item[1] == '!') return false;
    // A bracket marks each character inside it literally, so "[a-c]" marks 'a', '-' and 'c'. One
    // digit may follow the bracket; it is accepted but does not narrow the choice.
    if (!item.empty() && item[0] == '[') {
      size_t close = item.find(']');
      if (close == std::string::npos) return false;
      std::string rest = item.substr(close + 1);
      if (rest.size() > 1 || (rest.size() == 1 && !std::isdigit(static_cast<unsigned char>(rest[0])))) return false;
      for (size_t k = 1; k < close; k++) (*wanted)[static_cast<unsigned char>(item[k])] = true;
    } else if ((item.size() == 1 && alnum(item[0])) ||
               (item.size() == 2 && alnum(item[0]) && std::isdigit(static_cast<unsigned char>(item[1])))) {
      (*wanted)[static_cast<unsigned char>(item[0])] = true;
    } else {
      return false;
    }
  }
  // A blank chain gets the letter 'm' in its sequence name, so choosing 'm' has to choose the
  // blank chain too.
  if ((*wanted)['m']) (*wanted)[' '] = true;
  return true;
}

// The text from the first non-blank at or after column 11, at most 61
// characters, trailing blanks and "=", "*", "$" removed, lower case.
std::string compoundText(const char* l) {
  size_t n = std::strlen(l), at = 10;
  while (at < n && l[at] == ' ') at++;
  // The limit of 61 counts characters before "=", "*" and "$" are dropped, so the result can be
  // shorter.
  std::string t = at < n ? std::string(l + at, n - at < 61 ? n - at : 61) : "";
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  std::string out;
  for (char c : t)
    if (c != '=' && c != '*' && c != '$') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool startsCaseBlind(const char* l, const char* p) { return !strncasecmp(l, p, std::strlen(p)); }

int openEntry(const std::string& file, const char* path) {
  // The gate's answer, the same for a missing and an existing file.
  if (!pageMayRead(file.c_str())) return 0;
  finadiv(file.c_str(), &sh->fina);
  // Cleared so that the message below prints a full path only when one was filled in after this
  // point, and otherwise falls back to the given file name.
  sh->fina.full[0] = 0;
  // A readable file is opened directly. The search through vkopen_pdb is tried only when access
  // fails, not when bmopen fails on a readable file.
  if (access(file.c_str(), R_OK) == 0) {
    if (bmopen(0, file.c_str(), nullptr)) return 1;
  } else if (vkopen_pdb(UOPEN_BUFFER, &sh->fina)) {
    return 1;
  }
  return wrer("[3117] pdb-file %s or %s not found", urlShown(path).c_str(),
              urlShown(sh->fina.full[0] ? sh->fina.full : file.c_str()).c_str());
}

}  // namespace pdbseqres

// Works in three steps: the lines before the first SEQRES record give compound and resolution, the
// unbroken run of SEQRES records fills a name list per chain, and only then are variables made. An
// error while parsing therefore leaves no sequence behind.
int pdbSeqOnly(const char* path, int resolution, unsigned long long flags) {
  if (!sh || vknolb(1, 0)) return 0;
  std::string p = path ? path : "";
  std::string file = p;
  std::vector<bool> wanted(256, true);
  // The selection follows the last "." that a "/" follows (folders may
  // hold dots and slashes of their own).
  size_t dot = p.empty() || p.back() != '/' ? std::string::npos : p.rfind('.');
  // For "1abc.a,b/" the dot is at 4 and the slash at 8, giving file "1abc" and selection "a,b". A
  // path that starts with a dot or does not end in "/" is taken whole as the file name, with every
  // chain wanted.
  if (!p.empty() && p[0] != '.' && dot != std::string::npos && p.find('/', dot) != std::string::npos) {
    size_t slash = p.find('/', dot);
    file = p.substr(0, dot);
    std::string sel = p.substr(dot + 1, slash - dot - 1);
    std::vector<bool> chosen(256, false);
    if (pdbseqres::chainList(sel, &chosen)) wanted = chosen;
  }
  if (flags & 0x10) return wrer("reading from blast files is not ready yet");
  if (!pdbseqres::openEntry(file, p.c_str())) return 0;
  std::string base = sh->fina.base ? sh->fina.base : file;
  // A leading "pdb" is dropped from the name, so "pdb1abc" yields sequences named "1abc_a" and so
  // on.
  if (!base.compare(0, 3, "pdb")) base = base.substr(3);
  std::string source = sh->gbfina;
  std::vector<char*> lines;
  // The buffer holds lines that each end in a zero byte, one after another. The pointers lead into
  // that buffer and must not be used after bclose.
  for (char *q = sh->gbfibf, *end = q + sh->gbfiln; q && q < end; q += std::strlen(q) + 1) lines.push_back(q);
  bool warn = settingOn("l_warn");
  std::string compound;
  int tenths = 0;
  bool haveResolution = false;
  size_t i = 0;
  for (; i < lines.size(); i++) {
    const char* l = lines[i];
    if (pdbseqres::startsCaseBlind(l, "compnd")) {
      std::string t = pdbseqres::compoundText(l);
      compound += compound.empty() ? t : " " + t;
    } else if (resolution && pdbseqres::startsCaseBlind(l, "rema") && std::strlen(l) >= 10 && l[9] == '2') {
      std::string t = pdbseqres::lowerText(pdbseqres::cols(l, 12, static_cast<int>(std::strlen(l))));
      // The text must begin with "resolution.", with at most one blank before it; at is then 0 or
      // 1, and the number is looked for 11 characters further on.
      size_t at = t.compare(0, 11, "resolution.") ? (t.compare(0, 12, " resolution.") ? std::string::npos : 1) : 0;
      if (at != std::string::npos && !haveResolution) {
        const char* w = t.c_str() + at + 11;
        while (*w == ' ') w++;
        char* end = nullptr;
        double v = std::strtod(w, &end);
        // The bound keeps the conversion to int in range and also rejects infinity and NaN. Tenths
        // are cut, not rounded: 1.95 becomes 19. Without a usable number the flag stays false, so
        // a later remark can still supply one.
        if (end != w && std::fabs(v) < 1e6) {
          tenths = static_cast<int>(v * 10);
          haveResolution = true;
        }
      }
    } else if (pdbseqres::startsCaseBlind(l, "seqr")) {
      break;
    }
  }
  if (i >= lines.size()) {
    if (warn) wrwarn(" Warning> [3118] no SEQRES records in file  %s\n", source.c_str());
    bclose(0, nullptr);
    return 1;
  }
  // For "mol_id: 1; molecule: lysozyme; chain: a" only "lysozyme" is kept. Without a semicolon the
  // text runs to its end, and without the keyword the whole compound text stays.
  size_t mol = compound.find("molecule:");
  if (mol != std::string::npos) {
    size_t a = compound.find_first_not_of(' ', mol + 9);
    compound = a == std::string::npos ? "" : compound.substr(a, compound.find(';', a) - a);
  }
  // These tables are indexed by the chain character after its case is swapped, the same form that
  // the selection uses.
  std::vector<std::vector<std::string>> names(256);
  std::vector<int> declared(256, -1);
  std::vector<bool> overWarned(256, false);
  for (; i < lines.size() && pdbseqres::startsCaseBlind(lines[i], "seqr"); i++) {
    std::string l = pdbseqres::lowerText(lines[i]);
    if (l.size() < 12) continue;
    // The chain comes from the original line, since the lowered copy has lost its case. Chain 'A'
    // becomes 'a', which is what a selection of "a" matches.
    unsigned char chain = static_cast<unsigned char>(pdbseqres::swapCase(lines[i][11]));
    if (!wanted[chain]) continue;
    long serial = std::strtol(pdbseqres::cols(l.c_str(), 8, 10).c_str(), nullptr, 10);
    if (serial == 1 && pdbseqres::cols(l.c_str(), 20, 22) == "unk") {
      if (warn)
        wrwarn(" Warning> [397] Sequence of chain  \"%s_%c\"  starts with 'UNK' and is unknown\n", base.c_str(),
               chain);
      continue;
    }
    // The residue count is taken from the first record kept for a chain; counts in its later
    // records are not read.
    if (declared[chain] < 0) {
      std::string count = pdbseqres::cols(l.c_str(), 14, 17);
      char* end = nullptr;
      long n = std::strtol(count.c_str(), &end, 10);
      if (end == count.c_str() || n < 0 || n > 100000) {
        bclose(0, nullptr);
        return wrer("[3119] missing number of residues in SEQRES, line %d of file  %s", static_cast<int>(i + 1),
                    source.c_str());
      }
      declared[chain] = static_cast<int>(n);
    }
    std::string part = pdbseqres::cols(l.c_str(), 20, 72);
    for (size_t k = 0; k < part.size(); k++) {
      // A name starts at a letter that opens the text or follows a blank. Up to three characters
      // are taken and trailing blanks trimmed, so one- and two-letter names also fit.
      bool starts = std::isalpha(static_cast<unsigned char>(part[k])) && (k == 0 || part[k - 1] == ' ');
      if (!starts) continue;
      std::string name = part.substr(k, 3);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      names[chain].push_back(name);
      // Surplus residues are still kept; the count serves only for this warning, given once per
      // chain.
      if (static_cast<int>(names[chain].size()) > declared[chain] && !overWarned[chain]) {
        overWarned[chain] = true;
        if (warn)
          wrwarn(" Warning> [398] number of residues indicated in SEQRES is less than the actual number\n"
                 "         of residues listed, line %d of file %s\n", static_cast<int>(i + 1), source.c_str());
      }
    }
  }
  bclose(0, nullptr);
  std::string made;
  int count = 0;
  bool bug = settingOn("l_bug");
  // Sequences are made in order of character code, not in the order of the file.
  for (int c = 0; c < 256; c++) {
    if (names[c].empty()) continue;
    std::string name = base.substr(0, 31) + "_" + (c == ' ' ? 'm' : static_cast<char>(c));
    if (resolution) {
      char r[4];
      // 2.5 gives "25" and 0.8 gives "08". Zero, values of 10 or more and an absent resolution
      // give "No", so the suffix is two characters long in each case.
      if (tenths >= 1 && tenths <= 99) std::snprintf(r, sizeof r, "%02d", tenths);
      else std::snprintf(r, sizeof r, "No");
      name += r;
    }
    if (bug) {
      std::string all;
      for (const std::string& n : names[c]) all += n + " ";
      wrou(" Molecule: %s %d %d %s\n", name.c_str(), c, static_cast<int>(names[c].size()), all.c_str());
    }
    int index = 0;
    if (!mkshva(name.c_str(), WD_SEQUENCE, &index)) return 0;
    S_VASE* s = &sh->vase[index];
    int length = static_cast<int>(names[c].size());
    char* se = NNEW0(char, length + 1);
    char* de = msncpy(compound.c_str(), -1);
    // If either allocation fails, both strings are freed and the new variable is deleted, so it
    // does not stay half filled. Sequences of earlier chains remain.
    if (!se || !de) {
      free(se);
      free(de);
      dtSequence(index);
      return 0;
    }
    bool known = false;
    for (int k = 0; k < length; k++) {
      se[k] = tr321ty(names[c][k].c_str(), nullptr);
      known = known || se[k] != 'X';
    }
    free(s->se);
    free(s->de);
    s->se = se;
    s->de = de;
    s->length = length;
    // A chain in which every residue translates to 'X' is dropped again and left out of the count.
    if (!known) {
      dtSequence(index);
      continue;
    }
    made += (count ? " " : "") + name;
    count++;
  }
  if (settingOn("l_info"))
    wrou(" Info> %d sequence%s %s read from %s\n", count, count == 1 ? "" : "s", made.c_str(), source.c_str());
  return 1;
}
