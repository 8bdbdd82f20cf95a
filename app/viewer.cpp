/*
 * Defines the single global viewer pointer, null until main creates it.
 */
#include "viewer.h"

Viewer* viewer = nullptr;
