// The process-wide translation that every shown text goes through: the
// unescaped messages block once a loader has installed it (ui/messages.h
// reads it from the module file at start-up), and the lookups in it.
//
// While no block is installed every text stays as it is (English).
#pragma once

#include "util/types.h"

struct DialogScale {
  int x = 100;  // percent of widths
  int y = 100;  // percent of heights
  bool scaled = false;  // either differs from 100
};

// Takes over an unescaped, NUL-terminated block allocated from the process
// heap (null: none) and reads its layout entry; a block installed before is
// freed.
void InstallMessages(char* text, size_t length);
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
