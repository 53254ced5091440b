#pragma once

#include <QtGlobal>

#include <cstddef>

// The bounds on what a reply may be. A reply is outside input: a broken or
// hostile server must not be able to grow this process without limit or to
// make it recurse itself to death. A reply past a bound gets the
// unexpected-reply message, like any other body that makes no sense.
namespace kestrowan::replyLimits {

// The most bytes of body the client reads. The largest pages the service sends
// (a season archive with every year and table, a result page of 30 rows with
// their cells, a race page with its description) are tens of kilobytes; the
// demo service's largest is under 20 KiB. 8 MiB leaves two orders of magnitude
// for growth and still keeps the buffer, and the parsed values built from it,
// to a size that a desktop can hold without notice.
inline constexpr qint64 maxBodyBytes = 8 * 1024 * 1024;

// The deepest nesting of arrays and objects a body may have. Real replies nest
// at most about ten levels (the racer catalogue's layout document, the deepest).
// nlohmann's parser itself does not recurse, but copying, comparing, printing
// and the text form of a value do, one stack frame per level: a body nested a
// hundred thousand deep overflows the stack long after it was parsed. With this
// bound every later walk over a reply value is at most this deep.
inline constexpr int maxNesting = 256;

// The most bytes one connection to the service may bring while a reply's status
// line and headers are awaited. They are a few hundred bytes; what else may come
// meanwhile is the body of another request on that connection, at most the body
// cap held back by the read-ahead plus what the kernel's socket buffer holds (a
// few megabytes). Past this the connections are ended: QNAM keeps a status line
// and headers whole, without a bound of its own, and over TLS it reads them at
// tens of megabytes a second.
inline constexpr qint64 maxHeaderFloodBytes = 3 * maxBodyBytes;

// The most keys one object may have. The widest objects the service sends (a
// race with its fields, a result with its cells) have a few dozen; 10,000 leaves
// room for an object keyed by identifiers. An object is searched key by key, so
// this also bounds what one lookup of a key may cost.
inline constexpr std::size_t maxObjectKeys = 10'000;

// The most elements one list may have. The longest real lists are a race's
// protocol (a mass start has a few thousand finishers) and the participants of
// a race; pages of the catalogues hold 30. Past this, the items alone (a row, a
// model entry and later a delegate each) would grow a page of a reply at the
// cap to gigabytes: 7.8 MB of empty objects made the process 2 GB.
inline constexpr std::size_t maxListItems = 10'000;

// The longest text, in UTF-16 units, and the most lines that one text item is
// given from a reply (textForm). Qt Quick lays a text out whole, and a long
// word it cannot break costs it far more than its length: a word of 100,000
// characters held the window 0.4 s, one of a million 31 s; one of 10,000 lays
// out within a frame. A real title, name or paragraph is a few hundred
// characters and a few lines; a race description comes as blocks, each a text
// of its own.
inline constexpr qsizetype maxTextLength = 10'000;
inline constexpr int maxTextLines = 100;

} // namespace kestrowan::replyLimits
