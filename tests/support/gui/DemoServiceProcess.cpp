/*
 * Runs the demo service for the lifetime of one object. The constructor blocks until the service's
 * output names its address, the process ends or the time is up; in the last two cases baseUrl()
 * stays empty, which callers have to check.
 */
#include "DemoServiceProcess.h"
#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace kestrowan::testing {

DemoServiceProcess::DemoServiceProcess()
{
    m_process.setProgram(kestrowan::testing::demoServiceProgram());
    m_process.setArguments(kestrowan::testing::demoServiceArguments());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;

    static const QRegularExpression ready(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        m_output += m_process.readAllStandardOutput();
        const auto match = ready.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return;
        }
    }
}

DemoServiceProcess::~DemoServiceProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the service to stop first, and kills it if it is still running after five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DemoServiceProcess::console()
{
    // Standard output is appended before standard error, so the text does not show the order in
    // which the two were written.
    m_output += m_process.readAllStandardOutput();
    m_output += m_process.readAllStandardError();
    return QString::fromUtf8(m_output);
}

} // namespace kestrowan::testing
