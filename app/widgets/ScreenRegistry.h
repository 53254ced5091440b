#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace kestrowan {

// Each screen area registers its own row builders, detail contents and detail
// pages here, so the shared list and loader views are driven by a name from QML
// and a new screen needs no change to the shared views.

using RowBuilder = std::function<Row(const Json &item)>;
// Reads a whole page reply into its items; may throw ApiException for a reply of
// the wrong shape.
using RowsReader = std::function<JsonList(const Json &reply)>;

struct RowKind {
    RowBuilder row;
    RowsReader reader; // empty: the items are the array under the list's items key
};

// The request path of one detail object, and the page content built from its
// reply (the identifier is the one the page was opened with).
struct DetailKind {
    std::function<QString(const QString &identifier)> path;
    std::function<QVariant(const Json &reply, const QString &identifier)> content;
};

// Registration returns true, so an area can register from a namespace-scope
// initialiser. A name registered twice is a fault of the build.
bool registerRowKind(const QString &name, RowKind kind);
bool registerDetailKind(const QString &name, DetailKind kind);
// `page` is the page's QML file inside the app's module, e.g. "races/RaceDetail.qml".
bool registerScreen(const QString &name, const QString &page);

// Throw std::invalid_argument for an unknown name (a fault of the calling screen).
const RowKind &rowKind(const QString &name);
const DetailKind &detailKind(const QString &name);
// An empty address for a screen that is not (yet) part of the program.
QUrl screenUrl(const QString &name);

} // namespace kestrowan
