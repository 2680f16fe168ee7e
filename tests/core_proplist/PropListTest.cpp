/*
 * Checks PropList, an ordered map from string keys to typed values that may themselves be lists,
 * purely in memory. The tests fill lists through the setters and CreateList, then read them back
 * through getters that leave the output alone when the key or type does not match. They pin down
 * insertion order, deep copies, stable addresses of nested lists, and an equality that is strict
 * about order, type and float bits. A long random run compares the class with a plain vector of
 * pairs.
 */
#include <zorcore/PropList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace zorcore;

namespace {

TEST(PropList, StoresEveryTypeAndReportsIt)
{
    PropList p;
    EXPECT_TRUE(p.Empty());
    p.SetUString("u", u"\u00e9t\u00e9");
    p.SetString("s", "caf\xc3\xa9");
    // Above the signed maximum of 2147483647, so the value needs the full unsigned range.
    p.SetUInt32("i", 4000000000u);
    p.SetFloat("f", 1.5f);
    p.SetBool("b", true);
    p.CreateList("l")->SetBool("inner", false);

    UString u;
    std::string s;
    std::uint32_t i = 0;
    float f = 0;
    bool b = false;
    ASSERT_TRUE(p.GetUString("u", u));
    ASSERT_TRUE(p.GetString("s", s));
    ASSERT_TRUE(p.GetUInt32("i", i));
    ASSERT_TRUE(p.GetFloat("f", f));
    ASSERT_TRUE(p.GetBool("b", b));
    EXPECT_EQ(u, u"\u00e9t\u00e9");
    EXPECT_EQ(s, "caf\xc3\xa9");
    EXPECT_EQ(i, 4000000000u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b);
    ASSERT_NE(p.GetList("l"), nullptr);
    // Starts as the opposite of the stored value, so the check below proves that the getter wrote
    // it.
    bool inner = true;
    EXPECT_TRUE(p.GetList("l")->GetBool("inner", inner));
    EXPECT_FALSE(inner);

    const std::pair<const char*, PropList::ValueType> types[] = {
        {"u", PropList::ValueType::UString}, {"s", PropList::ValueType::String},
        {"i", PropList::ValueType::UInt32},  {"f", PropList::ValueType::Float},
        {"b", PropList::ValueType::Bool},    {"l", PropList::ValueType::List}};
    for (const auto& [key, type] : types) {
        PropList::ValueType got{};
        ASSERT_TRUE(p.GetType(key, got)) << key;
        EXPECT_EQ(got, type) << key;
    }
    PropList::ValueType untouched = PropList::ValueType::Bool;
    EXPECT_FALSE(p.GetType("missing", untouched));
    EXPECT_EQ(untouched, PropList::ValueType::Bool);
    EXPECT_EQ(p.Size(), 6u);
}

// A getter succeeds when the stored type matches exactly. The outputs are preset to values the
// list does not hold, which shows that a caller can put a default in the variable and ignore the
// result.
TEST(PropList, WrongTypeOrAbsentKeyLeavesOutputUntouched)
{
    PropList p;
    p.SetString("s", "text");
    p.SetUInt32("i", 7);
    p.CreateList("l");

    UString u = u"keep";
    std::uint32_t i = 99;
    float f = 2.5f;
    bool b = true;
    std::string s = "keep";
    EXPECT_FALSE(p.GetUString("s", u)); // UTF-8 string is not a UString
    EXPECT_FALSE(p.GetString("i", s));
    EXPECT_FALSE(p.GetFloat("i", f));   // no numeric conversion
    EXPECT_FALSE(p.GetBool("i", b));
    EXPECT_FALSE(p.GetUInt32("l", i));
    EXPECT_FALSE(p.GetUInt32("absent", i));
    EXPECT_EQ(p.GetList("s"), nullptr);
    EXPECT_EQ(p.GetList("absent"), nullptr);
    EXPECT_EQ(u, u"keep");
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(i, 99u);
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(b);
}

TEST(PropList, KeepsInsertionOrderAndReplacesInPlace)
{
    PropList p;
    p.SetUInt32("zeta", 1);
    p.SetUInt32("alpha", 2);
    p.SetUInt32("mid", 3);
    p.SetString("alpha", "now a string"); // another type, same place
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    std::string s;
    EXPECT_TRUE(p.GetString("alpha", s));
    EXPECT_EQ(s, "now a string");

    // Removal reports whether the key was there, so the second call returns false.
    EXPECT_TRUE(p.RemoveValue("zeta"));
    EXPECT_FALSE(p.RemoveValue("zeta"));
    EXPECT_FALSE(p.HasKey("zeta"));
    p.SetUInt32("zeta", 4); // a removed key comes back at the end
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"alpha", "mid", "zeta"}));

    p.Clear();
    EXPECT_TRUE(p.Empty());
    EXPECT_TRUE(p.Keys().empty());
    p.SetBool("again", true);
    EXPECT_EQ(p.Size(), 1u);
}

TEST(PropList, KeysAreExactBytes)
{
    PropList p;
    p.SetUInt32("", 1);
    p.SetUInt32("Key", 2);
    p.SetUInt32("key", 3);
    p.SetUInt32(" key ", 4);
    // The explicit length keeps the bytes after the embedded NUL. Built from a plain C string,
    // this key and the next would both shrink to "a", a key that must not exist here.
    p.SetUInt32(std::string("a\0b", 3), 5);
    p.SetUInt32(std::string("a\0c", 3), 6);
    EXPECT_EQ(p.Size(), 6u);
    std::uint32_t v = 0;
    EXPECT_TRUE(p.GetUInt32("", v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(p.GetUInt32(std::string_view("a\0c", 3), v));
    EXPECT_EQ(v, 6u);
    EXPECT_FALSE(p.HasKey("a"));
}

TEST(PropList, CopiesAreDeepAndIndependent)
{
    PropList a;
    a.CreateList("child")->SetUString("name", u"one");
    PropList b = a;
    // GetList gives access to the list stored in b, so this edits the copy's child in place; a
    // must still read "one".
    b.GetList("child")->SetUString("name", u"two");
    UString name;
    a.GetList("child")->GetUString("name", name);
    EXPECT_EQ(name, u"one");
    EXPECT_NE(a, b);

    PropList c;
    c = b;
    EXPECT_EQ(c, b);
    c = c; // self-assignment keeps the value
    EXPECT_EQ(c, b);

    PropList moved = std::move(c);
    EXPECT_EQ(moved, b);
    EXPECT_TRUE(c.Empty()); // NOLINT: a moved-from list is empty and usable
    c.SetBool("x", true);
    EXPECT_EQ(c.Size(), 1u);
}

// In these assignments the source lies inside the target or contains it, so freeing the old value
// before copying would read destroyed memory. The result must be as if the source had been copied
// first.
TEST(PropList, AssigningFromOwnDescendantOrAncestorIsSafe)
{
    PropList root;
    PropList* child = root.CreateList("child");
    child->SetUInt32("v", 1);
    child->CreateList("grand")->SetUInt32("g", 2);

    // SetList with the value it replaces, and with the list itself.
    PropList* replaced = root.SetList("child", *root.GetList("child"));
    std::uint32_t v = 0;
    EXPECT_TRUE(replaced->GetUInt32("v", v));
    EXPECT_EQ(v, 1u);
    // The copy is taken before the new key exists, so it holds "child" but no "self"; otherwise
    // the tree would contain itself.
    PropList* self = root.SetList("self", root);
    EXPECT_TRUE(self->HasKey("child"));
    EXPECT_FALSE(self->HasKey("self"));

    // Assigning a list from one of its descendants.
    root = *root.GetList("child")->GetList("grand");
    EXPECT_EQ(root.Keys(), std::vector<std::string>{"g"});

    PropList other;
    other.CreateList("inner")->SetUInt32("w", 3);
    // The source belongs to the tree being overwritten, so its content must be taken out before
    // that tree goes.
    other = std::move(*other.GetList("inner"));
    EXPECT_EQ(other.Keys(), std::vector<std::string>{"w"});
}

// Callers may keep the pointer from CreateList while siblings come and go. The 2000 sets and 1000
// removals give the holder many chances to move its entries, yet the pointer must still lead to
// the same list.
TEST(PropList, NestedListPointersSurviveOtherChanges)
{
    PropList root;
    PropList* first = root.CreateList("first");
    first->SetUInt32("marker", 42);
    for (int i = 0; i < 2000; ++i)
        root.SetUInt32("k" + std::to_string(i), static_cast<std::uint32_t>(i));
    // k5 is odd and so survives the removals below, which lets the loop check that a replaced
    // value is the one found.
    root.SetUInt32("k5", 5000);
    for (int i = 0; i < 2000; i += 2)
        root.RemoveValue("k" + std::to_string(i));
    PropList* later = root.CreateList("later");
    // Every key is still found (or absent) after the index has been grown and thinned out.
    for (int i = 0; i < 2000; ++i) {
        std::uint32_t v = 0;
        const bool present = root.GetUInt32("k" + std::to_string(i), v);
        ASSERT_EQ(present, i % 2 == 1) << i;
        if (present) {
            EXPECT_EQ(v, i == 5 ? 5000u : static_cast<std::uint32_t>(i));
        }
    }
    EXPECT_EQ(root.GetList("first"), first);
    std::uint32_t marker = 0;
    EXPECT_TRUE(first->GetUInt32("marker", marker));
    EXPECT_EQ(marker, 42u);

    // Moving the holder moves the tree, not the nested lists.
    PropList holder = std::move(root);
    EXPECT_EQ(holder.GetList("first"), first);
    EXPECT_EQ(holder.GetList("later"), later);
    // The 1000 odd keys of k0 to k1999 remain, and "first" and "later" make 1002.
    EXPECT_EQ(holder.Size(), 1002u);
}

// Random sets, replacements and removals against a plain ordered reference: the order, the
// values and every lookup must agree while lists grow past and shrink below the indexed size.
TEST(PropList, MatchesAReferenceUnderRandomSetsAndRemovals)
{
    // The fixed seed repeats the same sequence of operations, so a failure can be reproduced.
    std::mt19937 random(12345);
    std::vector<std::pair<std::string, std::uint32_t>> reference;
    PropList p;
    for (int op = 0; op < 20000; ++op) {
        // Few keys early on, many later, and a phase that removes more than it adds.
        const int keySpace = op < 5000 ? 12 : 400;
        const std::string key = "key" + std::to_string(random() % keySpace);
        // Up to op 15000 one op in four removes, after that one in two. A key is present when its
        // last op was a set, so of 400 keys about 300 tend to be present before the change and
        // about 200 after it.
        const bool remove = random() % (op > 15000 ? 2 : 4) == 0;
        // Looked up before the list changes: the result tells what RemoveValue must return, and
        // whether a set replaces in place or appends.
        auto it = std::find_if(reference.begin(), reference.end(), [&](const auto& e) { return e.first == key; });
        if (remove) {
            ASSERT_EQ(p.RemoveValue(key), it != reference.end());
            if (it != reference.end())
                reference.erase(it);
        } else {
            // The op number differs for every set, so a stale value cannot pass for the new one.
            const auto value = static_cast<std::uint32_t>(op);
            p.SetUInt32(key, value);
            if (it != reference.end())
                it->second = value;
            else
                reference.emplace_back(key, value);
        }
        if (op % 500 == 0 || op == 19999) {
            std::vector<std::string> keys;
            for (const auto& [k, v] : reference) {
                keys.push_back(k);
                std::uint32_t got = 0;
                ASSERT_TRUE(p.GetUInt32(k, got)) << k;
                ASSERT_EQ(got, v) << k;
            }
            ASSERT_EQ(p.Keys(), keys);
            // Walks the whole key space, so keys that should be absent are looked up as well.
            for (int k = 0; k < keySpace; ++k) {
                const std::string name = "key" + std::to_string(k);
                ASSERT_EQ(p.HasKey(name), std::find(keys.begin(), keys.end(), name) != keys.end()) << name;
            }
        }
    }
}

// The first call replaces a number and the second a filled list. Both times the old content is
// gone, while "a" keeps its place before "b".
TEST(PropList, CreateListReplacesAnyValueWithAnEmptyList)
{
    PropList p;
    p.SetUInt32("a", 1);
    p.SetUInt32("b", 2);
    p.CreateList("a")->SetBool("x", true);
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"a", "b"}));
    PropList* again = p.CreateList("a");
    EXPECT_TRUE(again->Empty());
    std::uint32_t v = 0;
    EXPECT_FALSE(p.GetUInt32("a", v));
}

TEST(PropList, EqualityComparesOrderTypesAndFloatBits)
{
    PropList a;
    a.SetUInt32("x", 1);
    a.SetUInt32("y", 2);
    PropList sameOrder;
    sameOrder.SetUInt32("x", 1);
    sameOrder.SetUInt32("y", 2);
    PropList otherOrder;
    otherOrder.SetUInt32("y", 2);
    otherOrder.SetUInt32("x", 1);
    EXPECT_EQ(a, sameOrder);
    EXPECT_NE(a, otherOrder);

    PropList u, s;
    u.SetUString("k", u"v");
    s.SetString("k", "v");
    EXPECT_NE(u, s);

    // In ordinary float comparison a NaN differs from itself and 0.0 equals -0.0. Comparing bits
    // reverses both, so a copied list stays equal to its source and the sign of zero counts as a
    // difference.
    PropList nan;
    nan.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan, PropList(nan));
    PropList zero, negZero;
    zero.SetFloat("f", 0.0f);
    negZero.SetFloat("f", -0.0f);
    EXPECT_NE(zero, negZero);

    PropList emptyChild, fullChild;
    emptyChild.CreateList("c");
    fullChild.CreateList("c")->SetBool("b", false);
    EXPECT_NE(emptyChild, fullChild);
    EXPECT_EQ(PropList(), PropList());
}

} // namespace
