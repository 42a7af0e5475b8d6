#pragma once
// The two ways a command ends early: arguments it cannot use (exit 2) and a failure (exit 1).
// Both carry one line for the user.

#include <stdexcept>

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
