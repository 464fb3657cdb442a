#pragma once
#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// Runs the registered benchmarks inside a Qt application (offscreen unless
// the environment says otherwise); `depois` runs after them, while the
// application still exists.
inline int RodarBenchmarks(int argc, char** argv, const std::function<void()>& depois = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (depois)
        depois();
    benchmark::Shutdown();
    return 0;
}
