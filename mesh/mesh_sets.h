// The normal set ("disablePaint" 0) and the junk set ("disablePaint" 1).
#pragma once

#include "value_tree.h"

// A record is shown when its "disablePaint" equals the set on view.
inline bool inShownSet(int disablePaint, bool junkView) { return disablePaint == (junkView ? 1 : 0); }

inline bool isShown(const varRef& record, bool junkView) { return inShownSet(record["disablePaint"].rInt(), junkView); }

// Moves a record to the other set.
inline void flipPaint(const varRef& record)
{
    int& paint = record["disablePaint"].rInt();
    paint = paint == 0 ? 1 : 0;
}
