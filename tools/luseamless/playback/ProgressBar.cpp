/*
 * Draws a progress line on standard error, rewriting it in place. Update may be called as often as
 * the caller likes, since it drops calls that come too soon after the last drawing. Finish draws
 * regardless of the interval and ends the line, so it belongs after the last Update.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar(double total, bool enabled)
    : totalSeconds(total),
      shown(enabled && isatty(STDERR_FILENO) != 0),
      started(Clock::now()),
      lastDrawn(started) {}

void ProgressBar::Update(double doneSeconds) {
    if (!shown || Clock::now() - lastDrawn < kRedrawInterval) {
        return;
    }
    Draw(doneSeconds);
}

void ProgressBar::Finish(double doneSeconds) {
    if (!shown) {
        return;
    }
    Draw(doneSeconds);
    std::fputc('\n', stderr);
}

void ProgressBar::Draw(double doneSeconds) {
    lastDrawn = Clock::now();
    const double fraction =
        totalSeconds > 0.0 ? std::clamp(doneSeconds / totalSeconds, 0.0, 1.0) : 1.0;
    // Adding 0.5 rounds to the nearest cell: 45 of 120 s is 11.25 cells, so 11 are filled.
    const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
    const double elapsed = std::chrono::duration<double>(lastDrawn - started).count();
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %7.1f / %.1f s", bar.c_str(), doneSeconds, totalSeconds);
    if (elapsed > 0.0) {
        std::fprintf(stderr, "  %.0fx real time", doneSeconds / elapsed);
    }
    std::fflush(stderr);
}
