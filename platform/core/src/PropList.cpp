#include <zorcore/PropList.h>

#include <bit>
#include <list>
#include <unordered_map>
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

// Entries in insertion order in a list (stable nodes, O(1) removal) with a hash index whose
// keys view the entries' own key strings.
struct PropList::Impl {
    std::list<Entry> entries;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index;

    Impl() = default;
    Impl(const Impl& other)
    {
        index.reserve(other.entries.size());
        for (const Entry& e : other.entries) {
            entries.push_back(Entry{e.key, CopyValue(e.value)});
            auto it = std::prev(entries.end());
            index.emplace(it->key, it);
        }
    }
    Impl& operator=(const Impl&) = delete;

    Entry* Find(std::string_view key)
    {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &*it->second;
    }
    const Entry* Find(std::string_view key) const
    {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &*it->second;
    }

    // Replaces the value in place, or appends a new entry. Returns the stored value.
    Value& Put(std::string_view key, Value value)
    {
        if (Entry* e = Find(key)) {
            e->value = std::move(value);
            return e->value;
        }
        entries.push_back(Entry{std::string(key), std::move(value)});
        auto it = std::prev(entries.end());
        try {
            index.emplace(it->key, it);
        } catch (...) {
            entries.pop_back();
            throw;
        }
        return it->value;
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

bool PropList::RemoveValue(std::string_view key)
{
    if (!impl_)
        return false;
    auto it = impl_->index.find(key);
    if (it == impl_->index.end())
        return false;
    auto entry = it->second;
    impl_->index.erase(it);
    impl_->entries.erase(entry);
    return true;
}

std::size_t PropList::Size() const noexcept { return impl_ ? impl_->entries.size() : 0; }

void PropList::Clear() { impl_.reset(); }

bool operator==(const PropList& a, const PropList& b)
{
    if (a.Size() != b.Size())
        return false;
    if (a.Size() == 0)
        return true;
    // Order is part of a list's value: Keys() and the text form both show it.
    auto ib = b.impl_->entries.begin();
    for (const auto& ea : a.impl_->entries) {
        if (ea.key != ib->key || !ValuesEqual(ea.value, ib->value))
            return false;
        ++ib;
    }
    return true;
}

} // namespace zorcore
