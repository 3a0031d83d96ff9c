// Tab completion in the terminal line editor: names of the name table and
// the aliases, string values, preference choices, object names, history
// words, and file names inside double quotes.
#ifndef VKB_ENGINE_SHELL_INTERP_COMPLETE_H
#define VKB_ENGINE_SHELL_INTERP_COMPLETE_H

// Completes the word before the editor's cursor in sh->wkinst; a quiet key
// echoes nothing and never rings the bell.
void completeLine(bool quiet);

// Completes the file name typed after a double quote: typed is that text,
// kindWildcard the file kinds the command accepts (null: any), typedLength
// one more than the typed characters, *cursor the cursor in sh->wkinst
// (moved past what is inserted). A unique file closes the quote with '"'
// and a blank, a directory gets '/', a longer common prefix is inserted,
// otherwise the candidates are listed in columns. The number of
// candidates; 0 (a beep) when none matches or the typed name is no pattern.
int fileNameCompletion(const char* typed, const char* kindWildcard, int typedLength, int* cursor);

// The prompt and the edit line printed again, the cursor where it was.
void redrawPromptLine();

#endif
