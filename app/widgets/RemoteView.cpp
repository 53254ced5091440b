/*
 * Loads one object through a coroutine that moves the view from Loading to Loaded or Failed and
 * signals each change. Setters only store inputs and notify; a request starts on completion of the
 * QML object or on reload(). A generation counter shared by run() and the destructor decides
 * whether a resumed request may still write its result.
 */
#include "RemoteView.h"

#include "ErrorMessage.h"
#include "KestrowanApi.h"
#include "ScreenRegistry.h"

#include <stdexcept>

namespace kestrowan {

RemoteView::RemoteView(QObject *parent)
    : QObject(parent)
{
}

RemoteView::~RemoteView()
{
    // `self` in run() clears only later, in the QObject destructor; the new number already
    // outdates pending requests.
    ++m_generation;
}

void RemoteView::setApi(KestrowanApi *api)
{
    m_api = api;
    emit inputsChanged();
}

void RemoteView::setKind(const QString &kind)
{
    m_kind = kind;
    emit inputsChanged();
}

void RemoteView::setIdentifier(const QString &identifier)
{
    m_identifier = identifier;
    emit inputsChanged();
}

void RemoteView::componentComplete()
{
    reload();
}

void RemoteView::reload()
{
    run();
}

QCoro::Task<> RemoteView::run()
{
    const quint64 number = ++m_generation;
    QPointer<RemoteView> self(this);
    // If reload() starts request 2 while request 1 waits, request 1 resumes with number 1 against
    // generation 2 and leaves without writing.
    const auto current = [&self, number] { return self && self->m_generation == number; };

    // Nothing of an earlier reply stays on screen while the new one is awaited.
    m_status = Status::Loading;
    m_errorMessage.clear();
    m_content.clear();
    emit stateChanged();

    try {
        if (!m_api)
            throw std::invalid_argument("RemoteView has no service client");
        // Copies the registry entry and the identifier, so the path and the content use the same
        // pair even if inputs change during the await.
        const DetailKind kind = detailKind(m_kind);
        const QString identifier = m_identifier;
        const Json reply = co_await m_api->get(kind.path(identifier));
        if (!current())
            co_return;
        self->m_content = kind.content(reply.is_null() ? Json::object() : reply, identifier);
        self->m_status = Status::Loaded;
    } catch (...) {
        // An outdated failure must not replace the newer request's state either.
        if (!current())
            co_return;
        self->m_errorMessage = kestrowan::errorMessage(std::current_exception());
        self->m_status = Status::Failed;
    }
    emit self->stateChanged();
}

} // namespace kestrowan
