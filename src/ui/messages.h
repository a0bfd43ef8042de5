// The process-wide translation: the messages block read from the module file
// at start-up, and the lookups that every shown text goes through.
//
// Before LoadMessages, or when the file holds no block, every text stays as
// it is (English).
#pragma once

#include "util/types.h"

struct DialogScale {
  int x = 100;  // percent of widths
  int y = 100;  // percent of heights
  bool scaled = false;  // either differs from 100
};

// Reads the block from the file (a name without a folder is taken from the
// module's folder) and reads the layout entry. Replaces a block loaded before.
void LoadMessages(const char* modulePath);
// Frees the block; texts are English again.
void FreeMessages();
bool HasMessages();

// The translation of text (kind and context, which may be null, select the
// key), or the text itself; out holds outSize bytes and may be text itself.
void Translate(const char* text, char* out, size_t outSize, const char* context, char kind);

// The size entry of a dialog: "X*Y" percentages; no entry, or a value without
// '*', gives 100 and 100.
DialogScale GetDialogScale(const char* dialogName);

// The layout entry asks for right-to-left dialogs (value exactly "RTL").
bool MessagesRightToLeft();

// Where the search for the block in a file found its marker, or -1. Exposed
// for the tools that build blocks and check where the module will find them.
int64_t FindMessagesBlock(const char* path);
