/*
 * Keeps name-to-entry tables for row kinds, detail kinds and screens, built from shared templates.
 * Registration fills a table once per name; later lookups read it, throwing for unknown kinds but
 * returning an empty address for unknown screens.
 */
#include "ScreenRegistry.h"

#include <QHash>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

template<typename T>
QHash<QString, T> &table()
{
    // Created on first use, so initialisers in other source files can register in whatever order
    // they run. Each entry type has its own table, so a row kind and a detail kind may share a
    // name.
    static QHash<QString, T> entries;
    return entries;
}

template<typename T>
bool add(const QString &name, T entry)
{
    auto &entries = table<T>();
    // Thrown from a namespace-scope initialiser, this ends the program before main().
    if (entries.contains(name))
        throw std::logic_error("registered twice: " + name.toStdString());
    entries.insert(name, std::move(entry));
    return true;
}

template<typename T>
const T &find(const QString &name, const char *what)
{
    const auto &entries = table<T>();
    const auto it = entries.constFind(name);
    if (it == entries.constEnd())
        throw std::invalid_argument(std::string("unknown ") + what + ": " + name.toStdString());
    // The reference points into the hash; a later registration may move entries, so copy what must
    // outlive one.
    return *it;
}

} // namespace

bool registerRowKind(const QString &name, RowKind kind)
{
    return add(name, std::move(kind));
}

bool registerDetailKind(const QString &name, DetailKind kind)
{
    return add(name, std::move(kind));
}

bool registerScreen(const QString &name, const QString &page)
{
    return add(name, page);
}

const RowKind &rowKind(const QString &name)
{
    return find<RowKind>(name, "row kind");
}

const DetailKind &detailKind(const QString &name)
{
    return find<DetailKind>(name, "detail kind");
}

QUrl screenUrl(const QString &name)
{
    const auto &screens = table<QString>();
    const auto it = screens.constFind(name);
    if (it == screens.constEnd())
        return {};
    // The page "races/RaceDetail.qml" gives "qrc:/qt/qml/Kestrowan/races/RaceDetail.qml".
    return QUrl(u"qrc:/qt/qml/Kestrowan/"_s + *it);
}

} // namespace kestrowan
