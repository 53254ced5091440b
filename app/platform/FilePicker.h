#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrowan {

// The desktop's open-file dialog.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Asks the user for one existing file. `filterLabel` names the filter and
    // `extensions` lists its extensions without dots ("fit", "gpx"). Yields the
    // chosen file's local path, or nothing when the dialog was dismissed.
    virtual QCoro::Task<std::optional<QString>> pickFile(QString filterLabel, QStringList extensions) = 0;
};

} // namespace kestrowan
