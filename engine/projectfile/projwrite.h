// The project writer: the write command's binary form (vkWriteBinary), the
// record sequence that it and autosave write (wrBinaryAll), the autosave
// write (wrBinaryAuto) and the preview block placed after the header.
#ifndef VKB_ENGINE_PROJECTFILE_PROJWRITE_H
#define VKB_ENGINE_PROJECTFILE_PROJWRITE_H

struct S_VKBNFILE;

// Selection flags of wrBinaryAll (the keyword flag bits of the command).
enum : unsigned long long {
  WB_ALL = 1ULL << 2,
  WB_SELECTED = 1ULL << 29,  // only items marked selected (flag 0x10)
  WB_SEQUENCE = 1ULL << 38,  // the sequences group
  WB_SYSTEM = 1ULL << 52     // system variables instead of user variables
};

// The marker of the preview block at offset 48 (little-endian in the file).
enum : unsigned int { VKB_PREVIEW_MARKER = 0x028F067E };

// A desktop window is present. Never in this configuration (the plug-in
// has none); tests set it to reach the desktop branches.
extern int vkDesktopWindow;

// write binary [<list>] [<options>] [<s_file> | stdout] on the current
// command's words; flags: the command's keyword flags (bit 52 "system").
// 1, or 0 after a message.
int vkWriteBinary(int mode, unsigned long long flags);

// Writes the records of the shell that the selection flags and the
// current command's keywords choose, in the writer's group order; *count
// receives the number of records written. 1, or 0 at the first record
// that failed (the records before it stay in the file).
int wrBinaryAll(S_VKBNFILE* f, int mode, unsigned long long selection, int* count);

// Writes the whole shell to a new file (no preview, no settings record).
// 1, or 0 after " in autosave to %s" with the file deleted.
int wrBinaryAuto(const char* file, int mode);

// The preview block for png at the container's end of records: the
// marker, the picture's packed length and its bytes; the directory offset
// moves past it. The block's length, or 0 when nothing was written.
long writePreviewBlock(S_VKBNFILE* f, const char* png, int n);

#endif
