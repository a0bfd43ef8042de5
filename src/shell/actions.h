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
// The first free "<temp folder>TavSFX<n>" (not created).
void NewTempFolderName(char* out /* kMaxPath */);
// Removes the current folder with everything in it, only when it is named
// like a temporary folder and the TempMode question was not declined.
void RemoveTempFolder();
// Deletes what matches mask in the current folder; files in use are renamed
// and removed at restart. Never removes a folder below a root by wildcard.
void DeleteMatching(const char* mask);
// With SavePath: folder (kMaxPath) receives the destination remembered for
// it, when there is one.
void LoadSavedPath(char* folder);
// With SavePath and a default folder: remembers chosen for that default.
void SaveChosenPath(const char* chosen);
