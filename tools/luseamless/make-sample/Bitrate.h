#pragma once
// AAC bit rates from the command line.

#include <string>

// Bits per second from "192k" or "192000"; a UsageError naming --bitrate for anything else,
// and for rates below 16 kbit/s, which are far more likely kilobits without their "k".
int BitrateOption(const std::string& text);
