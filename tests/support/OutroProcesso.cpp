/*
 * Reruns the current test alone in a fresh copy of the test program. An environment variable marks
 * that copy, and NoOutroProcesso checks it so the test can tell which side it runs on.
 */
#include "support/OutroProcesso.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

constexpr char kVariavel[] = "MOLVARIN_TESTE_NO_OUTRO_PROCESSO";

} // namespace

bool NoOutroProcesso()
{
    return qEnvironmentVariableIsSet(kVariavel);
}

std::unique_ptr<QProcess> RodarEmOutroProcesso(const QProcessEnvironment& AAmbiente)
{
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The caller's variables override those of the system.
    ambiente.insert(AAmbiente);
    ambiente.insert(QString::fromLatin1(kVariavel), QStringLiteral("1"));
    auto processo = std::make_unique<QProcess>();
    processo->setProcessEnvironment(ambiente);
    // Merging the channels lets the caller read both outputs together.
    processo->setProcessChannelMode(QProcess::MergedChannels);
    // The filter names the suite and the test, so only this test runs in the other process.
    processo->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromUtf8(teste->test_suite_name()), QString::fromUtf8(teste->name()))});
    if (!processo->waitForStarted()) {
        ADD_FAILURE() << "the test's other process did not start: " << processo->errorString().toStdString();
        // When the process cannot start, the test is marked failed but goes on, and null is
        // returned.
        return nullptr;
    }
    return processo;
}
