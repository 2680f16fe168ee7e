#pragma once

#include <expat.h>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace zorcore::xml {

// The one expat parser of the core library, with the hardening every reader needs:
//  - no entity is ever resolved: an entity declaration, a reference to an entity that would
//    have to be fetched, a document that depends on external declarations or (when asked) any
//    document type declaration stops the document, which rules out expansion bombs and
//    external entities naming local files; with no external entity handler and parameter
//    entities off, expat itself never opens anything;
//  - nothing unwinds through expat's C frames: Guard keeps a handler's exception, stops the
//    parse and Feed's caller rethrows it once XML_Parse has returned;
//  - documents of any size are fed in pieces that expat's int lengths can take.
// The owner installs its element and text handlers on Raw(); expat's user data is this
// object, and OwnerOf turns it back into the owner.
class HardenedExpatParser {
public:
    struct Options {
        bool namespaceAware = false;
        XML_Char namespaceSeparator = '\x1F';
        bool refuseDoctype = false;    // any <!DOCTYPE>, not only one with external parts
        int forbiddenEntityCode = 0;   // Stop code of the entity rules
    };

    HardenedExpatParser(void* owner, const Options& options);
    ~HardenedExpatParser();
    HardenedExpatParser(const HardenedExpatParser&) = delete;
    HardenedExpatParser& operator=(const HardenedExpatParser&) = delete;

    XML_Parser Raw() const noexcept { return parser_; }

    template <class Owner>
    static Owner& OwnerOf(void* userData) noexcept
    {
        return *static_cast<Owner*>(static_cast<HardenedExpatParser*>(userData)->owner_);
    }

    // Ends the document with a code and a reason; the first stop wins.
    void Stop(int code, std::string reason);
    bool Stopped() const noexcept { return stopped_; }
    int StopCode() const noexcept { return stopCode_; }

    // Runs f; an exception it throws stops the document and is rethrown by RethrowPending.
    template <class F>
    void Guard(F&& f)
    {
        if (stopped_)
            return;
        try {
            f();
        } catch (...) {
            pending_ = std::current_exception();
            Stop(0, {});
        }
    }

    // One piece of the document; false once the document has failed (expat's error, a Stop or
    // a handler's exception).
    bool Feed(std::string_view bytes, bool isFinal);
    // The whole document, in pieces.
    bool FeedAll(std::string_view document);

    // After a failed Feed: rethrows a handler's exception, if one was kept.
    void RethrowPending() const;
    // Why the document failed: the Stop reason, else expat's own message.
    std::string ErrorText() const;
    std::size_t Line() const;
    std::size_t Column() const;

    // expat 2.5 rescans a token that spans pieces from its start with every new piece, so
    // small pieces make one huge token quadratic: feed big pieces.
    static constexpr std::size_t kPiece = 16 * 1024 * 1024;

private:
    static HardenedExpatParser& Self(void* userData) noexcept { return *static_cast<HardenedExpatParser*>(userData); }
    static void XMLCALL OnEntityDecl(void*, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                     const XML_Char*, const XML_Char*, const XML_Char*);
    static void XMLCALL OnSkippedEntity(void*, const XML_Char*, int);
    static void XMLCALL OnStartDoctype(void*, const XML_Char*, const XML_Char*, const XML_Char*, int);
    static int XMLCALL OnNotStandalone(void*);

    void* owner_;
    Options options_;
    XML_Parser parser_;
    bool stopped_ = false;
    int stopCode_ = 0;
    std::string reason_;
    std::exception_ptr pending_;
};

} // namespace zorcore::xml
