#pragma once
// An output pin of a source filter with its own streaming thread: while the filter is paused or
// running the thread fills media samples and delivers them, until end of stream or a command.

#include "AMThread.h"
#include "BaseOutputPin.h"

class CSource;

class CSourceStream : public CAMThread, public CBaseOutputPin {
  public:
    // Enters the pin into filter's pin list; a failure to do so is stored in *result.
    CSourceStream(HRESULT* result, CSource* filter, const wchar_t* pinName);
    ~CSourceStream() override;

    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

    // Commands to the streaming thread; each returns when the thread has taken it.
    HRESULT Init() { return static_cast<HRESULT>(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return static_cast<HRESULT>(CallWorker(CMD_EXIT)); }
    // The thread enters its buffer loop.
    HRESULT Run() { return static_cast<HRESULT>(CallWorker(CMD_RUN)); }
    HRESULT Pause() { return static_cast<HRESULT>(CallWorker(CMD_PAUSE)); }
    // The thread has left its buffer loop.
    HRESULT Stop() { return static_cast<HRESULT>(CallWorker(CMD_STOP)); }
    using CBaseOutputPin::Run;

    // The thread exists while the filter is paused or running.
    HRESULT Active() override;
    HRESULT Inactive() override;

  protected:
    // Ends the streaming thread whatever the filter's state, for a pin that goes away while
    // its filter runs or is paused; the derived pin calls it before it tears down what the
    // thread uses.
    void EndStreaming();
    // S_OK: deliver the sample; S_FALSE: end of stream; anything else: failure.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    // At each start of the buffer loop.
    virtual HRESULT OnThreadStartPlay() { return S_OK; }
    virtual HRESULT DoBufferProcessingLoop();

    DWORD ThreadProc() override;

  private:
    CSource* const sourceFilter;
};
