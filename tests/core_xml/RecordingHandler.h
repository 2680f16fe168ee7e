#pragma once

#include <zorcore/UString.h>
#include <zorcore/xml/AbstractParseHandler.h>

#include <string>
#include <vector>

// Writes every event as one line of UTF-8 text so a test can compare whole sequences.
class RecordingHandler : public zorcore::xml::AbstractParseHandler {
public:
    explicit RecordingHandler(std::vector<std::string>& log) : log_(log) {}

    void StartDocument() override { log_.push_back("doc"); }
    void StartElement(const zorcore::UString& name, const zorcore::xml::AttributeMap& attributes) override
    {
        log_.push_back("<" + U8(name) + Attrs(attributes));
    }
    void StartElementWithNamespace(const zorcore::UString& uri, const zorcore::UString& local,
                                   const zorcore::xml::AttributeMap& attributes) override
    {
        log_.push_back("<{" + U8(uri) + "}" + U8(local) + Attrs(attributes));
    }
    void EndElement(const zorcore::UString& name) override { log_.push_back(">" + U8(name)); }
    void EndElementWithNamespace(const zorcore::UString& uri, const zorcore::UString& local) override
    {
        log_.push_back(">{" + U8(uri) + "}" + U8(local));
    }
    void StartCDATA() override { log_.push_back("cdata["); }
    void EndCDATA() override { log_.push_back("]cdata"); }
    void Characters(const zorcore::UString& text) override { log_.push_back("text:" + U8(text)); }
    void Comment(const zorcore::UString& text) override { log_.push_back("comment:" + U8(text)); }
    void EndDocument() override { log_.push_back("/doc"); }
    void StartPrefixMapping(const zorcore::UString& prefix, const zorcore::UString& uri) override
    {
        log_.push_back("ns+" + U8(prefix) + "=" + U8(uri));
    }
    void EndPrefixMapping(const zorcore::UString& prefix) override { log_.push_back("ns-" + U8(prefix)); }

private:
    static std::string U8(const zorcore::UString& s) { return zorcore::UTF16to8(s); }
    static std::string Attrs(const zorcore::xml::AttributeMap& attributes)
    {
        std::string out;
        for (const auto& [k, v] : attributes)
            out += " " + U8(k) + "=" + U8(v);
        return out;
    }

    std::vector<std::string>& log_;
};
