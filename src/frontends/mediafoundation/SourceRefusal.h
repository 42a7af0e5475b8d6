#pragma once
// Why a luseamless: URL cannot be opened, as the HRESULT a host receives and the sentence it
// can show, which is set as the thread's error information.

#include <string>

#include "LuSeamlessEngine.h"
#include "MediaFoundation.h"
#include "PlaylistUri.h"

// The code of a URL refused for fault.
HRESULT UriRefusal(PlaylistUriFault fault);
// The code of a playlist refused at step.
HRESULT StartRefusal(StartStep step);

// Sets why as the calling thread's error information and gives hr back.
HRESULT Refuse(HRESULT hr, const std::wstring& why);
