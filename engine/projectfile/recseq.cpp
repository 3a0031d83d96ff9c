// Sequence records and their site lists. A body is decoded into a staged
// sequence first; the variable takes it only when the whole body was
// good. An extension equal to the shell's standard one (empty texts,
// numbers 0, no sites) keeps the sequence on the shared record.
#include "engine/projectfile/recseq.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/io/read/rdsite.h"
#include "engine/projectfile/bincursor.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace recseq {

using rdsite::readSites;

char* copy(const std::string& s) { return msncpy(s.c_str(), -1); }

// The shell's standard extension: nothing a private record would hold.
bool isStandard(const S_SEEX& x) {
  for (const char* t : {x.ss, x.text2, x.ac, x.ftmask})
    if (t) return false;
  return !x.xref && !x.reso && !x.sites;
}

// The extension's four texts in the order the record keeps them.
char** texts(S_SEEX& x, int k) {
  char** t[4] = {&x.ss, &x.text2, &x.ac, &x.ftmask};
  return t[k];
}

// A decoded body before it is stored.
struct Staged {
  unsigned flags = 0;
  std::string residues;
  bool hasDescription = false;
  std::string description;
  bool hasExtension = false;
  S_SEEX ext{};
  ~Staged() {
    for (int k = 0; k < 4; k++) std::free(*texts(ext, k)), *texts(ext, k) = nullptr;
    siteDeleteAll(&ext.sites);
  }
};

bool decode(BinCursor& c, const S_RECCTX& x, const char* name, Staged& d) {
  d.flags = static_cast<unsigned>(c.i4());
  int length = c.count(1);
  if (!c.ok) return false;
  d.residues.assign(reinterpret_cast<const char*>(c.p), static_cast<size_t>(length));
  c.p += length;
  d.hasDescription = readText(c, &d.description);
  if (!c.ok) return false;
  if (c.left() > 0 && c.u1() == 1) {
    d.hasExtension = true;
    for (int k = 0; k < 4; k++) {
      std::string s;
      if (readText(c, &s)) *texts(d.ext, k) = copy(s);
    }
    d.ext.xref = c.i4();
    d.ext.reso = c.i4();
    if (!c.ok) return false;
    if (x.f->version > 14 && !readSites(c, &d.ext.sites, siteTypesKept(x.f->vekVersion))) return false;
  }
  if (!x.nested && (x.entryFlags & DE_EXT1) && writerAtLeast(x.f, "3.5-2")) {
    // Sites in the older block form, whose decoder is not built here.
    int n = c.count(1);
    if (!c.ok) return false;
    c.p += n;
    if (settingOn("l_warn")) wrou(" Warning> problems reading sites for sequence '%s'\n", name);
  }
  return c.ok;
}

}  // namespace recseq

long wrSite(const S_SWFT* sites, RecOut& o) {
  size_t start = o.b.size();
  int n = 0;
  for (const S_SWFT* s = sites; s; s = s->next) n++;
  o.i4(n);
  for (const S_SWFT* s = sites; s; s = s->next) {
    o.text(s->de);
    o.i4(s->from), o.i4(s->to), o.i4(s->pos3), o.i4(s->pos4);
    char key[9] = {};
    std::memcpy(key, s->key, strnlen(s->key, 8));
    o.text(key);
    o.u1(s->kind), o.u1(s->ftclass), o.u1(s->flags);
    o.u1(s->typeNumber);
    o.i4(0);  // extension block, always empty
    o.u1(0);
    o.u1(0);  // site flags
  }
  return static_cast<long>(o.b.size() - start);
}

int wrSeqRecord(RecOut& o, const S_VASE* s) {
  o.i4(s->flags);
  int n = s->se ? s->length : 0;
  o.i4(n);
  if (n) o.b.append(s->se, static_cast<size_t>(n));
  o.text(s->de);
  // Every sequence has an extension: its own or the shared standard one.
  S_SEEX standard{};
  const S_SEEX* x = s->seex ? s->seex : &standard;
  o.u1(1);
  for (const char* t : {x->ss, x->text2, x->ac, x->ftmask}) o.text(t);
  o.i4(x->xref);
  o.i4(x->reso);
  wrSite(x->sites, o);
  return 1;
}

int wrNestedSeq(RecOut& o, const S_VASE* s) {
  o.i4(WD_SEQUENCE);
  o.text(s->name);
  return wrSeqRecord(o, s);
}

void* rdSeqRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options) {
  using namespace recseq;
  Staged d;
  if (!decode(c, x, name, d)) return recordDamaged(name), nullptr;
  int created = 0;
  S_VASE* s = static_cast<S_VASE*>(bindRecordVariable(name, WD_SEQUENCE, options, &created));
  if (!s) return nullptr;
  char* residues = static_cast<char*>(vkNNew(1, static_cast<long long>(d.residues.size()) + 1, "char", __FILE__, __LINE__));
  if (!residues) {
    if (created) dtAll(s, WD_SEQUENCE);
    return nullptr;
  }
  std::memcpy(residues, d.residues.data(), d.residues.size());
  residues[d.residues.size()] = '\0';
  int length = static_cast<int>(d.residues.size());
  // Links to alignments and molecules stay while the length does.
  if (!created && s->length != 0 && s->length != length) freeSequence(s);
  std::free(s->se);
  s->se = residues;
  s->length = length;
  std::free(s->de);
  s->de = d.hasDescription ? copy(d.description) : nullptr;
  s->flags = (d.flags & ~static_cast<unsigned>(VA_PROTECTED)) | (s->flags & VA_PROTECTED);
  if (d.hasExtension && !isStandard(d.ext)) {
    S_SEEX* ext = static_cast<S_SEEX*>(vkNew0(sizeof(S_SEEX), "S_SEEX", __FILE__, __LINE__));
    if (ext) {
      *ext = d.ext;
      d.ext = S_SEEX{};
      freeSeexRecord(s->seex);
      s->seex = ext;
    }
  } else if (d.hasExtension) {
    freeSeexRecord(s->seex);
    s->seex = nullptr;
  }
  return s;
}
