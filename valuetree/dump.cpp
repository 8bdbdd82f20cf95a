// Text dump of value trees.
#include "value_tree.h"

#include <iostream>
#include <ostream>

namespace {
const char* enumName(int type)
{
    // Out-of-range types and types with an empty name both print as tUnknown.
    const char* name = (type >= 0 && type < kTypeTableSize) ? varTypeEnumNames[type] : "";
    return *name ? name : "tUnknown";
}

void printValue(std::ostream& os, const varRef& r)
{
    // An empty reference prints nothing.
    if (const varitype* v = r.value()) os << *v;
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const varitype& v)
{
    // Namespaces and namespace arrays print nothing here; dump walks into them instead.
    if (!v.data) return os;
    switch (v.type) {
    case tChar: os << *static_cast<const char*>(v.data); break;
    case tUchar: os << *static_cast<const unsigned char*>(v.data); break;
    case tShort: os << *static_cast<const short*>(v.data); break;
    case tUshort: os << *static_cast<const unsigned short*>(v.data); break;
    case tInt: os << *static_cast<const int*>(v.data); break;
    case tUint: os << *static_cast<const unsigned int*>(v.data); break;
    case tHalf: os << *static_cast<const half*>(v.data); break;
    // Widened to double, so the float prints through the double overload.
    case tFloat: os << static_cast<double>(*static_cast<const float*>(v.data)); break;
    case tDouble: os << *static_cast<const double*>(v.data); break;
    case tString: os << *static_cast<const std::string*>(v.data); break;
    case tArray: os << *static_cast<const cArray*>(v.data); break;
    default: break;
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const cArray& a)
{
    // Prints the type and the extents outermost first, with no elements: width 4, height 3, depth
    // 2 gives name[2][3][4].
    return os << enumName(a.elemType) << "[" << a.depth << "][" << a.height << "][" << a.width << "]";
}

std::ostream& operator<<(std::ostream& os, const varRef& r)
{
    // Prints the address of the value, or 0 for an empty reference.
    if (const varitype* v = r.value()) return os << static_cast<const void*>(v);
    return os << 0;
}

void cNameSpace::dump(const std::string& prefix) const { dump(prefix, std::cout); }

void cNameSpace::dump(const std::string& prefix, std::ostream& os) const
{
    for (const auto& [key, entry] : map_) {
        // One line per entry, flushed at once; nested namespaces indent by "::::::" and namespace
        // arrays by "++++".
        os << prefix << key << " <" << enumName(entry.declaredType) << "> = ";
        printValue(os, entry.value);
        os << "\n" << std::flush;
        if (entry.declaredType == tNameSpace)
            entry.value.rNs().dump(prefix + "::::::", os);
        else if (entry.declaredType == tNameSpaceArray)
            entry.value.rNsa().dump(prefix + "++++", os);
    }
}

void cNameSpaceArray::dump(const std::string& prefix) const { dump(prefix, std::cout); }

void cNameSpaceArray::dump(const std::string& prefix, std::ostream& os) const
{
    os << prefix << "size =" << items_.size() << "\n" << std::flush;
    for (size_t i = 0; i < items_.size(); ++i) {
        os << prefix << "[" << i << "]" << "\n" << std::flush;
        // Elements keep the array's prefix; only their index line tells them apart.
        items_[i].rNs().dump(prefix, os);
    }
}

void varRef::dump(const std::string& prefix) const { dump(prefix, std::cout); }

void varRef::dump(const std::string& prefix, std::ostream& os) const
{
    // Only namespace and namespace-array references print anything.
    switch (type()) {
    case tNameSpace: rNs().dump(prefix, os); break;
    case tNameSpaceArray: rNsa().dump(prefix, os); break;
    default: break;
    }
}
