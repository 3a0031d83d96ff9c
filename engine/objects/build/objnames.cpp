// Printable selection names: renu, rest, atst, atst_op, mlst, obst and the
// variable names blst, apst, tost. Every write is bounded by its buffer: a
// name longer than its record allows (outside bytes can put anything in a
// record) is cut, never written past the end.
#include "engine/objects/build/objnames.h"

#include <cctype>   // for isdigit, isalpha
#include <cstdio>   // for snprintf
#include <cstring>  // for strlen

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // for S_RETY
#include "engine/shell/interp/nametable.h"  // for settingOn

namespace objnames {

enum { NAME_BUF = 128, VAR_BUF = 256 };

// Two buffers used in turn.
template <int N>
struct Turns {
  char b[2][N];
  int turn = 0;
  char* next() {
    turn = 1 - turn;
    return b[turn];
  }
};

Turns<NAME_BUF> renuBuf, restBuf, mlstBuf, obstBuf;
Turns<VAR_BUF> blstBuf, apstBuf, tostBuf;

// A record's text of at most n characters (records need not end in NUL).
struct Field {
  const char* s;
  int n;
};
Field field(const char* s, size_t size) {
  int n = 0;
  while (n < static_cast<int>(size) && s[n]) n++;
  return {s, n};
}

// The molecule-name escape: a leading decimal digit whose next character
// is not a letter (C locale).
bool escapesName(Field f) {
  if (f.n < 1) return false;
  unsigned char c0 = static_cast<unsigned char>(f.s[0]);
  unsigned char c1 = f.n > 1 ? static_cast<unsigned char>(f.s[1]) : 0;
  return c0 >= '0' && c0 <= '9' && !((c1 >= 'a' && c1 <= 'z') || (c1 >= 'A' && c1 <= 'Z'));
}

// The insertion code as printed after the number: ' ' ends the text.
char insertionChar(char ins) { return ins == ' ' ? 0 : ins; }

}  // namespace objnames

const char* renu(const S_RE* re) {
  using namespace objnames;
  if (!re || !re->rety) return "a_/<nil>";
  char* b = renuBuf.next();
  char ins = insertionChar(re->ins);
  if (re->rety->classIndex == 0 && settingOn("l_showResCodeInSelection"))
    std::snprintf(b, NAME_BUF, "^%c%hd%c", re->rety->code, re->number, ins);
  else
    std::snprintf(b, NAME_BUF, "%hd%c", re->number, ins);
  return b;
}

const char* rest(const S_RE* re) {
  using namespace objnames;
  if (!re) return "a_/<nil>";
  char* b = restBuf.next();
  if (!re->ml) {
    std::snprintf(b, NAME_BUF, "a_<nil>/%s", renu(re));
    return b;
  }
  Field ml = field(re->ml->name, sizeof re->ml->name);
  if (!re->ml->ob) {
    std::snprintf(b, NAME_BUF, "a_<nil>.%.*s/%s", ml.n, ml.s, renu(re));
    return b;
  }
  Field ob = field(re->ml->ob->name, sizeof re->ml->ob->name);
  std::snprintf(b, NAME_BUF, escapesName(ml) ? "a_%.*s.\\%.*s/%s" : "a_%.*s.%.*s/%s", ob.n, ob.s, ml.n,
                ml.s, renu(re));
  return b;
}

const char* atst_op(const S_AT* at, unsigned long long options) {
  using namespace objnames;
  if (!at || !at->re) return "a_//<nil>";
  char* b = const_cast<char*>(rest(at->re));
  size_t n = std::strlen(b);
  auto put = [&](char c) {
    if (n + 1 < NAME_BUF) b[n++] = c;
  };
  put('/');
  Field na = field(at->name, sizeof at->name);
  for (int i = 0; i < na.n; i++) {
    if (na.s[i] == '*') {
      put('[');
      put('*');
      put(']');
    } else {
      put(na.s[i]);
    }
  }
  if (at->altLoc != ' ' && at->altLoc && !(options & (1ULL << 34))) {
    put(':');
    put(at->altLoc);
  }
  b[n] = 0;
  return b;
}

const char* atst(const S_AT* at) { return atst_op(at, 0); }

const char* mlst(const S_ML* ml) {
  using namespace objnames;
  if (!ml) return "a_<nil>";
  char* b = mlstBuf.next();
  Field na = field(ml->name, sizeof ml->name);
  Field ob = ml->ob ? field(ml->ob->name, sizeof ml->ob->name) : Field{"<nil>", 5};
  std::snprintf(b, NAME_BUF, escapesName(na) ? "a_%.*s.\\%.*s" : "a_%.*s.%.*s", ob.n, ob.s, na.n, na.s);
  return b;
}

const char* obst(const S_OB* ob) {
  using namespace objnames;
  if (!ob) return "a_<nil>.";
  char* b = obstBuf.next();
  Field na = field(ob->name, sizeof ob->name);
  std::snprintf(b, NAME_BUF, "a_%.*s.", na.n, na.s);
  return b;
}

// ---- variables ----------------------------------------------------------------

namespace objnames {

// One variable of an atom: its name, mask, type, count and value in the
// listing's unit.
struct VarView {
  const char* name;
  uint32_t mask;
  int type;
  int count;
  double value;
};

char varState(uint32_t mask) {
  if (!(mask & 1u)) return '-';
  return (mask & 4u) ? '~' : '+';
}

const char* varName(Turns<VAR_BUF>& buf, const S_AT* at, unsigned char longForm, const VarView& v) {
  char* b = buf.next();
  Field vn = field(v.name, 5);
  if (!longForm) {
    const char* r = at ? rest(at->re) : rest(nullptr);
    std::snprintf(b, VAR_BUF, "%s/%.*s", r, vn.n, vn.s);
    b[0] = 'v';
    return b;
  }
  // The long form needs the whole path; a partial one prints as empty.
  if (!at || !at->re || !at->re->ml || !at->re->ml->ob) {
    b[0] = 0;
    return b;
  }
  const S_RE* re = at->re;
  Field an = field(at->name, sizeof at->name), rn = field(re->name, sizeof re->name);
  Field mn = field(re->ml->name, sizeof re->ml->name), on = field(re->ml->ob->name, sizeof re->ml->ob->name);
  char ins = re->ins ? re->ins : ' ';
  std::snprintf(b, VAR_BUF, "va %-4.*s %c %-4.*s %4d%c %-4.*s %.*s %.*s %3d %4d %13.7f", vn.n, vn.s,
                varState(v.mask), an.n, an.s, re->number, ins, rn.n, rn.s, mn.n, mn.s, on.n, on.s, v.type,
                v.count, v.value);
  return b;
}

const double kDegrees = 57.29577951308232;
const char kNoName[5] = {0};

}  // namespace objnames

const char* blst(const S_AT* at, unsigned char longForm) {
  using namespace objnames;
  const S_VK* vk = at ? at->vk : nullptr;
  VarView v = vk ? VarView{vk->bName, vk->bMask, vk->bNum, 1, vk->bond} : VarView{kNoName, 0, 0, 1, 0};
  return varName(blstBuf, at, longForm && vk, v);
}

const char* apst(const S_AT* at, unsigned char longForm) {
  using namespace objnames;
  const S_VK* vk = at ? at->vk : nullptr;
  VarView v = vk ? VarView{vk->aName, vk->aMask, vk->aNum, 1, vk->angle * kDegrees} : VarView{kNoName, 0, 0, 1, 0};
  return varName(apstBuf, at, longForm && vk, v);
}

const char* tost(const S_AT* at, unsigned char longForm) {
  using namespace objnames;
  const S_VK* vk = at ? at->vk : nullptr;
  VarView v = vk ? VarView{vk->tName, vk->tMask, vk->tNum, static_cast<unsigned char>(vk->tKind),
                           vk->torsion * kDegrees}
                 : VarView{kNoName, 0, 0, 1, 0};
  return varName(tostBuf, at, longForm && vk, v);
}
