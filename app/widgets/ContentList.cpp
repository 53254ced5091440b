#include "ContentList.h"

#include "ApiException.h"
#include "ErrorMessage.h"
#include "KestrowanApi.h"
#include "ScreenRegistry.h"
#include "ServiceContract.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <memory>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// One page as read from a reply: its items, their rows and the next offset, or
// why the reply is no page.
struct PageRead {
    JsonList items;
    QList<Row> rows;
    std::optional<qint64> next;
    std::exception_ptr failure;
};

// Runs on a worker: the rows of a page at the bounds of a reply take long enough
// to build that the window would notice, and so would the destruction of the
// reply, which it takes by value and lets go of there. Lets nothing escape.
// Shared, because a QFuture hands out copies of its result.
std::shared_ptr<PageRead> readPage(Json reply, const RowKind *kind, std::string itemsKey)
{
    auto page = std::make_shared<PageRead>();
    try {
        if (!kind->reader && !field(reply, itemsKey).is_array())
            throw ApiException(u"Сервер вернул неподдерживаемый формат списка."_s);
        page->next = nextOffsetOf(reply);
        page->items = kind->reader ? kind->reader(reply) : records(field(reply, itemsKey));
        page->rows.reserve(qsizetype(page->items.size()));
        for (const Json &item : page->items)
            page->rows.append(kind->row(item));
    } catch (...) {
        page->failure = std::current_exception();
    }
    return page;
}

} // namespace

std::optional<qint64> nextOffsetOf(const Json &reply)
{
    const Json page = object(field(reply, contract::page::key));
    const Json &hasMore = field(page, contract::page::hasMore);
    if (!hasMore.is_boolean() || !hasMore.get<bool>())
        return std::nullopt;
    const Json &next = field(page, contract::page::nextOffset);
    // The JSON library counts unsigned numbers as integers too, so they are excluded here and get
    // their own range check below.
    if (next.is_number_integer() && !next.is_number_unsigned())
        return next.get<qint64>();
    if (next.is_number_unsigned()) {
        const auto value = next.get<quint64>();
        if (value > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (next.is_number_float()) {
        // Truncation turns 59.9 into 59. The bound lies just under 2^63 (about 9.22e18), because
        // converting a larger double to qint64 is undefined.
        const double value = std::trunc(next.get<double>());
        // Beyond the integers an offset can be, the reply names no page.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return std::nullopt;
        return qint64(value);
    }
    return std::nullopt;
}

ContentList::ContentList(QObject *parent)
    : QAbstractListModel(parent)
    , m_searchHint(u"Найти"_s)
{
}

ContentList::~ContentList()
{
    // A reply still in flight finds a newer generation (and a dead object).
    ++m_generation;
}

void ContentList::setApi(KestrowanApi *api)
{
    m_api = api;
    emit inputsChanged();
}

void ContentList::setPath(const QString &path)
{
    m_path = path;
    emit inputsChanged();
}

void ContentList::setItemsKey(const QString &key)
{
    m_itemsKey = key;
    emit inputsChanged();
}

void ContentList::setQuery(const QueryMap &query)
{
    m_query = query;
    emit inputsChanged();
}

QVariantList queryVariant(const QueryMap &query)
{
    QVariantList entries;
    // The inner list is wrapped in a QVariant so that it stays one nested entry; appended as a
    // plain list, its key and value would be spliced in separately.
    for (const auto &[key, value] : query)
        entries.append(QVariant(QVariantList{key, value}));
    return entries;
}

QVariantList ContentList::queryVariant() const
{
    // The qualification is needed: inside the class the plain name finds this member, not the free
    // function.
    return kestrowan::queryVariant(m_query);
}

void ContentList::setQueryVariant(const QVariantList &query)
{
    QueryMap map;
    for (const QVariant &entry : query) {
        const QVariantList pair = entry.toList();
        // A malformed entry is dropped by itself; the remaining pairs still take effect.
        if (pair.size() != 2) {
            qWarning("ContentList: a query entry is a [key, value] pair; ignored");
            continue;
        }
        map.set(pair.at(0).toString(), pair.at(1).toString());
    }
    setQuery(map);
}

void ContentList::setSearchKey(const QString &key)
{
    m_searchKey = key;
    emit inputsChanged();
}

void ContentList::setSearchHint(const QString &hint)
{
    m_searchHint = hint;
    emit inputsChanged();
}

void ContentList::setRowKind(const QString &name)
{
    m_rowKind = name;
    emit inputsChanged();
}

void ContentList::setSearchText(const QString &text)
{
    // Setting the same text emits nothing, which keeps a two-way binding with a text field from
    // looping. A new text does not start a load either.
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void ContentList::componentComplete()
{
    // The QML engine calls this once the object's initial properties are set, so the first request
    // sees its path, query and row kind.
    load(false);
}

void ContentList::load(bool more)
{
    // Runs on by itself; the generation number decides whether its end counts.
    run(more);
}

void ContentList::retry()
{
    // A failed append leaves m_nextOffset alone, so the same page is asked for again. A failed
    // fresh load has already cleared the items and therefore starts over.
    load(!m_items.empty());
}

QueryMap ContentList::requestQuery(bool more) const
{
    QueryMap query = m_query;
    query.set(QLatin1String(contract::query::limit), QString::number(pageSize));
    query.set(QLatin1String(contract::query::offset), more ? QString::number(m_nextOffset.value_or(0)) : u"0"_s);
    if (!m_searchKey.isEmpty()) {
        // A next page continues the search whose rows are shown, whatever the
        // field holds by now; only a fresh load takes the field's text.
        const QString search = more ? m_appliedSearch : m_searchText.trimmed();
        if (!search.isEmpty())
            query.set(m_searchKey, search);
    }
    return query;
}

QCoro::Task<> ContentList::run(bool more)
{
    const quint64 number = ++m_generation;
    QPointer<ContentList> self(this);
    const auto current = [&self, number] { return self && self->m_generation == number; };

    m_loading = true;
    m_error.reset();
    if (!more) {
        beginResetModel();
        m_items.clear();
        m_rows.clear();
        m_nextOffset.reset();
        endResetModel();
    }
    emit stateChanged();

    std::exception_ptr failure;
    try {
        if (!m_api)
            throw std::invalid_argument("ContentList has no service client");
        const QueryMap query = requestQuery(more);
        if (!more)
            m_appliedSearch = m_searchText.trimmed();
        Json reply = co_await m_api->get(m_path, query);
        if (!current())
            co_return;
        // The registry's kinds live as long as the program.
        const RowKind &kind = rowKind(m_rowKind);
        // (The future is a named local: g++ 12 destroys a temporary lambda
        // inside a co_await expression twice.)
        QFuture<std::shared_ptr<PageRead>> reading =
            QtConcurrent::run(readPage, std::move(reply), &kind, m_itemsKey.toStdString());
        const std::shared_ptr<PageRead> page = co_await reading;
        if (!current())
            co_return;
        if (page->failure)
            std::rethrow_exception(page->failure);
        self->applyPage(std::move(page->items), std::move(page->rows), page->next);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure)
        self->m_error = kestrowan::errorMessage(failure);
    self->m_loading = false;
    emit self->stateChanged();
}

void ContentList::applyPage(JsonList items, QList<Row> rows, std::optional<qint64> next)
{
    if (!rows.isEmpty()) {
        beginInsertRows({}, count(), count() + int(rows.size()) - 1);
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        m_rows.append(std::move(rows));
        endInsertRows();
    }
    m_nextOffset = next;
}

int ContentList::rowCount(const QModelIndex &parent) const
{
    // The list is flat: an existing row has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ContentList::data(const QModelIndex &index, int role) const
{
    // Rejects foreign, invalid or out-of-range indexes, so the row lookup below stays within
    // m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case LeadingRole:
        return row.leading;
    case TrailingRole:
        return trailingName(row.trailing);
    case TappableRole:
        return row.tappable();
    case DestinationRole:
        return row.destination ? QVariant(toVariant(*row.destination)) : QVariant();
    case LinkRole:
        return row.link ? QVariant(*row.link) : QVariant();
    case DisplayLeadingRole:
        return row.displayLeading;
    case TrailingTextRole:
        return row.trailingText;
    case SheetRole:
        return row.sheet ? QVariant(toVariant(*row.sheet)) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentList::roleNames() const
{
    return {
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {LeadingRole, "leading"},
        {TrailingRole, "trailing"},
        {TappableRole, "tappable"},
        {DestinationRole, "destination"},
        {LinkRole, "link"},
        {DisplayLeadingRole, "displayLeading"},
        {TrailingTextRole, "trailingText"},
        {SheetRole, "sheet"},
    };
}

} // namespace kestrowan
