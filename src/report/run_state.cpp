/*
 * Defines the single shared RunState, zero-initialized as a static object.
 */
#include "report/run_state.h"

RunState g_run;
