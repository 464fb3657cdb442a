#pragma once
#include "platform/Tarefas.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

// Virtual time for the send loops: each one-second wait only counts, then
// runs the test's script for that second (on the send task). A small real
// delay lets the main thread act between seconds.
class TRelogioVirtual : public IDormidor {
public:
    TRelogioVirtual() { InstalarDormidor(this); }
    ~TRelogioVirtual() override { InstalarDormidor(nullptr); }

    void Dormir(int AMilissegundos) override
    {
        EXPECT_EQ(AMilissegundos, 1000);
        const int s = ++segundos;
        if (atrasoRealMs)
            QThread::msleep(atrasoRealMs);
        if (aCada)
            aCada(s);
    }
    std::atomic<int> segundos{0};
    int atrasoRealMs = 0;
    std::function<void(int)> aCada;
};
