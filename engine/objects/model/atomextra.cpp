// Extra records of object-tree nodes: the per-molecule pool, giving back and
// copying, labels and radii, fields and tags, the binary form and its
// reading from the shell's input buffer, and the selection field test.
#include "engine/objects/model/atomextra.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// One pool entry: the free-list link word, then the record.
struct PoolEntry {
  PoolEntry* link;
  alignas(AtomExtra) unsigned char record[sizeof(AtomExtra)];
};

PoolEntry* entryOf(void* record) {
  return reinterpret_cast<PoolEntry*>(static_cast<unsigned char*>(record) -
                                      offsetof(PoolEntry, record));
}

AtomExtraPool* demandPool(S_ML* ml) {
  if (!ml->extraPool) {
    ml->extraPool = new AtomExtraPool;
    ml->extraPool->blocks.reserve(2);
  }
  return ml->extraPool;
}

// Entries of a pool's first block. Most molecules with extras have a few
// (a tag or label on the molecule or a residue): a small first block keeps
// a record of many such molecules from costing a full block each.
const int kFirstBlock = 4;

// Entries of the pool's next block: the first is small and each one after
// it twice the one before, up to blockSize, so that a pool holds at most
// about twice the entries taken from it.
int nextBlockEntries(const AtomExtraPool* pool) {
  int most = pool->blockSize > 0 ? pool->blockSize : 1024;
  int n = kFirstBlock;
  for (int i = 0; i < pool->blocks.size() && n < most; i++) n *= 2;
  return n < most ? n : most;
}

// One zeroed block whose entries are chained in order in front of the
// free list.
void addBlock(AtomExtraPool* pool) {
  int n = nextBlockEntries(pool);
  PoolEntry* block = static_cast<PoolEntry*>(std::calloc(n, sizeof(PoolEntry)));
  if (!block) throw std::bad_alloc();
  for (int i = 0; i + 1 < n; i++) block[i].link = &block[i + 1];
  block[n - 1].link = static_cast<PoolEntry*>(pool->freeList);
  pool->freeList = block;
  pool->blocks.append(block);
}

// Destroys the record and returns its memory where it came from: the pool
// of the molecule that owns it (which is where the entry lives, whatever
// molecule the node belongs to now), or the heap for a record on its own.
void giveBack(AtomExtra* extra) {
  if (!extra) return;
  S_ML* owner = extra->owner;
  extra->~AtomExtra();
  if (!owner) {
    std::free(extra);
    return;
  }
  if (!owner->extraPool) return;  // cannot happen for a pool record
  PoolEntry* entry = entryOf(extra);
  entry->link = static_cast<PoolEntry*>(owner->extraPool->freeList);
  owner->extraPool->freeList = entry;
}

S_ML* moleculeOf(const S_RE* residue) { return residue ? residue->ml : nullptr; }
S_ML* moleculeOf(const S_AT* atom) { return atom ? moleculeOf(atom->re) : nullptr; }

AtomExtra* newExtra(S_ML* ml) { return new (ml) AtomExtra(ml); }

AtomExtra* demandExtra(S_AT* atom) {
  if (!atom->extra) atom->extra = newExtra(moleculeOf(atom));
  return atom->extra;
}
AtomExtra* demandExtra(S_RE* residue) {
  if (!residue->extra) residue->extra = newExtra(moleculeOf(residue));
  return residue->extra;
}
AtomExtra* demandExtra(S_ML* molecule) {
  if (!molecule->extra) molecule->extra = newExtra(molecule);
  return molecule->extra;
}
AtomExtra* demandExtra(S_OB* object) {
  if (!object->extra) object->extra = newExtra(nullptr);
  return object->extra;
}

AtomExtra* copyOf(const AtomExtra* source, S_ML* ml) {
  if (!source) return nullptr;
  AtomExtra* e = newExtra(ml);
  e->label = source->label;
  e->radius = source->radius;
  e->fields = source->fields;  // shared until one side changes
  return e;
}

KivString textOrNull(const char* text) { return text ? KivString(text) : KivString(); }

void setTag(AtomExtra* e, const char* name) { e->fields[KivString(name)] = KivVariant(); }

void clearField(AtomExtra* e, const char* name) {
  if (e && name && e->fields.contains(KivString(name))) e->fields.remove(KivString(name));
}

// The field's value, or null when the record or the field is missing.
const KivVariant* findField(const AtomExtra* e, const char* name, int nameLength) {
  if (!e || !name || nameLength < 0 || e->fields.isNull()) return nullptr;
  KivVariantMap::ConstIterator it = e->fields.find(KivString(name, nameLength));
  if (it == e->fields.end()) return nullptr;
  return &it.value();
}

// The first atom of the object's atom chain: the first atom of its first
// residue that has atoms.
S_AT* firstAtomOf(S_OB* object) {
  for (S_ML* ml = object->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

// Calls f(atom, index) for every atom selected in slot, in chain order.
template <class F>
void forSelectedAtoms(int slot, F f) {
  if (!sh || slot < 0 || slot >= VK_SLOTS) return;
  uint32_t bit = 1u << slot;
  int index = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* at = firstAtomOf(ob); at; at = at->next)
      if (at->selMask & bit) f(at, index++);
  }
}

double ballStickRatio() {
  int type = 0;
  void* r = sh ? fnimnaValue("GRAPHICS.ballStickRatio", &type) : nullptr;
  double ratio = (r && type == WD_REAL) ? static_cast<S_VADB*>(r)->value : 1.8;
  return ratio > 0.0 ? ratio : 1.8;  // a non-positive ratio would divide by 0
}

bool isWildcardName(const KivString& name) {
  return std::strpbrk(name.c_str(), "*.[]") != nullptr;
}

KivRegex wildcardRegex(const char* text) {
  return KivRegex(KivRegex::fromWildcard(text, true), 0);
}

// The operator pair applied to the field's value v and the converted w.
bool compareField(const KivVariant& v, const KivVariant& w, char op1, char op2,
                  const char* value) {
  bool patternTest = op1 == '~' || op2 == '~';
  if (patternTest) {
    if (v.type() != KV_String) return false;
    bool found = wildcardRegex(value).match(v.stringRef());
    if (op1 == '!' && op2 == '~') return !found;
    if (op1 == '~') return found;
    return false;
  }
  int c = v.compareTo(w);
  switch (op1) {
    case '=': return op2 == '=' && c == 0;
    case '!': return op2 == '=' && c != 0;
    case '>': return op2 == '=' ? c >= 0 : c > 0;
    case '<': return op2 == '=' ? c <= 0 : c < 0;
    default: return false;
  }
}

template <class Node>
bool exfield_cmp(const Node* node, const char* name, int nameLength, char op1, char op2,
                 const char* value) {
  const AtomExtra* e = node ? node->extra : nullptr;
  if (!e || !name || nameLength < 0) return false;
  const KivVariant* v = findField(e, name, nameLength);
  bool existenceOnly = !value || !op1;
  if (v) {
    if (existenceOnly) return true;
    bool ok = true;
    KivVariant w = KivVariant(KivString(value)).convertTo(v->type(), &ok);
    if (!ok) return false;
    return compareField(*v, w, op1, op2, value);
  }
  KivString key(name, nameLength);
  if (!existenceOnly || !isWildcardName(key) || e->fields.isNull()) return false;
  KivRegex pattern = wildcardRegex(key.c_str());
  for (KivVariantMap::ConstIterator it = e->fields.begin(); it != e->fields.end(); ++it)
    if (pattern.match(it.key())) return true;
  return false;
}

// Reads one binary extra at the input buffer's read position and moves
// the position by the bytes consumed, never past the buffer's end.
bool readFromInputBuffer(AtomExtra* e) {
  if (!sh || !sh->gbfibf || !sh->gbfipo || sh->gbfiln < 0) return false;
  const char* end = sh->gbfibf + sh->gbfiln;
  if (sh->gbfipo < sh->gbfibf || sh->gbfipo > end) return false;
  int64_t left = end - sh->gbfipo;
  IBinStream in(sh->gbfipo, left);
  bool ok = e->readBinary(&in);
  int64_t used = in.position();
  if (used < 0) used = 0;
  if (used > left) used = left;
  sh->gbfipo += used;
  return ok;
}

}  // namespace

// ---- allocation ----

void* AtomExtra::operator new(size_t size, S_ML* ml) {
  if (!ml) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  AtomExtraPool* pool = demandPool(ml);
  if (!pool->freeList) addBlock(pool);
  PoolEntry* entry = static_cast<PoolEntry*>(pool->freeList);
  pool->freeList = entry->link;
  entry->link = nullptr;
  // The constructor records the owner: it must be the molecule given here.
  return entry->record;
}

void AtomExtra::operator delete(void* p, S_ML* ml) {
  if (!p) return;
  if (!ml) {
    std::free(p);
    return;
  }
  PoolEntry* entry = entryOf(p);
  entry->link = static_cast<PoolEntry*>(ml->extraPool->freeList);
  ml->extraPool->freeList = entry;
}

void AtomExtra::operator delete(void* p) {
  if (!p) return;
  // The owner word is read from the raw memory the destructor left.
  S_ML* owner = nullptr;
  std::memcpy(&owner, static_cast<unsigned char*>(p) + offsetof(AtomExtra, owner), sizeof owner);
  if (!owner) std::free(p);
}

AtomExtra::~AtomExtra() {
  fields = KivVariantMap();
  label = KivString();
}

void dtMemoryPool(AtomExtraPool* pool) {
  if (!pool) return;
  for (int i = 0; i < pool->blocks.size(); i++) std::free(pool->blocks[i]);
  delete pool;
}

void giveBackExtra(AtomExtra* extra) { giveBack(extra); }

void delete_ml_extra(S_ML* molecule) {
  if (!molecule) return;
  giveBack(molecule->extra);
  molecule->extra = nullptr;
}

void delete_ob_extra(S_OB* object) {
  if (!object) return;
  giveBack(object->extra);
  object->extra = nullptr;
}

void copy_atom_extra(S_AT* target, S_ML* targetMl, const S_AT* source) {
  if (target) target->extra = copyOf(source ? source->extra : nullptr, targetMl);
}

void copy_res_extra(S_RE* target, S_ML* targetMl, const S_RE* source) {
  if (target) target->extra = copyOf(source ? source->extra : nullptr, targetMl);
}

void copy_ml_extra(S_ML* target, const S_ML* source) {
  if (target) target->extra = copyOf(source ? source->extra : nullptr, target);
}

void copy_ob_extra(S_OB* target, const S_OB* source) {
  if (target) target->extra = copyOf(source ? source->extra : nullptr, nullptr);
}

// ---- labels and radii ----

const char* atom_exlabel(const S_AT* atom) {
  if (!atom || !atom->extra || atom->extra->label.length() == 0) return nullptr;
  return atom->extra->label.c_str();
}

void set_atom_label(S_AT* atom, const char* text) {
  if (atom) demandExtra(atom)->label = textOrNull(text);
}

void set_atoms_label(int slot, const char* text) {
  KivString label = textOrNull(text);
  forSelectedAtoms(slot, [&](S_AT* atom, int) { demandExtra(atom)->label = label; });
}

void set_atoms_labels(int slot, const S_VASTAY* texts) {
  if (!texts) return;
  forSelectedAtoms(slot, [&](S_AT* atom, int index) {
    const char* text = (texts->pt && index < texts->size) ? texts->pt[index] : nullptr;
    demandExtra(atom)->label = textOrNull(text);
  });
}

float atom_exradius(const S_AT* atom) {
  return (atom && atom->extra) ? atom->extra->radius : 0.0f;
}

void set_atom_exradius(S_AT* atom, float radius) {
  if (atom) demandExtra(atom)->radius = radius;
}

void setAtomStickRadius(S_AT* atom, double radius) {
  set_atom_exradius(atom, static_cast<float>(radius));
}

double bondStickRadius(const S_AT* first, const S_AT* second, double byDefault) {
  double r1 = atom_exradius(first);
  if (r1 == 0.0) return byDefault;
  if (!second) return r1 / ballStickRatio();
  double r2 = atom_exradius(second);
  if (r2 == 0.0) return byDefault;
  return (r1 < r2 ? r1 : r2) / ballStickRatio();
}

// ---- fields and tags ----

void set_obj_tag(S_OB* object, const char* name) {
  if (object && name) setTag(demandExtra(object), name);
}
void set_mol_tag(S_ML* molecule, const char* name) {
  if (molecule && name) setTag(demandExtra(molecule), name);
}
void set_res_tag(S_RE* residue, const char* name) {
  if (residue && name) setTag(demandExtra(residue), name);
}
void set_atom_tag(S_AT* atom, const char* name) {
  if (atom && name) setTag(demandExtra(atom), name);
}

void clear_obj_tag(S_OB* object, const char* name) {
  if (object) clearField(object->extra, name);
}
void clear_mol_tag(S_ML* molecule, const char* name) {
  if (molecule) clearField(molecule->extra, name);
}
void clear_res_tag(S_RE* residue, const char* name) {
  if (residue) clearField(residue->extra, name);
}
void clear_atom_tag(S_AT* atom, const char* name) {
  if (atom) clearField(atom->extra, name);
}

void set_obj_int(S_OB* object, const char* name, int value) {
  if (object && name) demandExtra(object)->fields[KivString(name)] = KivVariant(value);
}

void set_obj_str(S_OB* object, const char* name, const char* text) {
  if (object && name)
    demandExtra(object)->fields[KivString(name)] = KivVariant(textOrNull(text));
}

int get_obj_int(const S_OB* object, const char* name, int byDefault) {
  const KivVariant* v = object && name ? findField(object->extra, name, std::strlen(name)) : nullptr;
  if (!v || v->type() != KV_Int) return byDefault;
  return static_cast<int>(v->toInt());
}

double atom_exfield(const S_AT* atom, const char* name, int nameLength) {
  const KivVariant* v = atom ? findField(atom->extra, name, nameLength) : nullptr;
  if (!v || v->isNull()) return NAN;
  bool ok = true;
  double x = v->toReal(&ok);
  return ok ? x : NAN;
}

bool atom_exfield_exist(const S_AT* atom, const char* name, int nameLength) {
  return atom && findField(atom->extra, name, nameLength) != nullptr;
}

const char* atom_doubleClickAction(const S_AT* atom) {
  const KivVariant* v = atom ? findField(atom->extra, "doubleClick", 11) : nullptr;
  if (!v || v->type() != KV_String) return nullptr;
  return v->stringRef().c_str();  // the empty text for a null or empty string
}

bool obj_exfield_cmp(const S_OB* node, const char* name, int nameLength, char op1, char op2,
                     const char* value) {
  return exfield_cmp(node, name, nameLength, op1, op2, value);
}
bool mol_exfield_cmp(const S_ML* node, const char* name, int nameLength, char op1, char op2,
                     const char* value) {
  return exfield_cmp(node, name, nameLength, op1, op2, value);
}
bool res_exfield_cmp(const S_RE* node, const char* name, int nameLength, char op1, char op2,
                     const char* value) {
  return exfield_cmp(node, name, nameLength, op1, op2, value);
}
bool atom_exfield_cmp(const S_AT* node, const char* name, int nameLength, char op1, char op2,
                      const char* value) {
  return exfield_cmp(node, name, nameLength, op1, op2, value);
}

// ---- binary form ----

bool AtomExtra::writeBinary(OBinStream* s) const {
  long sizeAt = s->length();
  bool ok = s->write8(static_cast<unsigned long>(0)) &&
            s->write1(static_cast<unsigned char>(binaryVersion)) && label.writeBinary(s) &&
            s->write4(radius) && fields.writeBinary(s);
  return ok && s->modify8(sizeAt, static_cast<unsigned long>(s->length() - sizeAt - 8));
}

bool AtomExtra::readBinary(IBinStream* s) {
  unsigned long size = 0;
  if (!s->read8(size)) return false;
  int64_t left = s->bytesLeft();
  bool fits = size <= static_cast<uint64_t>(left);
  int64_t span = fits ? static_cast<int64_t>(size) : left;
  // The parts are read from the record's own bytes only, so that a bad
  // inner length never reaches past the recorded size.
  IBinStream body(s->next, span);
  unsigned char version = 0;
  bool ok = body.read1(version) && label.readBinary(&body);
  if (ok && version >= 1) ok = body.read4(radius);
  if (ok && version >= 2) ok = fields.readBinary(&body);
  s->skip(span);
  return ok && fits;
}

bool bmrd_atex_ob(S_OB* object) { return object && readFromInputBuffer(demandExtra(object)); }
bool bmrd_atex_ml(S_ML* molecule) {
  return molecule && readFromInputBuffer(demandExtra(molecule));
}
bool bmrd_atex_re(S_RE* residue) { return residue && readFromInputBuffer(demandExtra(residue)); }
bool bmrd_atex_at(S_AT* atom) { return atom && readFromInputBuffer(demandExtra(atom)); }
