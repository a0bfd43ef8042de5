// The Shortcut command: a shell link to an extracted program in one of the
// user's special folders. Every failure is silent.
#pragma once

// fields: kind letter, source (target and arguments), sub-folder,
// description, link name, icon file; each may be empty.
void MakeShortcut(const char* const fields[6]);
