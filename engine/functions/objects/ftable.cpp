// Table: the order in which its forms are tried, and the forms whose
// source is text or the shell itself: URL-encoded name/value text, the
// residue-type library, the loop file and the profile hint. The forms on
// other values are in ftablevals.cpp, ftableseq.cpp, ftablemodel.cpp and
// ftablepred.cpp.
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/ftable.h"
#include "engine/functions/objects/loopfile.h"
#include "engine/objects/model/objtree.h"  // reso_
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "tables/shell/vektable.h"

namespace ftable {

// Matches the arguments of a call against one pattern after another and lets the first form that
// fits build the answer. The forms built here collect their columns in vectors, add them to a
// scratch VekTable and pass its record to tableResult, which hangs it on the function word. Once a
// form has been chosen its result is final: if it fails it reports and returns 0, and later
// patterns are not tried. Arguments that fit no pattern end in tableWrongArguments, which prints
// the help text below.
const char kSyntax[] =
    "Syntax:\n"
    " Table(<URL_encoded_string_a=b&c=d&e=ff> [crypt] ) => <T_name_value>\n"
    " Table(<parray> [<s_colName>]) => <T_>\n"
    " Table(<model> term|merit) => <T_statReport>\n"
    " Table(<model> <chemArray> [inverse] ) => <T_statReport>\n"
    " Table(<seq>) => <T_resContent> (name,n,freq)\n"
    " Table(<seq> site) => <T_siteInfo> (key,fr,to,list,desc)\n"
    " Table(<ali> [number]) => <T_seqColumns>\n"
    " Table(<ali> <I_aliPos> residue|label) => <T_posNumbers>\n"
    " Table(loop) => <T_>\n"
    " Table(residue) => <T_vek_res_names_codes>\n"
    " Table(stack [<vs_>] ) => <T_energyTerms+ICvalues>\n"
    " Table(<M_nxm> [<S_colnames_m>]) => <T_m_col>\n"
    " Table(<M_nxm> <S_rowtags_n> <S_coltags_m> ) or Table( <M> index ) => <T_nm_ij_pairs>\n"
    " Table(<T> <S_Tcolnames>) => <T_columnSubseletion>\n"
    " Table(<pairdist> distance ) => <T_atomsPairs>\n";

// Longest part of a faulty URL text quoted in a message.
const size_t kQuoted = 50;

// The value 0 to 15 of a hexadecimal digit of either case, or -1 for another character; decodeAt
// relies on the negative value to leave a malformed "%" alone.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One decoding step at text[*i]: "+" a blank, "%" and two
// hexadecimal digits the byte they give, anything else (a "%" without two
// digits too) itself. Never reads past the end of the text.
char decodeAt(const std::string& text, size_t* i) {
  char c = text[*i];
  if (c == '+') return ' ';
  // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" at the end
  // stays a plain "%". The index is left on the last digit used, so the caller's own ++i moves on
  // to the next character.
  if (c == '%' && *i + 2 < text.size() && hexDigit(text[*i + 1]) >= 0 && hexDigit(text[*i + 2]) >= 0) {
    c = static_cast<char>(hexDigit(text[*i + 1]) * 16 + hexDigit(text[*i + 2]));
    *i += 2;
  }
  return c;
}

// Decodes a whole text once. The loop's ++i comes on top of the two characters that decodeAt may
// have skipped.
std::string decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) out += decodeAt(text, &i);
  return out;
}

// Shortens the quoted text to kQuoted characters so that a long input does not flood the message,
// and returns the result of wrer for the caller to pass on.
int urlError(const char* format, const std::string& text) {
  std::string cut = text.substr(0, kQuoted);
  return wrer(format, KivString::dress(cut.c_str(), true).c_str());
}

// Forms 1 and 2: one row per pair of "name=value&name1=value1..".
int urlTable(S_CMWD* w, const char* input, bool crypt) {
  std::string text;
  // Drops the CR of a CR LF pair and keeps the LF; a CR on its own stays. A null input counts as
  // empty text, which then fails in the first row for want of a "=".
  for (const char* p = input ? input : ""; *p; ++p)
    if (!(p[0] == '\r' && p[1] == '\n')) text += *p;
  // Rows are counted from the "&" of the undecoded text, so "a=1&b=2" gives 2 and an encoded "%26"
  // does not add a row. A trailing "&" adds an empty last pair, which is reported as missing its
  // "=".
  int n = 1;
  for (char c : text) n += c == '&';
  KivStringVector names(n), values(n);
  size_t i = 0;
  for (int row = 0; row < n; ++row) {
    std::string pair, name;
    bool split = false;
    for (; i < text.size() && text[i] != '&'; ++i) {
      // Tested before decoding: an encoded "%3D" goes through decodeAt below as data and does not
      // split the pair.
      if (text[i] == '=') {
        if (split)
          return urlError("[1680] wrong URL input: = encountered twice in line: '%s'\n", pair + text.substr(i));
        split = true;
        // The name is what has been collected so far; pair goes on growing with the "=" and the
        // value, so that an error can quote the pair from its start.
        name = pair;
        pair += '=';
        continue;
      }
      pair += decodeAt(text, &i);
    }
    if (!split) return urlError("[1679] wrong URL input: missing = in name=value&name1=value1..: '%s'\n", pair);
    // Cuts by the length of the decoded name, not by searching for "=", since the name may hold
    // one: "a%3Db=c" gives the name "a=b", the pair "a=b=c" and, from position 4, the value "c".
    std::string value = pair.substr(name.size() + 1);
    // With crypt the value, but not the name, is decoded a second time: "%2541" is "%41" after the
    // first pass and "A" after this one.
    if (crypt) value = decoded(value);
    // The length is passed along because "%00" decodes to a zero byte, which would end a plain C
    // string early.
    names.r(row) = KivString(name.c_str(), static_cast<int>(name.size()));
    values.r(row) = KivString(value.c_str(), static_cast<int>(value.size()));
    i++;  // the "&"
  }
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull() || !t.addSarrayColumn("name", names, -1, 0) || !t.addSarrayColumn("value", values, -1, 0))
    return tableWrongArguments();
  return tableResult(w, t.record());
}

// Form 8: one row per residue type of the library, up to its unknown end.
int residueTable(S_CMWD* w) {
  // A negative count is taken as 0, as n sizes the vectors and the table.
  const int n = sh->nretys > 0 ? sh->nretys : 0;
  NumVector<int> numbers(n, 0);
  KivStringVector codes(n), names(n), classes(n), descriptions(n);
  int row = 0;
  // Stops at the end of the list, at class 13 or after n rows, whichever comes first; the last
  // test keeps the writes inside the vectors.
  for (const S_RETY* r = sh->retys; r && r->classIndex != 13 && row < n; r = r->next, ++row) {
    numbers.r(row) = row + 1;
    // The code is a single character without a terminator, hence the length of 1.
    codes.r(row) = KivString(&r->code, 1);
    // strnlen stops at the size of the field, so a name that fills it without a terminator is not
    // read beyond its end.
    names.r(row) = KivString(r->name, static_cast<int>(strnlen(r->name, sizeof r->name)));
    // The index is checked before it is used on reso_; a class outside 0 to 13 gives an empty
    // text.
    classes.r(row) = KivString(r->classIndex >= 0 && r->classIndex < 14 ? reso_[r->classIndex] : "");
    descriptions.r(row) = KivString(r->description ? r->description : "");
  }
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull() || !t.addIarrayColumn("i", numbers, -1, 0) || !t.addSarrayColumn("char", codes, -1, 0) ||
      !t.addSarrayColumn("name", names, -1, 0) || !t.addSarrayColumn("type", classes, -1, 0) ||
      !t.addSarrayColumn("desc", descriptions, -1, 0))
    return tableWrongArguments();
  return tableResult(w, t.record());
}

// Form 20: the loop file is checked and an empty table answers.
int loopTable(S_CMWD* w) {
  // An empty setting falls back to "vek.lps". A name with a "/" is used as a path as it stands,
  // and a bare name goes through s_lib1.
  const char* name = settingText("LIBRARY.lps");
  if (!*name) name = "vek.lps";
  const char* path = std::strchr(name, '/') ? name : s_lib1(name);
  // A buffer that is still open is closed before bmopen takes the new file.
  if (sh->gbfibf) bclose(0, nullptr);
  if (!bmopen(1, path, nullptr)) return tableWrongArguments();
  rdLoopFile();
  VekTable t;
  t.makeInBuffer(0);
  if (t.isNull()) return tableWrongArguments();
  return tableResult(w, t.record());
}

}  // namespace ftable

// The help text is an argument of the message and not part of its format, so a "%" added to it
// would do no harm.
int tableWrongArguments() { return wrer("[1682] wrong arguments. %s", ftable::kSyntax); }

int tableResult(S_CMWD* w, S_VATB* table) {
  if (!table) return tableWrongArguments();
  // The word gets the pointer itself, not a copy, so the record must outlive the local VekTable
  // that built it.
  w->value = table;
  w->code = 0;  // every row
  return 1;
}

int f_tABLE(S_CMWD* w) {
  using namespace ftable;
  // These pointers are shared by many forms, and a form may pass on only those its own pattern
  // fills. A letter or a braced word inside the parentheses stands for one argument, and the
  // pointers follow in the same order.
  const char* s = nullptr;
  S_CMWD* k = nullptr;
  S_CMWD* k2 = nullptr;
  S_VAPTAY* p = nullptr;
  S_VAPTAY* q = nullptr;
  // 1, 2: URL-encoded text.
  if (gefuar(0, "T(s)", &s)) return urlTable(w, s, false);
  // The pattern letter c accepts a command word of any name, so isKeyword has to decide; with
  // another word the search goes on to the later forms.
  if (gefuar(0, "T(sc)", &s, &k) && isKeyword(k, cm_crypt)) return urlTable(w, s, true);
  // 3 to 7: prediction models.
  if (gefuar(0, "T(Fc)", &p, &k) && (isKeyword(k, cm_term) || isKeyword(k, cm_merit)))
    return tableOfModelReport(w, p, isKeyword(k, cm_merit));
  // Descriptors need exactly one model. An array of several does not match here and falls through
  // to the remaining patterns.
  if (gefuar(0, "T(FX)", &p, &q) && p && p->size == 1) return tableOfDescriptors(w, p, nullptr, q, false);
  if (gefuar(0, "T(FX{inverse})", &p, &q, &k) && p && p->size == 1) return tableOfDescriptors(w, p, nullptr, q, true);
  // A model given by name: the array is null and the text is passed instead.
  if (gefuar(0, "T(sX)", &s, &q)) return tableOfDescriptors(w, nullptr, s, q, false);
  if (gefuar(0, "T(sX{inverse})", &s, &q, &k)) return tableOfDescriptors(w, nullptr, s, q, true);
  // 8: the residue-type library.
  if (gefuar(0, "T({residue})", &k)) return residueTable(w);
  // 9, 10: variables and measured atom pairs.
  S_VASLVA* vs = nullptr;
  S_VASLAT* as = nullptr;
  if (gefuar(0, "T(v)", &vs)) return tableOfVariables(w, vs);
  // An array without pairs is not accepted, so tableOfPairs can count on at least one.
  if (gefuar(0, "T(r{distance})", &p, &k) && pairdist_size(p) > 0) return tableOfPairs(w, p);
  // 11 to 13: collections and parrays.
  if (gefuar(0, "T(k)", &p)) return tableOfCollection(w, p);
  if (gefuar(0, "T(q)", &p)) return tableOfVariants(w, p);
  if (gefuar(0, "T(P)", &p)) return tableOfParray(w, p, nullptr);
  if (gefuar(0, "T(Ps)", &p, &s)) return tableOfParray(w, p, s);
  // 14 to 18: sequences and alignments.
  S_VASE* se = nullptr;
  S_VAAL* al = nullptr;
  S_VAIIAY* positions = nullptr;
  if (gefuar(0, "T(C)", &se)) return tableOfComposition(w, se);
  if (gefuar(0, "T(Cc)", &se, &k) && isKeyword(k, cm_site)) return tableOfSites(w, se);
  if (gefuar(0, "T(A)", &al)) return tableOfAlignment(w, al, false);
  if (gefuar(0, "T(Ac)", &al, &k) && isKeyword(k, cm_number)) return tableOfAlignment(w, al, true);
  if (gefuar(0, "T(AIc)", &al, &positions, &k) && (isKeyword(k, cm_label) || isKeyword(k, cm_residue)))
    return tableOfPositions(w, al, positions, isKeyword(k, cm_label));
  // 19: the conformation stack.
  if (gefuar(0, "T({stack})", &k)) return tableOfStack(w, nullptr, nullptr, false);
  if (gefuar(0, "T({stack}v)", &k, &vs)) return tableOfStack(w, vs, nullptr, false);
  // The extra word parray asks for the values as one vector per conformation instead of one column
  // per variable; k2 only receives that word.
  if (gefuar(0, "T({stack}{parray}v)", &k, &k2, &vs)) return tableOfStack(w, vs, nullptr, true);
  if (gefuar(0, "T({stack}{parray}va)", &k, &k2, &vs, &as)) return tableOfStack(w, vs, as, true);
  // 20: the loop file.
  if (gefuar(0, "T({loop})", &k)) return loopTable(w);
  // 21, 22: matrices.
  S_VAMT* m = nullptr;
  S_VASTAY* names = nullptr;
  S_VASTAY* columns = nullptr;
  if (gefuar(0, "T(M)", &m)) return tableOfMatrix(w, m, nullptr);
  if (gefuar(0, "T(MS)", &m, &names)) return tableOfMatrix(w, m, names);
  // Without tag arrays the word index is required, because a plain matrix has already been taken
  // by the form for T(M).
  if (gefuar(0, "T(M{index})", &m, &k)) return tableOfMatrixElements(w, m, nullptr, nullptr, true);
  if (gefuar(0, "T(MSS)", &m, &names, &columns)) return tableOfMatrixElements(w, m, names, columns, false);
  if (gefuar(0, "T(MSS{index})", &m, &names, &columns, &k))
    return tableOfMatrixElements(w, m, names, columns, true);
  // 23: a profile becomes a table through its matrix.
  void* profile = nullptr;
  // No table is made: the message tells the user which call to write, and the form ends as an
  // error.
  if (gefuar(0, "T(h)", &profile)) return wrer("Hint: use Table(Matrix(<profile>))");
  // 24: a subset of a table's columns.
  S_VATB* t = nullptr;
  if (gefuar(0, "T(TS)", &t, &names)) return tableOfColumns(w, t, names);
  return tableWrongArguments();
}
