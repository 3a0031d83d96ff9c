// The common course of the text-database index writers: description and
// checks, the data file's lines, the entry scan, and the index layout
// (header, file table, field descriptors, entry records, data sections).
#include "engine/projectfile/inxlayout.h"

#include <cstring>

#include "engine/projectfile/records.h"  // RecOut
#include "engine/projectfile/textindex.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/inbuffer.h"
#include "engine/util/rdots.h"

namespace inx {

enum { KEPT = 4095 };

bool Job::has(int field) const {
  for (int k : selected)
    if (k == field) return true;
  return false;
}

void Values::clear() {
  for (size_t i = 0; i < off.size(); i++) {
    off[i] = len[i] = w0[i] = w1[i] = byte[i] = 0;
    real[i] = 0;
  }
}

size_t trimmed(const char* t, size_t n) {
  while (n > 0 && std::strchr(" \t\n\r", t[n - 1]) && t[n - 1]) n--;
  return n;
}

const char* plural(int n) { return n == 1 ? " has been" : "s have been"; }

unsigned sig32(const char* t, size_t n) {
  std::string s(t, n);
  return SLEPOK2(&s[0]);
}

void sig64(const char* t, size_t n, unsigned* words) {
  std::string s(t, n);
  ISLEPOK2(&s[0], words);
}

// ---- the data file's lines

bool Reader::next(Line* l, long long stop) {
  size_t kept = 0;
  long long start = off;
  bool lf = false;
  for (;;) {
    if (stop >= 0 && off >= stop) break;
    if (p == e) {
      p = 0;
      e = std::fread(b.data(), 1, b.size(), f);
      if (e == 0) break;
    }
    size_t avail = e - p;
    if (stop >= 0 && static_cast<long long>(avail) > stop - off) avail = static_cast<size_t>(stop - off);
    const char* s = b.data() + p;
    const char* nl = static_cast<const char*>(std::memchr(s, '\n', avail));
    size_t take = nl ? static_cast<size_t>(nl - s) + 1 : avail;
    size_t copy = take < KEPT - kept ? take : KEPT - kept;
    std::memcpy(t + kept, s, copy);
    kept += copy;
    p += take;
    off += static_cast<long long>(take);
    if (nl) {
      lf = true;
      break;
    }
  }
  t[kept] = '\0';
  *l = Line{start, off - start, lf, t, kept};
  return off > start;
}

bool Reader::seek(long long to) {
  long long first = off - static_cast<long long>(p);  // file offset of b[0]
  if (e > 0 && to >= first && to <= off + static_cast<long long>(e - p)) {
    p = static_cast<size_t>(to - first);
    off = to;
    return true;
  }
  p = e = 0;
  off = to;
  return std::fseek(f, to, SEEK_SET) == 0;
}

// ---- description

namespace {

// The member of its own name and word type, or null.
void* member(S_VATB* t, const char* name, bool header, int type) {
  int i = columnIndexByName(t, name, header, true, false);
  return i >= 0 && t->tbty[i] == type ? t->tb[i] : nullptr;
}

int catalogueIndex(const Writer* w, const char* code) {
  for (int k = 0; k < w->nCatalogue; k++)
    if (std::strcmp(w->catalogue[k].code, code) == 0) return k;
  return -1;
}

// Adds the codes to the selection; 0 after the message of an unknown or
// repeated code.
int select(Job* job, char* const* codes, int n) {
  for (int i = 0; i < n; i++) {
    const char* code = codes[i] ? codes[i] : "";
    int k = catalogueIndex(job->w, code);
    if (k < 0) return wrer(job->w->m->unknown, code), 0;
    if (job->has(k)) return wrer(job->w->m->twice, code), 0;
    job->selected.push_back(k);
  }
  return 1;
}

void sortSelection(Job* job) {
  std::vector<int> in;
  for (int k = 0; k < job->w->nCatalogue; k++)
    if (job->has(k)) in.push_back(k);
  job->selected = in;
}

}  // namespace

int describe(Job* job, S_VATB* t, const char* data) {
  const Messages* m = job->w->m;
  if (!t) {
    S_FINA f{};
    if (!finadiv(data ? data : "", &f)) return 0;
    job->dir = f.dir;
    job->fi = f.base;
    job->ext = std::string(f.ext) + f.comp;
    std::vector<char*> codes;
    for (int i = 0; i < job->w->nDefaults; i++) codes.push_back(const_cast<char*>(job->w->defaults[i]));
    if (!job->w->catalogue) job->names.assign(codes.begin(), codes.end());
    else if (!select(job, codes.data(), static_cast<int>(codes.size()))) return 0;
  } else {
    job->table = t->name;
    const char* name = t->name;
    S_VAST* dir = static_cast<S_VAST*>(member(t, "DIR", true, WD_STRCONST));
    if (!dir) return wrer(m->dir, name), 0;
    S_VAST* ext = static_cast<S_VAST*>(member(t, "EXT", true, WD_STRCONST));
    if (!ext) return wrer(m->ext, name), 0;
    S_VASTAY* fi = static_cast<S_VASTAY*>(member(t, "FI", true, WD_SARRAYCONST));
    if (!fi) return wrer(m->fi, name), 0;
    S_VASTAY* fd = static_cast<S_VASTAY*>(member(t, "fd", false, WD_SARRAYCONST));
    if (!fd && job->w->needFd) return wrer(m->fd, name), 0;
    if (fi->size != 1) return wrer("%s", m->nfi), 0;
    int nfd = fd && fd->pt ? fd->size : 0;
    if (nfd == 0 && job->w->needFd) return wrer(m->empty, name), 0;
    job->dir = dir->vu ? dir->vu : "";
    job->ext = ext->vu ? ext->vu : "";
    job->fi = fi->pt && fi->pt[0] ? fi->pt[0] : "";
    if (!job->w->catalogue) {
      for (int i = 0; i < nfd; i++) job->names.push_back(fd->pt[i] ? fd->pt[i] : "");
    } else if (nfd > 0) {
      if (!select(job, fd->pt, nfd)) return 0;
    } else {
      std::vector<char*> codes;
      for (int i = 0; i < job->w->nDefaults; i++) codes.push_back(const_cast<char*>(job->w->defaults[i]));
      if (!select(job, codes.data(), static_cast<int>(codes.size()))) return 0;
    }
  }
  if (job->w->catalogue) sortSelection(job);
  job->data = job->dir + job->fi + job->ext;
  return 1;
}

int openData(Job* job) {
  // C: one less than a quarter of the scratch bytes still free.
  long long used = sh->scratch ? sh->scratchTop - sh->scratch : 0;
  long long free = sh->scratch ? sh->BufferSpace - used : 0;
  job->capacity = free / job->w->slot - 1;
  if (!pageMayRead(job->data.c_str())) return 0;
  job->in = fmopen(job->data.c_str());
  if (!job->in) return wrer(job->w->m->notFound, job->data.c_str()), 0;
  // Entries are read again by offset: a filter's output cannot be.
  if (std::fseek(job->in, 0, SEEK_SET) != 0) {
    closeAll(job);
    return wrer("file \"%s\" cannot be indexed: its text cannot be read again by offset", job->data.c_str()), 0;
  }
  return 1;
}

namespace {

// Takes one more entry start; false after "too many entries".
bool addStart(Job* job, long long at) {
  if (static_cast<long long>(job->starts.size()) >= job->capacity) {
    wrer(job->w->m->tooMany, static_cast<int>(job->capacity), job->data.c_str());
    return false;
  }
  job->starts.push_back(at);
  return true;
}

}  // namespace

int scan(Job* job, bool (*isStart)(const Line&), bool interruptible, void (*onLong)(const Job&, long long)) {
  Reader r(job->in);
  Line l;
  while (r.next(&l, -1)) {
    if (onLong && (l.len > KEPT || (l.len == KEPT && !l.lf))) onLong(*job, l.len);
    if (!isStart(l)) continue;
    if (!addStart(job, l.at)) return 0;
    if (interruptible && sh->userInterrupt) return -1;
  }
  // Text before the first start belongs to no entry; without any start the
  // index has no entries.
  if (!job->starts.empty()) job->starts.push_back(r.off);
  return 1;
}

int scanEnds(Job* job, bool (*isEnd)(const Line&)) {
  Reader r(job->in);
  Line l;
  job->starts.assign(1, 0);
  while (r.next(&l, -1))
    if (isEnd(l) && !addStart(job, r.off)) return 0;
  job->starts.back() = r.off;
  return 1;
}

std::string indexPath(const char* given, const std::string& fallback) {
  S_FINA f{};
  if (!finadiv(given && given[0] ? given : fallback.c_str(), &f)) return std::string();
  return std::string(f.dir) + f.base + ".inx";
}

// ---- the index file

int writeHeader(Job* job) {
  const Messages* m = job->w->m;
  // A refused page write is the gate's message; a failed open the
  // writer's own, alone.
  if (!pageMayWrite(job->index.c_str())) {
    closeAll(job);
    return 0;
  }
  job->out = std::fopen(job->index.c_str(), "wb");
  if (!job->out) {
    closeAll(job);
    return wrer(m->create, job->index.c_str()), 0;
  }
  long long size = sizeofFile(job->data.c_str());
  if (size < 0) {
    wrer(m->size, job->data.c_str(), sh->rawLine ? sh->rawLine : "");
    closeAll(job);
    return 0;
  }
  bool version = job->heavy && job->w->versioned;
  int magic = !job->heavy ? INX_MAGIC : version ? INX_MAGIC_SWISS_HEAVY : INX_MAGIC_MOL2_HEAVY;
  int header = 34 + static_cast<int>(job->dir.size() + job->ext.size()) + (version ? 4 : 0) +
               static_cast<int>(job->fi.size()) + (version ? 13 : 9);
  // Each record: position and length, then per field its pair or length.
  int record = job->heavy ? 12 : 6, half = job->heavy ? 4 : 2;
  std::vector<int> at;
  for (int k : job->selected) {
    const Field& f = job->field(k);
    header += static_cast<int>(std::strlen(f.code)) + 15;
    at.push_back(record);
    record += f.pair ? 2 * half : f.lengthOnly ? half : 0;
  }
  RecOut o;
  o.i4(magic);
  if (version) o.i4(1);
  o.i4(job->n());
  o.text(job->dir.c_str());
  o.text(job->ext.c_str());
  o.i4(1);
  o.text(job->fi.c_str());
  if (version) o.i8(size);
  else o.i4(size);
  o.i4(header);
  o.i4(record);
  o.i4(static_cast<int>(job->selected.size()));
  long long data = header + static_cast<long long>(job->n()) * record;
  for (size_t i = 0; i < job->selected.size(); i++) {
    const Field& f = job->field(job->selected[i]);
    o.text(f.code);
    o.u1(f.type);
    o.u1(f.width);
    o.i4(f.pair ? at[i] : 0);
    o.i4(f.data ? data : 0);
    if (f.data) data += static_cast<long long>(job->n()) * f.width;
  }
  std::fwrite(o.b.data(), 1, o.b.size(), job->out);
  return 1;
}

int writeBody(Job* job, void (*fields)(Job&, Reader&, int, long long, Values*), bool interruptible,
              void (*progress)(int, int)) {
  Values v(job->nFields());
  Reader r(job->in);
  if (job->n() > 0) r.seek(job->starts[0]);
  RecOut rec;
  std::vector<RecOut> sections(job->nFields());
  for (int e = 0; e < job->n(); e++) {
    long long len = job->length(e);
    long long cut = !job->heavy && len > INX_SHORT ? static_cast<long long>(INX_SHORT) : len;
    v.clear();
    r.seek(job->starts[e]);
    fields(*job, r, e, cut, &v);
    if (job->heavy) {
      rec.i8(job->starts[e]);
      rec.i4(cut);
    } else {
      rec.i4(job->starts[e]);
      rec.i2(static_cast<int>(cut));
    }
    for (int k : job->selected) {
      const Field& f = job->field(k);
      if (f.pair) {
        if (job->heavy) {
          rec.i4(v.off[k]);
          rec.i4(v.len[k]);
        } else {
          rec.i2(static_cast<int>(v.off[k]));
          rec.i2(static_cast<int>(v.len[k]));
        }
      } else if (f.lengthOnly) {
        if (job->heavy) rec.i4(v.len[k]);
        else rec.i2(static_cast<int>(v.len[k]));
      }
      if (!f.data) continue;
      if (f.type == 4 || f.type == 2) {
        sections[k].i4(v.w0[k]);
      } else if (f.type == 3) {
        sections[k].f4(v.real[k]);
      } else if (f.type == 5) {
        unsigned char b[8];
        unsigned words[2] = {v.w0[k], v.w1[k]};
        textindex::putSignature(b, words);
        sections[k].b.append(reinterpret_cast<char*>(b), 8);
      } else {
        sections[k].u1(v.byte[k]);
      }
    }
    if (progress) progress(e, job->n());
    if (interruptible && sh->userInterrupt) return -1;
  }
  std::fwrite(rec.b.data(), 1, rec.b.size(), job->out);
  for (int k : job->selected)
    if (job->field(k).data) std::fwrite(sections[k].b.data(), 1, sections[k].b.size(), job->out);
  return 1;
}

int finish(Job& job, void (*fields)(Job&, Reader&, int, long long, Values*), bool interruptible,
           void (*progress)(int, int), const char* created) {
  if (!writeHeader(&job)) {
    if (interruptible) sh->userInterrupt = 0;
    return 0;
  }
  int r = writeBody(&job, fields, interruptible, progress);
  if (r < 0) {
    closeAll(&job);
    sh->userInterrupt = 0;
    return 0;
  }
  int nf = static_cast<int>(job.selected.size());
  bool on = settingOn("l_info");
  if (on && progress) done("done\n");
  if (on) wrou(" Info> %d field offset%s indexed\n", nf, plural(nf));
  for (int k : job.selected)
    if (on && job.field(k).data) wrou(" Info> field '%s' has been indexed\n", job.field(k).code);
  closeAll(&job);
  if (on) wrou(created, job.index.c_str(), nf, plural(nf));
  setSettingInteger("i_out", job.n());
  return 1;
}

void closeAll(Job* job) {
  if (job->in) fpclose(job->in);
  if (job->out) std::fclose(job->out);
  job->in = job->out = nullptr;
}

}  // namespace inx
