#pragma once

#include "FilePicker.h"

#include <QPointer>
#include <QWindow>

namespace kestrowan {

// The desktop's own open-file dialog, shown modal to the main window (a sheet
// on macOS) without blocking the event loop.
class DialogFilePicker final : public FilePicker {
public:
    explicit DialogFilePicker(QWindow *window) : m_window(window) {}

    QCoro::Task<std::optional<QString>> pickFile(QString filterLabel, QStringList extensions) override;

private:
    QPointer<QWindow> m_window;
};

} // namespace kestrowan
