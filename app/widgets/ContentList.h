#pragma once

#include "JsonValues.h"
#include "KestrowanApi.h"
#include "QueryMap.h"
#include "Row.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrowan {

// The offset of the page after `reply`: its "page" → "nextOffset" truncated toward
// zero, only when "page" → "hasMore" is exactly true; none otherwise.
std::optional<qint64> nextOffsetOf(const Json &reply);

// A query as QML passes it to ContentList: [[key, value], …] in order.
QVariantList queryVariant(const QueryMap &query);

// The paged, searchable list behind every catalogue screen: asks one endpoint
// for pages of 30 items, keeps the items and their rows (the model), and applies
// only the latest of overlapping loads. The first load starts when the object is
// complete; later changes of its inputs never reload it.
class ContentList : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // Inputs, fixed for the list's life.
    Q_PROPERTY(kestrowan::KestrowanApi *api READ api WRITE setApi NOTIFY inputsChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY inputsChanged)
    Q_PROPERTY(QString itemsKey READ itemsKey WRITE setItemsKey NOTIFY inputsChanged)
    // [[key, value], …] in the order the parameters are sent.
    Q_PROPERTY(QVariantList query READ queryVariant WRITE setQueryVariant NOTIFY inputsChanged)
    Q_PROPERTY(QString searchKey READ searchKey WRITE setSearchKey NOTIFY inputsChanged)
    Q_PROPERTY(QString searchHint READ searchHint WRITE setSearchHint NOTIFY inputsChanged)
    Q_PROPERTY(QString rowKind READ rowKindName WRITE setRowKind NOTIFY inputsChanged)
    Q_PROPERTY(bool searchable READ searchable NOTIFY inputsChanged)

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

    // What the view shows below the tool row.
    Q_PROPERTY(bool showsCentralProgress READ showsCentralProgress NOTIFY stateChanged)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY stateChanged)
    Q_PROPERTY(bool showsBottomProgress READ showsBottomProgress NOTIFY stateChanged)
    Q_PROPERTY(bool showsLoadMore READ showsLoadMore NOTIFY stateChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        LeadingRole,
        TrailingRole,
        TappableRole,
        DestinationRole,
        LinkRole,
        DisplayLeadingRole,
        TrailingTextRole,
        SheetRole,
    };

    static constexpr int pageSize = 30;

    explicit ContentList(QObject *parent = nullptr);
    ~ContentList() override;

    KestrowanApi *api() const { return m_api; }
    void setApi(KestrowanApi *api);
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QString &itemsKey() const { return m_itemsKey; }
    void setItemsKey(const QString &key);
    const QueryMap &query() const { return m_query; }
    void setQuery(const QueryMap &query);
    QVariantList queryVariant() const;
    void setQueryVariant(const QVariantList &query);
    const QString &searchKey() const { return m_searchKey; }
    void setSearchKey(const QString &key);
    const QString &searchHint() const { return m_searchHint; }
    void setSearchHint(const QString &hint);
    const QString &rowKindName() const { return m_rowKind; }
    void setRowKind(const QString &name);
    bool searchable() const { return !m_searchKey.isEmpty(); }

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    bool loading() const { return m_loading; }
    bool hasError() const { return m_error.has_value(); }
    QString errorMessage() const { return m_error.value_or(QString()); }
    std::optional<qint64> nextOffset() const { return m_nextOffset; }
    bool hasNextPage() const { return m_nextOffset.has_value(); }
    int count() const { return int(m_rows.size()); }
    const JsonList &items() const { return m_items; }
    const Row &row(int index) const { return m_rows.at(index); }

    bool showsCentralProgress() const { return m_loading && m_items.empty(); }
    bool showsEmptyText() const { return !m_loading && !m_error && m_items.empty(); }
    bool showsBottomProgress() const { return m_loading && !m_items.empty(); }
    bool showsLoadMore() const { return !m_loading && m_nextOffset.has_value(); }

    // Starts afresh from the first page (`more` false) or appends the page at the
    // next offset. Never throws; only the latest load changes the state.
    Q_INVOKABLE void load(bool more = false);
    // The error panel's retry: the next page again when rows are shown, else afresh.
    Q_INVOKABLE void retry();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void searchTextChanged();
    void stateChanged();

private:
    QCoro::Task<> run(bool more);
    QueryMap requestQuery(bool more) const;
    // Appends the rows of a page read off the interface thread.
    void applyPage(JsonList items, QList<Row> rows, std::optional<qint64> next);

    QPointer<KestrowanApi> m_api;
    QString m_path;
    QString m_itemsKey;
    QueryMap m_query;
    QString m_searchKey;
    QString m_searchHint;
    QString m_rowKind;

    QString m_searchText;
    // The trimmed search text of the latest fresh load: the search the rows belong to.
    QString m_appliedSearch;
    JsonList m_items;
    QList<Row> m_rows;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_nextOffset;
    quint64 m_generation = 0;
};

} // namespace kestrowan
