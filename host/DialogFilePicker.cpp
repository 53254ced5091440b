#include "DialogFilePicker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QWindow>

namespace kestrowan {

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFile(QString filterLabel, QStringList extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    QPointer dialog = new QFileDialog(nullptr, QString(), QString(),
                                      filterLabel + QStringLiteral(" (") + patterns.join(u' ') + u')');
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The main window is a Qt Quick window, not a widget, so it becomes the
    // dialog's transient parent: the dialog is modal to it and stays above
    // it, and the desktop's own dialog (a sheet on macOS) attaches to it.
    if (m_window) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(m_window);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> chosen;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace kestrowan
