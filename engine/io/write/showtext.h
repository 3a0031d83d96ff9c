// The shell's text form of values: a "#>" header line with the kind word
// and the name, then the body. The data file readers read these sections
// back, so the layouts are a file format. Everything goes through wrou.
#ifndef VKB_ENGINE_IO_WRITE_SHOWTEXT_H
#define VKB_ENGINE_IO_WRITE_SHOWTEXT_H

struct S_VAANY;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAMT;
struct S_VATB;

// One value of word type type (constant or variable code); bare writes the
// name after its first "." and no "#>" kind (table cells of the HTML page).
// The writer's result; [2719] for a kind without a text form.
int shAll(const void* record, int type, int bare);

// Arrays and matrices; number is KF_number (element or row numbers) or 0.
// A hidden record writes nothing and succeeds. 1, or 0 after an error.
int shIarray(const S_VAIIAY* array, unsigned long long number);
int shRarray(const S_VADBAY* array, unsigned long long number);
int shMatrix(const S_VAMT* matrix, unsigned long long number);
// String array; of options it uses KF_number and KF_full (quoted, escaped
// texts). 0 for a missing or hidden array.
int shSarray(const S_VASTAY* array, unsigned long long options);

// The stored lines of macro index up to its "endmacro" or "endfunction"
// line; number is not used. 1.
int shMacro(int index, unsigned long long number);

// The rows of the table in row selection rowBit (0 to 31): the "#>T" form,
// or delimited text with separator (0: the separator option, else a
// one-character s_fieldDelimiter). Of options it uses KF_number,
// KF_simple, KF_molecule and KF_reaction. Leaves the rows written in
// i_out and adds bit 0 to the rows outside the selection. An index table
// lists its database entries instead, and with the word database the
// table goes to the record form. 1, or 0.
int shTable(const S_VATB* table, int rowBit, char separator, unsigned long long options);

// A text in pieces of at most one terminal page each ("%s\n", or quoted
// and escaped under l_showSpecialChar), so that the pager can stop
// between them. 1.
int shStringPages(const char* text);

#endif
