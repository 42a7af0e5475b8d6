#pragma once
// UTF-8, the text of URLs and of the system's messages, to and from Windows' wide text.
// (Windows only.)

#include <string>

std::string Utf8FromWide(const std::wstring& text);
// Empty for bytes that are no UTF-8.
std::wstring WideFromUtf8(const std::string& text);
