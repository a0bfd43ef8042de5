// The fixed pieces of the HTML that the text conversions write and look for.
#pragma once

#include "util/types.h"

// Plain text is shown in this font; an author's HTML keeps its own.
constexpr char kDefaultStyle[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
static_assert(sizeof(kDefaultStyle) - 1 == 54, "the style is 54 characters");

constexpr char kDocumentStart[] = "<html>";
constexpr char kDocumentEnd[] = "</html>";
// The character-set name follows the first part directly; it is the one
// place a failed UTF-8 conversion has to spoil.
constexpr char kHeadFirstPart[] =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
constexpr char kHeadSecondPart[] = "utf-8\"></head>";

constexpr char kLineBreakTag[] = "<br>";
constexpr char kParagraphEndTag[] = "</p>";
constexpr char kNonBreakingSpace[] = "&nbsp;";
constexpr char kBlankLine[] = "\r\n\r\n";
constexpr char kStyleStartTag[] = "<style>";
constexpr char kStyleEndTag[] = "</style>";

// A converted text needs 6 x length + 256 bytes: six for a blank that became
// "&nbsp;" (a character of the ANSI code page is at most three UTF-8 bytes),
// and the reserve for what surrounds the text.
constexpr size_t kConvertedTextFactor = 6;
constexpr size_t kConvertedTextReserve = 256;
constexpr size_t kUtf8ByteOrderMarkLength = 3;
static_assert(sizeof(kDefaultStyle) - 1 + sizeof(kDocumentStart) - 1 + sizeof(kHeadFirstPart) - 1 +
                      sizeof(kHeadSecondPart) - 1 + sizeof(kDocumentEnd) - 1 +
                      kUtf8ByteOrderMarkLength + 1 <=
                  kConvertedTextReserve,
              "style, wrapper, byte-order mark and terminator fit the reserve");
