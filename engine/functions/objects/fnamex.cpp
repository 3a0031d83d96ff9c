// Namex and Eval: the long texts that go with names (object comments,
// hetero-group names of molecules, site comments, the comments of the
// objects of a multi-object file, descriptions of sequences and images),
// and expressions of the base evaluator, alone or once per table row.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kiveval.h"
#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/science/view_services.h"  // slideItemPreview
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"
#include "engine/util/urladdr.h"

namespace fnamex {

const char kSyntax[] =
    "Syntax:\n Namex( <os_multiple> ) => <S_>\n Namex( <ms1_> site ) => <S_comments>\n Namex( <s_multObjFile> ) "
    "=> <S_>\n Namex( <seq> ) => <s_comment>\n Namex( <seqArray>|<slideArray>|<imageArray> ) => "
    "<S_siteDescriptions>\n";
const char kEvalSyntax[] = "Syntax:\n Eval( <T_table> <s_expression> ) => <array>\n ";

// The magic number that begins every object record.
const uint32_t kObjectMagic = 77899;
// Bytes of a record before its body: magic, version and length; and the
// fields of the body up to its comment (count byte, one byte, a field, the
// comment length) without the count's bytes.
const long long kRecordHead = 9;
const long long kCommentHead = 19;

int wrongArguments() { return wrer("[4023] wrong arguments. %s", kSyntax); }

int textsResult(S_CMWD* w, const std::vector<std::string>& texts) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t i = 0; i < texts.size(); ++i)
    if (!(r->pt[i] = bstrdup(texts[i].c_str()))) return 0;
  w->value = r;
  return 1;
}

int slotOf(const void* selection) { return selection ? static_cast<const S_VASLAT*>(selection)->slot & 31 : 0; }

// Form 1: the hetero-group name of each marked molecule, or the comment
// of each marked object.
int selectionTexts(S_CMWD* w, const void* selection) {
  const int slot = slotOf(selection);
  const uint32_t bit = slotBit(slot);
  std::vector<std::string> texts;
  if (sh->slotLevel[slot] == LEVEL_MOLECULE) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (!(ml->selMask & bit)) continue;
        const S_RETY* type = ml->firstRes ? ml->firstRes->rety : nullptr;
        texts.push_back(type && type->classIndex == 1 && type->description ? type->description : "");
      }
    }
  } else {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      // An object asked for its comment keeps an empty one from then on.
      if (!ob->remark && !(ob->remark = static_cast<char*>(calloc(1, 1)))) return 0;
      texts.push_back(ob->remark);
    }
  }
  if (texts.empty()) return wrer("[1730] empty selection");
  return textsResult(w, texts);
}

// Form 2: the comments of the sites of one marked molecule.
int siteComments(S_CMWD* w, const void* selection) {
  const int slot = slotOf(selection);
  const uint32_t bit = slotBit(slot);
  if (sh->slotLevel[slot] != LEVEL_MOLECULE) return wrer("this function is only applicable at molecule level. %s", kSyntax);
  S_ML* only = nullptr;
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml && (ob->selMask & bit); ml = ml->next)
      if (ml->selMask & bit) {
        only = ml;
        n++;
      }
  if (n != 1) return wrer("one molecule argument should be provided. %s", kSyntax);
  std::vector<std::string> texts;
  for (const S_SWFT* site = only->sites; site; site = siteNext(site)) texts.push_back(site->de ? site->de : "");
  return textsResult(w, texts);
}

// A multi-object file read with every length checked against the bytes
// left, so that a damaged record ends the walk instead of turning it.
class ObjectFile {
public:
  explicit ObjectFile(const char* name) : f_(std::fopen(name, "rb")) {
    struct stat st;
    if (f_ && fstat(fileno(f_), &st) == 0) size_ = st.st_size;
  }
  ~ObjectFile() {
    if (f_) std::fclose(f_);
  }
  ObjectFile(const ObjectFile&) = delete;
  ObjectFile& operator=(const ObjectFile&) = delete;

  bool open() const { return f_ != nullptr; }
  long long left() const { return f_ ? size_ - std::ftell(f_) : 0; }
  bool bytes(void* to, long long n) {
    return n >= 0 && n <= left() && std::fread(to, 1, static_cast<size_t>(n), f_) == static_cast<size_t>(n);
  }
  bool byte(unsigned char* c) { return bytes(c, 1); }
  // A big-endian 4-byte number.
  bool number(uint32_t* v) {
    unsigned char b[4];
    if (!bytes(b, 4)) return false;
    *v = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
    return true;
  }
  bool skip(long long n) { return n >= 0 && n <= left() && std::fseek(f_, static_cast<long>(n), SEEK_CUR) == 0; }
  void rewind() { std::fseek(f_, 0, SEEK_SET); }

private:
  std::FILE* f_;
  long long size_ = 0;
};

// Counting pass: 1 with the record count in *n, 0 after the message.
int countRecords(ObjectFile& f, const char* name, int* n) {
  *n = 0;
  for (;;) {
    unsigned char version = 0;
    uint32_t length = 0;
    if (!f.byte(&version)) return wrongArguments();
    if (version < '2') {
      wrer("[3671] cannot count simplified objects in the object file %s", name);
      return wrongArguments();
    }
    if (version > ';') {
      wrer("[3672] you need a newer VEK executable to read the object file %s", name);
      return wrongArguments();
    }
    if (!f.number(&length) || length < kCommentHead || !f.skip(length - kRecordHead)) return wrongArguments();
    ++*n;
    if (f.left() == 0) return 1;
    uint32_t magic = 0;
    if (!f.number(&magic)) return wrongArguments();
    if (magic != kObjectMagic) {
      wrer("[3673] this file contains old VEK objects. (#%d, magic=%d). Rewrite them.", *n + 1, static_cast<int>(magic));
      return wrongArguments();
    }
  }
}

// Form 3: the comment of every object record of the file.
int fileComments(S_CMWD* w, const char* name) {
  if (!name) name = "";
  if (!pageMayReadQuietly(name)) return wrer("[1535] cannot find/open file %s", urlShown(name).c_str());
  ObjectFile f(name);
  if (!f.open()) return wrer("[1535] cannot find/open file %s", urlShown(name).c_str());
  uint32_t magic = 0;
  if (!f.number(&magic) || magic != kObjectMagic) return wrongArguments();
  int n = 0;
  if (!countRecords(f, name, &n)) return 0;
  f.rewind();
  if (!f.number(&magic)) return wrongArguments();
  std::vector<std::string> texts;
  for (int k = 0; k < n; ++k) {
    unsigned char version = 0, skipped = 0;
    signed char count = 0;
    uint32_t length = 0, field = 0, remark = 0;
    if (!f.byte(&version) || !f.number(&length) || !f.bytes(&count, 1) || count < 0 || !f.skip(count) ||
        !f.byte(&skipped) || !f.number(&field) || !f.number(&remark))
      return wrongArguments();
    // The comment must lie inside its record and inside the file before
    // room is made for it.
    if (static_cast<long long>(length) < kCommentHead + count + static_cast<long long>(remark) ||
        static_cast<long long>(remark) > f.left())
      return wrongArguments();
    std::string comment(remark, '\0');
    if (!f.bytes(&comment[0], remark)) return wrongArguments();
    if (settingOn("l_bug")) wrou("oble=%d remarkLen=%d %s\n", static_cast<int>(length), static_cast<int>(remark), comment.c_str());
    texts.push_back(comment.c_str());
    if (!f.skip(static_cast<long long>(length) - kCommentHead - count - remark) || !f.number(&magic)) break;
  }
  return textsResult(w, texts);
}

// Forms 5 to 7: the descriptions of sequence and image items.
int sequenceDescriptions(S_CMWD* w, const S_VAPTAY* p) {
  std::vector<std::string> texts;
  for (int i = 0; p && p->pt && i < p->size; ++i) {
    const Sequence* s = static_cast<const Sequence*>(p->pt[i]);
    texts.push_back(s && s->texts.size() >= 2 ? s->texts[1].c_str() : "");
  }
  return textsResult(w, texts);
}

// The second text of each slide (its description), through the display
// that owns slides; programs without it answer not supported.
int slideDescriptions(S_CMWD* w, const S_VAPTAY* p) {
  std::vector<std::string> texts;
  for (int i = 0; p && p->pt && i < p->size; ++i) {
    KivString name, text1, png;
    int width = 0, height = 0;
    if (!p->pt[i]) {
      texts.push_back("");
      continue;
    }
    // The slide texts are the display's: an engine without it has none.
    if (!slideItemPreview(p->pt[i], &name, &text1, &png, &width, &height)) return notSupported();
    texts.push_back(text1.c_str());
  }
  return textsResult(w, texts);
}

int imageDescriptions(S_CMWD* w, const S_VAPTAY* p) {
  std::vector<std::string> texts;
  for (int i = 0; p && p->pt && i < p->size; ++i) {
    const KivImage* image = static_cast<const KivImage*>(p->pt[i]);
    texts.push_back(image && image->stringFields.size() > KivImage::CommentSlot
                        ? image->stringFields[KivImage::CommentSlot].c_str()
                        : "");
  }
  return textsResult(w, texts);
}

// Eval form 1: the expression for every row of the table.
int evalRows(S_CMWD* w, S_VATB* table, const char* expression) {
  VekTableEval eval{VekTable(table)};
  if (!eval.setExpression(expression ? expression : "")) return wrer("in column function expression: %s", eval.errorText.c_str());
  const KivVariant v = eval.evalEachRow();
  if (v.type() == KV_String || !KivVariant::isVectorType(v.type())) return wrer("vek-absurd in f_eVAL\n");
  int kind = 0;
  const int type = variantVekType(v.type(), &kind);
  S_VAANY* r = static_cast<S_VAANY*>(mkbfva(type, kind));
  if (!r || !copyVariant2Item(v, type, r, true)) return 0;
  w->type = type;
  w->code = kind;
  w->value = r;
  return 1;
}

// Eval form 2: the expression alone.
int evalOne(S_CMWD* w, const char* expression) {
  KivEval eval;
  if (!eval.setExpression(expression ? expression : "")) return wrer("in expression: %s", eval.errorText.c_str());
  return copyVariant2Item(eval.eval(), w) ? 1 : 0;
}

}  // namespace fnamex

int f_nAMEX(S_CMWD* w) {
  using namespace fnamex;
  void* selection = nullptr;
  S_CMWD* k = nullptr;
  const char* name = nullptr;
  if (gefuar(0, "S(a)", &selection)) return selectionTexts(w, selection);
  if (gefuar(0, "S(ac)", &selection, &k) && isKeyword(k, cm_site)) return siteComments(w, selection);
  if (gefuar(0, "S(s)", &name)) return fileComments(w, name);
  S_VASE* s = nullptr;
  if (gefuar(0, "s(C)", &s)) return fnStringResult(w, s && s->de ? s->de : s ? s->name : "");
  S_VAPTAY* p = nullptr;
  if (gefuar(0, "S(E)", &p)) return sequenceDescriptions(w, p);
  if (gefuar(0, "S(W)", &p)) return slideDescriptions(w, p);
  if (gefuar(0, "S(w)", &p)) return imageDescriptions(w, p);
  return wrongArguments();
}

int f_eVAL(S_CMWD* w) {
  using namespace fnamex;
  S_VATB* t = nullptr;
  const char* expression = nullptr;
  if (gefuar(0, "q(Ts)", &t, &expression)) return evalRows(w, t, expression);
  if (gefuar(0, "q(s)", &expression)) return evalOne(w, expression);
  return wrer(" %s", kEvalSyntax);
}
