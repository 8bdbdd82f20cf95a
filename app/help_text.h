// The key and mouse help shown by the control panel.
#pragma once

extern const char helpText[];
