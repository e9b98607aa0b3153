// A results file given to --skip-done, read as the measurer reads it.
#include "ScratchFile.h"

#include "measure/DoneResults.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    DoneResults done;
    if (! done.readFileOrFolder (ScratchFile::write ("done.jsonl", data, size).getFullPathName()))
        __builtin_trap();
    // At most one warning for the file: reading stops at its first damaged line.
    if (done.getWarnings().size() > 1)
        __builtin_trap();
    return 0;
}
