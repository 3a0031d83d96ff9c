// The ZDB field layout: header and row-header forms, the row index.
#include "tables/ress.h"

#include "base/kivfindex.h"
#include "base/ubinstream.h"

// Answers each call on a field layout with a fixed result: the reading calls give ShortData,
// NoFile or false, the writing and resizing calls give false, and the sizes stay at the zeros set
// by the constructor. Streams, files and out-parameters are left untouched, so a caller has to go
// by the returned value alone.
RawEssence::RawEssence() : fullRowSize(0), rowDataSize(0) {}
RawEssence::~RawEssence() {}
bool RawEssence::resize(int) { return false; }
bool RawEssence::addColumn(RESS_FIELD_TYPE, bool) { return false; }
bool RawEssence::addFixedColumn(RESS_FIELD_TYPE, unsigned long) { return false; }
bool RawEssence::isCompatibleWith(const RawEssence&) const { return false; }
unsigned long RawEssence::newRow() { return 0; }
void RawEssence::setNull(int) {}
unsigned long RawEssence::calcRowDataSize() const { return 0; }
bool RawEssence::writeHeader(OBinStream&) const { return false; }
RawEssence::ReadError RawEssence::readSignature(IBinStream&) { return ShortData; }
RawEssence::ReadError RawEssence::readHeaderBody(IBinStream&, unsigned long*) { return ShortData; }
RawEssence::ReadError RawEssence::readHeader(FILE*, unsigned long*) { return ShortData; }
bool RawEssence::writeRowHeader(OBinStream&) const { return false; }
RawEssence::ReadError RawEssence::readRowSignature(IBinStream&, unsigned long*) { return ShortData; }
// False ends a caller's row loop on its first call; neither pointer is written, so the ReadError
// behind the third argument keeps whatever the caller put there.
bool RawEssence::readNextRowSignature(FILE*, unsigned long*, ReadError*) { return false; }
RawEssence::ReadError RawEssence::readRowHeaderBody(IBinStream&) { return ShortData; }
// Both overloads give NoFile without looking at the FILE, and the index passed in keeps its
// earlier contents.
RawEssence::ReadError RawEssence::createIndex(FILE*, GVector<long>*, long*, Progress) { return NoFile; }
RawEssence::ReadError RawEssence::createIndex(FILE*, KivFindex&, Progress) { return NoFile; }
KivString RawEssence::fieldTypeAsString(RESS_FIELD_TYPE) { return KivString(); }
KivString RawEssence::fieldAsString(int) const { return KivString(); }
int RawEssence::dfieldLen(RESS_FIELD_TYPE) { return 0; }
int RawEssence::dfieldLenLen(RESS_FIELD_TYPE) { return 0; }
RawEssence::ReadError RawEssence::readError(ReadError e) { return e; }
