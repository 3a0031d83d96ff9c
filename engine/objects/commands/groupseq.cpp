// The group sequence form: options and arguments, the collection of the
// sequences (getseli), the common preparation, the choice of the
// uniqueness method and the group alignment that receives the result; also
// the free-memory estimate that bounds the dictionary.
#include "engine/objects/commands/groupseq.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/autolink.h"
#include "engine/objects/commands/groupseqrun.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"

namespace groupseq {

// State of one command, shared with the uniqueness methods. run.list holds run.n pointers into the
// sequence store, and run.drop holds one byte per store index. Both stay allocated after the
// command ends, until resetRun frees them at the start of the next one.
Run run;

const char kSyntax[] =
    "Syntax:\n group sequence [{ <seq1> <seq2> ... | selection }] [fast] [pdb] [unique "
    "[<nMutations>|<r_seqIdDist>(eg 0.01)] ] [delete] [nosort] [selection] [name=<s>|<grp_name>]\n group "
    "sequence unique=\"[<options>]\" [<i_wlen(6)> <i_dict(12)> <nMut(0)>] [pdb] [delete] [nosort] [selection]\n"
    "   options: \"dict,nt,complem,junk,simple,noX,stripX,overlap=?\"\n";

const char* syntaxText() { return kSyntax; }

namespace {

// The dictionary never takes more than this, whatever the machine has:
// the engine runs inside the browser.
const double kDictionaryCap = 256.0 * 1048576.0;

// The type name of ic2name without its blank padding.
std::string typeName(int type) {
  std::string t = ic2name(type);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The command words after the verb, in order.
std::vector<S_CMWD*> argumentWords() {
  std::vector<S_CMWD*> v;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) v.push_back(w);
  return v;
}

// Ends only because unlinkWord takes the first argument out of the chain, which moves the next
// word into sh->command->next.
void discardWords() {
  while (sh->command && sh->command->next) unlinkWord(sh->command->next);
}

// The text of a string word.
const char* textOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

// A sequence or alignment word names a stored variable when its record
// lies in the store; other constants are computed values.
int kindOf(const S_CMWD* w) {
  const void* v = w->value;
  if (w->type == WD_SEQCONST || w->type == WD_SEQUENCE) {
    const S_VASE* s = static_cast<const S_VASE*>(v);
    // The record's address decides, not the word's type: a word typed WD_SEQUENCE whose record
    // lies outside the store still comes back as WD_SEQCONST. The upper bound is exclusive, so
    // with 3 sequences only slots 0 to 2 count.
    return s && sh->vase && s >= sh->vase && s < sh->vase + sh->nSequences ? WD_SEQUENCE : WD_SEQCONST;
  }
  if (w->type == WD_ALIGNCONST || w->type == WD_ALIGNMENT) {
    const S_VAAL* a = static_cast<const S_VAAL*>(v);
    return a && sh->vaal && a >= sh->vaal && a < sh->vaal + sh->nAlignments ? WD_ALIGNMENT : WD_ALIGNCONST;
  }
  return w->type;
}

// Adds s to the list once (seen: per store index).
void take(std::vector<S_VASE*>& list, std::vector<unsigned char>& seen, S_VASE* s) {
  // Unnamed slots are passed over, and a sequence reached twice keeps its first place in the list.
  if (!s || !s->name[0]) return;
  long i = s - sh->vase;
  if (i < 0 || i >= sh->nSequences || seen[i]) return;
  seen[i] = 1;
  list.push_back(s);
}

// The name after "Orig.name:" in a description, else empty.
std::string origName(const char* de) {
  const char* p = de ? std::strstr(de, "Orig.name:") : nullptr;
  if (!p) return std::string();
  // 10 is the length of "Orig.name:". From "Orig.name: abc; x" the scan skips the blank and stops
  // at ';', giving "abc".
  p += 10;
  while (*p == ' ') p++;
  const char* e = p;
  while (*e && *e != ' ' && *e != '\t' && *e != ';' && *e != ']' && *e != '\n') e++;
  return std::string(p, e);
}

// Whether name stands in de after one of "[;^*~" and before one of ";]".
bool alreadyNamed(const char* de, const std::string& name) {
  if (!de || name.empty()) return false;
  size_t L = name.size();
  for (const char* p = std::strstr(de, name.c_str()); p; p = std::strstr(p + 1, name.c_str())) {
    // strchr also finds the terminating zero of its set, so p[-1] and p[L] are tested for zero
    // separately. The search resumes one character on: for "AB" in "[CAB;AB]" the hit inside CAB
    // is refused and the second one accepted.
    if (p > de && std::strchr("[;^*~", p[-1]) && p[-1] && p[L] && std::strchr(";]", p[L])) return true;
  }
  return false;
}

}  // namespace

const char* fromGroup() { return run.del ? "" : "from the group "; }

// Records s in the leading bracket list of t's description. With s named B and described "[C]
// text", t described "[D] foo" and marker '^', t becomes "[^B;C;D] foo". An original name found in
// s's description takes the place of its current name. Returns 0 only when the new text cannot be
// allocated.
int mergeDescr(S_VASE* s, S_VASE* t, int marker) {
  std::string kept = origName(s->de);
  if (kept.empty()) kept = s->name;
  if (alreadyNamed(t->de, kept)) return 1;
  std::string d = "[";
  if (marker) d += static_cast<char>(marker);
  d += kept;
  if (s->de && s->de[0] == '[') {
    const char* close = std::strchr(s->de + 1, ']');
    d += ';';
    d.append(s->de + 1, close ? static_cast<size_t>(close - s->de - 1) : std::strlen(s->de + 1));
  }
  if (!t->de || !t->de[0]) {
    d += ']';
  } else if (t->de[0] == '[') {
    d += ';';
    d += t->de + 1;
  } else {
    d += "] ";
    d += t->de;
  }
  // d already holds the old text of t, so the copy is made first and the old one freed afterwards;
  // on failure t keeps its description.
  char* nd = msncpy(d.c_str(), static_cast<int>(d.size()));
  if (!nd) return 0;
  std::free(t->de);
  t->de = nd;
  return 1;
}

// Only marks the sequence. The record stays in the store until deleteDropped runs, so a method can
// go on using the pointers in run.list. Nothing is marked without the delete option, and protected
// sequences are never marked.
void dropSeq(S_VASE* gone) {
  if (!run.del || (gone->flags & VA_PROTECTED)) return;
  long i = gone - sh->vase;
  // Counted on the first mark only, so a sequence dropped twice adds one to ndropped.
  if (!run.drop[i]) run.ndropped++;
  run.drop[i] = 1;
}

// The description is merged before the mark is set. The mark is set even if the merge fails; the
// result reports the merge alone.
int absorb(S_VASE* gone, S_VASE* keeper, int marker) {
  int ok = run.noMerge ? 1 : mergeDescr(gone, keeper, marker);
  dropSeq(gone);
  return ok;
}

}  // namespace groupseq

using groupseq::run;

// Free memory in bytes, read once and cached. A line "MemFree: 2048000 kB" gives 2048000 * 1024 =
// 2097152000, reported as 2000 Mb.
double Main_memory_size() {
  static double known = -1;
  if (known > 0) return known;
  // The fallback is stored before the file is opened, so a missing file or an unusable number also
  // settles the answer for later calls.
  known = 2147483647.0;
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return known;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    const char* p = std::strstr(line, "MemFree");
    if (!p) continue;
    p += 7;
    if (const char* colon = std::strchr(p, ':')) p = colon + 1;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || !(v > 0)) break;
    while (*end == ' ' || *end == '\t') end++;
    // Setting bit 0x20 turns an upper-case ASCII letter into lower case, so 'K' and 'k' are
    // treated alike. A number without a known unit is taken as bytes.
    char unit = static_cast<char>(*end | 0x20);
    if (unit == 'k') v *= 1024.0;
    else if (unit == 'm') v *= 1048576.0;
    else if (unit == 'g') v *= 1073741824.0;
    known = v;
    line[std::strcspn(line, "\n")] = '\0';
    if (settingOn("l_info")) wrou(" Info> %s (can use %.0f Mb)\n", line, v / 1048576.0);
    break;
  }
  std::fclose(f);
  return known;
}

// Collects the sequences the command names. Success with a count of 0 means nothing was found, and
// then no group alignment is made. A non-empty *outList belongs to the caller. With a null group,
// only stored sequences and alignments are accepted as words and no alignment is created.
int getseli(S_VASE*** outList, int* outCount, S_VAAL** group, int selection) {
  using namespace groupseq;
  *outList = nullptr;
  *outCount = 0;
  std::string name = "segroup";
  bool named = false;
  if (group) {
    *group = nullptr;
    // A name from the name option sets named, which stops the last word from replacing it further
    // down.
    if (char* n = geopst(cm_name)) name = n, named = true;
    else if (char* f = gecmst(nullptr)) name = f;
  }
  std::vector<S_CMWD*> words = argumentWords();
  std::vector<S_VASE*> seqs;
  std::vector<S_VAAL*> alis;
  std::vector<const char*> patterns;
  S_VAAL* reuse = nullptr;
  for (size_t k = 0; k < words.size(); k++) {
    S_CMWD* w = words[k];
    // The last word has a special role: there an alignment or an unknown word names the result
    // instead of supplying sequences.
    bool last = k + 1 == words.size();
    int t = kindOf(w);
    if (!group && t != WD_SEQUENCE && t != WD_ALIGNMENT)
      return wrer("[922] unexpected parameter in command \"%s\"", "group sequence");
    if (t == WD_SEQCONST || t == WD_ALIGNCONST)
      return wrer("[919] cannot use Constant (%s) in command \"%s\"", typeName(t).c_str(), "group sequence");
    if (t == WD_SEQUENCE) {
      seqs.push_back(static_cast<S_VASE*>(w->value));
    } else if (t == WD_ALIGNMENT) {
      S_VAAL* a = static_cast<S_VAAL*>(w->value);
      if (last && group) {
        reuse = a;
        if (!named) name = a->name;
      } else {
        alis.push_back(a);
      }
    } else if (t == WD_STRING || t == WD_STRCONST) {
      // A string in last place is not used as a pattern.
      if (!last) patterns.push_back(textOf(w));
    } else if (t == WD_UNKNOWN && last) {
      if (!named) name = operandName(w);
    } else {
      return wrer("[920] unexpected parameter in command \"%s\"", "group sequence");
    }
  }
  std::vector<S_VASE*> list;
  // At least one element, so the vector is not empty when the store is.
  std::vector<unsigned char> seen(static_cast<size_t>(sh->nSequences > 0 ? sh->nSequences : 1), 0);
  // With selection, the words are still checked above, but the sequences they name are not used.
  // With no source named at all, the whole store is taken.
  if (selection) {
    for (int i = 0; i < sh->nSequences; i++)
      if (sh->vase[i].flags & VA_SELECTED) take(list, seen, &sh->vase[i]);
  } else if (seqs.empty() && alis.empty() && patterns.empty()) {
    for (int i = 0; i < sh->nSequences; i++) take(list, seen, &sh->vase[i]);
  } else {
    // The order is by kind, not as typed: single sequences, then alignment members, then pattern
    // matches.
    for (S_VASE* s : seqs) take(list, seen, s);
    for (S_VAAL* a : alis)
      for (int i = 0; a->se && i < a->nseq; i++) take(list, seen, a->se[i]);
    for (const char* p : patterns)
      for (int i = 0; i < sh->nSequences; i++)
        if (sh->vase[i].name[0] && pn_ci_match(p, sh->vase[i].name)) take(list, seen, &sh->vase[i]);
  }
  if (list.empty()) return 1;
  S_VASE** out = NNEW(S_VASE*, static_cast<long long>(list.size()));
  if (!out) return 0;
  std::memcpy(out, list.data(), list.size() * sizeof(S_VASE*));
  if (group) {
    int index = -1;
    // An alignment given last is found again by its name and cleared.
    (void)reuse;
    // Made last, so a refused word or an empty list leaves no new variable. The list is already
    // complete here, so clearing an alignment that was also named as a source loses none of its
    // members.
    if (!mkshva(name.c_str(), WD_ALIGNMENT, &index)) {
      std::free(out);
      return 0;
    }
    *group = &sh->vaal[index];
  }
  *outList = out;
  *outCount = static_cast<int>(list.size());
  return 1;
}

namespace groupseq {
namespace {

// The options of one command line.
struct Options {
  // dictionary takes precedence over the other methods; distance matters only when unique is set
  // without it.
  bool unique = false, dictionary = false, fast = false, sel = false;
  bool stats = false, simple = false;
  double distance = 0;
};

// PDB-like names: 4 or more characters, a leading digit, '_' or the end fifth.
bool pdbNames() {
  // Only the first 100 sequences are looked at, and one misfit decides. "1abc" and "1abc_A" pass,
  // "1abcA" does not; an empty list gives false.
  int k = run.n < 100 ? run.n : 100;
  for (int i = 0; i < k; i++) {
    const char* nm = run.list[i]->name;
    size_t L = std::strlen(nm);
    if (L < 4 || nm[0] < '0' || nm[0] > '9' || (L > 4 && nm[4] != '_')) return false;
  }
  return k > 0;
}

// The minimum overlap from the text after "overlap".
int overlapOption(const char* text) {
  const char* p = std::strstr(text, "overlap");
  if (!p) return 1;
  p += 7;
  int v = 1;
  // "overlap>=40" gives 40 and "overlap>40" gives 41. Anything under 12 is then raised to 12, or
  // to 30 for nucleotides, so run.nucl must be set before this call.
  if (p[0] == '>' && p[1] == '=') v = std::atoi(p + 2);
  else if (p[0] == '>') v = std::atoi(p + 1) + 1;
  if (v < 12) v = run.nucl ? 30 : 12;
  return v;
}

// The longest word the dictionary's memory allows.
int longestWord() {
  double m = Main_memory_size();
  if (m > kDictionaryCap) m = kDictionaryCap;
  // Solves 8 * alpha^w <= m for w, at 8 bytes per possible word. At the 256 Mb cap this gives 12
  // for the 4-letter alphabet and 5 for the 21-letter one.
  return static_cast<int>(std::floor((std::log(m) - std::log(8.0)) / std::log(static_cast<double>(run.alpha))));
}

// The dictionary options and numbers; 0 after a message.
int dictionaryOptions(const char* text, bool fast) {
  run.nucl = std::strstr(text, "nt") || std::strstr(text, "nucl");
  run.complem = std::strstr(text, "complem") != nullptr;
  if (run.complem && !run.nucl) {
    if (settingOn("l_warn")) wrwarn(" Warning> [88] option \"complement\" is disregarded without option \"nucl\"\n");
    run.complem = false;
  }
  run.junk = std::strstr(text, "junk") != nullptr;
  run.keepX = std::strstr(text, "noX") != nullptr;
  run.stripX = std::strstr(text, "stripX") != nullptr;
  // Must precede longestWord, which takes its logarithm.
  run.alpha = run.nucl ? 4 : 21;
  run.minOverlap = overlapOption(text);
  int maxw = longestWord();
  int w = run.nucl ? 13 : 6;
  // Only the default is cut to fit, so 13 becomes 12 at the cap. A length the user gives is
  // refused below if it is too long.
  if (w > maxw) w = maxw;
  int depth = 12, m = 0;
  if (fast) {
    // The two syntax forms order their numbers differently: fast has the mutations first, the
    // quoted options have them after word length and depth.
    m = gecmii(0);
    w = gecmii(w);
    depth = gecmii(depth);
    if (m == 0) {
      double r = gecmdb(0);
      // A negative nmut carries a distance in thousandths: 0.01 becomes -10.
      if (r > 0) m = -static_cast<int>(std::lround(r * 1000));
    }
  } else {
    w = gecmii(w);
    depth = gecmii(depth);
    m = gecmii(0);
  }
  if (w > maxw || w < 3)
    return wrer("[923] can work only with %s-words of length 3 to %d. %s", run.nucl ? "NT" : "AA", maxw, kSyntax);
  if (depth < 2) return wrer("[924] can work only with dictionaries deeper than 1. (=1 is under construction");
  run.wlen = w;
  run.depth = depth;
  run.nmut = m;
  return 1;
}

// Empty sequences (first after sorting) leave the group.
void dropEmpty() {
  // Relies on sortList having put the shortest first, as the scan stops at the first sequence with
  // a length.
  int k = 0;
  while (k < run.n && run.list[k]->length <= 0) {
    if (settingOn("l_info") && settingOn("l_warn"))
      wrou(" Info> Removing %s %s(zero length)\n", run.list[k]->name, fromGroup());
    dropSeq(run.list[k]);
    k++;
  }
  std::memmove(run.list, run.list + k, static_cast<size_t>(run.n - k) * sizeof(S_VASE*));
  run.n -= k;
}

// Deletes the sequences marked for deletion; the count deleted.
int deleteDropped() {
  int n = 0;
  // Runs from the end because run.drop is indexed by store position: removing entry i cannot shift
  // the lower entries still to be visited.
  for (int i = sh->nSequences - 1; i >= 0; i--)
    if (run.drop[i] && sh->vase[i].name[0]) {
      dtSeqPre(i);
      n++;
    }
  if (n) dtSeqPost(n);
  return n;
}

// The group alignment takes the list; 0 when memory ran out.
int fillGroup(S_VAAL* g) {
  // One extra slot holds the closing null pointer. Both arrays must exist before g is touched, so
  // a failure leaves g as it was; on success g owns them.
  S_VASE** se = NNEW(S_VASE*, static_cast<long long>(run.n) + 1);
  int** al = se ? reinterpret_cast<int**>(new0_mt(run.n, 1, sizeof(int))) : nullptr;
  if (!al) {
    std::free(se);
    return 0;
  }
  std::memcpy(se, run.list, static_cast<size_t>(run.n) * sizeof(S_VASE*));
  se[run.n] = nullptr;
  g->se = se;
  g->al = al;
  g->nseq = run.n;
  g->length = 1;
  return 1;
}

// Deletes the group variable after a failure to fill it.
void dropGroup(S_VAAL* g) { dtAlignment(static_cast<int>(g - sh->vaal)); }

// The order of steps matters: stripping changes lengths, so it comes before the sort, and
// dropEmpty needs the sorted list. A plain group skips all three and keeps its collected order.
int uniqueness(const Options& o) {
  if (o.unique || o.dictionary) {
    if (run.stripX) stripEnds();
    if (!sortList()) return 0;
    dropEmpty();
    if (settingOn("l_bug") && run.n >= 1000) wrou("...sorted %d sequences\n", run.n);
  }
  if (o.dictionary) return uniqueByDictionary(o.stats, o.simple);
  if (!o.unique) return 1;
  // A mutation count wins over a distance when both are given; with neither, grsesi does the
  // comparison.
  if (run.nmut >= 1) return uniqueByMutations(run.nmut);
  if (o.distance > 0) return uniqueByDistance(o.distance);
  return grsesi(run.list, &run.n, 1, run.del);
}

// Must run before a new command fills run, because the assignment overwrites the only pointers to
// the old list and drop arrays.
void resetRun() {
  std::free(run.list);
  std::free(run.drop);
  Run fresh{};
  run = fresh;
  run.minOverlap = 1;
  run.alpha = 21;
}

}  // namespace
}  // namespace groupseq

// Reads the options, lets getseli collect the list and create the group, reduces the list by the
// chosen method, deletes what was marked and hands the rest to the group alignment.
int vkGroupSequences() {
  using namespace groupseq;
  if (gecmop(cm_help)) {
    wrou("%s", kSyntax);
    return 1;
  }
  resetRun();
  Options o;
  run.del = gecmop(cm_delete);
  o.sel = gecmop(cm_selection);
  run.noMerge = gecmop(cm_nosort);
  run.pdb = gecmop(cm_pdb);
  o.fast = gecmop(cm_fast);
  const char* text = nullptr;
  if (S_CMWD* u = geopar(cm_unique, WD_STRCONST)) text = textOf(u);
  o.unique = text || gecmop(cm_unique);
  // A non-null text is what selects the dictionary, so fast alone selects it too, without any
  // quoted options.
  if (o.fast && !text) text = "";
  o.dictionary = text != nullptr;
  if (o.dictionary) {
    std::string t = text;
    o.stats = t.find("dict") != std::string::npos;
    o.simple = t.find("simple") != std::string::npos;
    if (!dictionaryOptions(t.c_str(), o.fast)) return 0;
  } else if (o.unique) {
    run.nmut = gecmii(0);
    o.distance = gecmdb(0);
  }
  S_VAAL* group = nullptr;
  if (!getseli(&run.list, &run.n, &group, o.sel)) return wrer("[930] wrong syntax. %s\n", kSyntax);
  if (run.n == 0) return wrer("[925] no sequences specified. %s", kSyntax);
  int total = run.n;
  // Zeroed, so nothing is marked at first. It must exist before uniqueness, since dropSeq writes
  // to it by store index.
  run.drop = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(sh->nSequences) + 1, 1));
  if (!run.drop) return wrer("[3207] %s in group sequence", NOMORE_MESSAGE[0]);
  if (!run.pdb) run.pdb = pdbNames();
  setTables();
  int ok = uniqueness(o);
  // Deletion waits until the method has finished with the records. It also runs when the method
  // returned 0, for the sequences marked up to then.
  int deleted = run.del ? deleteDropped() : 0;
  if (!ok) return 0;
  int longest = 0;
  for (int i = 0; i < run.n; i++)
    if (run.list[i]->length > longest) longest = run.list[i]->length;
  // Reached when every listed sequence is empty, or when dropEmpty has left none in the list.
  if (longest == 0) return wrer("[929] sequences have zero length. %s", kSyntax);
  if (!fillGroup(group)) {
    dropGroup(group);
    return 0;
  }
  discardWords();
  if (settingOn("l_info")) {
    if (run.del)
      wrou(" Info> %d (of %d) sequences grouped in  '%s' , %d sequences deleted\n", run.n, total, group->name,
           deleted);
    else
      wrou(" Info> %d (of %d) sequences grouped in  '%s'\n", run.n, total, group->name);
  }
  if (settingOn("l_autoLink")) autoLink(nullptr, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  return 1;
}
