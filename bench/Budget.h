#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Reports a benchmark's mean time per iteration as "budget_ratio": measured over budget, so a
// figure below 1 is within the budget.
class BudgetTimer {
public:
    explicit BudgetTimer(double budgetSeconds)
        : budget(budgetSeconds)
        , start(std::chrono::steady_clock::now())
    {
    }
    void Report(benchmark::State& state) const
    {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
        state.counters["budget_ratio"] = perIteration / budget;
    }

private:
    double budget;
    std::chrono::steady_clock::time_point start;
};
