// Graphic-string records: data release, copies, the shared handle and the
// binary form. The binary reader takes bytes from project files, slides
// and graphics objects: the body size is checked against the bytes left
// before anything is read, and the picture is read only into a record of
// its own.
#include "engine/objects/grob/stla.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace stla {

char* copyText(const char* text, int inScratch) {
  if (!text) return nullptr;
  return inScratch ? bstrdup(text) : msncpy(text, -1);
}

// A heap copy of the stream's next text; a null text gives an empty one.
bool readText(IBinStream* is, char** out) {
  // The target is written only after both the read and the copy have succeeded, so a failure in
  // readBinary leaves the record's text null, as stla_free_data set it.
  KivString s;
  if (!s.readBinary(is)) return false;
  char* t = msncpy(s.c_str(), s.length());
  if (!t) return false;
  *out = t;
  return true;
}

}  // namespace stla

// Only the contents go: the record itself, its count and its font numbers stay for the caller to
// deal with. The pointers are nulled, so a second call on the same record does nothing.
void stla_free_data(S_STLA* l, int inScratch) {
  if (!l) return;
  if (!inScratch) {
    free(l->text);
    delete l->picture;
  }
  l->text = nullptr;
  l->picture = nullptr;
  l->pictureTexture = 0;
}

bool stla_copy(S_STLA* to, const S_STLA* from, int inScratch) {
  // Copying a record onto itself must stop here and counts as success, because the steps below
  // would free the very text they are about to copy. A null on either side gives false.
  if (!to || !from || to == from) return to && from;
  char* oldText = to->text;
  KivImage* oldPicture = to->picture;
  int refCount = to->refCount;
  *to = *from;
  // The count says how many handles hold the target and is no part of the copied value: a target
  // with 3 handles still has 3 after copying a record with 1.
  to->refCount = refCount;
  to->pictureTexture = 0;
  // After the struct assignment both records point at the same text and picture. Clearing the
  // pointers before anything can fail lets a caller release a half-made copy without freeing the
  // source's data.
  to->text = nullptr;
  to->picture = nullptr;
  if (!inScratch) {
    free(oldText);
    delete oldPicture;
  }
  if (from->text && !(to->text = stla::copyText(from->text, inScratch))) return false;
  // A record in the scratch buffer is never freed one by one: it could not
  // give a picture of its own back, so it carries none.
  if (from->picture && !inScratch) {
    to->picture = new (std::nothrow) KivImage(*from->picture);
    if (!to->picture) return false;
  }
  return true;
}

__attribute__((weak)) bool stla_make_fonts_nondef(S_STLA*) { return true; }
__attribute__((weak)) int stla_text_width(const S_STLA*) { return 0; }
__attribute__((weak)) int stla_text_height(const S_STLA*) { return 0; }
__attribute__((weak)) void stla_incref_fonts(S_STLA*) {}
__attribute__((weak)) void stla_free_fonts(S_STLA* l) {
  if (l) l->font = l->altFont = -1;
}

// The variable must exist, be a string and have a value before its name is looked up; a negative
// lookup result becomes 0 like the other misses.
int stla_font_color() {
  int type = 0;
  auto* s = static_cast<S_VAST*>(fnimnaValue("GRAPHICS.fontColor", &type));
  int c = s && type == WD_STRING && s->vu ? vkfnkr(s->vu) : -1;
  return c >= 0 ? c : 0;
}

// ---- the handle

Vek2DLabel::Vek2DLabel(const Vek2DLabel& o) : label_(o.label_) {
  // Handles share the record itself, so a change through one shows in all of them until unlink()
  // separates one.
  if (label_) label_->refCount++;
}

Vek2DLabel& Vek2DLabel::operator=(const Vek2DLabel& o) {
  // Without this test a handle holding the last reference would free the record in decRef() and
  // then take it up again.
  if (label_ == o.label_) return *this;
  decRef();
  label_ = o.label_;
  if (label_) label_->refCount++;
  return *this;
}

Vek2DLabel::Vek2DLabel(const char* text, int color, int family, float size, unsigned style) : label_(nullptr) {
  S_STLA* l = NEW0(S_STLA);
  if (!l) return;
  if (text && !(l->text = msncpy(text, -1))) {
    free(l);
    return;
  }
  l->font = l->altFont = -1;
  l->family = family ? family : 2;  // serif
  l->size = size >= 1 ? size : 20;  // also for a size that is not a number
  l->style = style;
  l->kr = color >= 0 ? color : stla_font_color();
  l->refCount = 1;
  label_ = l;
}

// Without adopt, the temporary's private copy starts at count 1, the assignment makes it 2 and the
// temporary's destructor brings it back to 1. If the copy fails, the handle stays empty.
Vek2DLabel::Vek2DLabel(S_STLA* record, bool adopt) : label_(nullptr) {
  if (!record) return;
  if (adopt) {
    // Two for the first handle (one stands for the owner); a record that
    // handles share already counts one more, or the last two handles
    // would free the owner's record.
    record->refCount = record->refCount >= 2 ? record->refCount + 1 : 2;
    label_ = record;
    return;
  }
  *this = Vek2DLabel(static_cast<const S_STLA*>(record));
}

Vek2DLabel::Vek2DLabel(const S_STLA* record) : label_(nullptr) {
  if (!record) return;
  // The new block has to start zeroed, since stla_copy frees whatever text and picture it finds in
  // its target.
  S_STLA* c = NEW0(S_STLA);
  if (!c) return;
  if (!stla_copy(c, record, 0)) {
    stla_free_data(c, 0);
    free(c);
    return;
  }
  c->refCount = 1;
  label_ = c;
}

void Vek2DLabel::clearCoordinates() {
  if (!label_) return;
  if (label_->text || label_->family) {
    label_->x = label_->y = label_->z = 0;
    return;
  }
  decRef();
}

int Vek2DLabel::textWidth() const { return label_ && label_->text ? stla_text_width(label_) : 0; }

int Vek2DLabel::textHeight() const { return label_ && label_->text ? stla_text_height(label_) : 0; }

Vek2DLabel Vek2DLabel::createEmpty() {
  Vek2DLabel h;
  h.label_ = NEW0(S_STLA);
  if (h.label_) h.label_->refCount = 1;
  return h;
}

// An adopted record starts at 2, so its last handle brings it to 1 and leaves it alive for the
// owner. The handle is emptied in either case, which makes the destructor harmless after an
// explicit call.
void Vek2DLabel::decRef() {
  if (!label_) return;
  if (--label_->refCount <= 0) {
    stla_free_data(label_, 0);
    free(label_);
  }
  label_ = nullptr;
}

// If the copy cannot be allocated, the handle goes on sharing the old record.
void Vek2DLabel::unlink() {
  if (!label_ || label_->refCount <= 1) return;
  S_STLA* c = NEW0(S_STLA);
  if (!c) return;
  if (!stla_copy(c, label_, 0)) {
    stla_free_data(c, 0);
    free(c);
    return;
  }
  c->refCount = 1;
  // The count was at least 2 on entry, so this cannot reach zero and needs no release.
  label_->refCount--;
  label_ = c;
}

bool Vek2DLabel::writeBinary(OBinStream* os, const S_STLA* l, int planeWords) {
  BinSizeTag tag;
  if (!tag.write8BeginChunk(os)) return false;
  if (!l) return true;
  KivString text(l->text);
  // The order and widths must match readBinary. The leading 0 is the version; after the text come
  // 34 bytes: six 4-byte fields, three 2-byte ones and the 4-byte colour. Font numbers are not
  // written.
  if (!os->write4(0u) || !text.writeBinary(os) || !os->write4(l->family) || !os->write4(l->size) ||
      !os->write4(l->style) || !os->write4(l->x) || !os->write4(l->y) || !os->write4(l->z) ||
      !os->write2(l->ascent) || !os->write2(l->descent) || !os->write2(l->width) || !os->write4(l->kr))
    return false;
  // The number of plane words is not stored, so the reader must be given the same one. With 10,
  // the record's eight words are followed by two zeros.
  for (int i = 0; i < planeWords; i++)
    if (!os->write4(i < 8 ? l->dsw[i] : 0u)) return false;
  if (!os->write4(l->picture ? 1u : 0u)) return false;
  if (l->picture && !l->picture->writeBinary(os)) return false;
  return tag.update8EndChunk(os);
}

bool Vek2DLabel::readBinary(IBinStream* is, S_STLA* l, int planeWords, const BinSizeTag* chunk) {
  if (!l || planeWords < 0) return false;
  BinSizeTag own;
  if (!chunk) {
    if (!own.read8BeginChunk(is)) return false;
    chunk = &own;
  } else if (chunk->end() > is->size) {
    return false;
  }
  // The old text and picture go before the first field is read, so a failed read does not bring
  // them back.
  stla_free_data(l, 0);
  if (!chunk->inside(is)) return is->position() <= chunk->end();
  unsigned int version = 0;
  if (!is->read4(version) || !stla::readText(is, &l->text)) return false;
  if (sh && sh->noMemory) return false;
  if (!is->read4(l->family) || !is->read4(l->size) || !is->read4(l->style) || !is->read4(l->x) ||
      !is->read4(l->y) || !is->read4(l->z) || !is->read2(l->ascent) || !is->read2(l->descent) ||
      !is->read2(l->width) || !is->read4(l->kr))
    return false;
  // The product is taken in 64 bits because 600 million words would already be 2.4 billion bytes,
  // too many for an int.
  if (static_cast<int64_t>(planeWords) * 4 > is->bytesLeft()) return false;
  for (int i = 0; i < planeWords; i++) {
    unsigned int w = 0;
    if (!is->read4(w)) return false;
    if (i < 8) l->dsw[i] = w;
  }
  // With 3 plane words, words 3 to 7 become zero; with none, the record keeps the words it had.
  for (int i = planeWords; planeWords > 0 && i < 8; i++) l->dsw[i] = 0;
  if (version == 0) {
    unsigned int flag = 0;
    if (!is->read4(flag)) return false;
    if (flag & 1) {
      KivImage* p = new (std::nothrow) KivImage();
      if (!p) return false;
      // The record owns the picture before its bytes are read, so stla_free_data also releases one
      // that was only partly read.
      l->picture = p;
      if (!p->readBinary(is)) return false;
    }
  }
  // A later version may append fields: the body size says where the
  // record ends.
  if (!chunk->moveToEnd(is)) return false;
  // The result is ignored: a record whose fonts cannot be made still counts as read.
  if (l->family) stla_make_fonts_nondef(l);
  return true;
}

bool Vek2DLabel::readBinary(IBinStream* is) {
  decRef();
  BinSizeTag tag;
  if (!tag.read8BeginChunk(is)) return false;
  if (tag.start == 0) return true;
  // Reading goes into a separate handle, so on failure its destructor drops the partial record and
  // this handle stays empty.
  Vek2DLabel fresh = createEmpty();
  if (!fresh.label_ || !readBinary(is, fresh.label_, 0, &tag)) return false;
  *this = fresh;
  return true;
}

char* stla_as_bin(const S_STLA* l, int planeWords, int* length) {
  if (length) *length = 0;
  if (!l) return nullptr;
  OBinStream os;
  if (!Vek2DLabel::writeBinary(&os, l, planeWords)) return nullptr;
  // At least one byte is requested, because malloc(0) may return null, which would look like a
  // failure.
  char* out = static_cast<char*>(malloc(os.length() > 0 ? static_cast<size_t>(os.length()) : 1));
  if (!out) return nullptr;
  memcpy(out, os.c_str(), static_cast<size_t>(os.length()));
  if (length) *length = os.length();
  return out;
}

bool stla_init_from_bin(S_STLA* l, int planeWords, const char* bytes, int length, int* consumed) {
  if (consumed) *consumed = 0;
  if (!bytes || length <= 0) return false;
  IBinStream is(bytes, length);
  bool ok = Vek2DLabel::readBinary(&is, l, planeWords, nullptr);
  // The position is reported after a failed read too, but never beyond the length given.
  if (consumed) *consumed = static_cast<int>(is.position() < length ? is.position() : length);
  return ok;
}

bool grob_set_label(S_VAGROB* g, const S_STLA* label, int inScratch) {
  if (!g) return false;
  if (!label) {
    // A heap label gives back its fonts before its block is freed. A scratch label is only emptied
    // and stays attached to the object.
    if (g->stla) {
      if (!inScratch) stla_free_fonts(g->stla);
      stla_free_data(g->stla, inScratch);
      if (!inScratch) free(g->stla);
      if (!inScratch) g->stla = nullptr;
    }
    return true;
  }
  if (!g->stla) {
    g->stla = static_cast<S_STLA*>(inScratch ? banew0(sizeof(S_STLA)) : NEW0(S_STLA));
    if (!g->stla) return false;
  }
  // The copy takes the fonts' numbers: a heap label gives back the
  // references of its old fonts and takes its own on the new ones.
  if (g->stla != label && !inScratch) {
    S_STLA* own = g->stla;
    stla_free_fonts(own);
    bool copied = stla_copy(own, label, inScratch);
    // This runs even after a failed copy, because stla_copy has taken over the font numbers before
    // it allocates anything.
    stla_incref_fonts(own);
    if (!copied) return false;
  } else if (!stla_copy(g->stla, label, inScratch)) {
    return false;
  }
  // Only the low eight bits of the colour are kept: 7 stays 7, 256 becomes 0.
  g->krlabel = g->krsolid = static_cast<unsigned char>(label->kr);
  return true;
}

bool grob_set_label_st(S_VAGROB* g, const char* text, int inScratch) {
  if (!g) return false;
  if (g->stla) {
    S_STLA* l = g->stla;
    if (inScratch) {
      // A scratch label's old text goes with the buffer.
      if (text && !(l->text = bstrdup(text))) return false;
    } else {
      // The new text is copied before the old one is freed, so a failed allocation leaves the
      // label as it was, and text may point into the old string.
      char* t = nullptr;
      if (text && !(t = msncpy(text, -1))) return false;
      free(l->text);
      l->text = t;
    }
  } else if (inScratch) {
    S_STLA* l = static_cast<S_STLA*>(banew0(sizeof(S_STLA)));
    if (!l) return false;
    if (text && !(l->text = bstrdup(text))) return false;
    l->font = l->altFont = -1;
    l->family = 2;  // serif
    l->size = 20;
    l->kr = stla_font_color();
    // The label is attached before its fonts are made, so it stays on the object even when false
    // is returned for the fonts.
    g->stla = l;
    if (!stla_make_fonts_nondef(l)) return false;
  } else {
    S_STLA* l = NEW0(S_STLA);
    if (!l) return false;
    if (text && !(l->text = msncpy(text, -1))) {
      free(l);
      return false;
    }
    l->font = l->altFont = -1;
    g->stla = l;
  }
  g->krlabel = g->krsolid = static_cast<unsigned char>(g->stla->kr);
  return true;
}
