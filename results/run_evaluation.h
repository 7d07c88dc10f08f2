#pragma once

#include "core/date_time.h"

#include <span>

namespace quelmo {

class TDataModule2;
class TElement;

// Evaluates a finished run from its result tables and appends the evaluation rows; the result
// tables hand the run's call on to it.
class RunEvaluation {
public:
    virtual ~RunEvaluation() = default;
    virtual void EvaluateRun(TDataModule2& tables, std::span<TElement* const> dischargePoints,
                             DateTime balanceStart, DateTime balanceEnd) = 0;
};

} // namespace quelmo
