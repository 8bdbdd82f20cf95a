/*
 * Computes an axis-aligned box for each record in "meshes" and writes seven keys into it: the
 * centre on each axis, the extent on each axis, and the largest extent. xr_objects_info first
 * reads every record's vertex rows (through SharedVertices, visited record by record) and triangle
 * rows into BoxJob entries. It then measures the jobs in parallel bands and writes the keys
 * serially. A read error stops the gathering, but the records read before it are still measured
 * and written before the error is rethrown. Threads are used only when the sampled triangle total
 * reaches 65536.
 */
#include "mesh_box.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <vector>

#include "mesh_rows.h"
#include "parallel_bands.h"
#include "scope_timer.h"
#include "shared_vertices.h"

namespace {

const char* const kBoxKeys[7] = {"centerX", "centerY", "centerZ", "sizeX", "sizeY", "sizeZ", "maxSize"};
constexpr long long kMinParallelTriangles = 1 << 16;

// One record's sampled triangles over its vertex array, and the seven box values.
struct BoxJob {
    TripleRows<float> positions;
    TripleRows<int> triangles;
    float values[7];
};

void measure(BoxJob& job)
{
    const int m = job.triangles.count;
    // Records with more than 999 triangles sample every 100th triangle, so the box can be smaller
    // than the true one. For example, 5000 triangles read triangles 0, 100, …, 4900, which is 50
    // triangles.
    const int stride = m > 999 ? 100 : 1;
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    const int vertexCount = job.positions.count;
    const float* p = job.positions.data;
    const int* t = job.triangles.data;
    for (int i = 0; i < m; i += stride)
        for (int k = 0; k < 3; ++k) {
            const int v = t[3 * size_t(i) + k];
            if (v < 0 || v >= vertexCount) continue;  // no vertex to read
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[3 * size_t(v) + a]);
                hi[a] = std::max(hi[a], p[3 * size_t(v) + a]);
            }
        }
    // If no valid vertex was read, lo stays 1e30 and hi stays -1e30, so each centre is 0 and each
    // size is 2e30.
    for (int a = 0; a < 3; ++a) {
        job.values[a] = (lo[a] + hi[a]) / 2;
        job.values[3 + a] = std::fabs(hi[a] - lo[a]);
    }
    job.values[6] = std::max(job.values[3], std::max(job.values[4], job.values[5]));
}

void replaceBoxKeys(varRef& record, const float values[7])
{
    // Any exception from removing is swallowed, so the adds still run.
    try {
        for (const char* key : kBoxKeys) record.remove(key);
    } catch (...) {
    }
    // An add that throws stops the remaining keys, so a record can end up with only some of the
    // seven.
    try {
        for (int k = 0; k < 7; ++k) record.add(kBoxKeys[k], values[k]);
    } catch (...) {
        std::cerr << "centerX already found \n";
    }
}

}  // namespace

void xr_objects_info(varRef& root, int threads)
{
    if (!root.exists("meshes")) return;
    ScopeTimer timer("xr_objects_info");
    SharedVertices vertices(root);

    // The arrays of every record up to the first that cannot be read; the
    // records before it get their keys, then its error goes on to the caller.
    cNameSpaceArray& meshes = root["meshes"].rNsa();
    std::vector<varRef> records;
    std::vector<BoxJob> jobs;
    std::exception_ptr failure;
    long long sampled = 0;
    try {
        for (int r = 0; r < meshes.size(); ++r) {
            varRef record = meshes[r];
            vertices.visit(record);
            BoxJob job;
            job.positions = vertices.rows();
            job.triangles = intRows(record, "verti");
            // Counts roughly the triangles measure will read (count/100 above 999), only to decide
            // on threading.
            sampled += job.triangles.count > 999 ? job.triangles.count / 100 : job.triangles.count;
            records.push_back(record);
            jobs.push_back(job);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // Below 65536 sampled triangles one worker does all jobs.
    const int workers = sampled < kMinParallelTriangles ? 1 : meshThreadCount(threads);
    const int bands = bandsFor(static_cast<long long>(jobs.size()), workers, 1);
    runBands(workers, bands, [&](int b) {
        const BandRange r = bandRange(static_cast<long long>(jobs.size()), bands, b);
        for (long long j = r.begin; j < r.end; ++j) measure(jobs[size_t(j)]);
    });
    // Keys are added only after every band has finished, one record at a time on this thread.
    for (size_t j = 0; j < jobs.size(); ++j) replaceBoxKeys(records[j], jobs[j].values);
    // Records before the failing one already have their keys when the error reaches the caller.
    if (failure) std::rethrow_exception(failure);
}

void xr_objects_info(varRef& root) { xr_objects_info(root, 0); }
