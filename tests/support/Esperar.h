#pragma once
#include <chrono>
#include <functional>
#include <source_location>
#include <string>

// Far longer than anything the tests wait for takes, far shorter than the
// time-out of a whole test: a hang fails where it happens, and says so.
inline constexpr std::chrono::milliseconds PrazoDeEspera{20000};

// Waits until ACondicao holds, for at most ALimite. On the main thread it
// serves the event loop meanwhile, as the code under test hands work to it
// there; on another thread it only looks again every millisecond. When the
// time runs out the test fails at the caller's line, naming AOQue (what was
// awaited), and the result is false.
bool EsperarAte(const std::function<bool()>& ACondicao, const std::string& AOQue,
                std::chrono::milliseconds ALimite = PrazoDeEspera,
                std::source_location ALocal = std::source_location::current());

// Waits until every background task of the program has ended, serving the
// main thread meanwhile (AguardarTarefas with a time limit).
bool EsperarTarefas(std::source_location ALocal = std::source_location::current());
