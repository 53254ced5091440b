/*
 * Runs the account page's sign-in, loading and sign-out as coroutines over the service client. act
 * sets m_busy and starts runAct, which awaits one step, turns an exception from it into m_error
 * and clears m_busy; runRestore handles the stored session in the same way but leaves m_busy
 * alone. The steps report failure by throwing. Since the page can be destroyed during a wait, each
 * coroutine holds a QPointer to it and tests that before touching a member again.
 */
#include "AccountPageState.h"

#include "AccountContent.h"
#include "ApiException.h"
#include "ErrorMessage.h"
#include "ServiceContract.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// Built outside the coroutines: g++ 12 mishandles braced initialiser lists in a
// coroutine's body.
Json startBody(const QString &email)
{
    return Json::object({{"email", email.toStdString()}});
}

Json verifyBody(const QString &email, const QString &code)
{
    return Json::object({{"email", email.toStdString()}, {"code", code.toStdString()}});
}

QueryMap registrationsQuery(qint64 offset)
{
    return {
        {QString::fromLatin1(contract::query::limit), QString::fromLatin1(contract::pageSize)},
        {QString::fromLatin1(contract::query::offset), QString::number(offset)},
    };
}

} // namespace

AccountPageState::AccountPageState(QObject *parent)
    : QObject(parent)
{
}

AccountPageState::~AccountPageState() = default;

void AccountPageState::setApi(KestrowanApi *api)
{
    // The client is not owned, and the pointer turns null when it is destroyed. It must be set
    // before restore runs, which happens once and fails without it.
    m_api = api;
    emit apiChanged();
}

void AccountPageState::setEmailText(const QString &text)
{
    if (text == m_emailText)
        return;
    m_emailText = text;
    emit emailTextChanged();
}

void AccountPageState::setCodeText(const QString &text)
{
    if (text == m_codeText)
        return;
    m_codeText = text;
    emit codeTextChanged();
}

QString AccountPageState::title() const
{
    return accountTitle(m_user.value_or(Json::object()));
}

QString AccountPageState::subtitle() const
{
    return accountSubtitle(m_user.value_or(Json::object()));
}

std::optional<Destination> AccountPageState::profileDestination() const
{
    // The member function hides the free one of the same name, hence the qualified call.
    return m_user ? kestrowan::profileDestination(*m_user) : std::nullopt;
}

bool AccountPageState::hasProfilePage() const
{
    return profileDestination().has_value();
}

QVariantMap AccountPageState::profileDestinationVariant() const
{
    const auto destination = profileDestination();
    return destination ? toVariant(*destination) : QVariantMap();
}

QVariantList AccountPageState::registrationRows() const
{
    QVariantList rows;
    rows.reserve(m_rows.size());
    for (const Row &row : m_rows)
        rows << toVariant(row);
    return rows;
}

void AccountPageState::componentComplete()
{
    restore();
}

KestrowanApi &AccountPageState::client() const
{
    if (!m_api)
        throw std::invalid_argument("AccountPageState has no service client");
    return *m_api;
}

bool AccountPageState::act(Action action)
{
    if (m_busy)
        return false;
    // m_busy is set before runAct because the coroutine starts at once and may finish within the
    // call: an address refused by checkedEmail clears m_busy again before act returns true.
    m_busy = true;
    m_error.reset();
    m_failedAction.reset();
    emit stateChanged();
    runAct(action);
    return true;
}

void AccountPageState::takeSessionState()
{
    m_profilePending = !m_user && m_api && m_api->hasSession();
}

bool AccountPageState::submit()
{
    if (profilePending())
        return act(Action::Refresh);
    return act(m_codeSent ? Action::Verify : Action::SendCode);
}

QCoro::Task<> AccountPageState::runAct(Action action)
{
    QPointer<AccountPageState> self(this);
    std::exception_ptr failure;
    try {
        switch (action) {
        case Action::SendCode:
            co_await sendCode();
            break;
        case Action::Verify:
            co_await verify();
            break;
        case Action::Refresh:
            co_await refresh(false);
            break;
        case Action::LoadMore:
            co_await refresh(true);
            break;
        case Action::SignOut:
            co_await signOut();
            break;
        }
    } catch (...) {
        // Kept for later, since m_error may be written only once the page is known to exist.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = kestrowan::errorMessage(failure);
        m_failedAction = action;
    }
    takeSessionState();
    m_busy = false;
    emit stateChanged();
}

void AccountPageState::changeAddress()
{
    // A sendCode still waiting would set m_codeSent again after this reset.
    if (m_busy)
        return;
    m_codeSent = false;
    m_sentEmail.reset();
    setCodeText({});
    emit stateChanged();
}

void AccountPageState::restore()
{
    // The stored session is read once per page, however often this is asked for.
    if (m_restoreStarted)
        return;
    m_restoreStarted = true;
    runRestore();
}

QCoro::Task<> AccountPageState::runRestore()
{
    QPointer<AccountPageState> self(this);
    std::exception_ptr failure;
    try {
        KestrowanApi &api = client();
        QPointer<KestrowanApi> guardedApi(&api);
        co_await api.restore();
        // The client can be destroyed during the wait as well, so it is tested before hasSession;
        // no session means no further request and no error.
        if (self && guardedApi && guardedApi->hasSession())
            co_await refresh(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_error = kestrowan::errorMessage(failure);
    takeSessionState();
    m_ready = true;
    emit stateChanged();
}

QCoro::Task<> AccountPageState::sendCode()
{
    QPointer<AccountPageState> self(this);
    // Throws before any request goes out. The local copy is what m_sentEmail records, even when
    // the field is edited during the wait.
    const QString email = checkedEmail(m_emailText);
    co_await client().post(QString::fromLatin1(contract::emailStartPath), startBody(email));
    if (!self)
        co_return;
    m_codeSent = true;
    m_sentEmail = email;
    emit stateChanged();
    // m_busy is still set here, so a handler that calls act gets false.
    emit codeRequested();
}

QCoro::Task<> AccountPageState::verify()
{
    QPointer<AccountPageState> self(this);
    const QString code = checkedCode(m_codeText);
    // The code belongs to the address it was sent to, whatever the field holds now.
    if (!m_sentEmail)
        throw std::logic_error("verify without a sent code");
    co_await client().post(QString::fromLatin1(contract::emailVerifyPath), verifyBody(*m_sentEmail, code));
    if (!self)
        co_return;
    // If the profile fails to load here, takeSessionState finds a session without a user, and the
    // next submit refreshes instead of posting the code again.
    co_await refresh(false);
    if (!self)
        co_return;
    setCodeText({});
}

QCoro::Task<> AccountPageState::refresh(bool more)
{
    QPointer<AccountPageState> self(this);
    const Json me = co_await client().get(QString::fromLatin1(contract::mePath), {}, true);
    if (!self)
        co_return;
    const Json &user = field(me, "user");
    if (user.is_null())
        throw ApiException(u"Сессия истекла. Войдите заново."_s);
    m_user = object(user);
    emit stateChanged();

    // The first page asks for offset 0; if its reply says 30, LoadMore asks for 30 and its rows
    // are appended.
    const QueryMap query = registrationsQuery(more ? m_nextOffset.value_or(0) : 0);
    const Json page = co_await client().get(QString::fromLatin1(contract::registrationsPath), query, true);
    if (!self)
        co_return;
    // The old list is dropped only after the new page has come, so a failed request leaves it as
    // it was.
    if (!more) {
        m_registrations.clear();
        m_rows.clear();
    }
    for (Json &registration : records(field(page, contract::items::registrations))) {
        // The row is built before the registration is moved from.
        m_rows << registrationRow(registration);
        m_registrations.push_back(std::move(registration));
    }
    // Sent before the offset is read, so the new rows show even when that throws.
    emit registrationsChanged();
    try {
        m_nextOffset = registrationsNextOffset(page);
    } catch (...) {
        // The reply does not say where the next page starts: offer none rather
        // than one that would skip or repeat rows.
        m_nextOffset.reset();
        emit stateChanged();
        throw;
    }
    emit stateChanged();
}

QCoro::Task<> AccountPageState::signOut()
{
    QPointer<AccountPageState> self(this);
    // If the logout throws, nothing below runs: the user and the rows stay, with the error shown.
    co_await client().logout();
    if (!self)
        co_return;
    m_user.reset();
    m_registrations.clear();
    m_rows.clear();
    m_nextOffset.reset();
    emit registrationsChanged();
    m_codeSent = false;
    m_sentEmail.reset();
    setCodeText({});
    emit stateChanged();
}

} // namespace kestrowan
