#include "PropListXmlForm.h"
#include "xml/HardenedExpatParser.h"

#include <zorcore/Error.h>
#include <zorcore/PropList.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zorcore {

namespace {

using namespace proplistxml;
using xml::HardenedExpatParser;

HardenedExpatParser::Options ParserOptions()
{
    // A property list has no use for a DTD: any document type declaration is refused.
    HardenedExpatParser::Options options;
    options.refuseDoctype = true;
    return options;
}

// Builds the list from expat's events. Any departure from the expected shape stops the parser
// with a message; nothing of a failed document is returned. Value elements other than the six
// known ones are refused like any other malformed content: keeping them silently would drop
// them on the next save.
class PropListXmlReader {
public:
    PropListXmlReader() : parser_(this, ParserOptions())
    {
        XML_SetElementHandler(parser_.Raw(), &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(parser_.Raw(), &OnText);
    }
    PropListXmlReader(const PropListXmlReader&) = delete;
    PropListXmlReader& operator=(const PropListXmlReader&) = delete;

    PropList Read(const char* data, std::size_t size)
    {
        if (size > kMaxDocumentBytes)
            Throw("the document is too large");
        if (!data && size != 0)
            Throw("no data");
        if (!parser_.FeedAll(std::string_view(data ? data : "", size)))
            ThrowParseError();
        if (!frames_.empty() || !sawRoot_)
            Throw("the document ends early");
        return std::move(result_);
    }

private:
    enum class Kind { Map, List, Pair, Key, UString, String, UInt32, Float, Bool };

    struct Frame {
        Kind kind;
        PropList* list = nullptr; // List, Pair: the list the entries go to
        bool seenChild = false;   // Map: its list; Pair: its value
        bool hex = false;         // Key, String, UString
        bool boolValue = false;
        std::string text;         // leaves: character data; Pair: the key
        bool hasKey = false;      // Pair
    };

    [[noreturn]] static void Throw(const std::string& what, std::int64_t line = 0, std::int64_t column = 0)
    {
        ThrowError(1, kReadErrorKey, line, column, false, UTF8to16(what));
    }

    [[noreturn]] void ThrowParseError()
    {
        parser_.RethrowPending();
        const auto line = static_cast<std::int64_t>(parser_.Line());
        const auto column = static_cast<std::int64_t>(parser_.Column());
        Throw(parser_.ErrorText() + " (line " + std::to_string(line) + ")", line, column);
    }

    void Fail(std::string what) { parser_.Stop(1, std::move(what)); }

    static PropListXmlReader& Self(void* userData) { return HardenedExpatParser::OwnerOf<PropListXmlReader>(userData); }

    static const char* Attribute(const XML_Char** atts, std::string_view name)
    {
        for (; atts && atts[0]; atts += 2)
            if (name == atts[0])
                return atts[1];
        return nullptr;
    }

    // An exception from building the list (out of memory) stops the parser and is rethrown
    // once expat has returned.
    template <typename F>
    static void Guarded(void* userData, F&& f)
    {
        auto& self = Self(userData);
        self.parser_.Guard([&] { f(self); });
    }

    static void XMLCALL OnStart(void* userData, const XML_Char* name, const XML_Char** atts)
    {
        Guarded(userData, [&](PropListXmlReader& self) { self.Start(name, atts); });
    }

    static void XMLCALL OnEnd(void* userData, const XML_Char*)
    {
        Guarded(userData, [](PropListXmlReader& self) { self.End(); });
    }

    static void XMLCALL OnText(void* userData, const XML_Char* s, int len)
    {
        Guarded(userData, [&](PropListXmlReader& self) { self.Text(std::string_view(s, static_cast<std::size_t>(len))); });
    }

    void Start(std::string_view name, const XML_Char** atts)
    {
        if (frames_.empty()) {
            if (sawRoot_ || name != kRootElement)
                return Fail("the root element is not prop.map");
            const char* version = Attribute(atts, "version");
            if (!version || std::strcmp(version, kVersion) != 0)
                return Fail("unsupported prop.map version");
            sawRoot_ = true;
            frames_.push_back(Frame{Kind::Map});
            return;
        }
        Frame& top = frames_.back();
        switch (top.kind) {
        case Kind::Map:
            if (name != "prop.list" || top.seenChild)
                return Fail("prop.map holds one prop.list");
            top.seenChild = true;
            return Push(Frame{Kind::List, &result_});
        case Kind::List:
            if (name != "prop.pair")
                return Fail("prop.list holds only prop.pair elements");
            return Push(Frame{Kind::Pair, top.list});
        case Kind::Pair:
            return StartInPair(top, name, atts);
        default:
            return Fail("a value element cannot hold elements");
        }
    }

    void StartInPair(Frame& pair, std::string_view name, const XML_Char** atts)
    {
        if (!pair.hasKey) {
            if (name != "key")
                return Fail("prop.pair must start with key");
            return PushText(Kind::Key, atts);
        }
        if (pair.seenChild)
            return Fail("prop.pair holds one value");
        pair.seenChild = true;
        if (name == "prop.list") {
            if (++listDepth_ > kMaxListDepth)
                return Fail("lists are nested too deeply");
            PropList* child = pair.list->CreateList(pair.text);
            return Push(Frame{Kind::List, child});
        }
        if (name == "ustring")
            return PushText(Kind::UString, atts);
        if (name == "string")
            return PushText(Kind::String, atts);
        if (name == "float")
            return Push(Frame{Kind::Float});
        if (name == "true" || name == "false") {
            Frame f{Kind::Bool};
            f.boolValue = name == "true";
            return Push(std::move(f));
        }
        if (name == "int") {
            const char* type = Attribute(atts, "type");
            const char* size = Attribute(atts, "size");
            if ((type && std::strcmp(type, "unsigned") != 0) || (size && std::strcmp(size, "32") != 0))
                return Fail("only unsigned 32-bit int values are supported");
            return Push(Frame{Kind::UInt32});
        }
        Fail("unknown value element <" + std::string(name) + ">");
    }

    void PushText(Kind kind, const XML_Char** atts)
    {
        Frame f{kind};
        if (const char* encoding = Attribute(atts, kEncodingAttribute)) {
            if (kHexEncoding != encoding)
                return Fail("unknown text encoding");
            f.hex = true;
        }
        Push(std::move(f));
    }

    void Push(Frame f) { frames_.push_back(std::move(f)); }

    void Text(std::string_view s)
    {
        if (frames_.empty())
            return; // expat reports nothing outside the root but whitespace
        Frame& top = frames_.back();
        switch (top.kind) {
        case Kind::Key:
        case Kind::UString:
        case Kind::String:
        case Kind::UInt32:
        case Kind::Float:
            top.text.append(s);
            return;
        default:
            if (!std::all_of(s.begin(), s.end(), IsXmlSpace))
                Fail("unexpected text between elements");
        }
    }

    void End()
    {
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        switch (f.kind) {
        case Kind::Map:
            return;
        case Kind::List:
            if (f.list != &result_)
                --listDepth_;
            return;
        case Kind::Pair:
            if (!f.hasKey || !f.seenChild)
                return Fail("prop.pair needs a key and a value");
            return;
        case Kind::Key: {
            Frame& pair = frames_.back();
            std::optional<std::string> key = DecodeUtf8(f);
            if (!key)
                return;
            if (pair.list->HasKey(*key))
                return Fail("duplicate key");
            pair.text = std::move(*key);
            pair.hasKey = true;
            return;
        }
        default:
            return StoreValue(f, frames_.back());
        }
    }

    void StoreValue(Frame& value, Frame& pair)
    {
        PropList& list = *pair.list;
        const std::string& key = pair.text;
        switch (value.kind) {
        case Kind::String:
            if (auto s = DecodeUtf8(value))
                list.SetString(key, *s);
            return;
        case Kind::UString:
            if (auto u = DecodeUtf16(value))
                list.SetUString(key, *u);
            return;
        case Kind::UInt32: {
            std::uint32_t v = 0;
            const std::string_view t = Trim(value.text);
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
            if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                return Fail("malformed unsigned 32-bit integer");
            list.SetUInt32(key, v);
            return;
        }
        case Kind::Float: {
            float v = 0;
            const std::string_view t = Trim(value.text);
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
            if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                return Fail("malformed float");
            list.SetFloat(key, v);
            return;
        }
        case Kind::Bool:
            list.SetBool(key, value.boolValue);
            return;
        default:
            return;
        }
    }

    static std::string_view Trim(std::string_view s)
    {
        while (!s.empty() && IsXmlSpace(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && IsXmlSpace(s.back()))
            s.remove_suffix(1);
        return s;
    }

    std::optional<std::string> DecodeUtf8(Frame& f)
    {
        if (!f.hex)
            return std::move(f.text);
        if (f.text.size() % 2 != 0)
            return Fail("malformed hex text"), std::nullopt;
        std::string out;
        out.reserve(f.text.size() / 2);
        for (std::size_t i = 0; i < f.text.size(); i += 2) {
            const int hi = HexValue(f.text[i]), lo = HexValue(f.text[i + 1]);
            if (hi < 0 || lo < 0)
                return Fail("malformed hex text"), std::nullopt;
            out += static_cast<char>((hi << 4) | lo);
        }
        return out;
    }

    std::optional<UString> DecodeUtf16(Frame& f)
    {
        if (!f.hex)
            return UTF8to16(f.text); // expat hands over valid UTF-8 only
        if (f.text.size() % 4 != 0)
            return Fail("malformed hex text"), std::nullopt;
        UString out;
        out.reserve(f.text.size() / 4);
        for (std::size_t i = 0; i < f.text.size(); i += 4) {
            unsigned unit = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const int d = HexValue(f.text[i + k]);
                if (d < 0)
                    return Fail("malformed hex text"), std::nullopt;
                unit = (unit << 4) | static_cast<unsigned>(d);
            }
            out += static_cast<char16_t>(unit);
        }
        return out;
    }

    HardenedExpatParser parser_;
    PropList result_;
    std::vector<Frame> frames_;
    std::size_t listDepth_ = 0;
    bool sawRoot_ = false;
};

} // namespace

PropList ReadPropList(const void* data, std::size_t size)
{
    PropListXmlReader reader;
    return reader.Read(static_cast<const char*>(data), size);
}

} // namespace zorcore
