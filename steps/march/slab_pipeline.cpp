/*
 * Runs slab marching on a thread pool in which the caller takes part. start sizes a ring of slice
 * copies, and addSlice copies each slice into it and queues a slab every slabPairs slices, which
 * threads claim in order and march with pooled scratch. finish marches the pairs that are left as
 * a shorter slab, waits for all slabs, joins each slab to the one before and gives each its base
 * in the final numbering. writeVertices and then writeTriangles fan out per slab through parallel.
 * The queue, counters, failure and pools are shared under mutex_, and the caller's waits run
 * queued work instead of only blocking.
 */
#include "slab_pipeline.h"

#include <algorithm>
#include <cstring>

namespace {

// Memory the slice copies may take; larger slices get a shorter window.
constexpr size_t kWindowBudget = size_t(64) << 20;

}  // namespace

SlabPipeline::SlabPipeline(int threads, int slabPairs)
    : threads_(std::max(1, threads)), slabPairs_(std::max(1, slabPairs))
{
    // Only threads_ - 1 workers start, since the caller supplies the last thread inside helpUntil.
    workers_.start(threads_ - 1, [this] { work(); });
}

SlabPipeline::~SlabPipeline() { workers_.stop(mutex_, workReady_, stop_); }

bool SlabPipeline::hasWork() const
{
    // Pieces of a parallel step come first, and runOne takes one of those whenever any is
    // unclaimed.
    if (phaseNext_ < phaseCount_) return true;
    return slabsClaimed_ < slabs_.size();
}

void SlabPipeline::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [&] { return stop_ || hasWork(); });
        if (stop_) return;
        runOne(lock);
    }
}

void SlabPipeline::markDone(size_t slab)
{
    // lowestUndone_ counts the leading done slabs, so the flags 1, 1, 0, 1 give 2. addSlice frees
    // window slots by this count.
    slabDone_[slab] = 1;
    while (lowestUndone_ < slabDone_.size() && slabDone_[lowestUndone_]) ++lowestUndone_;
}

void SlabPipeline::marchOne(Slab& slab, SlabScratch& scratch) const
{
    const SlabJob job{slab.slices.data(), slab.bits.data(), slab.pairs, dataX_, dataY_, threshold_,
                      firstZ_ + slab.firstPair, slab.firstPair > 0};
    marchSlab(job, scratch, slab.out);
}

// The work runs with the lock released. A slab's scratch is allocated outside the lock, so an
// allocation failure is caught like a march failure. The slab is marked done even when it fails,
// so waits on it end, and only the first failure is kept.
void SlabPipeline::runOne(std::unique_lock<std::mutex>& lock)
{
    std::exception_ptr failure;
    if (phaseNext_ < phaseCount_) {
        const int piece = phaseNext_++;
        const std::function<void(int)>* job = phaseJob_;
        lock.unlock();
        try {
            (*job)(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        ++phaseDone_;
    } else {
        const size_t index = slabsClaimed_++;
        Slab* slab = slabs_[index].get();
        SlabScratch* scratch = nullptr;
        std::unique_ptr<SlabScratch> fresh;
        if (!freeScratch_.empty()) {
            scratch = freeScratch_.back();
            freeScratch_.pop_back();
        }
        lock.unlock();
        try {
            if (!scratch) {
                fresh = std::make_unique<SlabScratch>(dataX_, dataY_);
                scratch = fresh.get();
            }
            marchOne(*slab, *scratch);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The new scratch's ownership moves into the pool, and its pointer becomes free for the
        // next slab.
        if (fresh) scratch_.push_back(std::move(fresh));
        if (scratch) freeScratch_.push_back(scratch);
        markDone(index);
    }
    if (failure && !failure_) failure_ = failure;
    workDone_.notify_all();
}

// The failure rethrown here may come from any earlier work, not only from the work this wait
// covered, and it is rethrown once.
template <class Done> void SlabPipeline::helpUntil(Done done)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done()) {
        if (hasWork())
            runOne(lock);
        else
            workDone_.wait(lock);
    }
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

// job is shared by pointer, so it must outlive every piece. helpUntil returns or throws only once
// phaseDone_ reaches count, and only then does reset withdraw the pointer.
void SlabPipeline::parallel(int count, const std::function<void(int)>& job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        phaseJob_ = &job;
        phaseCount_ = count;
        phaseNext_ = 0;
        phaseDone_ = 0;
    }
    workReady_.notify_all();
    auto reset = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        phaseJob_ = nullptr;
        phaseCount_ = phaseNext_ = phaseDone_ = 0;
    };
    try {
        helpUntil([&] { return phaseDone_ == phaseCount_; });
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void SlabPipeline::start(int dataX, int dataY, int threshold, int firstZ)
{
    // An earlier run left unfinished: its waiting slabs are dropped, the running ones awaited.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Unclaimed slabs of the earlier run are marked done without marching. Claimed ones are
        // awaited below, and their failures are discarded.
        for (; slabsClaimed_ < slabs_.size(); ++slabsClaimed_) markDone(slabsClaimed_);
    }
    try {
        helpUntil([&] { return lowestUndone_ == slabs_.size(); });
    } catch (...) {
    }
    dropSlabs();
    // Scratch and window buffers are sized by the slice dimensions, so they are kept only while
    // those stay the same.
    if (dataX != dataX_ || dataY != dataY_) {
        std::lock_guard<std::mutex> lock(mutex_);
        freeScratch_.clear();
        scratch_.clear();
        window_.clear();
    }
    slicesIn_ = 0;
    triangleTotal_ = 0;
    dataX_ = dataX;
    dataY_ = dataY;
    threshold_ = threshold;
    firstZ_ = firstZ;
    marching_ = dataX >= 2 && dataY >= 2;
    if (!marching_) {
        window_.clear();
        return;
    }
    const size_t sliceBytes = size_t(dataX) * size_t(dataY) * sizeof(uint16_t);
    // Enough slices for every thread to hold a slab and the next ones to wait ready.
    const size_t wanted = size_t(threads_ + 2) * size_t(slabPairs_) + 1;
    // Example: 4 threads and 8 pairs want 49 slices, and 512 KiB slices allow 128 under the
    // budget, so the window is 49. 32 MiB slices allow 2, which the floor raises to 10. One slab
    // reads slabPairs + 1 slices at once, and the floor lets addSlice copy a slab's last slice
    // once the slabs before it are done.
    const size_t window = std::max(size_t(slabPairs_) + 2, std::min(wanted, kWindowBudget / sliceBytes));
    window_.resize(window);
    for (WindowSlice& slice : window_) {
        // Resizing keeps the existing buffers, so only new entries are allocated.
        if (slice.samples) continue;
        slice.samples.reset(new uint16_t[size_t(dataX) * size_t(dataY)]);
        slice.bits.reset(new uint64_t[slabWordsPerRow(dataX) * size_t(dataY)]);
    }
}

void SlabPipeline::addSlab(int firstPair, int pairs)
{
    auto slab = std::make_unique<Slab>();
    slab->firstPair = firstPair;
    slab->pairs = pairs;
    // A slab of n pairs holds n + 1 slices, so neighbouring slabs share their seam slice.
    for (int i = 0; i <= pairs; ++i) {
        const WindowSlice& slice = window_[size_t(firstPair + i) % window_.size()];
        slab->slices.push_back(slice.samples.get());
        slab->bits.push_back(slice.bits.get());
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slabs_.push_back(std::move(slab));
        slabDone_.push_back(0);
    }
    workReady_.notify_one();
}

void SlabPipeline::addSlice(const uint16_t* samples)
{
    const int slice = slicesIn_;
    if (marching_) {
        // Slice s overwrites slice s - window, which only the slabs below lowestUndone_ read.
        // Example: with window 10 and slabPairs 4, slice 12 replaces slice 2 once slab 0, which
        // reads slices 0 to 4, is done.
        const size_t window = window_.size();
        // The slot is free once every slab that reads its previous slice is done.
        helpUntil([&] { return size_t(slice) < window || size_t(slice) - window < lowestUndone_ * size_t(slabPairs_); });
        WindowSlice& to = window_[size_t(slice) % window];
        slabCopySlice(samples, dataX_, dataY_, threshold_, to.samples.get(), to.bits.get());
    }
    slicesIn_ = slice + 1;
    // With slabPairs 4, slice 4 queues the slab of pairs 0 to 3, which reads slices 0 to 4.
    if (marching_ && slice > 0 && slice % slabPairs_ == 0) addSlab(slice - slabPairs_, slabPairs_);
}

// Each piece reads the previous slab's lastSlice and writes only its own slab's joined. A key
// found with a different coord is a different point, so that vertex stays new. firstSlice is in
// vertex order, so joined comes out ascending by its own vertex, the order writeVertices walks it
// in.
void SlabPipeline::joinSeam(int index)
{
    Slab& slab = *slabs_[size_t(index)];
    slab.joined.clear();
    if (index == 0) return;
    const std::vector<SlabSeamPoint>& before = slabs_[size_t(index) - 1]->out.lastSlice;
    const std::vector<SlabSeamPoint>& first = slab.out.firstSlice;
    if (before.empty() || first.empty()) return;
    // Open addressing over the previous slab's last slice; every key is there once.
    size_t size = 16;
    while (size < 2 * before.size()) size *= 2;
    const size_t mask = size - 1;
    auto home = [mask](uint32_t key) { return size_t((key * 0x9e3779b1u) >> 7) & mask; };
    std::vector<int> table(size, -1);
    for (size_t i = 0; i < before.size(); ++i) {
        size_t h = home(before[i].key);
        while (table[h] >= 0) h = (h + 1) & mask;
        table[h] = static_cast<int>(i);
    }
    for (const SlabSeamPoint& p : first) {
        for (size_t h = home(p.key); table[h] >= 0; h = (h + 1) & mask) {
            const SlabSeamPoint& q = before[size_t(table[h])];
            if (q.key != p.key) continue;
            if (q.coord == p.coord) slab.joined.emplace_back(p.vertex, q.vertex);
            break;
        }
    }
}

int SlabPipeline::finish()
{
    if (marching_ && slicesIn_ >= 2) {
        const int covered = static_cast<int>(slabs_.size()) * slabPairs_;
        // Example: with slabPairs 4, 11 slices give 10 pairs. Two slabs cover 8 of them, so the
        // last slab holds pairs 8 and 9.
        if (slicesIn_ - 1 > covered) addSlab(covered, slicesIn_ - 1 - covered);
    }
    helpUntil([&] { return lowestUndone_ == slabs_.size(); });
    const int count = static_cast<int>(slabs_.size());
    parallel(count, [this](int i) { joinSeam(i); });
    int vertices = 0;
    int triangles = 0;
    // The bases are running sums, and each slab counts only its unjoined vertices.
    for (const std::unique_ptr<Slab>& slab : slabs_) {
        slab->vertexBase = vertices;
        slab->triangleBase = triangles;
        vertices += static_cast<int>(slab->out.vertices.size() - slab->joined.size());
        triangles += static_cast<int>(slab->out.triangles.size());
    }
    triangleTotal_ = triangles;
    return vertices;
}

void SlabPipeline::writeVertices(const MarchWorldMap& map, float* out)
{
    // Slabs write disjoint ranges from their vertexBase, so the pieces run in parallel. Joined
    // vertices take no output slot.
    parallel(static_cast<int>(slabs_.size()), [&](int index) {
        Slab& slab = *slabs_[size_t(index)];
        const std::vector<MarchVertex>& vertices = slab.out.vertices;
        slab.finalIndex.resize(vertices.size());
        int* final = slab.finalIndex.data();
        int next = slab.vertexBase;
        float* to = out + 3 * size_t(next);
        auto joined = slab.joined.cbegin();
        for (size_t local = 0; local < vertices.size(); ++local) {
            if (joined != slab.joined.cend() && size_t(joined->first) == local) {
                final[local] = -1;  // set from the slab before with the triangles
                ++joined;
            } else {
                final[local] = next++;
                map.apply(vertices[local], to);
                to += 3;
            }
        }
        std::vector<MarchVertex>().swap(slab.out.vertices);
    });
}

void SlabPipeline::writeTriangles(int* out)
{
    // This runs after writeVertices has filled every finalIndex. A joined entry names a vertex of
    // the previous slab's last slice, never one of that slab's own joined first-slice vertices, so
    // the value read was set by writeVertices and not by another piece of this step.
    parallel(static_cast<int>(slabs_.size()), [&](int index) {
        Slab& slab = *slabs_[size_t(index)];
        int* final = slab.finalIndex.data();
        if (index > 0) {
            const int* before = slabs_[size_t(index) - 1]->finalIndex.data();
            for (const auto& [own, there] : slab.joined) final[own] = before[there];
        }
        int* to = out + 3 * size_t(slab.triangleBase);
        for (const MarchTriangle& t : slab.out.triangles) {
            to[0] = final[t.a];
            to[1] = final[t.b];
            to[2] = final[t.c];
            to += 3;
        }
        std::vector<MarchTriangle>().swap(slab.out.triangles);
    });
    dropSlabs();
}

void SlabPipeline::dropSlabs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    slabs_.clear();
    slabDone_.clear();
    slabsClaimed_ = lowestUndone_ = 0;
}
