// The chemical binary packet and the conformation blob: the constants of
// the packet's layout, the binary form of the SD property list it embeds,
// and the blob of a coordinate list. The packet's writer and reader are
// ChemicalData::asBinString and ChemicalData::from_bin_packet, reached
// through the Chemical handle (chem/model/chempacket.cpp).
//
// A packet is little-endian and self-delimiting: version byte, chemical
// flags, ring and fragment counts, a content byte saying which optional
// parts follow, the atoms, bonds, query atom lists and rings, then the
// announced sections (partial charges, R-groups, kept per-atom records,
// distance bonds, extended atom data, texts, components, SD properties and
// a trailer). Versions 0 to 8 are read; 8 is written.
#ifndef VKB_CHEM_MODEL_CHEMPACKET_H
#define VKB_CHEM_MODEL_CHEMPACKET_H

#include <cstdint>
#include <vector>

#include "base/io/wgeometry.h"  // for WPoint
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"

class OBinStream;
class IBinStream;

// The version the writer writes and the newest the reader takes.
enum : int { PACKET_VERSION = 8 };

// Bits of the packet's content byte.
enum : uint8_t {
  PK_SMALL = 0x01,       // at most 255 atoms: atom indices in one byte
  PK_NO_COORDS = 0x02,   // atom records without coordinates
  PK_CHARGES = 0x04,     // partial-charge section
  PK_RGROUPS = 0x08,     // R-group section (read from version 8 only)
  PK_2D = 0x10,          // atom records with x and y only
  PK_ATOM_KR = 0x20,     // kept per-atom records
  PK_DISTANCE = 0x40,    // distance-bond section
  PK_ATOM_EX = 0x80,     // extended atom data
};

// Bits of the trailer word.
enum : uint32_t {
  PK_TRAILER_SMARTS_BONDS = 1u << 0,  // bonds with more than one SMARTS primitive
  PK_TRAILER_MAPS = 1u << 1,          // map numbers and parities of every atom
};

// The most a packet carries: counts read back as int16 (atoms, bonds,
// lists, rings, texts), one-byte counts (R-groups, their members,
// components, ring sizes), and chemicals nested in chemicals.
enum : int {
  PACKET_MAX_COUNT = 32767,
  PACKET_MAX_BYTE_COUNT = 255,
  PACKET_MAX_NESTING = 32,
};

// The bond graph of a packet as the whole read takes it in (every atom
// kept): the atom count and the ends and type of each bond kept, in the
// packet's order. readPacketGraph passes over the atom records and reads
// the bond records only, for a screen that needs no more of a row; false
// (out undefined) for a packet of a version before 5, a length below 1,
// or atom or bond records the whole read would refuse: that read is then
// the one to say what the packet holds. Nothing after the bonds is looked
// at, so a packet damaged further on is not told from a sound one.
struct PacketBond {
  uint16_t atomA, atomB;
  uint8_t type;
};
struct PacketGraph {
  int nAtoms = 0;
  std::vector<PacketBond> bonds;
};
bool readPacketGraph(const char* src, int len, PacketGraph& out);

// One SD property: the name as a string, then the value as a typed value.
bool writeBinary(OBinStream* s, const S_CHEM_PROP& p);
bool readBinary(IBinStream* s, S_CHEM_PROP& p);
// The property list: int32 count, then each property; the writer stops with
// false at the first failed write. The reader refuses a negative count or
// one the bytes left cannot hold before it sizes the list, and keeps the
// properties read so far when one fails.
bool writeBinary(OBinStream* s, const GVector<S_CHEM_PROP>& props);
bool readBinary(IBinStream* s, GVector<S_CHEM_PROP>& props);

// The conformation blob: magic 0x3903B3C2, int32 count, x, y, z as float32.
enum : uint32_t { CONF_BLOB_MAGIC = 0x3903B3C2u };
KivString conf2bin(const GVector<WPoint>& points);
// Appends the blob's points to out and stores the bytes used (8 + 12 x
// count, 8 for no points) through consumed (may be null). False, with out
// unchanged, for another magic or a blob shorter than its count says.
bool bin2conf(const KivString& blob, GVector<WPoint>& out, int* consumed);

#endif
