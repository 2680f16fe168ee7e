#include "ExpatDocParser.h"

#include <expat.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace zorcore::xml {

namespace {

// Splits "uri<sep>local" in namespace mode; cannot occur in names or (since expat 2.4.5) URIs.
constexpr XML_Char kNamespaceSeparator = '\x1F';
// expat 2.5 rescans a token that spans pieces from its start with every new piece, so small
// pieces make one huge token quadratic: feed big pieces, and small files in one go.
constexpr std::size_t kPiece = 16 * 1024 * 1024;

// The state of one document: the expat parser and what the callbacks have seen.
class Session {
public:
    Session(AbstractParseHandler& handler, bool namespaceAware)
        : handler_(handler), namespaceAware_(namespaceAware),
          parser_(namespaceAware ? XML_ParserCreateNS(nullptr, kNamespaceSeparator) : XML_ParserCreate(nullptr))
    {
        if (!parser_)
            throw std::bad_alloc();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Session::OnStart, &Session::OnEnd);
        XML_SetCharacterDataHandler(parser_, &Session::OnText);
        XML_SetCommentHandler(parser_, &Session::OnComment);
        XML_SetCdataSectionHandler(parser_, &Session::OnStartCdata, &Session::OnEndCdata);
        if (namespaceAware)
            XML_SetNamespaceDeclHandler(parser_, &Session::OnStartNamespace, &Session::OnEndNamespace);
        // No entity is ever resolved by us: declaring one fails the document, which rules out
        // expansion bombs and external entities naming local files. With no external entity
        // handler and parameter entities off, expat itself never opens anything.
        XML_SetEntityDeclHandler(parser_, &Session::OnEntityDecl);
        XML_SetSkippedEntityHandler(parser_, &Session::OnSkippedEntity);
        // With an external subset (never read) or a parameter entity reference, expat drops an
        // unresolved entity reference inside an attribute value without a word, so the value
        // would arrive silently incomplete: such documents are refused as a whole.
        XML_SetStartDoctypeDeclHandler(parser_, &Session::OnStartDoctype);
        XML_SetNotStandaloneHandler(parser_, &Session::OnNotStandalone);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Session() { XML_ParserFree(parser_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Begin()
    {
        handler_.StartDocument();
    }

    // False once the document has failed.
    bool Feed(std::string_view bytes, bool isFinal)
    {
        if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), isFinal ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK)
            return false;
        if (isFinal) {
            FlushText();
            if (stopped_)
                return false;
            Guard([&] { handler_.EndDocument(); });
            return !stopped_;
        }
        return true;
    }

    // After a failed Feed: rethrows the handler's exception, or returns the result code.
    int Failure(std::string& text, std::size_t& line)
    {
        if (handlerError_)
            std::rethrow_exception(handlerError_);
        line = XML_GetCurrentLineNumber(parser_);
        if (result_ != kParseOK) {
            text = reason_;
            return result_;
        }
        text = XML_ErrorString(XML_GetErrorCode(parser_));
        return kParseMalformed;
    }

private:
    static Session& Of(void* data) { return *static_cast<Session*>(data); }

    template <class F>
    void Guard(F&& f)
    {
        try {
            f();
        } catch (...) {
            handlerError_ = std::current_exception();
            Stop(kParseOK, {});
        }
    }

    void Stop(int result, const char* reason)
    {
        if (stopped_)
            return;
        stopped_ = true;
        result_ = result;
        reason_ = reason ? reason : "";
        XML_StopParser(parser_, XML_FALSE);
    }

    void FlushText()
    {
        if (text_.empty() || stopped_)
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
        if (s.stopped_)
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
        if (s.stopped_)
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
        if (!s.stopped_)
            s.text_.append(text, static_cast<std::size_t>(length));
    }

    static void XMLCALL OnComment(void* data, const XML_Char* text)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.stopped_)
            s.Guard([&] { s.handler_.Comment(UTF8to16(text)); });
    }

    static void XMLCALL OnStartCdata(void* data)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.stopped_)
            s.Guard([&] { s.handler_.StartCDATA(); });
    }

    static void XMLCALL OnEndCdata(void* data)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.stopped_)
            s.Guard([&] { s.handler_.EndCDATA(); });
    }

    static void XMLCALL OnStartNamespace(void* data, const XML_Char* prefix, const XML_Char* uri)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.stopped_)
            s.Guard([&] {
                s.handler_.StartPrefixMapping(prefix ? UTF8to16(prefix) : UString(), uri ? UTF8to16(uri) : UString());
            });
    }

    static void XMLCALL OnEndNamespace(void* data, const XML_Char* prefix)
    {
        Session& s = Of(data);
        s.FlushText();
        if (!s.stopped_)
            s.Guard([&] { s.handler_.EndPrefixMapping(prefix ? UTF8to16(prefix) : UString()); });
    }

    static void XMLCALL OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                     const XML_Char*, const XML_Char*, const XML_Char*)
    {
        Of(data).Stop(kParseForbiddenEntity, "entity declarations are not accepted");
    }

    static void XMLCALL OnSkippedEntity(void* data, const XML_Char*, int)
    {
        // An entity we would have to fetch to know: the text would be incomplete.
        Of(data).Stop(kParseForbiddenEntity, "reference to an unresolved entity");
    }

    static void XMLCALL OnStartDoctype(void* data, const XML_Char*, const XML_Char* systemID, const XML_Char*, int)
    {
        if (systemID)
            Of(data).Stop(kParseForbiddenEntity, "documents that depend on external declarations are not accepted");
    }

    static int XMLCALL OnNotStandalone(void* data)
    {
        Of(data).Stop(kParseForbiddenEntity, "documents that depend on external declarations are not accepted");
        return XML_STATUS_ERROR;
    }

    AbstractParseHandler& handler_;
    bool namespaceAware_;
    XML_Parser parser_;
    std::string text_;
    std::size_t depth_ = 0;
    bool stopped_ = false;
    int result_ = kParseOK;
    std::string reason_;
    std::exception_ptr handlerError_;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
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
    FileDescriptor fd(::open(UTF16to8(fullPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
