// Benchmarks of the event path: translating a system event and handing out its records.
#include <benchmark/benchmark.h>

#include "events/eventpoll.h"

namespace {

// Delivers a left click (press, release) forever.
class ClickSource : public TEventHost {
public:
    EWaitResult WaitSystemEvent(unsigned, TSystemEvent* event) override {
        event->kind = mDown ? TSystemEvent::kMouseUp : TSystemEvent::kMouseDown;
        event->button = TSystemEvent::kButtonLeft;
        event->x = 400;
        event->y = 300;
        mDown = !mDown;
        return kGotEvent;
    }

private:
    bool mDown = false;
};

void BM_EventPollClick(benchmark::State& state) {
    ClickSource source;
    TEventPoll poll(source);
    TEvent event;
    for (auto _ : state) {
        poll.GetEvent(&event);
        benchmark::DoNotOptimize(event.type);
    }
}
BENCHMARK(BM_EventPollClick);

void BM_EventPollIdle(benchmark::State& state) {
    TEventHost idle;
    TEventPoll poll(idle);
    TEvent event;
    for (auto _ : state) {
        poll.GetEvent(&event);
        benchmark::DoNotOptimize(event.type);
    }
}
BENCHMARK(BM_EventPollIdle);

}  // namespace
