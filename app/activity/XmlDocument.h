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
#include <memory>
#include <span>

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

} // namespace kestrowan
