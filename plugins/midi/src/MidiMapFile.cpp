#include "MidiMapFile.h"

#include "MidiSettings.h"

#include <zorcore/UString.h>
#include <zorcore/xml/AbstractDocParser.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace zormidisurface {

namespace {

// Stops the parse at the first fault with its reason.
struct MapFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MapHandler : public zorcore::xml::AbstractParseHandler {
public:
    void StartElement(const zorcore::UString& name16, const zorcore::xml::AttributeMap& attributes) override
    {
        const std::string name = zorcore::UTF16to8(name16);
        std::map<std::string, std::string> fields;
        for (const auto& [key, value] : attributes)
            fields[zorcore::UTF16to8(key)] = zorcore::UTF16to8(value);
        ++depth_;
        if (depth_ == 1) {
            if (name != "midimap")
                throw MapFault("the root element is <" + name + ">, not <midimap>");
            if (fields["version"] != "1")
                throw MapFault("version \"" + fields["version"] + "\" is not 1");
            for (const auto& [key, value] : fields)
                if (key != "version" && key != "name")
                    throw MapFault("<midimap> has no attribute \"" + key + "\"");
            map.name = fields["name"];
            return;
        }
        if (depth_ != 2)
            throw MapFault("<" + name + "> is nested too deep");
        if (name == "about") {
            inAbout_ = true;
            return;
        }
        if (name != "binding")
            throw MapFault("unknown element <" + name + ">");
        if (map.bindings.size() >= MidiMapFile::kMaxBindings)
            throw MapFault("more than " + std::to_string(MidiMapFile::kMaxBindings) + " bindings");
        MidiBinding binding;
        std::string why;
        if (!MidiBinding::FromFields(fields, binding, why))
            throw MapFault("binding " + std::to_string(map.bindings.size() + 1) + ": " + why);
        ReplaceBinding(map.bindings, binding);
    }
    void EndElement(const zorcore::UString&) override
    {
        inAbout_ = false;
        --depth_;
    }
    void Characters(const zorcore::UString& text) override
    {
        if (inAbout_)
            map.about += zorcore::UTF16to8(text);
    }

    MidiMapFile map;

private:
    int depth_ = 0;
    bool inAbout_ = false;
};

} // namespace

bool MidiMapFile::ParseText(const std::string& document, MidiMapFile& out, std::string& why)
{
    if (document.size() > kMaxBytes) {
        why = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    auto handler = std::make_unique<MapHandler>();
    MapHandler* map = handler.get();
    auto parser = zorcore::xml::GetParser(std::move(handler));
    try {
        if (parser->ParseBytes(document) != zorcore::xml::kParseOK) {
            why = "not well-formed XML: " + parser->GetErrorText();
            return false;
        }
    } catch (const MapFault& fault) {
        why = fault.what();
        return false;
    }
    out = std::move(map->map);
    return true;
}

bool MidiMapFile::Load(const std::string& path, MidiMapFile& out, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    std::string document;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        document.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (document.size() > kMaxBytes) {
            why = "larger than " + std::to_string(kMaxBytes) + " bytes";
            return false;
        }
    }
    return ParseText(document, out, why);
}

} // namespace zormidisurface
