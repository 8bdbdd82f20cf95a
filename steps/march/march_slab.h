// One slab: a run of consecutive slice pairs marched and welded on one thread,
// the cubes of each pair visited in the order the weld takes them (rows and
// columns from the last, the triangles of a cube from its last), so no triangle
// waits in a ring. Vertex numbers are local to the slab; the slab keeps what
// the seam to its neighbours needs to renumber them as one sequential weld would.
//
// The weld keeps only what can still match. A cube of row y only reaches the
// cells of rows y and y + 1, so two dense rows of slots serve a pair; a row
// that the sweep leaves hands on only its slots on the upper slice (the next
// pair's lower slice), since points inside the pair or on its lower slice never
// come again. The sequential weld's slots hold nothing else that could match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpu_xcreate.h"

// A weld slot on a slab's first or last slice with the slab-local vertex it
// holds. key = (row * dataX + column) << 2 | kind (1 x-edge, 2 y-edge, 3 sample).
struct SlabSeamPoint {
    uint32_t key;
    float coord;  // x for an x-edge point, y for a y-edge point, else 0
    int32_t vertex;
};

// One row of weld slots, seven per cell: the z-edge point, then x-edge, y-edge
// and sample points on the lower slice, then the same three on the upper one.
// A slot is live when its stamp is the row's; a new stamp empties the row.
struct SlabRowSlot {
    uint32_t stamp;
    float coord;  // z for the z-edge slot
    int32_t vertex;
};

struct SlabRow {
    static constexpr int kKinds = 7;
    std::vector<SlabRowSlot> slots;  // kind-major: slots[kind * dataX + column]
    uint32_t stamp = 0;
    std::vector<uint32_t> upperWritten;  // upper-slice slots written, as column << 3 | kind
};

// Working memory of one thread, reused from slab to slab.
struct SlabScratch {
    SlabScratch(int dataX, int dataY);

    SlabRow rows[2];  // cell row r lives in rows[r & 1]
    uint32_t nextStamp = 1;
    // Upper-slice slots a pair hands on, row by row from the last row; those
    // of row r are [handStart[2r], handStart[2r + 1]). One set is read while
    // the next is made.
    std::vector<SlabSeamPoint> handed[2];
    std::vector<uint32_t> handStart[2];
    std::vector<int> columns;  // cubes of the current row to march
    // Output per pair of the thread's last slab, to reserve the next one's.
    size_t pairVertices = 0;
    size_t pairTriangles = 0;
};

struct SlabOutput {
    std::vector<MarchVertex> vertices;  // slab-local numbering
    std::vector<MarchTriangle> triangles;
    // New vertices the slab made on its first slice in a slot it had not
    // written yet: the slab before may hold the same point there.
    std::vector<SlabSeamPoint> firstSlice;
    // The slots of the last slice with the vertex each holds at the end.
    std::vector<SlabSeamPoint> lastSlice;
};

struct SlabJob {
    const uint16_t* const* slices;  // pairs + 1 slices
    const uint64_t* const* bits;    // their classified samples, from slabCopySlice
    int pairs;
    int dataX;
    int dataY;
    int threshold;
    int firstZ;   // slice coordinate of slices[0]
    bool linked;  // a slab lies before this one: note the first-slice vertices
};

void marchSlab(const SlabJob& job, SlabScratch& scratch, SlabOutput& out);

// Copies a slice and, in the same pass, sets one bit per sample at or below
// the threshold: bit x of word x / 64 of row y's slabWordsPerRow(dataX) words.
void slabCopySlice(const uint16_t* samples, int dataX, int dataY, int threshold, uint16_t* copy, uint64_t* bits);

// Words of bits per sample row: the row's samples, then one zero word that the
// last cube of the row reads for its right-hand corners.
inline size_t slabWordsPerRow(int dataX) { return (size_t(dataX) + 63) / 64 + 1; }
