// Namespaces, namespace arrays, arrays and the tree operations of handles.
#include "test_support.h"
#include "value_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> keysOf(const varRef& r)
{
    std::vector<std::string> keys;
    // Keys are collected in the order entries() iterates them, which the ordering tests rely on.
    for (const auto& entry : r.rNs().entries()) keys.push_back(entry.first);
    return keys;
}

TEST(KeyOrder, BytewiseUnsignedShorterFirst)
{
    varRef r = newNs();
    for (const char* key : {"b", "\xe9", "ab", "z", "a", "B"}) r.add(key, 1);
    // Keys sort bytewise as unsigned bytes, with a prefix before its extensions. So "B" (0x42)
    // precedes lowercase letters, "a" precedes "ab", and "\xe9" sorts after "z".
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"B", "a", "ab", "b", "z", "\xe9"}));
}

TEST(AddAndRemove, PresentKeyWithAndWithoutMustBeNew)
{
    varRef r = newNs();
    r.add("k", 1);
    // With mustBeNew false, adding an existing key is ignored: the int 1 and its declared type
    // stay, not the float.
    r.add("k", 2.5f, false);
    EXPECT_EQ(r.rNs().entries().at("k").declaredType, int(tInt));
    EXPECT_EQ(r["k"].rInt(), 1);
    // The default form throws and likewise leaves the old value.
    EXPECT_EQ(thrownText([&] { r.add("k", 3); }), "[k] already found");
    EXPECT_EQ(r["k"].rInt(), 1);
}

TEST(AddAndRemove, DeclaredTypesOfEachAdd)
{
    varRef r = newNs();
    r.add("ns", cNameSpace());
    r.add("nsa", cNameSpaceArray());
    r.add("arr", cArray(tFloat, 2, 1, 1));
    r.add("str", std::string("s"));
    r.add("int", 1);
    r.add("flt", 1.0f);
    r.add("dbl", 1.0);
    const struct {
        const char* key;
        unsigned type;
    } expected[] = {{"ns", tNameSpace}, {"nsa", tNameSpaceArray}, {"arr", tArray}, {"str", tString},
                    {"int", tInt},      {"flt", tFloat},          {"dbl", tDouble}};
    for (const auto& e : expected) {
        EXPECT_EQ(r.rNs().entries().at(e.key).declaredType, int(e.type)) << e.key;
        // Each add overload records a declared type that matches the type of the stored payload.
        EXPECT_EQ(r[e.key].type(), e.type) << e.key;
    }
}

TEST(AddAndRemove, RemoveMissingKey)
{
    varRef r = newNs();
    r.add("k", 1);
    // Removing a missing key is silent when the second argument is false and throws when it is
    // true.
    r.remove("other", false);
    EXPECT_EQ(r.rNs().size(), 1u);
    EXPECT_EQ(thrownText([&] { r.remove("other", true); }), "[other] not found");
    r.remove("k");
    EXPECT_FALSE(r.exists("k"));
}

TEST(AddAndRemove, FindSharesTheEntry)
{
    varRef r = newNs();
    r.add("k", 4);
    // out starts bound to the namespace itself; a failed find leaves that binding.
    varRef out = r;
    EXPECT_FALSE(r.find("none", out));
    EXPECT_EQ(out.type(), unsigned(tNameSpace)) << "a failed find leaves out unchanged";
    ASSERT_TRUE(r.find("k", out));
    // A successful find rebinds out to the entry's own value, so writing through out changes r.
    out.rInt() = 6;
    EXPECT_EQ(r["k"].rInt(), 6);
}

TEST(LookupErrors, MessagesForEachMisuse)
{
    const varRef empty(new varitype);  // a tEmpty value: no payload
    const varRef unset;
    varRef ns = newNs();
    varRef list;
    list.create(tNameSpaceArray);
    varRef number;
    number.create(tInt);

    const struct {
        const char* what;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"key on tEmpty", [&] { empty["k"]; }, "MustBe nsa "},
        {"key on unset", [&] { unset["k"]; }, "MustBe nsa "},
        {"index on tEmpty", [&] { empty[0]; }, "MustBe nsa "},
        {"add on tEmpty", [&] { empty.add("k", 1); }, "MustBe pnt "},
        {"add on unset", [&] { unset.add("k", 1); }, "MustBe pnt "},
        {"missing key", [&] { ns["nope"]; }, "[nope] not found"},
        {"key on a list", [&] { list["k"]; }, "varitype::getv() type error!"},
        {"index on a namespace", [&] { ns[0]; }, "varitype::getv() type error!"},
        {"index past the end", [&] { list[0]; }, "varRef::operator[] index out of range"},
        {"negative index", [&] { list[-1]; }, "varRef::operator[] index out of range"},
        {"exists on int", [&] { number.exists("x"); }, "varitype::getv() type error!"},
    };
    // A handle with no namespace payload, whether tEmpty or unset, gives "MustBe nsa " for any
    // lookup and "MustBe pnt " for add. A payload of the wrong container type gives the getv type
    // error. Indexes 0 on an empty list and -1 both report out of range.
    for (const auto& c : cases) EXPECT_EQ(thrownText(c.call), c.text) << c.what;
}

TEST(DeepCopy, CopyFromIsIndependentWhileValueCopyShares)
{
    varRef source = newNs();
    source.add("n", cNameSpace());
    source["n"].add("x", 1);
    cNameSpaceArray items;
    items.push_back(newNs());
    source.add("list", items);
    source["list"][0].add("y", 2);

    varRef deep = newNs();
    deep.add("stale", 0);
    // copyFrom clears the target first, which drops "stale", and then copies nested namespaces and
    // lists deeply.
    deep.copyFrom(source);
    EXPECT_FALSE(deep.exists("stale"));
    deep["n"]["x"].rInt() = 10;
    deep["list"][0]["y"].rInt() = 20;
    EXPECT_EQ(source["n"]["x"].rInt(), 1);
    EXPECT_EQ(source["list"][0]["y"].rInt(), 2);

    // Copying the varitype itself shares the nested values, so a write through shallow shows up in
    // source.
    varRef shallow(new varitype(*source.value()));
    shallow["n"]["x"].rInt() = 30;
    EXPECT_EQ(source["n"]["x"].rInt(), 30);
}

TEST(DeepCopy, CopyFromOwnChildDoesNotUseFreedData)
{
    // The source lives inside the target: emptying the target first must not free it.
    varRef r = newNs();
    r.add("child", cNameSpace());
    r["child"].add("v", 3);
    r["child"].add("deeper", cNameSpace());
    // The source lives inside r, so r must keep the child alive while r is emptied; afterwards r
    // holds exactly the child's keys.
    r.copyFrom(r["child"]);
    EXPECT_EQ(keysOf(r), (std::vector<std::string>{"deeper", "v"}));
    EXPECT_EQ(r["v"].rInt(), 3);

    varRef list;
    list.create(tNameSpaceArray);
    list.rNsa().push_back(newNs());
    list[0].add("inner", cNameSpaceArray());
    list[0]["inner"].rNsa().push_back(newNs());
    list[0]["inner"][0].add("w", 4);
    // The list copies from a list nested inside its own first element, which its own clearing
    // would otherwise release.
    list.rNsa().copyFrom(list[0]["inner"].rNsa());
    ASSERT_EQ(list.rNsa().size(), 1);
    EXPECT_EQ(list[0]["w"].rInt(), 4);

    // Fills the list with two copies of a namespace that is itself an element of that list.
    list.rNsa().assign(list[0].rNs(), 2);
    ASSERT_EQ(list.rNsa().size(), 2);
    EXPECT_EQ(list[1]["w"].rInt(), 4);
}

TEST(SharingAssignment, FromAContainerInsideTheTarget)
{
    // The only holder of the source is the container being assigned to.
    cNameSpace ns;
    cNameSpace inner;
    inner.add("a", 1, true);
    ns.add("k", inner, true);
    // Clearing the local inner leaves ns["k"] with its "a" entry, as the checks below show.
    inner.clear();
    ns = ns["k"].rNs();
    EXPECT_EQ(ns.size(), 1u);
    EXPECT_EQ(ns["a"].rInt(), 1);

    cNameSpaceArray list;
    varRef element = newNs();
    element.add("inner", cNameSpaceArray());
    element["inner"].rNsa().push_back(newNs());
    element["inner"][0].add("w", 4);
    list.push_back(element);
    // Dropping element leaves list as the only holder of the inner list it is about to be
    // assigned.
    element = varRef();
    list = list[0]["inner"].rNsa();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]["w"].rInt(), 4);

    // Sharing, not copying.
    cNameSpaceArray other;
    // Plain assignment shares elements, unlike copyFrom and assign.
    other = list;
    other[0]["w"].rInt() = 5;
    EXPECT_EQ(list[0]["w"].rInt(), 5);
}

TEST(DeepCopy, AssignMakesIndependentElements)
{
    cNameSpace prototype;
    prototype.add("v", 1, true);
    cNameSpaceArray a;
    // assign makes n deep copies of the prototype, so editing a[0] changes neither a[1] nor the
    // prototype; a count of 0 empties the list.
    a.assign(prototype, 3);
    ASSERT_EQ(a.size(), 3);
    a[0]["v"].rInt() = 9;
    EXPECT_EQ(a[1]["v"].rInt(), 1);
    EXPECT_EQ(prototype["v"].rInt(), 1);
    a.assign(prototype, 0);
    EXPECT_EQ(a.size(), 0);
}

TEST(DeepCopy, ElementThatIsNotANamespaceIsATypeError)
{
    cNameSpaceArray bad;
    varRef i;
    i.create(tInt);
    bad.push_back(i);
    cNameSpaceArray target;
    // copyFrom needs every list element to be a namespace.
    EXPECT_EQ(thrownText([&] { target.copyFrom(bad); }), "varitype::getv() type error!");
}

TEST(DeepCopy, TypeErrorMidwayKeepsTheEntriesCopiedSoFar)
{
    // "n" holds a list whose one element is not a namespace; "z" comes after it.
    varRef source = newNs();
    source.add("a", 1);
    source.add("n", cNameSpace());
    source["n"].add("l", cNameSpaceArray());
    varRef number;
    number.create(tInt);
    source["n"]["l"].rNsa().push_back(number);
    source.add("z", 2);

    varRef target = newNs();
    target.add("old", 0);
    // The copy is not all-or-nothing. The target is cleared ("old" is gone), "a" and "n" are
    // copied in key order, and "n"'s list is left empty. "z" is never reached.
    EXPECT_EQ(thrownText([&] { target.copyFrom(source); }), "varitype::getv() type error!");
    EXPECT_EQ(keysOf(target), (std::vector<std::string>{"a", "n"}));
    EXPECT_EQ(target["a"].rInt(), 1);
    EXPECT_EQ(keysOf(target["n"]), (std::vector<std::string>{"l"}));
    EXPECT_EQ(target["n"]["l"].rNsa().size(), 0);
}

TEST(Merge, UnionWhereThisSideWinsAndNamespacesMergeDeep)
{
    varRef self = newNs();
    self.add("a", 1);
    self.add("n", cNameSpace());
    self["n"].add("x", 1);
    varRef other = newNs();
    other.add("a", 2);
    other.add("b", 3);
    other.add("n", cNameSpace());
    other["n"].add("x", 2);
    other["n"].add("y", 4);

    // A key found only in other is added as a copy. For a key in both, this side's value wins,
    // except that two namespaces merge recursively: n.x stays 1 and n.y is added.
    self.rNs().merge(other.rNs());
    EXPECT_EQ(keysOf(self), (std::vector<std::string>{"a", "b", "n"}));
    EXPECT_EQ(self["a"].rInt(), 1);
    EXPECT_EQ(self["b"].rInt(), 3);
    EXPECT_EQ(self["n"]["x"].rInt(), 1);
    EXPECT_EQ(self["n"]["y"].rInt(), 4);

    // The result is independent of other, and other is unchanged.
    self["b"].rInt() = 30;
    self["n"]["y"].rInt() = 40;
    EXPECT_EQ(other["b"].rInt(), 3);
    EXPECT_EQ(other["n"]["y"].rInt(), 4);
    EXPECT_EQ(keysOf(other["n"]), (std::vector<std::string>{"x", "y"}));
}

TEST(Merge, WithANamespaceOfItsOwnTree)
{
    // other is this["n"], which the nested merge of "n" rebuilds.
    varRef self = newNs();
    self.add("n", cNameSpace());
    self["n"].add("n", cNameSpace());
    self["n"]["n"].add("x", 1);
    self["n"].add("y", 2);

    // other is self["n"], so n merges with its own contents and gains "x" from n.n and "y". "y" is
    // also added at the top.
    self.rNs().merge(self["n"].rNs());
    EXPECT_EQ(keysOf(self), (std::vector<std::string>{"n", "y"}));
    EXPECT_EQ(keysOf(self["n"]), (std::vector<std::string>{"n", "x", "y"}));
    EXPECT_EQ(self["n"]["n"]["x"].rInt(), 1);
    EXPECT_EQ(self["y"].rInt(), 2);
}

TEST(Merge, NamespaceAgainstIntKeepsTheNamespace)
{
    varRef self = newNs();
    self.add("n", cNameSpace());
    self["n"].add("x", 1);
    varRef other = newNs();
    other.add("n", 5);
    // When a namespace meets an int under the same key, the namespace is kept unchanged.
    self.rNs().merge(other.rNs());
    EXPECT_EQ(self["n"]["x"].rInt(), 1);
}

TEST(Arrays, ShapesSizesAndOffsets)
{
    const cArray none;
    EXPECT_EQ(none.byteSize(), 0);
    EXPECT_EQ(none.data, nullptr);
    // An empty array holds no block, so at() returns null.
    EXPECT_EQ(none.at(0, 0, 0), nullptr);

    const cArray floats(tFloat, 3, 12, 1);
    EXPECT_EQ(floats.byteSize(), 144);
    // byteSize is the element size times width × height × depth: 3 × 12 × 4 = 144. at(x, y, z) is
    // data plus ((z × height + y) × width + x) × element size, so at(1, 2, 0) = (2 × 3 + 1) × 4 =
    // 28.
    EXPECT_EQ(floats.at(1, 2, 0) - floats.data, 28);
    EXPECT_EQ(floats.at(0, 0, 0), floats.data);

    const cArray texts(tString, 4, 4, 4);
    EXPECT_EQ(texts.byteSize(), 0);
    // String arrays hold no block, and copying one keeps data null.
    EXPECT_EQ(texts.data, nullptr);
    const cArray textsCopy(texts);
    EXPECT_EQ(textsCopy.data, nullptr);

    const cArray volume(tUshort, 5, 4, 3);
    // at(4, 3, 2) on 5×4×3 ushorts gives ((2 × 4 + 3) × 5 + 4) × 2 = 118 bytes.
    EXPECT_EQ(volume.at(4, 3, 2) - volume.data, (((2 * 4) + 3) * 5 + 4) * 2);
}

TEST(Arrays, ShapesOutsideTheModelHoldNoBlock)
{
    const struct {
        int type, w, h, d;
    } cases[] = {{tInt, -1, 1, 1}, {tInt, 1, -3, 1}, {tDouble, 65536, 65536, 1}, {tChar, 1 << 16, 1 << 16, 1},
                 {16, 4, 4, 4},    {-2, 4, 4, 4}};
    // A negative dimension, a product as large as 65536 × 65536 elements, or a type outside the
    // model leaves byteSize 0 and data null, so no block is held.
    for (const auto& c : cases) {
        const cArray a(c.type, c.w, c.h, c.d);
        EXPECT_EQ(a.byteSize(), 0) << c.type << " " << c.w << "x" << c.h << "x" << c.d;
        EXPECT_EQ(a.data, nullptr);
    }
}

TEST(Arrays, CopyAssignCreateZero)
{
    cArray a(tInt, 4, 1, 1);
    a.ptr<int>()[3] = 7;
    cArray b(a);
    // The copy constructor gives b its own block, so changing b leaves a's 7.
    b.ptr<int>()[3] = 8;
    EXPECT_EQ(a.ptr<int>()[3], 7);

    cArray c;
    c = a;
    EXPECT_EQ(c.width, 4);
    EXPECT_EQ(c.ptr<int>()[3], 7);
    // Self-assignment keeps the data intact.
    c = c;
    EXPECT_EQ(c.ptr<int>()[3], 7);

    // create replaces the block with a zeroed one: 2 × 2 shorts are 8 bytes.
    c.create(tShort, 2, 2, 1);
    EXPECT_EQ(c.byteSize(), 8);
    EXPECT_EQ(c.ptr<short>()[3], 0);
    a.zero();
    EXPECT_EQ(a.ptr<int>()[3], 0);
}

}  // namespace
