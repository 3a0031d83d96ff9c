// Chemical filters in the shell: filter files read through a cache by
// path, shell tables turned into filters, filters written as SD files, a
// filter run over an array of chemicals, and the system filter table.
#ifndef VKB_CHEM_SHELL_CHEMFILTERS_H
#define VKB_CHEM_SHELL_CHEMFILTERS_H

#include <cstdint>

class ChemFilter;
class ChemicalData;
struct S_VATB;
struct S_VAPTAY;
struct S_VASTAY;

// Option of readChemFilter: read the file even when the cache holds it.
constexpr uint64_t CHEMFILTER_FRESH = 0x100;

// The filter of the file path into filter: from the cache when it holds
// elements read from the same file (same size, modification time and
// inode), else read afresh (".sdf" in any case: SD records, else text
// lines) and cached. unused is ignored. False when the file could not be
// read; filter then holds the empty cache entry (or is untouched with
// CHEMFILTER_FRESH).
bool readChemFilter(ChemFilter& filter, const char* path, const char* unused, uint64_t options);
// For every chemical (null items give "") the names of the alerts it
// raises joined by sep: count texts in shell scratch (scratch) or on the
// heap (the array and each text owned by the caller). Null after the
// out-of-memory message. With l_info a progress line runs; an interrupt
// returns the array filled so far (later entries null).
char** chemical_match_multi_names_filter(ChemicalData** chemicals, int count, const ChemFilter& filter,
                                         bool scratch, const char* sep);
// One alert per usable row of the table (patterns from the chemical column,
// else the SMARTS texts of "smarts"; "name", "pcomment", "fr", "to" and
// "R<n>" columns when present). New, owned by the caller; null without a
// chemical or "smarts" column.
ChemFilter* tableToFilter(const S_VATB* table);
// The filter as SD records into path; false when it could not be opened,
// written or closed.
bool writeChemFilter(const ChemFilter& filter, const char* path);
// The system filter table "sys_CHEMFILTER" (read from the engine's data
// directory on first use) with its chemical column and its "Name" column
// (null when absent); null when it cannot be read.
S_VATB* rdChemFilter(S_VAPTAY** chemicals, S_VASTAY** names);

#endif
