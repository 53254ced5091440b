#include "DialogFilePicker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace kestrowan {

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFile(QString filterLabel, QStringList extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    QPointer dialog = new QFileDialog(nullptr, QString(), QString(),
                                      filterLabel + QStringLiteral(" (") + patterns.join(u' ') + u')');
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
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
