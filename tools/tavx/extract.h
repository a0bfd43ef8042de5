// tavx t and tavx x: the extraction driver of the installer module with the
// terminal as front end.
#pragma once

struct ExtractOptions {
  const char* archive = nullptr;
  const char* destination = nullptr;  // null: the current folder
  const char* password = nullptr;
  bool testOnly = false;
  bool quiet = false;
  bool security = false;  // restore stored security descriptors
};

// Returns the exit code.
int ExtractArchive(const ExtractOptions& options);
