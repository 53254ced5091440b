#pragma once

#include "FilePicker.h"
#include "SecureStorage.h"
#include "UrlOpener.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

namespace kestrowan::testing {

// Answers the open-file dialog with a path set by the test (nothing: dismissed).
class FakeFilePicker final : public FilePicker {
public:
    std::optional<QString> answer;
    int calls = 0;
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override
    {
        ++calls;
        co_return answer;
    }
};

// Keeps entries in memory; `failing` makes every operation fail like a locked store.
class FakeSecureStorage final : public SecureStorage {
public:
    QHash<QString, QString> entries;
    bool failing = false;
    int reads = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        check();
        if (!entries.contains(key))
            co_return std::nullopt;
        co_return entries.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        check();
        entries.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        check();
        entries.remove(key);
        co_return;
    }

private:
    void check() const
    {
        if (failing)
            throw SecureStorageError("secure storage unavailable");
    }
};

// Records every address handed to the browser; `accept` is the desktop's answer.
class FakeUrlOpener final : public UrlOpener {
public:
    QList<QUrl> opened;
    bool accept = true;
    QCoro::Task<bool> open(QUrl url) override
    {
        opened << url;
        co_return accept;
    }
};

// The three fakes as registered; the registry owns them.
struct FakePlatform {
    FakeFilePicker *filePicker = nullptr;
    FakeSecureStorage *secureStorage = nullptr;
    FakeUrlOpener *urlOpener = nullptr;
};

// Registers fresh fakes for all three services, in the host's order.
std::unique_ptr<FakePlatform> registerFakePlatformServices();

} // namespace kestrowan::testing
