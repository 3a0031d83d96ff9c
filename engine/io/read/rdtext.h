// What the text data readers share: comment lines, the name of the
// variable a read makes, the file name their messages show, making and
// deleting the variable, source-file names and the room left in the
// scratch area that bounds the values one read gathers.
#ifndef VKB_ENGINE_IO_READ_RDTEXT_H
#define VKB_ENGINE_IO_READ_RDTEXT_H

#include <cstddef>
#include <string>

namespace rdtext {

// The error bit of bclose's flag word.
const unsigned long long kCloseError = 1ULL << 61;

// A line whose first character is "!", "#", "*" or ">".
bool isComment(const char* line);
// text after its leading blanks and tabs.
const char* skipBlanks(const char* text);
// name when not null; else the name option; else the base name the
// opener split (in section mode the section's name), "def" when empty.
std::string variableName(const char* name);
// The file as the messages show it: "STRING" for text given with input=,
// an address with its password masked.
std::string shownFile(const char* file);
// Makes the variable or reuses one of that name and kind (settings a page
// may not change are refused); 1, or 0 after a reported refusal.
int makeVariable(const std::string& name, int type, int* index);
// Deletes the variable of that kind at that index of its store.
void dropVariable(int type, int index);
// Gives *slot the name of the current input file when it has none.
void setSourceFile(char** slot);
// Replaces the owned text *slot by a copy of text.
void replaceText(char** slot, const char* text);
// How many elements of size bytes fit in the scratch area after the part
// in use.
size_t scratchRoom(size_t size);
// The name of the running macro, for the out-of-space messages.
const char* contextName();

}  // namespace rdtext

#endif
