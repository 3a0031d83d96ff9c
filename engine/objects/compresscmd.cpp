// The compress command: the binary form goes to the project file's gzip
// copy; the stack, graphics-object and table forms are not built.
#include "engine/objects/compresscmd.h"

#include "engine/projectfile/projlist.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/vocabulary.h"

int vkCompress() { return gecmop(cm_binary) ? vkCompressZlib() : notSupported(); }
