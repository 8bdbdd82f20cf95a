#include "line_edit_view.h"

#include <algorithm>
#include <cstring>

namespace nv {

namespace {

// Characters [from, to) fit in the width, with the text rect's two pixels
// for the caret's start and its bar.
bool fits(UIPainter& metrics, const char* text, int from, int to, int width)
{
    return metrics.textLineWidth(text + from) - metrics.textLineWidth(text + to) + 2 <= width;
}

// The smallest first with [first, to) fitting; to when not even the caret fits.
int firstFitting(UIPainter& metrics, const char* text, int to, int width)
{
    int lo = 0;
    int hi = to;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(metrics, text, mid, to, width))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The largest end (at most n) with [first, end) fitting.
int endFitting(UIPainter& metrics, const char* text, int first, int n, int width)
{
    int lo = first;
    int hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(metrics, text, first, mid, width))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int lengthOf(const char* text)
{
    return static_cast<int>(std::strlen(text));
}

}  // namespace

TextSpan caretInView(UIPainter& metrics, const char* text, int width, int first, int caret)
{
    const int n = lengthOf(text);
    if (fits(metrics, text, 0, n, width)) return TextSpan{0, n};
    caret = std::clamp(caret, 0, n);
    first = std::min(std::clamp(first, 0, n), firstFitting(metrics, text, n, width));
    if (caret < first) first = caret;
    if (!fits(metrics, text, first, caret, width)) first = firstFitting(metrics, text, caret, width);
    return TextSpan{first, endFitting(metrics, text, first, n, width) - first};
}

}  // namespace nv
