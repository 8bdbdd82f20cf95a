/*
 * Defines the shared window size, zero by zero until set.
 */
#include "window_size.h"

WindowSize windowSize = {0, 0};
