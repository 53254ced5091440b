#pragma once

// What the XML readers (GPX, TCX) share: the strict UTF-8 check, expat set up
// with its bounds, the document fed in pieces, and the Russian messages for a
// document that is not UTF-8 or not well-formed XML.

// The system's expat is built with DTD support (and so with its protection
// against entity-expansion bombs), but its header declares the functions that
// tune that protection only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <span>
#include <string_view>

namespace kestrowan {

// Expat keeps a record per open element, so nesting beyond this many levels
// is refused before it can eat memory; real files nest a dozen levels.
inline constexpr int maxXmlDepth = 100'000;
struct XmlParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using XmlParser = std::unique_ptr<XML_ParserStruct, XmlParserDeleter>;

// Checks the whole document as strict UTF-8 (throwing FormatError with the
// first fault's line and column) and makes a parser for it: UTF-8 whatever
// the XML declaration says, no namespace processing, entity expansion bounded.
XmlParser openXmlDocument(std::span<const std::byte> bytes);

// Feeds the whole document to the parser; false when expat stopped.
bool feedXml(XML_Parser parser, std::span<const std::byte> bytes);

// Throws what a stopped parse means: std::bad_alloc when expat ran out of
// memory, else FormatError with the line and column and what was wrong
// (nesting deeper than maxXmlDepth when `tooDeep`).
[[noreturn]] void throwXmlError(XML_Parser parser, bool tooDeep);

// The part of a name after its namespace prefix; namespaces themselves are
// never examined.
std::string_view xmlLocalName(const XML_Char *name);

// Expat's callbacks for a reader `Derived` that has start(name, attributes),
// end() and text(text, length): registered on construction, nesting deeper
// than maxXmlDepth stops the parser before `Derived` sees it. Exceptions
// (memory running out) must not unwind through expat's C frames: they stop
// the parser and are thrown again by rethrowFailure once it has returned.
template <typename Derived>
class XmlHandler {
public:
    explicit XmlHandler(XML_Parser parser) : _parser(parser)
    {
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &XmlHandler::onStart, &XmlHandler::onEnd);
    }
    XmlHandler(const XmlHandler &) = delete;
    XmlHandler &operator=(const XmlHandler &) = delete;

    void rethrowFailure() const
    {
        if (_failure)
            std::rethrow_exception(_failure);
    }
    bool tooDeep() const { return _tooDeep; }

protected:
    ~XmlHandler() = default;

    // The nesting of the element being started or ended (the root is 1).
    int depth() const { return _depth; }
    // Turns the text callback on or off.
    void readText(bool on) { XML_SetCharacterDataHandler(_parser, on ? &XmlHandler::onText : nullptr); }

private:
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        static_cast<XmlHandler *>(self)->guarded([&](XmlHandler &h) {
            if (++h._depth > maxXmlDepth) {
                h._tooDeep = true;
                XML_StopParser(h._parser, XML_FALSE);
                return;
            }
            static_cast<Derived &>(h).start(name, attributes);
        });
    }
    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        static_cast<XmlHandler *>(self)->guarded([](XmlHandler &h) {
            --h._depth;
            static_cast<Derived &>(h).end();
        });
    }
    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        static_cast<XmlHandler *>(self)->guarded(
            [&](XmlHandler &h) { static_cast<Derived &>(h).text(text, static_cast<std::size_t>(length)); });
    }

    template <typename F>
    void guarded(F &&f)
    {
        if (_failure)
            return;
        try {
            f(*this);
        } catch (...) {
            _failure = std::current_exception();
            XML_StopParser(_parser, XML_FALSE);
        }
    }

    XML_Parser _parser;
    std::exception_ptr _failure;
    int _depth = 0;
    bool _tooDeep = false;
};

} // namespace kestrowan
