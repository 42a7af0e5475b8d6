#pragma once
// One filter in Wine's filter graph (the filter, the sample grabber, the null renderer, no
// clock), driven by the calls of a call-order fuzzer from two host threads. A call that changes
// the filter runs alone and is checked against the seeking state the filter reports before and
// after it; the calls that only ask or take references run beside it, and what they see must
// hold at any moment. Every answer must match what happened.

#include <random>
#include <string>
#include <vector>

#include "CallOrder.h"
#include "FilterModule.h"

class CallOrderHost {
  public:
    // A new filter, nothing loaded yet, in a new graph; path is the document Load loads.
    CallOrderHost(const FilterModule& module, std::wstring path);

    // Carries out call for the host thread named thread, whose extra references held keeps;
    // gives what went wrong, and nothing when the filter answered true.
    std::string Carry(char thread, const Call& call, std::vector<ComPtr<IUnknown>>& held);
    // Lets go of every reference, the held ones with them, in an order drawn from random, in
    // whatever state the calls left; gives what went wrong.
    std::string LetGo(std::mt19937& random, std::vector<ComPtr<IUnknown>>& held);

    // Every call carried out so far, in order, with its thread and result.
    std::string Log();
    // The same calls as text that ParseCalls reads.
    std::string Replay();

  private:
    // The seeking state the pin reports, and the connection.
    struct Seen {
        bool loaded = false;
        bool connected = false;
        LONGLONG duration = 0;
        LONGLONG start = 0;
        LONGLONG stop = 0;
        double rate = 0.0;
        FILTER_STATE state = State_Stopped;
        std::string Text() const;
    };

    // Each carries out call, describes its result in outcome and gives what went wrong.
    std::string Change(const Call& call, std::string& outcome);
    std::string Ask(const Call& call, std::vector<ComPtr<IUnknown>>& held, std::string& outcome);
    // Reads what the filter and its pin report into seen; gives what is wrong with it.
    std::string Observe(Seen& seen, IPin* pin, IMediaSeeking* seeking);
    // Takes the graph's events; describes those that report an error.
    std::string ErrorEvents();
    HRESULT MakeGraph();
    HRESULT ConnectPins();
    HRESULT DisconnectPins();
    // Waits until the graph's last state change is complete; gives what went wrong.
    std::string SettleGraph();
    // Lets go of the graph and waits until it has let go of the filter.
    std::string LeaveGraph();
    void Record(char thread, const Call& call, const std::string& outcome);

    const FilterModule& module;
    const std::wstring path;
    bool made = false;
    SRWLOCK changing = SRWLOCK_INIT;  // held by each call that changes the filter
    SRWLOCK pinLock = SRWLOCK_INIT;   // the pin's pointers, which Load sets
    SRWLOCK logLock = SRWLOCK_INIT;
    std::vector<std::string> log;
    std::vector<std::string> replay;

    // What the host knows without asking: the length it preset, and whether the stream may have
    // gone on since the last start that took effect.
    LONGLONG preset = 0;
    bool mayHaveAdvanced = false;

    ComPtr<IBaseFilter> source;
    ComPtr<ILuSeamless> luseamless;
    ComPtr<IFileSourceFilter> fileSource;
    ComPtr<IPin> output;
    ComPtr<IMediaSeeking> pinSeeking;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaSeeking> graphSeeking;
    ComPtr<IBaseFilter> grabber;
    ComPtr<IBaseFilter> renderer;
    std::vector<ComPtr<IBaseFilter>> retired;  // the grabbers and renderers of earlier graphs
};
