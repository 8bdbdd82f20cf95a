// Process-wide table of small integer handles and of GPU context pointers.
#pragma once

#include <deque>
#include <map>
#include <string>

struct HandleRecord {
    int value = 0;
    int aux = 0;
};

class HandleTable {
public:
    static constexpr unsigned kSlots = 2048;

    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Context pointers are kept in contexts by integer id; the GPU context registers itself as
    // context 0.
    void setContext(void* ctx, int id);
    void* getContext(int id);
    void eraseContext(int id);

    // The array has exactly kSlots (2048) entries, fixed when the table is built.
    HandleRecord* slots[kSlots];
    std::deque<unsigned> freeList;
    std::map<int, void*> contexts;
};

extern HandleTable* handleTable;

// Declared with C linkage, so it can be called by its plain name from outside C++ name mangling.
extern "C" void set_handles(HandleTable* table);

namespace Handle {
unsigned alloc();
void free(unsigned h);
int* get(unsigned h);
void set(unsigned h, int value);
int getAux(unsigned h);
void setAux(unsigned h, int aux);
void swap(unsigned a, unsigned b);
}  // namespace Handle

int parseDevice(const std::string& tag);
int parseElementFormat(const std::string& tag);
