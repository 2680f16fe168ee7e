#pragma once

#include <zorcore/xml/AbstractDocParser.h>


namespace zorcore::xml {

// The parser GetParser hands out: one expat parser per document.
class ExpatDocParser final : public AbstractDocParser {
public:
    ExpatDocParser(std::unique_ptr<AbstractParseHandler> handler, bool namespaceAware);
    ~ExpatDocParser() override;

    int Parse(const UString& fullPath) override;
    int ParseBytes(std::string_view document) override;
    const std::string& GetErrorText() const override { return errorText_; }
    std::size_t GetErrorLine() const override { return errorLine_; }
    AbstractParseHandler& GetHandler() override { return *handler_; }

private:
    void Fail(std::string text, std::size_t line);

    std::unique_ptr<AbstractParseHandler> handler_;
    bool namespaceAware_;
    std::string errorText_;
    std::size_t errorLine_ = 0;
};

} // namespace zorcore::xml
