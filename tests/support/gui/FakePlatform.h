#pragma once

#include "FilePicker.h"
#include "MemorySecureStorage.h"
#include "UrlOpener.h"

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
    MemorySecureStorage *secureStorage = nullptr;
    FakeUrlOpener *urlOpener = nullptr;
};

// Registers fresh fakes for all three services, in the host's order.
std::unique_ptr<FakePlatform> registerFakePlatformServices();

} // namespace kestrowan::testing
