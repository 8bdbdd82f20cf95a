#include "undefined_length.h"

#include <cstdint>

#include "byte_window.h"

namespace {
// The walk's place: in a run of items (expecting an item or the sequence
// delimiter) or in an item of undefined length (expecting elements or the
// item delimiter), `open` runs deep; from run `implicitFrom` on the items are
// in implicit VR little endian (0: none).
PassResult pass(ByteWindow& in, const ElementSyntax& outer, uint64_t open, bool inItem, uint64_t implicitFrom)
{
    for (;;) {
        const ElementSyntax s = implicitFrom != 0 && open >= implicitFrom ? kImplicitLittle : outer;
        if (inItem && in.skipZeroWords(UINT64_MAX) > 0) continue;  // empty (0000,0000) elements
        ElementHeader h;
        if (!readElementHeader(in, s, h)) return PassResult::Ended;
        if (!inItem) {
            if (h.isSequenceEnd()) {
                if (implicitFrom == open) implicitFrom = 0;
                if (--open == 0) return PassResult::Passed;
                inItem = true;
            } else if (!h.isItem()) {
                return PassResult::Broken;
            } else if (h.length == kUndefinedLength) {
                inItem = true;
            } else if (!in.skip(h.length)) {
                return PassResult::Ended;
            }
            continue;
        }
        if (h.isItemEnd()) {
            if (open == 0) return PassResult::Passed;
            inItem = false;
        } else if (h.isItem() || h.isSequenceEnd()) {
            return PassResult::Broken;
        } else if (h.length == kUndefinedLength) {
            ++open;
            inItem = false;
            if (implicitFrom == 0 && s.explicitVr && h.vrIs("UN")) implicitFrom = open;
        } else if (!in.skip(h.length)) {
            return PassResult::Ended;
        }
    }
}
}  // namespace

PassResult passUndefinedValue(ByteWindow& in, const ElementSyntax& s, bool unknownVr)
{
    return pass(in, s, 1, false, unknownVr ? 1 : 0);
}

PassResult passUndefinedItem(ByteWindow& in, const ElementSyntax& s)
{
    return pass(in, s, 0, true, 0);
}
