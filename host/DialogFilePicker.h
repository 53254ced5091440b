#pragma once

#include "FilePicker.h"

namespace kestrowan {

// The desktop's own open-file dialog, shown window-modal without blocking the
// event loop.
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QString filterLabel, QStringList extensions) override;
};

} // namespace kestrowan
