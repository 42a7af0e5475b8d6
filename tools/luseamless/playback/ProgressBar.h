#pragma once
// A one-line progress bar on standard error: time done of the total, and the speed against
// real time. Shown only when standard error is a terminal.

#include <chrono>

class ProgressBar {
  public:
    // Stays silent when disabled or when standard error is not a terminal.
    ProgressBar(double totalSeconds, bool enabled);
    // Redraws at most ten times a second.
    void Update(double doneSeconds);
    // Draws the final state and ends the line.
    void Finish(double doneSeconds);

  private:
    using Clock = std::chrono::steady_clock;
    double totalSeconds;
    bool shown;
    Clock::time_point started;
    Clock::time_point lastDrawn;

    void Draw(double doneSeconds);
};
