#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>
#include <zorcore/UString.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorcore {

// A property list: keys (UTF-8) in insertion order, each with one typed value: UTF-16
// string, UTF-8 string, unsigned 32-bit integer, float, bool or a nested list. Value
// semantics: copying copies the whole tree.
//
// A typed get returns false and leaves its output untouched when the key is absent or holds
// a value of another type. Setting a key that exists replaces its value in place (its
// position is kept); a new key goes at the end.
//
// Pointers returned by GetList/CreateList stay valid until that key is removed or replaced,
// or the list that holds it is destroyed or assigned; other changes do not move them.
class ZORCORE_API PropList {
public:
    enum class ValueType { UString, String, UInt32, Float, Bool, List };

    PropList();
    PropList(const PropList& other);
    PropList(PropList&& other) noexcept;
    PropList& operator=(const PropList& other);
    PropList& operator=(PropList&& other) noexcept;
    ~PropList();

    bool GetUString(std::string_view key, UString& out) const;
    bool GetString(std::string_view key, std::string& out) const;
    bool GetUInt32(std::string_view key, std::uint32_t& out) const;
    bool GetFloat(std::string_view key, float& out) const;
    bool GetBool(std::string_view key, bool& out) const;

    void SetUString(std::string_view key, const UString& value);
    void SetString(std::string_view key, const std::string& value);
    void SetUInt32(std::string_view key, std::uint32_t value);
    void SetFloat(std::string_view key, float value);
    void SetBool(std::string_view key, bool value);

    // The nested list under key; null when absent or when the value is not a list.
    const PropList* GetList(std::string_view key) const;
    PropList* GetList(std::string_view key);
    // Stores an empty nested list under key (replacing any value) and returns it.
    PropList* CreateList(std::string_view key);
    // Stores a copy of list under key (replacing any value) and returns the stored copy.
    PropList* SetList(std::string_view key, const PropList& list);

    bool HasKey(std::string_view key) const;
    // The type of the value under key; false when absent.
    bool GetType(std::string_view key, ValueType& out) const;
    // Keys in order.
    std::vector<std::string> Keys() const;
    // Removes the key and its value; false when absent.
    bool RemoveValue(std::string_view key);
    std::size_t Size() const noexcept;
    bool Empty() const noexcept { return Size() == 0; }
    void Clear();

    friend ZORCORE_API bool operator==(const PropList& a, const PropList& b);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Parses the XML text form (root "prop.map" version '4'). Any failure (malformed or
// truncated text, wrong root, a nesting or size limit exceeded) throws zorcore::Error.
ZORCORE_API PropList ReadPropList(const void* data, std::size_t size);

// The XML text form of the list, as UTF-8.
ZORCORE_API std::string WritePropListToString(const PropList& list);

// Writes the XML text form to the file atomically (SafeSave); throws zorcore::Error on
// failure, leaving any previous file intact.
ZORCORE_API void SavePropList(const PropList& list, const File& file);

} // namespace zorcore
