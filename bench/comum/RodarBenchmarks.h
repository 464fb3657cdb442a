#pragma once
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// Runs the registered benchmarks inside a Qt application (offscreen unless
// the environment says otherwise); `ADepois` runs after them, while the
// application still exists.
inline int RodarBenchmarks(int AArgc, char** AArgv, const std::function<void()>& ADepois = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(AArgc, AArgv);
    benchmark::Initialize(&AArgc, AArgv);
    benchmark::RunSpecifiedBenchmarks();
    if (ADepois)
        ADepois();
    benchmark::Shutdown();
    return 0;
}
