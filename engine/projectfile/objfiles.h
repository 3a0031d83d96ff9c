// The commands around object files (records back to back, ".ob"): read
// object, the write object back-end, the listing of read index object.
#ifndef VKB_ENGINE_PROJECTFILE_OBJFILES_H
#define VKB_ENGINE_PROJECTFILE_OBJFILES_H

// "read object [parray] <s_file>[.<sel>/] | <p.vkb>?<record> [number=<i|I>]
// [name=<s>] [delete]" on the shell's words: the wanted records of an
// object file (one wanted record is fetched by seeking over the others),
// a selection of an object, or an object record of a project. 1, or 0
// after an error.
int vkReadObject();

// "write object [simple] [append] [all] [auto] [stdout] [rename] [<as_>]
// [<s_file>]" on the shell's words: the selected objects (default the
// current one) as records of one object file; mode is the record
// writer's compatibility level. 1, or 0 after an error.
int vkWriteObject(int mode);

// "read index object database=<s_file>|<S_files> [output=<s_name>]" on the
// shell's words: one line per record of the object files with its name,
// title, resolution and counts. 1, or 0 after an error.
int vkRdIndexObject();

#endif
