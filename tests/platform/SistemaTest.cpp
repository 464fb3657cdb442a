/*
 * Tests TMutexNomeado, a named lock that many holders share. EmUso reports whether any holder, in
 * this process or another, still has it, and the lock leaves no file in the temp folder once every
 * holder is gone. The names carry this process's id, so a real copy of the program is not counted.
 * The second test runs this same test in a child process, which takes the mutex and prints
 * SEGURANDO. The parent kills the child and checks that the next holder clears what it left
 * behind.
 */
#include "platform/Sistema.h"
#include "support/Esperar.h"
#include "support/OutroProcesso.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A name of this test program's own, so that no real copy of the program
// running on the machine is seen.
QString NomeDeTeste(const char* AQual)
{
    // For process id 4242 and "dois" this gives "MolvarinTeste-4242-dois".
    return QStringLiteral("MolvarinTeste-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(AQual));
}

// The files the mutex keeps in the temp folder, where it keeps any.
QStringList ArquivosDe(const QString& ANome)
{
    // Lists every file in the temp folder whose name starts with ANome.
    return QDir::temp().entryList({ANome + QStringLiteral("*")}, QDir::Files);
}

} // namespace

TEST(MutexNomeado, HeldWhileAnyOfItsHoldersKeepsIt)
{
    const QString nome = NomeDeTeste("dois");
    EXPECT_FALSE(TMutexNomeado::EmUso(nome));
    auto primeira = std::make_unique<TMutexNomeado>(nome);
    // A second copy is not refused: both hold it.
    auto segunda = std::make_unique<TMutexNomeado>(nome);
    EXPECT_TRUE(TMutexNomeado::EmUso(nome));
    primeira.reset();
    EXPECT_TRUE(TMutexNomeado::EmUso(nome)) << "the copy still running holds it after the first has ended";
    segunda.reset();
    EXPECT_FALSE(TMutexNomeado::EmUso(nome));
    EXPECT_TRUE(ArquivosDe(nome).isEmpty()) << "nothing is left in the temp folder";
}

TEST(MutexNomeado, AnotherProcessHoldsItUntilItIsKilled)
{
    const char* variavel = "MOLVARIN_TESTE_MUTEX";
    // In the child process, this branch takes the mutex named in the environment and reports it on
    // stdout.
    if (NoOutroProcesso()) {
        TMutexNomeado mutex(qEnvironmentVariable(variavel));
        std::puts("SEGURANDO");
        std::fflush(stdout);
        // The sleep keeps the mutex held until the parent kills the process.
        QThread::sleep(60); // killed long before
        return;
    }
    const QString nome = NomeDeTeste("outro");
    QProcessEnvironment ambiente;
    ambiente.insert(QString::fromLatin1(variavel), nome);
    auto outro = RodarEmOutroProcesso(ambiente);
    ASSERT_TRUE(outro);
    QByteArray saida;
    // readAll returns only the bytes not yet read, so the output is accumulated. The wait ends
    // early if the child has already exited.
    ASSERT_TRUE(EsperarAte(
        [&] {
            saida += outro->readAll();
            return saida.contains("SEGURANDO") || outro->state() == QProcess::NotRunning;
        },
        "the other process to take the mutex"));
    ASSERT_TRUE(saida.contains("SEGURANDO")) << saida.toStdString();
    EXPECT_TRUE(TMutexNomeado::EmUso(nome));

    // A file left by the killed holder would carry "-<its pid>-" in its name.
    const QString pidDoOutro = QStringLiteral("-%1-").arg(outro->processId());
    outro->kill();
    ASSERT_TRUE(outro->waitForFinished(20000));
    {
        // A new holder in an inner scope must clear the killed holder's files, and it lets go at
        // the closing brace.
        TMutexNomeado esta(nome);
        EXPECT_FALSE(ArquivosDe(nome).join(u' ').contains(pidDoOutro))
            << "what the killed holder left is cleared by the next one";
        EXPECT_TRUE(TMutexNomeado::EmUso(nome)) << "this process holds it";
    }
    EXPECT_FALSE(TMutexNomeado::EmUso(nome)) << "a holder that was killed no longer holds it";
}
