// What the heavier script commands do: start the Setup and Presetup
// programs, name and remove the temporary folder, delete by mask, remember
// the chosen destination. They log nothing and record no exit code.
#pragma once

#include "shell/script.h"
#include "util/types.h"

// command: the script value (kScriptLineSize buffer), changed in place: the
// pass-through arguments are appended to it. Presetup is waited for and
// skipped when its program does not exist; Setup is waited for in TempMode.
void RunProgram(char* command, bool presetup);

// The first part of RunProgram, without the system: appends passThrough
// (with a blank between unless it begins with one) and splits command in
// place into the program and its parameters. file points into command past
// a leading quote; parameters into command or null; verb is "Install" for
// an ".inf" file, else null (the default action).
struct ProgramCommand {
  const char* file;
  const char* parameters;
  const char* verb;
};
void SplitProgramCommand(char* command, const char* passThrough, ProgramCommand* out);

// The first free "<temp folder>TavSFX<n>" (not created).
void NewTempFolderName(char* out /* kMaxPath */);
// Removes the current folder with everything in it, only when it is named
// like a temporary folder and the TempMode question was not declined.
void RemoveTempFolder();
// A drive or share root, or a folder name too short to be anything else:
// where Delete removes no folder by wildcard.
bool IsRootFolder(const char* folder);
// Deletes what matches mask in the current folder; files in use are renamed
// and removed at restart. Never removes a folder below a root by wildcard.
void DeleteMatching(const char* mask);

// Where the destinations are remembered (under the current user), and the
// value name for a default folder: every ':', '\' and '/' becomes '%'.
constexpr const char* kSavedPathKey = "Software\\Kestro SFX";
void SavedPathValueName(const char* defaultPath, char* out /* kMaxPath */);
// With SavePath: folder (kMaxPath) receives the destination remembered for
// it, when there is one.
void LoadSavedPath(char* folder);
// With SavePath and a default folder: remembers chosen for that default.
void SaveChosenPath(const char* chosen);
