// Character sets: the lead-byte table of the ANSI code page, conversions
// between OEM, ANSI and UTF-16, DBCS-aware walkers over narrow strings, and
// the small wide-string routines used instead of a library.
#pragma once

#include "util/types.h"

// ---- Lead-byte table ------------------------------------------------------------
struct LeadByteTable {
  bool isLead[256];
  bool dbcsMode;  // the ANSI code page has two-byte characters
};
extern LeadByteTable g_leadBytes;
// Fills the table from the ANSI code page; called first thing at start-up.
void InitLeadByteTable();
// Tests install a double-byte table of their own.
void SetLeadByteTable(const bool isLead[256], bool dbcsMode);

// ---- Code-page conversions ----------------------------------------------------------
bool WideToAnsi(const wchar16* wide, char* out, int outSize);
bool AnsiToWide(const char* text, wchar16* out, int outCapacity);
void OemToAnsi(const char* text, char* out);          // out may be text
const char* OemToAnsiStatic(const char* text);        // into a process-wide buffer
void AnsiToOem(const char* text, char* out);          // out may be text
void OemToAnsiBuffer(char* buffer, uint32_t length);  // in place
unsigned char UpperOemChar(unsigned char c);

// ---- Byte order ---------------------------------------------------------------------
void WideToBytesLE(const wchar16* wide, uint8_t* out, size_t capacityUnits);
void BytesLEToWide(const uint8_t* bytes, wchar16* out, size_t countUnits);

// ---- DBCS-aware walkers (step one byte at a time when the mode is off) --------------
const char* NextChar(const char* p);
char* NextChar(char* p);
const char* FindCharDbcs(const char* text, char c);      // null when absent
const char* FindLastCharDbcs(const char* text, char c);  // null when absent

// ---- Wide strings -------------------------------------------------------------------
size_t WideLength(const wchar16* s);
void WideCopy(wchar16* out, const wchar16* s);
// Copies at most n units; stops after the zero unit; adds none when n is reached.
void WideCopyN(wchar16* out, const wchar16* s, size_t n);
void WideAppend(wchar16* out, const wchar16* s);
const wchar16* WideFind(const wchar16* s, wchar16 c);      // null when absent
const wchar16* WideFindLast(const wchar16* s, wchar16 c);  // null when absent
const wchar16* WideFindAny(const wchar16* s, const wchar16* set);
// The run of digits "0"-"9" at the start as an unsigned number.
uint32_t WideParseDigits(const wchar16* s);
int WideCompare(const wchar16* a, const wchar16* b);
