// Marches a stream of slices in slabs of consecutive slice pairs on a pool of
// threads while the slices still arrive, then joins the slabs into one mesh
// numbered exactly as one sequential weld numbers it.
//
// Why the join is exact: a slab welds its pairs in order with slots of its
// own, so inside the slab every weld decision is the sequential one, except on
// its first slice, whose points only the slab before can have written (its last
// pair alone produces that z). Each vertex the slab made there in a slot it had
// not written yet is looked up among the slots of the previous slab's last
// slice; where that slot holds the same point the sequential weld would have
// matched it, and the slab's vertex becomes that one. All other vertices are new
// in both, in the same order, so the vertices are the slabs' new ones
// concatenated, and the triangles the slabs' triangles concatenated and
// renumbered. Renumbering keeps distinct vertices distinct, so every slab drops
// the collapsed triangles the sequential weld drops, and no others.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "march_rules.h"
#include "march_slab.h"
#include "worker_threads.h"

class SlabPipeline {
public:
    // threads: the caller included (1 runs every slab on the caller);
    // slabPairs: slice pairs per slab.
    SlabPipeline(int threads, int slabPairs);
    ~SlabPipeline();
    SlabPipeline(const SlabPipeline&) = delete;
    SlabPipeline& operator=(const SlabPipeline&) = delete;

    // A new run; whatever an earlier run left is dropped. firstZ is the slice
    // coordinate of the first slice.
    void start(int dataX, int dataY, int threshold, int firstZ);
    // Copies the next slice: the caller may reuse its samples on return.
    void addSlice(const uint16_t* samples);
    // Marches what is left and joins the seams; returns the vertex count.
    int finish();
    int triangleCount() const { return triangleTotal_; }
    // Writes the vertices in welded order, then the triangles; each once after finish.
    void writeVertices(const MarchWorldMap& map, float* out);
    void writeTriangles(int* out);

private:
    struct Slab {
        SlabOutput out;
        std::vector<const uint16_t*> slices;
        std::vector<const uint64_t*> bits;
        int firstPair = 0;
        int pairs = 0;
        // (own vertex, vertex of the slab before) for first-slice vertices found there.
        std::vector<std::pair<int, int>> joined;
        std::vector<int> finalIndex;
        int vertexBase = 0;
        int triangleBase = 0;
    };

    void work();
    bool hasWork() const;
    // Runs one slab or one piece of a parallel step; the lock is held on entry and exit.
    void runOne(std::unique_lock<std::mutex>& lock);
    // Runs work (as one of the threads) until done() holds; rethrows a failure.
    template <class Done> void helpUntil(Done done);
    void parallel(int count, const std::function<void(int)>& job);
    void addSlab(int firstPair, int pairs);
    void markDone(size_t slab);  // with the lock held
    void dropSlabs();  // none running
    void joinSeam(int slab);
    void marchOne(Slab& slab, SlabScratch& scratch) const;

    const int threads_;
    const int slabPairs_;
    WorkerThreads workers_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable workDone_;
    bool stop_ = false;
    std::exception_ptr failure_;

    int dataX_ = 0;
    int dataY_ = 0;
    int threshold_ = 0;
    int firstZ_ = 0;
    bool marching_ = false;  // the slices have cubes
    struct WindowSlice {  // left uninitialised: every slice is written before it is read
        std::unique_ptr<uint16_t[]> samples;
        std::unique_ptr<uint64_t[]> bits;
    };
    std::vector<WindowSlice> window_;  // copies of the slices still needed, slice i at i % size
    int slicesIn_ = 0;

    std::vector<std::unique_ptr<Slab>> slabs_;
    std::vector<char> slabDone_;
    size_t slabsClaimed_ = 0;
    size_t lowestUndone_ = 0;
    std::vector<std::unique_ptr<SlabScratch>> scratch_;
    std::vector<SlabScratch*> freeScratch_;

    const std::function<void(int)>* phaseJob_ = nullptr;
    int phaseCount_ = 0;
    int phaseNext_ = 0;
    int phaseDone_ = 0;

    int triangleTotal_ = 0;
};
