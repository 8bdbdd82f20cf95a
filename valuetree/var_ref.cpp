/*
 * A varRef is a counted handle: copies share one holder, and the last release deletes the holder
 * and its varitype. A varitype pairs a type code with a heap payload. makeDefault, copyPayload and
 * clear each switch over the same codes, so a new type needs a case in all three. Copying a varRef
 * shares the value, while copying a varitype deep-copies it.
 */
#include "value_tree.h"

#include <utility>

varRef::varRef(const varRef& other) : holder_(other.holder_)
{
    if (holder_) ++holder_->count;
}

// Takes ownership of value. Null gives an unset handle.
varRef::varRef(varitype* value) : holder_(value ? new varHolder{1, value} : nullptr) {}

varRef& varRef::operator=(const varRef& other)
{
    if (&other == this) return *this;
    varHolder* incoming = other.holder_;
    if (incoming) ++incoming->count;  // before release: other may live inside our value
    release();
    holder_ = incoming;
    return *this;
}

// holder_ is cleared before the delete, because deleting a value can destroy nested handles while
// this one is already detached. Other handles keep the value alive until the count reaches zero.
void varRef::release()
{
    varHolder* h = holder_;
    if (!h) return;
    holder_ = nullptr;
    if (--h->count <= 0) {
        delete h->value;
        delete h;
    }
}

// An unknown type code leaves the handle as it was. Otherwise this handle alone moves to a fresh
// default value, and others still share the old one.
void varRef::create(unsigned type)
{
    varitype* fresh = varitype::makeDefault(type);
    if (!fresh) return;
    release();
    holder_ = new varHolder{1, fresh};
}

// An unset handle, or a holder without a value, reports tEmpty.
unsigned varRef::type() const
{
    return holder_ && holder_->value ? holder_->value->type : unsigned(tEmpty);
}

// Returns a zeroed scalar or an empty container that the caller owns. tEmpty and unknown codes
// give nullptr.
varitype* varitype::makeDefault(unsigned type)
{
    switch (type) {
    case tChar: return scalar<char>(0);
    case tUchar: return scalar<unsigned char>(0);
    case tShort: return scalar<short>(0);
    case tUshort: return scalar<unsigned short>(0);
    case tInt: return scalar<int>(0);
    case tUint: return scalar<unsigned int>(0);
    case tHalf: {
        half zero;
        zero.setBits(0);
        return scalar<half>(zero);
    }
    case tFloat: return scalar<float>(0.0f);
    case tDouble: return scalar<double>(0.0);
    case tString: return new varitype(std::string());
    case tNameSpace: return new varitype(cNameSpace());
    case tArray: return new varitype(cArray());
    case tNameSpaceArray: return new varitype(cNameSpaceArray());
    default: return nullptr;
    }
}

// Each constructor copies its argument into a new heap object.
varitype::varitype(const cNameSpace& ns) : type(tNameSpace), data(new cNameSpace(ns)) {}
varitype::varitype(const cNameSpaceArray& a) : type(tNameSpaceArray), data(new cNameSpaceArray(a)) {}
varitype::varitype(const cArray& a) : type(tArray), data(new cArray(a)) {}
varitype::varitype(const std::string& s) : type(tString), data(new std::string(s)) {}

varitype::varitype(const varitype& other)
{
    copyPayload(other);
}

varitype& varitype::operator=(const varitype& other)
{
    if (&other == this) return *this;
    // Copy first: `other` may live inside the payload that clear() frees.
    varitype copy(other);
    clear();
    // The swaps give this object the copy's payload and leave the copy with the empty fields that
    // clear() just set.
    std::swap(type, copy.type);
    std::swap(data, copy.data);
    return *this;
}

namespace {
template <class T> void* copyOf(const void* p)
{
    return new T(*static_cast<const T*>(p));
}
}  // namespace

// The old payload is overwritten without being freed, so this object must hold nothing yet. An
// unknown type keeps its code with a null payload.
void varitype::copyPayload(const varitype& other)
{
    type = other.type;
    data = nullptr;
    if (!other.data) return;
    switch (other.type) {
    case tChar: data = copyOf<char>(other.data); break;
    case tUchar: data = copyOf<unsigned char>(other.data); break;
    case tShort: data = copyOf<short>(other.data); break;
    case tUshort: data = copyOf<unsigned short>(other.data); break;
    case tInt: data = copyOf<int>(other.data); break;
    case tUint: data = copyOf<unsigned int>(other.data); break;
    case tHalf: data = copyOf<half>(other.data); break;
    case tFloat: data = copyOf<float>(other.data); break;
    case tDouble: data = copyOf<double>(other.data); break;
    case tString: data = copyOf<std::string>(other.data); break;
    case tNameSpace: data = copyOf<cNameSpace>(other.data); break;
    case tArray: data = copyOf<cArray>(other.data); break;
    case tNameSpaceArray: data = copyOf<cNameSpaceArray>(other.data); break;
    default: break;
    }
}

// The fields are reset before the delete, so nested destructors see this object already empty.
// Each cast matches the stored type, so the right destructor runs.
void varitype::clear()
{
    void* p = data;
    const unsigned t = type;
    type = tEmpty;
    data = nullptr;
    if (!p) return;
    switch (t) {
    case tChar: delete static_cast<char*>(p); break;
    case tUchar: delete static_cast<unsigned char*>(p); break;
    case tShort: delete static_cast<short*>(p); break;
    case tUshort: delete static_cast<unsigned short*>(p); break;
    case tInt: delete static_cast<int*>(p); break;
    case tUint: delete static_cast<unsigned int*>(p); break;
    case tHalf: delete static_cast<half*>(p); break;
    case tFloat: delete static_cast<float*>(p); break;
    case tDouble: delete static_cast<double*>(p); break;
    case tString: delete static_cast<std::string*>(p); break;
    case tNameSpace: delete static_cast<cNameSpace*>(p); break;
    case tArray: delete static_cast<cArray*>(p); break;
    case tNameSpaceArray: delete static_cast<cNameSpaceArray*>(p); break;
    default: break;
    }
}
