#pragma once

#include <QProcess>
#include <QString>

namespace kestrowan::testing {

// The bundled demo service, started on a free port of 127.0.0.1 for one test and
// stopped with it. Its today is the tests' fixed day (demoServiceToday).
class DemoServiceProcess {
public:
    DemoServiceProcess();
    ~DemoServiceProcess();

    DemoServiceProcess(const DemoServiceProcess &) = delete;
    DemoServiceProcess &operator=(const DemoServiceProcess &) = delete;

    // "http://127.0.0.1:PORT", or empty when the service did not start.
    const QString &baseUrl() const { return m_baseUrl; }
    // Everything the service printed (its sign-in code among it).
    QString console();

private:
    QProcess m_process;
    QString m_baseUrl;
    QByteArray m_output;
};

} // namespace kestrowan::testing
