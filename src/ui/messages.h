// Loading the translation: the messages block read from the module file at
// start-up and installed as the process-wide table (report/translation.h).
//
// Before LoadMessages, or when the file holds no block, every text stays as
// it is (English).
#pragma once

#include "report/translation.h"
#include "util/types.h"

// Reads the block from the file (a name without a folder is taken from the
// module's folder) and reads the layout entry. Replaces a block loaded before.
void LoadMessages(const char* modulePath);
// Where the search for the block in a file found its marker, or -1. Exposed
// for the tools that build blocks and check where the module will find them.
int64_t FindMessagesBlock(const char* path);
