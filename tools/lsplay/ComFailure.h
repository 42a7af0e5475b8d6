#pragma once
// A failed call, reported by what failed and its HRESULT with the HRESULT's name and meaning:
//   Load failed: 0x80004005 (E_FAIL: Unspecified error)

#include <windows.h>

#include <string>

struct Failure {
    std::wstring message;
};

// "0x80004005 (E_FAIL: Unspecified error)"; the name or the meaning is left out when unknown.
std::wstring DescribeHresult(HRESULT hr);

// Throws Failure{"<what> failed: <DescribeHresult(hr)>"} when hr is a failure.
void Check(HRESULT hr, const std::wstring& what);
