// tavx l: the entries of an archive (or installer) and its comment.
#pragma once

// Prints the listing to standard output; returns the exit code.
int ListArchive(const char* archiveName);
