// Namespaces, namespace arrays and the tree operations of handles.
#include "value_tree.h"

namespace {
const char* const kMustBeNsa = "MustBe nsa ";
const char* const kMustBePnt = "MustBe pnt ";
const char* const kIndexRange = "varRef::operator[] index out of range";

// Deep copies below the top level; the caller keeps the source alive.
void deepCopyItems(std::vector<varRef>& to, const std::vector<varRef>& from);

void deepCopyEntries(cNameSpace::Map& to, const cNameSpace::Map& from)
{
    for (const auto& [key, src] : from) {
        // The entry goes in before its children are copied, so a type error
        // below leaves it in place with what was copied so far.
        nsEntry& entry = to.emplace_hint(to.end(), key, nsEntry())->second;
        entry.declaredType = src.declaredType;
        if (const varitype* v = src.value.value()) {
            if (v->type == tNameSpace && v->data) {
                entry.value.create(tNameSpace);
                deepCopyEntries(entry.value.rNs().entries(), static_cast<const cNameSpace*>(v->data)->entries());
            } else if (v->type == tNameSpaceArray && v->data) {
                entry.value.create(tNameSpaceArray);
                deepCopyItems(entry.value.rNsa().items(), static_cast<const cNameSpaceArray*>(v->data)->items());
            } else {
                entry.value = varRef(new varitype(*v));
            }
        }
    }
}

void deepCopyItems(std::vector<varRef>& to, const std::vector<varRef>& from)
{
    to.reserve(to.size() + from.size());
    for (const varRef& src : from) {
        const cNameSpace& element = src.rNs();
        varRef copy;
        copy.create(tNameSpace);
        to.push_back(copy);
        deepCopyEntries(copy.rNs().entries(), element.entries());
    }
}
}  // namespace

// ---- cNameSpace ----------------------------------------------------------

template <class Make> void cNameSpace::addWith(const char* key, int declaredType, bool mustBeNew, Make make)
{
    auto it = map_.lower_bound(key);
    if (it != map_.end() && it->first == key) {
        if (mustBeNew) throwError("[%s] already found", key);
        return;
    }
    nsEntry entry;
    entry.declaredType = declaredType;
    entry.value = varRef(make());
    map_.emplace_hint(it, key, std::move(entry));
}

void cNameSpace::add(const char* key, const cNameSpaceArray& v, bool mustBeNew)
{
    addWith(key, tNameSpaceArray, mustBeNew, [&] { return new varitype(v); });
}

void cNameSpace::add(const char* key, const cArray& v, bool mustBeNew)
{
    addWith(key, tArray, mustBeNew, [&] { return new varitype(v); });
}

void cNameSpace::add(const char* key, const std::string& v, bool mustBeNew)
{
    addWith(key, tString, mustBeNew, [&] { return new varitype(v); });
}

void cNameSpace::add(const char* key, const cNameSpace& v, bool mustBeNew)
{
    addWith(key, tNameSpace, mustBeNew, [&] { return new varitype(v); });
}

void cNameSpace::add(const char* key, float v, bool mustBeNew)
{
    addWith(key, tFloat, mustBeNew, [&] { return varitype::scalar(v); });
}

void cNameSpace::add(const char* key, int v, bool mustBeNew)
{
    addWith(key, tInt, mustBeNew, [&] { return varitype::scalar(v); });
}

void cNameSpace::add(const char* key, double v, bool mustBeNew)
{
    addWith(key, tDouble, mustBeNew, [&] { return varitype::scalar(v); });
}

void cNameSpace::addType(const char* key, int type)
{
    // Codes outside the table give an unset handle, as varRef::create does.
    addWith(key, type, true, [&] { return varitype::makeDefault(static_cast<unsigned>(type)); });
}

varRef& cNameSpace::operator[](const char* key)
{
    auto it = map_.find(key);
    if (it == map_.end()) throwError("[%s] not found", key);
    return it->second.value;
}

void cNameSpace::copyFrom(const cNameSpace& other)
{
    if (&other == this) return;
    // Into an empty namespace `other` is only read: no handle of it is shared
    // or counted, so a copy may be made on another thread than its source's.
    if (map_.empty()) {
        deepCopyEntries(map_, other.map_);
        return;
    }
    // `other` may live inside this tree: hold its entries before emptying this.
    const cNameSpace source(other);
    map_.clear();
    deepCopyEntries(map_, source.map_);
}

void cNameSpace::merge(const cNameSpace& other_)
{
    // `other_` may live inside this tree, where the nested merges below rebuild
    // it: walk a copy that holds its entries.
    const cNameSpace other(other_);
    cNameSpace result;
    auto a = map_.begin();
    auto b = other.map_.begin();
    keyLess less;
    while (a != map_.end() || b != other.map_.end()) {
        if (b == other.map_.end() || (a != map_.end() && less(a->first, b->first))) {
            result.map_.emplace_hint(result.map_.end(), a->first, a->second);
            ++a;
        } else if (a == map_.end() || less(b->first, a->first)) {
            result.map_.emplace_hint(result.map_.end(), b->first, b->second);
            ++b;
        } else {
            if (a->second.declaredType == tNameSpace && b->second.declaredType == tNameSpace) {
                cNameSpace theirs(b->second.value.rNs());
                a->second.value.rNs().merge(theirs);
            }
            result.map_.emplace_hint(result.map_.end(), a->first, a->second);
            ++a;
            ++b;
        }
    }
    copyFrom(result);
}

// ---- cNameSpaceArray -----------------------------------------------------

void cNameSpaceArray::copyFrom(const cNameSpaceArray& other)
{
    if (&other == this) return;
    // `other` may live inside one of our elements: hold its elements first.
    const std::vector<varRef> source(other.items_);
    items_.clear();
    deepCopyItems(items_, source);
}

void cNameSpaceArray::assign(const cNameSpace& prototype, int n)
{
    // The prototype may live inside one of our elements: hold its entries first.
    const cNameSpace source(prototype);
    items_.clear();
    for (int i = 0; i < n; ++i) {
        varRef copy;
        copy.create(tNameSpace);
        items_.push_back(copy);
        deepCopyEntries(copy.rNs().entries(), source.entries());
    }
}

// ---- varRef tree operations ----------------------------------------------

cNameSpace& varRef::nsForLookup() const
{
    if (!holder_ || !holder_->value || !holder_->value->data) throw kMustBeNsa;
    return rNs();
}

cNameSpace& varRef::nsForAdd() const
{
    if (!holder_ || !holder_->value || !holder_->value->data) throw kMustBePnt;
    return rNs();
}

varRef& varRef::operator[](const char* key) const
{
    return nsForLookup()[key];
}

varRef& varRef::operator[](int index) const
{
    if (!holder_ || !holder_->value || !holder_->value->data) throw kMustBeNsa;
    cNameSpaceArray& a = rNsa();
    if (index < 0 || index >= a.size()) throw kIndexRange;
    return a[index];
}

void varRef::add(const char* key, const cNameSpace& v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, const cNameSpaceArray& v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, const cArray& v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, const std::string& v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, int v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, float v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }
void varRef::add(const char* key, double v, bool mustBeNew) const { nsForAdd().add(key, v, mustBeNew); }

bool varRef::exists(const char* key) const
{
    return rNs().has(key);
}

bool varRef::find(const char* key, varRef& out) const
{
    cNameSpace& ns = rNs();
    auto it = ns.entries().find(key);
    if (it == ns.entries().end()) return false;
    out = it->second.value;
    return true;
}

void varRef::remove(const char* key, bool mustExist) const
{
    cNameSpace& ns = rNs();
    auto it = ns.entries().find(key);
    if (it == ns.entries().end()) {
        if (mustExist) throwError("[%s] not found", key);
        return;
    }
    ns.entries().erase(it);
}

void varRef::copyFrom(const varRef& other) const
{
    const cNameSpace& from = other.rNs();
    rNs().copyFrom(from);
}
