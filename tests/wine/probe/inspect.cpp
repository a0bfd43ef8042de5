// A program for the end-to-end tests of the installer module's dialogs: it
// finds a top-level window of another process and writes what a user sees of
// it, so that a test can compare texts, sizes and the layout direction.
//
//   inspect.exe --out=FILE [--class=CLASS] [--wait=MS] CAPTION
//
// CAPTION is the window's exact caption, the last argument; "\uXXXX" in it
// stands for that UTF-16 unit and "\\" for a backslash, because Wine turns
// the Unix command line into UTF-16 with the Unix locale, which may not know
// the script of the caption. --class narrows the search to a window class
// ("#32770" for dialogs). Only a visible window counts; --wait polls that
// many milliseconds for one to appear before giving up. Exit code 0:
// written; 1: no such window; 2: bad arguments or the file could not be
// written.
//
// FILE is UTF-8 text, LF line ends, one record per line, fields separated by
// tabs. In texts, backslash, tab, CR and LF are written as \\, \t, \r, \n.
//   window  CLASS  CAPTION
//   rect    LEFT TOP RIGHT BOTTOM      window rectangle, screen pixels
//   client  LEFT TOP RIGHT BOTTOM      client area, screen pixels
//   style   0xHEX
//   exstyle 0xHEX                      WS_EX_LAYOUTRTL is 0x400000
//   child   ID  CLASS  L T R B  SL ST SR SB  VISIBLE  0xSTYLE  TEXT
// One "child" line per direct child window, in Z order (the template's order
// for a dialog). L T R B is the rectangle in the parent's client coordinates
// (counted from the right edge when the parent is mirrored), SL ST SR SB the
// same rectangle in screen pixels. TEXT is the control's whole text as WM_GETTEXT
// gives it, asked across the process boundary in UTF-16, so that the owner's
// ANSI code page makes no difference here.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr UINT kTextTimeoutMs = 5000;
constexpr int kMaxChildren = 512;
// A rich edit log can be long; this bounds what one control may cost.
constexpr LRESULT kMaxTextLength = 4 * 1024 * 1024;

std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
  return out;
}

std::string Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\t': out += L"\\t"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      default: out += c;
    }
  }
  return Utf8(out.data(), static_cast<int>(out.size()));
}

// The text through WM_GETTEXT, which the system carries across processes for
// every window; an edit or rich edit control answers with all its text.
std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs,
                           &length)) {
    return std::wstring();
  }
  if (static_cast<LRESULT>(length) > kMaxTextLength) length = kMaxTextLength;
  // The length can be an overestimate (it may count in ANSI bytes); the copy
  // reports what it really wrote.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied)) {
    return std::wstring();
  }
  text.resize(wcsnlen(text.c_str(), copied < length + 1 ? copied : length));
  return text;
}

std::string ClassName(HWND window) {
  wchar_t name[256] = L"";
  int length = GetClassNameW(window, name, 256);
  return Escaped(std::wstring(name, length > 0 ? length : 0));
}

// Mapping through a mirrored window can swap the sides; left stays below right.
void Ordered(RECT* r) {
  if (r->left > r->right) {
    LONG swap = r->left;
    r->left = r->right;
    r->right = swap;
  }
}

void PrintRect(FILE* out, const RECT& r) {
  fprintf(out, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
}

void WriteWindow(FILE* out, HWND window) {
  fprintf(out, "window\t%s\t%s\n", ClassName(window).c_str(), Escaped(WindowText(window)).c_str());
  RECT r;
  GetWindowRect(window, &r);
  fprintf(out, "rect\t");
  PrintRect(out, r);
  // A mirrored window's client origin is its right edge, so the client area
  // is mapped as a rectangle (two points), which keeps left and right apart.
  RECT client;
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  Ordered(&client);
  fprintf(out, "\nclient\t");
  PrintRect(out, client);
  fprintf(out, "\nstyle\t0x%08lx\nexstyle\t0x%08lx\n",
          static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
          static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));

  HWND child = GetWindow(window, GW_CHILD);
  for (int count = 0; child != nullptr && count < kMaxChildren; ++count) {
    RECT screen, local;
    GetWindowRect(child, &screen);
    local = screen;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&local), 2);
    Ordered(&local);
    fprintf(out, "child\t%d\t%s\t", GetDlgCtrlID(child), ClassName(child).c_str());
    PrintRect(out, local);
    fprintf(out, "\t");
    PrintRect(out, screen);
    fprintf(out, "\t%d\t0x%08lx\t%s\n", IsWindowVisible(child) ? 1 : 0,
            static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)),
            Escaped(WindowText(child)).c_str());
    child = GetWindow(child, GW_HWNDNEXT);
  }
}

// The caption with its "\uXXXX" and "\\" escapes resolved.
std::wstring Unescaped(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* p = text; *p != 0; ++p) {
    if (p[0] == L'\\' && p[1] == L'\\') {
      out += L'\\';
      ++p;
    } else if (p[0] == L'\\' && p[1] == L'u' && wcsspn(p + 2, L"0123456789abcdefABCDEF") >= 4) {
      wchar_t digits[5] = {p[2], p[3], p[4], p[5], 0};
      out += static_cast<wchar_t>(wcstoul(digits, nullptr, 16));
      p += 5;
    } else {
      out += *p;
    }
  }
  return out;
}

// The value of "--name=VALUE" in args, or null.
const wchar_t* Option(wchar_t** args, int count, const wchar_t* name) {
  const size_t length = wcslen(name);
  for (int i = 1; i < count; ++i) {
    if (wcsncmp(args[i], name, length) == 0) return args[i] + length;
  }
  return nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 3) return 2;
  const wchar_t* outName = Option(args, count, L"--out=");
  const wchar_t* className = Option(args, count, L"--class=");
  const wchar_t* wait = Option(args, count, L"--wait=");
  if (outName == nullptr || wcsncmp(args[count - 1], L"--", 2) == 0) return 2;
  const std::wstring caption = Unescaped(args[count - 1]);

  const DWORD waitMs = wait != nullptr ? wcstoul(wait, nullptr, 10) : 0;
  const DWORD start = GetTickCount();
  HWND window = nullptr;
  for (;;) {
    window = FindWindowW(className, caption.c_str());
    if (window != nullptr && !IsWindowVisible(window)) window = nullptr;
    if (window != nullptr || GetTickCount() - start >= waitMs) break;
    Sleep(100);
  }
  if (window == nullptr) return 1;

  FILE* out = _wfopen(outName, L"wb");
  if (out == nullptr) return 2;
  WriteWindow(out, window);
  return fclose(out) == 0 ? 0 : 2;
}
