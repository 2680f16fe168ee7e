#include <zorcore/PropList.h>

#include <bit>
#include <functional>
#include <utility>
#include <variant>

namespace zorcore {

namespace {

// Nested lists live behind their own allocation so a pointer handed out by GetList stays put
// however the entries around it change.
using Value = std::variant<UString, std::string, std::uint32_t, float, bool, std::unique_ptr<PropList>>;

struct Entry {
    std::string key;
    Value value;
};

Value CopyValue(const Value& v)
{
    return std::visit(
        [](const auto& x) -> Value {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::unique_ptr<PropList>>)
                return std::make_unique<PropList>(*x);
            else
                return x;
        },
        v);
}

bool ValuesEqual(const Value& a, const Value& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* fa = std::get_if<float>(&a))
        // Bit identity: a list equals itself even when it holds NaN, and 0 and -0 (which the
        // text form keeps apart) stay apart here too.
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    if (const auto* la = std::get_if<std::unique_ptr<PropList>>(&a))
        return **la == *std::get<std::unique_ptr<PropList>>(b);
    return a == b;
}

} // namespace

// Entries in insertion order in one array. Lists of more than a few keys also get an
// open-addressing hash index of entry positions, so that lookups stay O(1) for the thousands
// of entries a settings file can hold; small lists (most nested ones) are scanned. Removal
// shifts the array: O(n), and rare.
struct PropList::Impl {
    static constexpr std::size_t kScanLimit = 8;

    std::vector<Entry> entries;
    std::vector<std::uint32_t> slots; // position + 1, 0 = free; empty while scanning

    Impl() = default;
    Impl(const Impl& other) : slots(other.slots)
    {
        entries.reserve(other.entries.size());
        for (const Entry& e : other.entries)
            entries.push_back(Entry{e.key, CopyValue(e.value)});
    }
    Impl& operator=(const Impl&) = delete;

    static std::size_t Hash(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

    std::ptrdiff_t IndexOf(std::string_view key) const noexcept
    {
        if (slots.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].key == key)
                    return static_cast<std::ptrdiff_t>(i);
            return -1;
        }
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = Hash(key) & mask; slots[at] != 0; at = (at + 1) & mask)
            if (entries[slots[at] - 1].key == key)
                return static_cast<std::ptrdiff_t>(slots[at] - 1);
        return -1;
    }

    static void Place(std::vector<std::uint32_t>& table, std::string_view key, std::size_t position) noexcept
    {
        const std::size_t mask = table.size() - 1;
        std::size_t at = Hash(key) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = static_cast<std::uint32_t>(position + 1);
    }

    // Builds the index anew (or drops it for a small list); the old one stays on failure.
    void Reindex()
    {
        if (entries.size() <= kScanLimit) {
            slots.clear();
            slots.shrink_to_fit();
            return;
        }
        std::vector<std::uint32_t> table(std::bit_ceil(entries.size() * 2), 0);
        for (std::size_t i = 0; i < entries.size(); ++i)
            Place(table, entries[i].key, i);
        slots.swap(table);
    }

    Entry* Find(std::string_view key) noexcept
    {
        const auto i = IndexOf(key);
        return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)];
    }
    const Entry* Find(std::string_view key) const noexcept
    {
        const auto i = IndexOf(key);
        return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)];
    }

    // Replaces the value in place, or appends a new entry. Returns the stored value.
    Value& Put(std::string_view key, Value value)
    {
        if (Entry* e = Find(key)) {
            e->value = std::move(value);
            return e->value;
        }
        entries.push_back(Entry{std::string(key), std::move(value)});
        try {
            if (entries.size() * 2 > slots.size())
                Reindex(); // grows the table, or creates it past the scan limit
            else
                Place(slots, entries.back().key, entries.size() - 1);
        } catch (...) {
            entries.pop_back();
            throw;
        }
        return entries.back().value;
    }

    bool Remove(std::string_view key)
    {
        const auto found = IndexOf(key);
        if (found < 0)
            return false;
        const auto position = static_cast<std::size_t>(found);
        if (!slots.empty())
            Unplace(position);
        entries.erase(entries.begin() + found);
        if (slots.empty())
            return true;
        if (entries.size() <= kScanLimit) {
            slots.clear();
            return true;
        }
        // Later entries moved down by one.
        for (std::uint32_t& slot : slots)
            if (slot > position + 1)
                --slot;
        return true;
    }

    // Frees the slot of the entry at position, moving later members of its probe run back so
    // that every remaining key is still found from its home slot.
    void Unplace(std::size_t position) noexcept
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t hole = Hash(entries[position].key) & mask;
        while (slots[hole] != position + 1)
            hole = (hole + 1) & mask;
        for (std::size_t at = (hole + 1) & mask; slots[at] != 0; at = (at + 1) & mask) {
            const std::size_t home = Hash(entries[slots[at] - 1].key) & mask;
            // The member may fill the hole unless its home lies cyclically in (hole, at].
            const bool homeAfterHole = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (!homeAfterHole) {
                slots[hole] = slots[at];
                hole = at;
            }
        }
        slots[hole] = 0;
    }
};

namespace {

template <typename T, typename Impl>
const T* FindTyped(const Impl* impl, std::string_view key)
{
    if (!impl)
        return nullptr;
    const auto* e = impl->Find(key);
    return e ? std::get_if<T>(&e->value) : nullptr;
}

template <typename T, typename Impl>
bool GetTyped(const Impl* impl, std::string_view key, T& out)
{
    const T* v = FindTyped<T>(impl, key);
    if (!v)
        return false;
    out = *v;
    return true;
}

} // namespace

PropList::PropList() = default;

PropList::PropList(const PropList& other)
    : impl_(other.impl_ && !other.impl_->entries.empty() ? std::make_unique<Impl>(*other.impl_) : nullptr)
{
}

// A moved-from list is empty (impl_ null) and stays fully usable.
PropList::PropList(PropList&& other) noexcept = default;

PropList& PropList::operator=(const PropList& other)
{
    if (this != &other) {
        // Copy first: other may be nested inside this list.
        PropList copy(other);
        impl_ = std::move(copy.impl_);
    }
    return *this;
}

PropList& PropList::operator=(PropList&& other) noexcept
{
    if (this != &other) {
        // Take other's tree before dropping ours: other may live inside it.
        std::unique_ptr<Impl> taken = std::move(other.impl_);
        impl_ = std::move(taken);
    }
    return *this;
}

PropList::~PropList() = default;

bool PropList::GetUString(std::string_view key, UString& out) const { return GetTyped(impl_.get(), key, out); }
bool PropList::GetString(std::string_view key, std::string& out) const { return GetTyped(impl_.get(), key, out); }
bool PropList::GetUInt32(std::string_view key, std::uint32_t& out) const { return GetTyped(impl_.get(), key, out); }
bool PropList::GetFloat(std::string_view key, float& out) const { return GetTyped(impl_.get(), key, out); }
bool PropList::GetBool(std::string_view key, bool& out) const { return GetTyped(impl_.get(), key, out); }

namespace {
template <typename Impl>
Impl& Ensure(std::unique_ptr<Impl>& impl)
{
    if (!impl)
        impl = std::make_unique<Impl>();
    return *impl;
}
} // namespace

void PropList::SetUString(std::string_view key, const UString& value) { Ensure(impl_).Put(key, value); }
void PropList::SetString(std::string_view key, const std::string& value) { Ensure(impl_).Put(key, value); }
void PropList::SetUInt32(std::string_view key, std::uint32_t value) { Ensure(impl_).Put(key, value); }
void PropList::SetFloat(std::string_view key, float value) { Ensure(impl_).Put(key, value); }
void PropList::SetBool(std::string_view key, bool value) { Ensure(impl_).Put(key, value); }

const PropList* PropList::GetList(std::string_view key) const
{
    const auto* v = FindTyped<std::unique_ptr<PropList>>(impl_.get(), key);
    return v ? v->get() : nullptr;
}

PropList* PropList::GetList(std::string_view key)
{
    const auto* v = FindTyped<std::unique_ptr<PropList>>(impl_.get(), key);
    return v ? v->get() : nullptr;
}

PropList* PropList::CreateList(std::string_view key)
{
    Value& v = Ensure(impl_).Put(key, std::make_unique<PropList>());
    return std::get<std::unique_ptr<PropList>>(v).get();
}

PropList* PropList::SetList(std::string_view key, const PropList& list)
{
    // The copy is made before anything is replaced: list may be the value under key, or this
    // list itself.
    auto copy = std::make_unique<PropList>(list);
    Value& v = Ensure(impl_).Put(key, std::move(copy));
    return std::get<std::unique_ptr<PropList>>(v).get();
}

bool PropList::HasKey(std::string_view key) const { return impl_ && impl_->Find(key); }

bool PropList::GetType(std::string_view key, ValueType& out) const
{
    const Entry* e = impl_ ? impl_->Find(key) : nullptr;
    if (!e)
        return false;
    static constexpr ValueType kTypes[] = {ValueType::UString, ValueType::String, ValueType::UInt32,
                                           ValueType::Float,   ValueType::Bool,   ValueType::List};
    out = kTypes[e->value.index()];
    return true;
}

std::vector<std::string> PropList::Keys() const
{
    std::vector<std::string> keys;
    if (!impl_)
        return keys;
    keys.reserve(impl_->entries.size());
    for (const Entry& e : impl_->entries)
        keys.push_back(e.key);
    return keys;
}

bool PropList::RemoveValue(std::string_view key) { return impl_ && impl_->Remove(key); }

std::size_t PropList::Size() const noexcept { return impl_ ? impl_->entries.size() : 0; }

void PropList::Clear() { impl_.reset(); }

bool operator==(const PropList& a, const PropList& b)
{
    if (a.Size() != b.Size())
        return false;
    if (a.Size() == 0)
        return true;
    // Order is part of a list's value: Keys() and the text form both show it.
    const auto& ea = a.impl_->entries;
    const auto& eb = b.impl_->entries;
    for (std::size_t i = 0; i < ea.size(); ++i)
        if (ea[i].key != eb[i].key || !ValuesEqual(ea[i].value, eb[i].value))
            return false;
    return true;
}

} // namespace zorcore
