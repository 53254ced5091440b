#pragma once

#include "KestrowanApi.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// The loader behind every detail page that shows one object of the service: one
// GET when the object is complete, again only on `reload`, and only the latest
// request's result counts. `kind` names the registered detail kind that gives the
// request path for `identifier` and builds the page content from the reply.
class RemoteView : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(kestrowan::KestrowanApi *api READ api WRITE setApi NOTIFY inputsChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY inputsChanged)

    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QVariant content READ content NOTIFY stateChanged)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    explicit RemoteView(QObject *parent = nullptr);
    ~RemoteView() override;

    KestrowanApi *api() const { return m_api; }
    void setApi(KestrowanApi *api);
    const QString &kind() const { return m_kind; }
    void setKind(const QString &kind);
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);

    Status status() const { return m_status; }
    const QString &errorMessage() const { return m_errorMessage; }
    // The page content built from the latest successful reply; null otherwise.
    const QVariant &content() const { return m_content; }

    // Starts the request again; whatever the earlier one brings is ignored.
    Q_INVOKABLE void reload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void stateChanged();

private:
    QCoro::Task<> run();

    QPointer<KestrowanApi> m_api;
    QString m_kind;
    QString m_identifier;
    Status m_status = Status::Loading;
    QString m_errorMessage;
    QVariant m_content;
    quint64 m_generation = 0;
};

} // namespace kestrowan
