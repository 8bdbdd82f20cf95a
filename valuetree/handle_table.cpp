/*
 * Handles are small numbers mapped to heap-allocated HandleRecords in a global table, which
 * set_handles installs. Every Handle function throws a const char* message when no table is
 * installed, when the number is out of range or 0, or when the slot is empty. alloc takes the
 * front of the free list and free pushes onto the front, so the most recently freed handle is
 * handed out next. swap exchanges the records, so two handles keep their numbers but trade
 * contents.
 */
#include "handle_table.h"

HandleTable* handleTable = nullptr;

extern "C" void set_handles(HandleTable* table)
{
    handleTable = table;
}

HandleTable::HandleTable()
{
    for (HandleRecord*& slot : slots) slot = nullptr;
    // Slot 0 is never put on the free list, and slot() rejects 0 as invalid.
    for (unsigned h = 1; h < kSlots; ++h) freeList.push_back(h);
}

HandleTable::~HandleTable()
{
    for (HandleRecord* slot : slots) delete slot;
}

void HandleTable::setContext(void* ctx, int id)
{
    contexts[id] = ctx;
}

void* HandleTable::getContext(int id)
{
    return contexts[id];
}

void HandleTable::eraseContext(int id)
{
    contexts.erase(id);
}

namespace Handle {
namespace {
const char* const kInvalid = "Handle::Invalid handle!!!";
const char* const kZero = "Handle::zero handle!!!";
const char* const kExhausted = "Handle::no free handle!!!";
const char* const kNoTable = "Handle::no handle table!!!";

HandleTable& table()
{
    if (!handleTable) throw kNoTable;
    return *handleTable;
}

HandleRecord*& slot(unsigned h)
{
    if (h < 1 || h >= HandleTable::kSlots) throw kInvalid;
    HandleRecord*& s = table().slots[h];
    if (!s) throw kZero;
    return s;
}
}  // namespace

unsigned alloc()
{
    HandleTable& t = table();
    if (t.freeList.empty()) throw kExhausted;
    const unsigned h = t.freeList.front();
    // The record is made before the number is popped, so if new throws the handle stays free.
    t.slots[h] = new HandleRecord{};
    t.freeList.pop_front();
    return h;
}

void free(unsigned h)
{
    HandleRecord*& s = slot(h);
    delete s;
    s = nullptr;
    // Example: after free(5), the next alloc() returns 5.
    table().freeList.push_front(h);
}

int* get(unsigned h)
{
    return &slot(h)->value;
}

void set(unsigned h, int value)
{
    slot(h)->value = value;
}

int getAux(unsigned h)
{
    return slot(h)->aux;
}

void setAux(unsigned h, int aux)
{
    slot(h)->aux = aux;
}

void swap(unsigned a, unsigned b)
{
    HandleRecord*& sa = slot(a);
    HandleRecord*& sb = slot(b);
    std::swap(sa, sb);
}
}  // namespace Handle

int parseDevice(const std::string& tag)
{
    // CPU is tested first, so a tag naming both gives 1.
    if (tag.find("CPU") != std::string::npos) return 1;
    if (tag.find("GPU") != std::string::npos) return 2;
    return 0;
}

int parseElementFormat(const std::string& tag)
{
    static const struct {
        const char* name;
        int code;
    } formats[] = {
        {"f_2x32", 15}, {"u_2x16", 14}, {"f_1x32n", 3}, {"f_4x16n", 5}, {"f_4x32n", 7},
        {"u_1x16n", 9}, {"f_1x16", 1},  {"f_1x32", 2},  {"f_4x16", 4},  {"f_4x32", 6},
        {"u_1x16", 8},  {"u_1x8", 10},  {"u_4x8", 11},  {"f_2x16", 12},
    };
    // The first match in table order wins, and suffixed names come before their prefixes:
    // "f_1x32n" yields 3, not 2.
    for (const auto& f : formats)
        if (tag.find(f.name) != std::string::npos) return f.code;
    return 0;
}
