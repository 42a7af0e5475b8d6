/*
 * Loads mfplat.dll and fills a table of its functions on the first call of MediaFoundation; later
 * calls get the same answer, including null, as a failed binding is not tried again.
 */
#include "MediaFoundationCalls.h"

namespace {

// The cast checks nothing, so name must be the function whose type the table's member has.
template <typename Function>
bool Bind(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

// Loaded once and kept for the process: the hosts that reach this code use Media Foundation
// throughout.
const MediaFoundationCalls* BindCalls() {
    // Static, because callers keep using the pointer. A partly filled table is never handed out:
    // one missing function makes the answer null.
    static MediaFoundationCalls calls;
    const HMODULE library = LoadLibraryW(L"mfplat.dll");
    const bool bound =
        library != nullptr && Bind(library, "MFCreateEventQueue", calls.createEventQueue) &&
        Bind(library, "MFCreateStreamDescriptor", calls.createStreamDescriptor) &&
        Bind(library, "MFCreatePresentationDescriptor", calls.createPresentationDescriptor) &&
        Bind(library, "MFCreateMediaType", calls.createMediaType) &&
        Bind(library, "MFCreateMemoryBuffer", calls.createMemoryBuffer) &&
        Bind(library, "MFCreateSample", calls.createSample) &&
        Bind(library, "MFCreateAsyncResult", calls.createAsyncResult) &&
        Bind(library, "MFInvokeCallback", calls.invokeCallback);
    return bound ? &calls : nullptr;
}

}  // namespace

const MediaFoundationCalls* MediaFoundation() {
    static const MediaFoundationCalls* const calls = BindCalls();
    return calls;
}
