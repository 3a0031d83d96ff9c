// The built-in system variables: record images, in the layouts of the
// variable stores, of every setting with its name, default and flag bytes.
// Start-up copies them into the front of the stores, where they become the
// protected system variables.
#ifndef VKB_ENGINE_SHELL_INTERP_SYSVARS_H
#define VKB_ENGINE_SHELL_INTERP_SYSVARS_H

#include "engine/shell/vars/vkvars.h"  // the record types of the stores

// Records used in each table. An empty name ends the used part.
enum {
  SV_IMAGE_RECORDS = 1000,  // integers, reals, logicals: whole-store images
  SV_INTEGERS = 61,
  SV_REALS = 147,
  SV_LOGICALS = 99,
  SV_STRINGS = 121,
  SV_IARRAYS = 3,
  SV_RARRAYS = 16,
  SV_SARRAYS = 22,
  SV_MATRICES = 1,
  SV_TABLES = 19,
  SV_PREFERENCES = 103
};

// The two flag bytes that the built-in records set; the variable and
// preference editors read them.
enum {
  // Fourth byte 1: the setting is listed in the exported preference
  // descriptions (its default is saved and restored as a preference).
  SV_PREFERENCE = 0x1000000,
  // Third byte 1: colour-scheme texts and ribbonColorStyle.
  SV_COLOR_SCHEME = 0x10000,
  // Third byte 2: the two ribbon geometry reals.
  SV_RIBBON_GEOMETRY = 0x20000
};

extern const S_VAII vaii_[SV_IMAGE_RECORDS];
extern const S_VADB vadb_[SV_IMAGE_RECORDS];
extern const S_VALO valo_[SV_IMAGE_RECORDS];
// The string records point at static default texts; start-up gives every
// string a private copy.
extern const S_VAST vast_[SV_STRINGS + 1];
// Array records carry name, flags and element count; the element storage
// and its values are made at start-up.
extern const S_VAIIAY vaiiay_[SV_IARRAYS + 1];
extern const S_VADBAY vadbay_[SV_RARRAYS + 1];
extern const S_VASTAY vastay_[SV_SARRAYS + 1];
extern const S_VAMT vamt_[SV_MATRICES + 1];
extern const S_VATB vatb_[SV_TABLES + 1];
// Preference records point at static word texts.
extern const S_VAPREF vapref_[SV_PREFERENCES + 1];

// Refuses, with the gate's engine error, a change of record (a system
// variable) by page input when it names a program, filter,
// directory, library file, the script key or a budget of page input
// (pageMaySet): 1 when refused.
int refusedForPage(const S_VAANY* record);

#endif
