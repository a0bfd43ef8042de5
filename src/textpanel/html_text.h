// The texts of the start and license dialogs as HTML and back: whether a text
// is HTML, plain text turned into HTML that keeps blank lines and runs of
// blanks, and HTML turned into plain text for an ordinary text control when
// the system has no browser.
//
// All of it works byte by byte on ANSI text. That is safe in double-byte code
// pages too: the bytes looked at (blank, CR, LF, "<", ">", "/", "&", ";") are
// never the trail byte of a two-byte character.
#pragma once

#include "util/types.h"

// The room a converted text needs: the worst expansion is every character a
// blank turned into "&nbsp;" (or three UTF-8 bytes of the document), plus the
// style, the document wrapper and the byte-order mark. 0 when the size does
// not fit in size_t.
size_t ConvertedTextSize(size_t length);

// A text is HTML when it has a closing tag: "<" directly followed by "/" and a
// ">" at most 18 characters after the "/". Opening tags alone ("<br>") do not
// count.
bool IsHtml(const char* text);

// Converts the zero-terminated text in buffer (capacity bytes) in place: the
// default style in front, a run of k >= 2 line breaks as k - 1 "<br>", every
// blank after a blank as "&nbsp;". Returns false and leaves the text as it was
// when memory is short or the result would not fit the capacity;
// ConvertedTextSize(length) always fits.
bool PlainToHtml(char* buffer, size_t capacity);

// The text with tags removed, for a plain text control. "<br>" becomes a line
// break and "</p>" an empty line; a "<style>" block vanishes with its content.
// In HTML input line breaks act as blanks and entities ("&", a name of up to
// 18 characters without blanks or markup, ";") are dropped; in any input a
// run of blanks becomes one blank. Never longer than the input. The result comes
// from the process heap (free it with FreeMemory); null when memory is short.
char* HtmlToPlain(const char* text);

// What the text control shows when the browser cannot show text: plain text
// goes through PlainToHtml first, so that both kinds break lines where the
// browser would. Null when memory is short; free it with FreeMemory.
char* PanelPlainText(const char* text);
