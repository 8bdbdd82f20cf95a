#include "dcmtk_call_counts.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include <dcmtk/dcmdata/dclist.h>
#include <dcmtk/dcmdata/dcpcache.h>

namespace {
std::atomic<bool> counting{false};
std::atomic<uint64_t> creatorChecks{0};
std::atomic<uint64_t> stepsBack{0};

// DCMTK's own definition of a symbol, the one after this program's.
template <class Function> Function dcmtksOwn(const char* symbol)
{
    void* own = ::dlsym(RTLD_NEXT, symbol);
    if (!own) std::abort();
    return reinterpret_cast<Function>(own);
}
}  // namespace

void startCountingDcmtkCalls()
{
    creatorChecks = 0;
    stepsBack = 0;
    counting = true;
}

DcmtkCallCounts dcmtkCallCounts() { return {creatorChecks.load(), stepsBack.load()}; }

OFBool DcmPrivateTagCacheEntry::isPrivateCreatorFor(const DcmTagKey& tk) const
{
    using Own = OFBool (*)(const DcmPrivateTagCacheEntry*, const DcmTagKey&);
    static const Own own = dcmtksOwn<Own>("_ZNK23DcmPrivateTagCacheEntry19isPrivateCreatorForERK9DcmTagKey");
    if (counting) ++creatorChecks;
    return own(this, tk);
}

DcmObject* DcmList::seek(E_ListPos pos)
{
    using Own = DcmObject* (*)(DcmList*, E_ListPos);
    static const Own own = dcmtksOwn<Own>("_ZN7DcmList4seekE9E_ListPos");
    if (counting && pos == ELP_prev) ++stepsBack;
    return own(this, pos);
}
