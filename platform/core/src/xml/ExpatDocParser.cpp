#include "ExpatDocParser.h"

#include "HardenedExpatParser.h"
#include "../UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zorcore::xml {

namespace {

// Splits "uri<sep>local" in namespace mode; cannot occur in names or (since expat 2.4.5) URIs.
constexpr XML_Char kNamespaceSeparator = '\x1F';
constexpr std::size_t kPiece = HardenedExpatParser::kPiece;

HardenedExpatParser::Options ParserOptions(bool namespaceAware)
{
    HardenedExpatParser::Options options;
    options.namespaceAware = namespaceAware;
    options.namespaceSeparator = kNamespaceSeparator;
    options.forbiddenEntityCode = kParseForbiddenEntity;
    return options;
}

// The state of one document: the expat parser and what the callbacks have seen.
class Session {
public:
    Session(AbstractParseHandler& handler, bool namespaceAware)
        : handler_(handler), namespaceAware_(namespaceAware), parser_(this, ParserOptions(namespaceAware))
    {
        XML_Parser raw = parser_.Raw();
        XML_SetElementHandler(raw, &Session::OnStart, &Session::OnEnd);
        XML_SetCharacterDataHandler(raw, &Session::OnText);
        XML_SetCommentHandler(raw, &Session::OnComment);
        XML_SetCdataSectionHandler(raw, &Session::OnStartCdata, &Session::OnEndCdata);
        if (namespaceAware)
            XML_SetNamespaceDeclHandler(raw, &Session::OnStartNamespace, &Session::OnEndNamespace);
    }

    void Begin()
    {
        handler_.StartDocument();
    }

    // False once the document has failed.
    bool Feed(std::string_view bytes, bool isFinal)
    {
        if (!parser_.Feed(bytes, isFinal))
            return false;
        if (isFinal) {
            FlushText();
            if (parser_.Stopped())
                return false;
            Guard([&] { handler_.EndDocument(); });
            return !parser_.Stopped();
        }
        return true;
    }

    // After a failed Feed: rethrows the handler's exception, or returns the result code.
    int Failure(std::string& text, std::size_t& line)
    {
        parser_.RethrowPending();
        line = parser_.Line();
        text = parser_.ErrorText();
        return parser_.Stopped() ? parser_.StopCode() : kParseMalformed;
    }

private:
    static Session& Of(void* data) { return HardenedExpatParser::OwnerOf<Session>(data); }

    template <class F>
    void Guard(F&& f)
    {
        parser_.Guard(std::forward<F>(f));
    }

    void Stop(int result, const char* reason) { parser_.Stop(result, reason); }

    void FlushText()
    {
        if (text_.empty() || parser_.Stopped())
            return;
        const UString text = UTF8to16(text_);
        text_.clear();
        Guard([&] { handler_.Characters(text); });
    }

    void SplitName(const XML_Char* name, UString& uri, UString& local) const
    {
        const char* sep = std::strchr(name, kNamespaceSeparator);
        if (!sep) {
            uri.clear();
            local = UTF8to16(name);
            return;
        }
        uri = UTF8to16(std::string_view(name, static_cast<std::size_t>(sep - name)));
        local = UTF8to16(sep + 1);
    }

    AttributeMap Attributes(const XML_Char** atts) const
    {
        AttributeMap map;
        for (; atts && atts[0]; atts += 2) {
            UString key;
            if (namespaceAware_) {
                UString uri, local;
                SplitName(atts[0], uri, local);
                key = uri.empty() ? local : u"{" + uri + u"}" + local;
            } else {
                key = UTF8to16(atts[0]);
            }
            map.insert_or_assign(std::move(key), UTF8to16(atts[1]));
        }
        return map;
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts)
    {
        Session& s = Of(data);
        s.FlushText();
        if (s.parser_.Stopped())
            return;
        if (++s.depth_ > kMaxElementDepth) {
            s.Stop(kParseTooDeep, "elements nested too deeply");
            return;
        }
        s.Guard([&] {
            const AttributeMap attributes = s.Attributes(atts);
            if (s.namespaceAware_) {
                UString uri, local;
                s.SplitName(name, uri, local);
                s.handler_.StartElementWithNamespace(uri, local, attributes);
            } else {
                s.handler_.StartElement(UTF8to16(name), attributes);
            }
        });
    }

    static void XMLCALL OnEnd(void* data, const XML_Char* name)
    {
        Session& s = Of(data);
        s.FlushText();
        if (s.parser_.Stopped())
            return;
        --s.depth_;
        s.Guard([&] {
            if (s.namespaceAware_) {
                UString uri, local;
                s.SplitName(name, uri, local);
                s.handler_.EndElementWithNamespace(uri, local);
            } else {
                s.handler_.EndElement(UTF8to16(name));
            }
        });
    }

    static void XMLCALL OnText(void* data, const XML_Char* text, int length)
    {
        Session& s = Of(data);
        if (!s.parser_.Stopped())
            s.text_.append(text, static_cast<std::size_t>(length));
    }

    static void XMLCALL OnComment(void* data, const XML_Char* text)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.parser_.Stopped())
            s.Guard([&] { s.handler_.Comment(UTF8to16(text)); });
    }

    static void XMLCALL OnStartCdata(void* data)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.parser_.Stopped())
            s.Guard([&] { s.handler_.StartCDATA(); });
    }

    static void XMLCALL OnEndCdata(void* data)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.parser_.Stopped())
            s.Guard([&] { s.handler_.EndCDATA(); });
    }

    static void XMLCALL OnStartNamespace(void* data, const XML_Char* prefix, const XML_Char* uri)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.parser_.Stopped())
            s.Guard([&] {
                s.handler_.StartPrefixMapping(prefix ? UTF8to16(prefix) : UString(), uri ? UTF8to16(uri) : UString());
            });
    }

    static void XMLCALL OnEndNamespace(void* data, const XML_Char* prefix)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.parser_.Stopped())
            s.Guard([&] { s.handler_.EndPrefixMapping(prefix ? UTF8to16(prefix) : UString()); });
    }

    AbstractParseHandler& handler_;
    bool namespaceAware_;
    HardenedExpatParser parser_;
    std::string text_;
    std::size_t depth_ = 0;
};

} // namespace

ExpatDocParser::ExpatDocParser(std::unique_ptr<AbstractParseHandler> handler, bool namespaceAware)
    : handler_(std::move(handler)), namespaceAware_(namespaceAware)
{
}

ExpatDocParser::~ExpatDocParser() = default;

void ExpatDocParser::Fail(std::string text, std::size_t line)
{
    errorText_ = std::move(text);
    errorLine_ = line;
}

int ExpatDocParser::Parse(const UString& fullPath)
{
    Fail({}, 0);
    // Non-blocking open so a FIFO cannot stall us; only regular files are documents.
    detail::UniqueFd fd(::open(UTF16to8(fullPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Fail(fd.get() < 0 ? std::strerror(errno) : "not a regular file", 0);
        return kParseUnreadable;
    }

    Session session(*handler_, namespaceAware_);
    session.Begin();
    const auto wanted = static_cast<std::size_t>(info.st_size) + 1;
    std::string buffer(std::clamp<std::size_t>(wanted, 4096, kPiece), '\0');
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(std::strerror(errno), 0);
            return kParseUnreadable;
        }
        const bool last = n == 0;
        if (!session.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), last)) {
            std::string text;
            std::size_t line = 0;
            const int result = session.Failure(text, line);
            Fail(std::move(text), line);
            return result;
        }
        if (last)
            return kParseOK;
    }
}

int ExpatDocParser::ParseBytes(std::string_view document)
{
    Fail({}, 0);
    Session session(*handler_, namespaceAware_);
    const auto failed = [&] {
        std::string text;
        std::size_t line = 0;
        const int result = session.Failure(text, line);
        Fail(std::move(text), line);
        return result;
    };
    session.Begin();
    // expat takes int lengths: feed big documents in pieces.
    while (document.size() > kPiece) {
        if (!session.Feed(document.substr(0, kPiece), false))
            return failed();
        document.remove_prefix(kPiece);
    }
    return session.Feed(document, true) ? kParseOK : failed();
}

} // namespace zorcore::xml
