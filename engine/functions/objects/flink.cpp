// Link: the sequence-database identifiers of selected molecules, the
// nearest neighbours of bit keys by Tanimoto similarity, and the link
// formats of table columns (an HTML template in which %1 stands for the
// cell value: a structure page, a sequence page or a command to run).
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace flink {

// Appended to every error message raised in this namespace, so a wrong call always shows the
// accepted forms.
const char* const kSyntax =
    "Syntax:\n  Link( <ms> ) => <S_swissIDs>\n  Name( <ms> sequence|alignment|swiss) => <S_linkedSeqOrAli>\n  Link( "
    "<I_MxBkeys>,<32xBitsInKey>,<NclosestNeigh>) => <I_MNeighbTanimono> e.g.Link(I_2x7,2x32,3)->I_7x3\n  Link( <s> "
    "command ) => <s_vekscript_line_for_set_format>\n ";

// The public structure and sequence database pages.
const char* const kStructureServer = "https://www.rcsb.org";
const char* const kSequenceServer = "https://www.uniprot.org";

int wrong() { return wrer("[4033] wrong arguments. %s", kSyntax); }

// Gives one text per selected molecule in tree order, even when its identifier is empty. The
// molecules are gathered first because the result array needs its size up front.
int identifiers(S_CMWD* w, int slot) {
  if (sh->slotLevel[slot & 31] != LEVEL_MOLECULE)
    return wrer("[1724] molecule selection level expected in Link(ms). %s", kSyntax);
  const uint32_t bit = slotBit(slot);
  std::vector<const S_ML*> marked;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (ml->selMask & bit) marked.push_back(ml);
  // An empty selection is an error here, whereas selectionLabels in Label passes on an empty list.
  if (marked.empty()) return wrer("[1725] empty selection. %s", kSyntax);
  S_VASTAY* r = mkbfstay(static_cast<int>(marked.size()));
  if (!r) return wrong();
  for (size_t i = 0; i < marked.size(); i++) {
    const char* id = marked[i]->markP;
    // markP is a fixed array that may be full with no terminating zero, hence the bounded length.
    r->pt[i] = scratchCopy(id, strnlen(id, sizeof marked[i]->markP));
    if (!r->pt[i]) return wrong();
  }
  w->value = r;
  return 1;
}

// Counts set bits byte by byte from a table filled on the first call: the bytes 0x0F and 0x01 give
// 4 + 1 = 5.
int bits(const unsigned char* p, size_t n) {
  static int table[256];
  static bool made = false;
  if (!made) {
    for (int b = 0; b < 256; b++) table[b] = __builtin_popcount(static_cast<unsigned>(b));
    made = true;
  }
  int s = 0;
  for (size_t i = 0; i < n; i++) s += table[p[i]];
  return s;
}

// The keys lie one after another, each in c whole 32-bit words. With 64 bits per key c is 2, so 14
// integers are m = 7 keys, and k = 3 gives 21 numbers, three for each key in turn.
int neighbours(S_CMWD* w, const S_VAIIAY* keys, int bitsPerKey, int k) {
  const int length = keys->pt ? keys->size : 0;
  // A key of no bits has no size: every length would be inconsistent.
  const int c = bitsPerKey >= 1 ? (bitsPerKey + 31) / 32 : 0;
  if (c < 1 || length % c != 0) {
    wrer("[1726] inconsistent key array dimension and key size. %s", kSyntax);
    return wrong();
  }
  const int m = length / c;
  // A key has only m - 1 others, so k must stay below m; k = 0 passes and asks for an empty
  // result.
  if (k < 0 || k >= m) {
    wrer("[1727] too few points M=%d. %s", m, kSyntax);
    return wrong();
  }
  S_VAIIAY* r = mkbfiiay(m * k);
  if (!r) return wrong();
  const size_t bytes = static_cast<size_t>(c) * 4;
  const unsigned char* base = reinterpret_cast<const unsigned char*>(keys->pt);
  std::vector<int> counts(static_cast<size_t>(m));
  // Counted once per key, so the pair loop below has to count only the common bits.
  for (int i = 0; i < m; i++) counts[i] = bits(base + i * bytes, bytes);
  std::vector<std::pair<double, int>> row(static_cast<size_t>(m));
  std::vector<unsigned char> both(bytes);
  for (int i = 0; i < m; i++) {
    const unsigned char* a = base + i * bytes;
    const int s = counts[i];
    for (int j = 0; j < m; j++) {
      // The key's own entry keeps similarity 0, so it does not lead its own list as a perfect
      // match.
      double sim = 0;
      if (j != i) {
        const unsigned char* b = base + j * bytes;
        const int t = counts[j];
        for (size_t q = 0; q < bytes; q++) both[q] = a[q] & b[q];
        const int common = bits(both.data(), bytes);
        // Common bits over the bits set in either key: s = 3, t = 4 and common = 2 give 2 / 5 =
        // 0.4. As common never exceeds s, the divisor is at least t and cannot be 0 here. Two keys
        // without set bits count as identical, 1.
        if (t != 0) sim = static_cast<double>(common) / (s + t - common);
        else sim = s != 0 ? 0 : 1;
      }
      row[j] = {sim, j};
    }
    // Highest similarity first. std::sort is not stable, so the order among equal similarities is
    // not defined.
    std::sort(row.begin(), row.end(), [](const std::pair<double, int>& x, const std::pair<double, int>& y) {
      return x.first > y.first;
    });
    // Only the first k of the sorted row are kept, as key numbers from 1; the similarities
    // themselves are not returned.
    for (int q = 0; q < k; q++) r->pt[i * k + q] = row[q].second + 1;
  }
  w->value = r;
  return 1;
}

// A format that runs `command` with the cell value after it (quoted when
// asked).
std::string commandFormat(const char* command, bool quoted) {
  // The %1 stays in the text as a placeholder, both after the command and as the visible link
  // text.
  return std::string("<!--vekscript name=\"1\"\n ") + command + (quoted ? " \"%1\" \n" : " %1 \n") +
         "--><a href=#_>%1</a>";
}

// Any keyword other than these two is taken as a command: the text in its value becomes the
// command name, and the cell value follows it unquoted.
int keywordFormat(S_CMWD* w, const S_CMWD* k) {
  if (k->code == cm_pdb)
    return fnStringResult(w, (std::string("<a href=\"") + kStructureServer +
                              "/pdb/explore/explore.do?structureId=%1\">%1</a>")
                                 .c_str());
  if (k->code == cm_swiss)
    return fnStringResult(w, (std::string("<font color=#ff9600><a href=\"") + kSequenceServer +
                              "/uniprot/%1\">%1</a></font>")
                                 .c_str());
  const char* name = static_cast<const char*>(k->value);
  return fnStringResult(w, commandFormat(name ? name : "", false).c_str());
}

int macroFormat(S_CMWD* w, const S_MACRO* m) {
  const std::string name = m ? std::string(m->name, strnlen(m->name, sizeof m->name)) : std::string();
  // The cell value is quoted unless the macro name contains dsLocal, in exactly this case, at any
  // position. A null macro gives an empty, quoted command.
  return fnStringResult(w, commandFormat(name.c_str(), name.find("dsLocal") == std::string::npos).c_str());
}

int commandLink(S_CMWD* w, const char* text, const S_CMWD* k) {
  if (k->code != cm_command) return wrong();
  const char* t = text ? text : "";
  // A percent sign anywhere means the text places the cell value itself, so it is used as it
  // stands. Otherwise the value is added at the end: show becomes show %1.
  if (std::strchr(t, '%'))
    return fnStringResult(w, (std::string("<!--vekscript name=\"1\"\n ") + t + " \n--><a href=#_>%1</a>").c_str());
  return fnStringResult(w, commandFormat(t, false).c_str());
}

}  // namespace flink

// The first form that gefuar accepts decides the helper. The two bit-key forms differ only in two
// further integers, which neighbours does not receive.
int f_lINK(S_CMWD* w) {
  using namespace flink;
  S_VASLAT* a = nullptr;
  S_VAIIAY* keys = nullptr;
  int b = 0, k = 0, u1 = 0, u2 = 0;
  S_CMWD* c = nullptr;
  const char* text = nullptr;
  if (gefuar(0, "S(a)", &a)) return identifiers(w, fnSlotOf(a));
  if (gefuar(0, "I(Iiiii)", &keys, &b, &k, &u1, &u2) || gefuar(0, "I(Iii)", &keys, &b, &k))
    return neighbours(w, keys, b, k);
  if (gefuar(0, "s(c)", &c)) return keywordFormat(w, c);
  void* macro = nullptr;
  if (gefuar(0, "s(z)", &macro)) return macroFormat(w, static_cast<const S_MACRO*>(macro));
  if (gefuar(0, "s(sc)", &text, &c)) return commandLink(w, text, c);
  return wrong();
}
