#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

// The running test, run again by the same test program in a process of its
// own, for what only a process of its own can show: what a process sees from
// its very start (the fonts of its system), or what another process holds and
// how it lets go when it dies. The test tells the two apart with
// NoOutroProcesso(): there it does the other process's part, here it starts
// that process and looks on.
bool NoOutroProcesso();

// Starts the current test in the other process, with AAmbiente added to this
// process's environment; both output channels come through one. Fails the
// test, and gives null, when it does not start.
std::unique_ptr<QProcess> RodarEmOutroProcesso(const QProcessEnvironment& AAmbiente = {});
