#pragma once

#include "JsonValues.h"
#include "KestrowanApi.h"
#include "Row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrowan {

// The account screen's state and its waits: sign-in by e-mail code, the signed-in
// user's profile and registrations, and sign-out. Every action that sends a
// request runs through `act`, which lets one run at a time; state changes after a
// wait happen only while this object still exists. The stored session is restored
// once, when the object is complete (the shell creates the screen the first time
// the section is opened).
class AccountPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(kestrowan::KestrowanApi *api READ api WRITE setApi NOTIFY apiChanged)

    // The two editable texts of the form.
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY emailTextChanged)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)

    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY stateChanged)
    Q_PROPERTY(QString sentEmail READ sentEmailText NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY stateChanged)
    // Signed in at the service (a session is held) but the profile did not load:
    // the form then offers to load it again rather than a new code.
    Q_PROPERTY(bool profilePending READ profilePending NOTIFY stateChanged)
    // The failure shown is that of a next page: the page shows it beside the
    // "ЗАГРУЗИТЬ ЕЩЁ" button, where the user is looking, instead of at the top.
    Q_PROPERTY(bool nextPageFailed READ nextPageFailed NOTIFY stateChanged)

    // What the signed-in face shows, built from the profile and the registrations.
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(bool hasProfilePage READ hasProfilePage NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap profileDestination READ profileDestinationVariant NOTIFY stateChanged)
    Q_PROPERTY(QVariantList registrationRows READ registrationRows NOTIFY registrationsChanged)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY stateChanged)

public:
    // The actions that run under the busy guard.
    enum class Action { SendCode, Verify, Refresh, LoadMore, SignOut };
    Q_ENUM(Action)

    static constexpr int pageSize = 30;

    explicit AccountPageState(QObject *parent = nullptr);
    ~AccountPageState() override;

    KestrowanApi *api() const { return m_api; }
    void setApi(KestrowanApi *api);

    const QString &emailText() const { return m_emailText; }
    void setEmailText(const QString &text);
    const QString &codeText() const { return m_codeText; }
    void setCodeText(const QString &text);

    bool ready() const { return m_ready; }
    bool busy() const { return m_busy; }
    bool codeSent() const { return m_codeSent; }
    const std::optional<QString> &sentEmail() const { return m_sentEmail; }
    QString sentEmailText() const { return m_sentEmail.value_or(QString()); }
    bool signedIn() const { return m_user.has_value(); }
    const std::optional<Json> &user() const { return m_user; }
    bool hasError() const { return m_error.has_value(); }
    QString errorMessage() const { return m_error.value_or(QString()); }
    const JsonList &registrations() const { return m_registrations; }
    std::optional<qint64> nextOffset() const { return m_nextOffset; }
    bool hasNextPage() const { return m_nextOffset.has_value(); }
    bool nextPageFailed() const { return m_error && m_failedAction == Action::LoadMore; }
    bool profilePending() const { return m_profilePending; }

    QString title() const;
    QString subtitle() const;
    bool hasProfilePage() const;
    std::optional<Destination> profileDestination() const;
    QVariantMap profileDestinationVariant() const;
    QVariantList registrationRows() const;
    bool showsEmptyText() const { return !m_busy && !m_error && m_registrations.empty(); }

    // Starts `action` under the busy guard; false (and nothing happens) while
    // another action runs.
    Q_INVOKABLE bool act(kestrowan::AccountPageState::Action action);
    // The sign-in form's main action: loads the profile again with the session
    // held when only the profile is missing (posting the used code again would
    // fail, and a new code would open a second session), else verifies the code
    // once one has been sent, else sends one.
    Q_INVOKABLE bool submit();
    // Back to the address step: the code field is emptied, the address kept.
    Q_INVOKABLE void changeAddress();
    // Loads the stored session and, when there is one, the account; `ready` at the
    // end either way. Runs outside the busy guard.
    Q_INVOKABLE void restore();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void apiChanged();
    void emailTextChanged();
    void codeTextChanged();
    void stateChanged();
    // The list of registrations changed (apart from it the rows are kept, so that
    // a busy state does not rebuild them).
    void registrationsChanged();
    // A code has just been sent: the form now waits for it.
    void codeRequested();

private:
    QCoro::Task<> runAct(Action action);
    QCoro::Task<> runRestore();
    QCoro::Task<> sendCode();
    QCoro::Task<> verify();
    QCoro::Task<> refresh(bool more);
    QCoro::Task<> signOut();
    KestrowanApi &client() const;
    void takeSessionState();

    QPointer<KestrowanApi> m_api;
    QString m_emailText;
    QString m_codeText;
    bool m_ready = false;
    bool m_busy = false;
    bool m_codeSent = false;
    std::optional<QString> m_sentEmail;
    std::optional<Json> m_user;
    std::optional<QString> m_error;
    std::optional<Action> m_failedAction; // the action whose failure `m_error` is
    JsonList m_registrations;
    QList<Row> m_rows;
    std::optional<qint64> m_nextOffset;
    bool m_restoreStarted = false;
    // Taken when an action or the restore ends, so that it does not flicker
    // while one runs (a verify holds a session before its profile has come).
    bool m_profilePending = false;
};

} // namespace kestrowan
