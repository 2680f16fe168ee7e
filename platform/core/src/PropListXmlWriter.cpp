#include "PropListXmlForm.h"

#include <zorcore/Error.h>
#include <zorcore/PropList.h>
#include <zorcore/SafeSave.h>
#include <zorcore/xml/XMLUtils.h>

#include <utf8.h>

#include <charconv>

namespace zorcore {

namespace {

using namespace proplistxml;

bool IsPlainXmlText(std::string_view utf8)
{
    std::size_t i = 0;
    // ASCII is the common case and needs no decoding.
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80)
            break;
        if (!IsXmlChar(c))
            return false;
        ++i;
    }
    if (i == utf8.size())
        return true;
    const auto rest = utf8.substr(i);
    if (utf8::find_invalid(rest.begin(), rest.end()) != rest.end())
        return false;
    for (auto it = rest.begin(); it != rest.end();)
        if (!IsXmlChar(utf8::unchecked::next(it)))
            return false;
    return true;
}

bool IsPlainXmlText(std::u16string_view utf16)
{
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return false;
            ++i; // a pair always names an allowed character
            continue;
        }
        if (!IsXmlChar(c))
            return false; // includes unpaired low surrogates
    }
    return true;
}

void AppendHex(std::string& out, std::string_view bytes)
{
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0xF];
    }
}

void AppendHex(std::string& out, std::u16string_view units)
{
    for (char16_t u : units)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHexDigits[(u >> shift) & 0xF];
}

void AppendIndent(std::string& out, std::size_t level) { out.append(level * 2, ' '); }

void AppendTextElement(std::string& out, const char* tag, std::string_view utf8)
{
    out += '<';
    out += tag;
    if (IsPlainXmlText(utf8)) {
        out += '>';
        xml::utils::AppendEscaped(out, utf8, xml::utils::EscapeFor::kElementText);
    } else {
        out += " encoding='hex'>";
        AppendHex(out, utf8);
    }
    out += "</";
    out += tag;
    out += ">\n";
}

void AppendUStringElement(std::string& out, const UString& text)
{
    if (IsPlainXmlText(text)) {
        out += "<ustring>";
        xml::utils::AppendEscaped(out, UTF16to8(text), xml::utils::EscapeFor::kElementText);
    } else {
        out += "<ustring encoding='hex'>";
        AppendHex(out, text);
    }
    out += "</ustring>\n";
}

void AppendFloat(std::string& out, float value)
{
    // Shortest form that reads back to the same float.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendList(std::string& out, const PropList& list, std::size_t level, std::size_t depth)
{
    if (depth > kMaxListDepth)
        ThrowError(1, kTooDeepErrorKey);
    AppendIndent(out, level);
    if (list.Empty()) {
        out += "<prop.list/>\n";
        return;
    }
    out += "<prop.list>\n";
    for (const std::string& key : list.Keys()) {
        AppendIndent(out, level + 1);
        out += "<prop.pair>\n";
        AppendIndent(out, level + 2);
        AppendTextElement(out, "key", key);

        PropList::ValueType type{};
        list.GetType(key, type);
        if (type == PropList::ValueType::List) {
            AppendList(out, *list.GetList(key), level + 2, depth + 1);
        } else {
            AppendIndent(out, level + 2);
            switch (type) {
            case PropList::ValueType::UString: {
                UString value;
                list.GetUString(key, value);
                AppendUStringElement(out, value);
                break;
            }
            case PropList::ValueType::String: {
                std::string value;
                list.GetString(key, value);
                AppendTextElement(out, "string", value);
                break;
            }
            case PropList::ValueType::UInt32: {
                std::uint32_t value = 0;
                list.GetUInt32(key, value);
                out += "<int type='unsigned' size='32'>";
                out += std::to_string(value);
                out += "</int>\n";
                break;
            }
            case PropList::ValueType::Float: {
                float value = 0;
                list.GetFloat(key, value);
                out += "<float>";
                AppendFloat(out, value);
                out += "</float>\n";
                break;
            }
            case PropList::ValueType::Bool: {
                bool value = false;
                list.GetBool(key, value);
                out += value ? "<true/>\n" : "<false/>\n";
                break;
            }
            case PropList::ValueType::List: break;
            }
        }
        AppendIndent(out, level + 1);
        out += "</prop.pair>\n";
    }
    AppendIndent(out, level);
    out += "</prop.list>\n";
}

} // namespace

std::string WritePropListToString(const PropList& list)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<prop.map version='4'>\n";
    AppendList(out, list, 1, 0);
    out += "</prop.map>\n";
    return out;
}

void SavePropList(const PropList& list, const File& file)
{
    // The whole text is made before the file is touched: a list that cannot be written leaves
    // no temporary file behind.
    const std::string text = WritePropListToString(list);
    SafeSave save(file);
    FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), text);
    save.Commit();
}

} // namespace zorcore
