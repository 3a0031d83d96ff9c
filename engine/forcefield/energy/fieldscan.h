// The field scanner of the parameter readers: the directives of sscanf the
// library lines use, scanned by hand with the same results, so a line reads
// the same fields, values and counts as through the C library.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_FIELDSCAN_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_FIELDSCAN_H

// Scans text as sscanf(text, format, ...) would in the C locale and returns
// what it would: the number of fields assigned, or -1 when the text ends
// before the first conversion. Directives: %d %hd %ld %lu %f %lf %lg %c %n
// %s with a width for %s and %c, the * of suppression, blanks (any run of
// white space) and literal characters. A real other than a plain decimal
// (hexadecimal, infinity, not-a-number) is handed to the C library.
int ffScan(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// strtod over the same plain decimals: value and *end as strtod gives them.
double ffStrtod(const char* text, char** end);

#endif
