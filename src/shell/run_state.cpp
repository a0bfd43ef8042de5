/*
 * Defines g_run, the run state the shell's files share.
 */
#include "shell/run_state.h"

RunState g_run;
