// The pieces the script interpreter reads with: lines, comma fields, blocks
// and the escapes of the TempMode question. Pure functions over the script
// text; only the line reader touches the environment (for %NAME%).
#pragma once

#include "shell/script.h"

// Reads the line at pos. name (kScriptLineSize) receives the line, or with a
// value buffer (kScriptLineSize) only the text before the first "=", and
// value the text after it with %NAME% references expanded (empty without
// "="). Nothing is trimmed. *hadEquals tells whether the line had "=". A CR
// ends a line and takes the character after it along (the LF of CR LF); a
// lone LF ends a line too. Text beyond kScriptLineSize - 1 characters is
// dropped. Returns the position after the line end, null at the end of the
// text (or for a null pos).
const char* ReadScriptLine(const char* pos, char* name, char* value, bool* hadEquals);

// Copies the next comma-separated field of a value into field
// (kScriptLineSize) and returns where the following field starts: after the
// comma and the blanks and tabs behind it, or the end of the value. A null
// pos or one at the end gives an empty field and null. Double quotes group
// text with commas when they have a partner; two in a row stand for one.
const char* SplitField(const char* pos, char* field);

// Collects the lines after pos (read without "=" splitting or expansion) up
// to a line that begins with "}" or the end of the text. A first line
// beginning with "{" is dropped; each collected line loses its trailing
// blanks and ends with CR LF. Heap text (FreeMemory) of at most 65,535
// characters; lines that no longer fit are dropped.
char* ReadScriptBlock(const char* pos);
constexpr int kScriptBlockSize = 65536;

// In place: "\\" becomes "\" and "\n" a line feed.
void DecodeEscapes(char* text);
